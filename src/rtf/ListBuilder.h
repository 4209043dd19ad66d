// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bullets and numbering: the legacy paragraph numbering (\pn groups, as the
// rich-edit control writes them) and Word's list tables (\listtable,
// \listoverridetable, \ls and \ilvl on the paragraphs), made into QTextLists.

#include "rtf/core/RtfKeywords.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTextList>

#include <array>
#include <vector>

class QTextCursor;

namespace rtf {

struct ParaState;

class TListBuilder {
public:
    // A \pn group: its words, its text before and after the number, its end
    // (the paragraph's \pn definition, an index for ParaState::pn).
    void BeginPn();
    void PnWord(TTarget target, int value);
    int PnFont() const { return FPn.font; }
    void BeginPnText() { FPnText.clear(); }
    void AppendPnText(const QString &text);
    void EndPnText(bool after);
    int FinishPn();

    // {\pntext}: the number as the writer drew it, which tells where a numbering restarts.
    void BeginLeadIn() { FLeadIn.clear(); }
    void AppendLeadIn(const QString &text);

    // The list table: \list groups with their \listlevel groups.
    void BeginList();
    void ListWord(TTarget target, int value);
    void BeginLevel();
    // Words of a \listlevel group; \li, \lin and \fi arrive as paragraph slots.
    void LevelWord(TTarget target, uint8_t slot, int value);
    void BeginLevelText() { FLevelText.clear(); }
    void AppendLevelText(const QString &text);
    void EndLevelText();
    // The list override table: \ls numbers and their lists, with first numbers per level.
    void BeginOverride();
    void OverrideWord(TTarget target, uint8_t slot, int value);
    void EndOverride();

    // The indents a Word list level gives its items, when the paragraph gives none.
    bool LevelIndents(const ParaState &p, int &li, int &fi) const;
    // The list a paragraph's block belongs in (made when needed, at the cursor's
    // block), or nullptr when it is not a list item.
    QTextList *ListFor(const ParaState &p, QTextCursor &cursor);
    // The paragraph just finished is not a list item.
    void NotAListItem() { FLastWasPnItem = false; }
    void EndParagraph() { FLeadIn.clear(); }

private:
    struct PnDef {
        QTextListFormat::Style style = QTextListFormat::ListDisc;
        bool bullet = true;
        bool isList = true;
        int start = 1;
        int level = 0;
        int font = -1; // \pnf: how the number looks, not which list it is in
        QString before, after;
        bool operator==(const PnDef &o) const {
            return style == o.style && bullet == o.bullet && isList == o.isList &&
                   start == o.start && level == o.level && before == o.before && after == o.after;
        }
    };
    struct LevelDef {
        int nfc = 0;
        int start = 1;
        bool legal = false; // \levellegal: the numbers of the levels above in decimal
        bool hasIndent = false;
        int li = 0, fi = 0;
        QString text;
    };
    struct ListDef {
        int id = 0;
        std::vector<LevelDef> levels;
    };
    struct WordListState {
        std::array<QPointer<QTextList>, 9> lists{}; // the list each level's next item joins
        std::array<int, 9> numbers{};               // the number each level showed last
    };

    const LevelDef *WordLevel(const ParaState &p) const;
    int WordLevelStart(int ls, int ilvl, const LevelDef &lv) const;
    QTextList *WordListFor(const ParaState &p, const LevelDef &lv, QTextCursor &cursor);
    QTextList *PnListFor(const ParaState &p, QTextCursor &cursor);

    std::vector<PnDef> FPnDefs;
    PnDef FPn;
    QString FPnText;
    QString FLeadIn; // the last {\pntext} of the paragraph being read
    // A list is deleted by the document when its last item leaves it (a block
    // given its paragraph format twice), so the cached lists are guarded.
    QPointer<QTextList> FLastPnList;
    PnDef FLastPn;
    int FLastPnLi = 0;
    bool FLastWasPnItem = false;

    std::vector<ListDef> FLists;
    QString FLevelText;
    QHash<int, int> FOverrides; // \ls -> \listid
    int FOverrideLs = 0, FOverrideList = 0;
    QHash<int, std::array<int, 9>> FOverrideStarts; // \ls -> first number per level, -1 = none
    int FOverrideLevel = -1;                        // the \lfolevel being read
    std::array<int, 9> FOverrideLevelStarts{};
    QHash<int, WordListState> FWordLists; // \ls -> its lists
};

} // namespace rtf
