// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/ListBuilder.h"

#include "rtf/ReaderState.h"
#include "rtf/RtfFormat.h"

#include <QTextCursor>

#include <algorithm>

namespace rtf {

namespace {

// A Decimal value, or any value not named in the switch, falls through to ListDecimal.
QTextListFormat::Style StyleOf(TNumberStyle style) {
    switch (style) {
    case TNumberStyle::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case TNumberStyle::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case TNumberStyle::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case TNumberStyle::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    case TNumberStyle::Decimal:
        break;
    }
    return QTextListFormat::ListDecimal;
}

// Maps a Word level number format by table position: 0 decimal, 1 upper Roman, 2 lower Roman, 3
// upper letters, 4 lower letters; any other code, such as 23 or 255, becomes decimal.
QTextListFormat::Style WordNumberStyle(int nfc) {
    static const QTextListFormat::Style styles[] = {
        QTextListFormat::ListDecimal, QTextListFormat::ListUpperRoman,
        QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperAlpha,
        QTextListFormat::ListLowerAlpha};
    return nfc >= 0 && nfc < 5 ? styles[nfc] : QTextListFormat::ListDecimal;
}

// Chooses a bullet shape from the level or \pn text: "o" after trimming gives a circle, a first
// character among the four listed code points gives a square, and anything else, including empty
// text, gives a disc.
QTextListFormat::Style BulletStyle(const QString &text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("o"))
        return QTextListFormat::ListCircle;
    if (!t.isEmpty() && (t.at(0).unicode() == 0xA7 || t.at(0).unicode() == 0xF0A7 ||
                         t.at(0).unicode() == 0x25AA || t.at(0).unicode() == 0x25A0))
        return QTextListFormat::ListSquare;
    return QTextListFormat::ListDisc;
}

} // namespace

// The defaults of PnDef describe a bullet, so they are turned into a decimal numbering here; a
// \pnlvlblt word later sets the bullet back through PnWord.
void TListBuilder::BeginPn() {
    FPn = PnDef();
    FPn.bullet = false;
    FPn.style = QTextListFormat::ListDecimal;
}

void TListBuilder::PnWord(TTarget target, int value) {
    switch (target) {
    case TTarget::PnBullet:
        FPn.bullet = true;
        FPn.style = QTextListFormat::ListDisc;
        break;
    case TTarget::PnLevel:
        FPn.level = value;
        break;
    // isList false keeps ListFor from making a list for paragraphs that use this definition.
    case TTarget::PnContinue:
        FPn.isList = false;
        break;
    case TTarget::PnStyle:
        FPn.style = StyleOf(TNumberStyle(value));
        break;
    case TTarget::PnStart:
        FPn.start = value;
        break;
    case TTarget::PnFont:
        FPn.font = value;
        break;
    default:
        break; // character formatting of the number is not kept
    }
}

// The cap is checked before appending, so one long piece can take the text past 64 characters;
// after that nothing more is added.
void TListBuilder::AppendPnText(const QString &text) {
    if (FPnText.size() < 64)
        FPnText += text;
}

// Whatever was gathered since BeginPnText becomes the text before or after the number.
void TListBuilder::EndPnText(bool after) {
    (after ? FPn.after : FPn.before) = FPnText;
}

// Definitions are only ever appended, so an index handed to ParaState::pn stays valid for the
// whole read.
int TListBuilder::FinishPn() {
    FPnDefs.push_back(FPn);
    return int(FPnDefs.size() - 1);
}

void TListBuilder::AppendLeadIn(const QString &text) {
    if (FLeadIn.size() < 64)
        FLeadIn += text;
}

void TListBuilder::BeginList() {
    FLists.push_back(ListDef());
}

void TListBuilder::ListWord(TTarget target, int value) {
    if (target == TTarget::ListId && !FLists.empty())
        FLists.back().id = value;
}

// A list keeps at most nine levels, matching the nine slots of WordListState and the 0..8 clamp in
// WordListFor.
void TListBuilder::BeginLevel() {
    if (!FLists.empty() && FLists.back().levels.size() < 9)
        FLists.back().levels.push_back(LevelDef());
}

// Words arrive only for the newest level of the newest list; with no list or level open they are
// dropped.
void TListBuilder::LevelWord(TTarget target, uint8_t slot, int value) {
    if (FLists.empty() || FLists.back().levels.empty())
        return;
    LevelDef &lv = FLists.back().levels.back();
    if (target == TTarget::LevelFormat) {
        lv.nfc = value;
    } else if (target == TTarget::LevelStart) {
        lv.start = value;
    } else if (target == TTarget::LevelLegal) {
        lv.legal = value != 0;
    } else if (target == TTarget::Para && slot == uint8_t(TParaSlot::LeftIndent)) {
        lv.li = value;
        lv.hasIndent = true;
    } else if (target == TTarget::Para && slot == uint8_t(TParaSlot::FirstIndent)) {
        lv.fi = value;
        lv.hasIndent = true;
    }
}

void TListBuilder::AppendLevelText(const QString &text) {
    if (FLevelText.size() < 64)
        FLevelText += text;
}

// The gathered text is stored raw, with its leading length character; WordListFor decodes it.
void TListBuilder::EndLevelText() {
    if (!FLists.empty() && !FLists.back().levels.empty())
        FLists.back().levels.back().text = FLevelText;
}

// FOverrideLevel starts at -1, so a \levelstartat seen before any \lfolevel is ignored, and -1 in
// the per-level starts means no override for that level.
void TListBuilder::BeginOverride() {
    FOverrideLs = 0;
    FOverrideList = 0;
    FOverrideLevel = -1;
    FOverrideLevelStarts.fill(-1);
}

// Each \lfolevel word moves to the next level slot, stopping at index 8; the following start word
// fills that slot.
void TListBuilder::OverrideWord(TTarget target, uint8_t slot, int value) {
    if (target == TTarget::ListId)
        FOverrideList = value;
    else if (target == TTarget::Para && slot == uint8_t(TParaSlot::ListOverride))
        FOverrideLs = value;
    else if (target == TTarget::OverrideLevel && FOverrideLevel < 8)
        ++FOverrideLevel;
    else if (target == TTarget::LevelStart && FOverrideLevel >= 0)
        FOverrideLevelStarts[FOverrideLevel] = value;
}

// An override without an \ls number is dropped; a repeated \ls replaces the earlier one, as
// QHash::insert overwrites.
void TListBuilder::EndOverride() {
    if (FOverrideLs != 0) {
        FOverrides.insert(FOverrideLs, FOverrideList);
        FOverrideStarts.insert(FOverrideLs, FOverrideLevelStarts);
    }
}

// Follows \ls to its \listid and returns the level for the paragraph's \ilvl; an \ilvl past the
// list's last level uses the last one, so \ilvl5 in a three-level list gives level 2.
const TListBuilder::LevelDef *TListBuilder::WordLevel(const ParaState &p) const {
    const int ls = p[TParaSlot::ListOverride];
    if (ls <= 0)
        return nullptr;
    const auto ov = FOverrides.constFind(ls);
    if (ov == FOverrides.constEnd())
        return nullptr;
    for (const ListDef &l : FLists)
        if (l.id == ov.value() && !l.levels.empty())
            return &l.levels[std::min<size_t>(p[TParaSlot::ListLevel], l.levels.size() - 1)];
    return nullptr;
}

// Only reports indents when the level itself carried \li or \fi; otherwise li and fi are left
// untouched for the caller's own values.
bool TListBuilder::LevelIndents(const ParaState &p, int &li, int &fi) const {
    const LevelDef *lv = WordLevel(p);
    if (!lv || !lv->hasIndent)
        return false;
    li = lv->li;
    fi = lv->fi;
    return true;
}

// The first number of a level of a Word list: the override's, else the level's.
int TListBuilder::WordLevelStart(int ls, int ilvl, const LevelDef &lv) const {
    // A start of -1 in the override array means the level has no override, so the level
    // definition's own \levelstartat is used.
    const auto it = FOverrideStarts.constFind(ls);
    if (it != FOverrideStarts.constEnd() && it.value()[ilvl] >= 0)
        return it.value()[ilvl];
    return lv.start;
}

// Word list tables take precedence over a \pn definition on the same paragraph.
QTextList *TListBuilder::ListFor(const ParaState &p, QTextCursor &cursor) {
    // Word's list tables first: they carry the real numbering.
    if (const LevelDef *level = WordLevel(p)) {
        // A level with format 255 shows no number, so the paragraph is left out of any list.
        if (level->nfc == 255)
            return nullptr;
        // Clearing the flag makes the next \pn item open a list of its own rather than join the
        // one before this paragraph.
        FLastWasPnItem = false;
        return WordListFor(p, *level, cursor);
    }
    // Only \pn definitions that are lists (not marked continue) produce a list; any other
    // paragraph breaks the run of \pn items.
    if (p.pn >= 0 && FPnDefs[p.pn].isList)
        return PnListFor(p, cursor);
    FLastWasPnItem = false;
    return nullptr;
}

QTextList *TListBuilder::WordListFor(const ParaState &p, const LevelDef &lv, QTextCursor &cursor) {
    const int ls = p[TParaSlot::ListOverride];
    const int ilvl = std::clamp(p[TParaSlot::ListLevel], 0, 8);
    // operator[] creates an empty state the first time an \ls number is seen.
    WordListState &st = FWordLists[ls];
    // An item ends the levels below it: their numbering starts again after it.
    for (int k = ilvl + 1; k < 9; ++k)
        st.lists[k] = nullptr;
    // An existing list at this level is joined; its number is its start plus the items already in
    // it, so a list starting at 3 with two items records 5.
    if (QTextList *list = st.lists[ilvl]) {
        const QTextListFormat lf = list->format();
        st.numbers[ilvl] =
            (lf.hasProperty(ListStartProperty) ? lf.intProperty(ListStartProperty) : 1) +
            list->count();
        return list;
    }
    // A new list at this level, numbered from the override's start or the level's.
    const int start = WordLevelStart(ls, ilvl, lv);
    st.numbers[ilvl] = start;
    QTextListFormat lf;
    lf.setIndent(0);
    // Level 0 carries no ListLevelProperty; only nested levels are marked.
    if (ilvl > 0)
        lf.setProperty(ListLevelProperty, ilvl);
    // The level text: its length, then text with level placeholders \'00..\'08.
    const QString text = lv.text.isEmpty() ? QString() : lv.text.mid(1, lv.text.at(0).unicode());
    // Format 23 is drawn as a bullet, its shape picked from the level text.
    if (lv.nfc == 23) {
        lf.setStyle(BulletStyle(text));
    } else {
        lf.setStyle(WordNumberStyle(lv.nfc));
        // The item's own number is drawn by the list; the numbers of the levels
        // above it (as in "1.2.") are those of the items it follows, fixed text.
        const qsizetype own = text.indexOf(QChar(char16_t(ilvl)));
        if (own >= 0) {
            const ListDef *def = nullptr;
            // The loop does not stop at a match, so with duplicate ids the last list in the table
            // wins.
            for (const ListDef &l : FLists)
                if (l.id == FOverrides.value(ls))
                    def = &l;
            // Characters 9 and above are copied; a placeholder for a higher level is replaced by
            // that level's current number; placeholders for this or deeper levels, or with no list
            // definition, are dropped.
            auto expand = [&](QStringView part) {
                QString out;
                for (QChar ch : part) {
                    const int k = ch.unicode();
                    if (k >= 9) {
                        out += ch;
                    } else if (k < ilvl && def && k < int(def->levels.size())) {
                        const LevelDef &up = def->levels[k];
                        // Uses the number the upper level last recorded when it has a list or a
                        // positive number, otherwise that level's first number; level 0 at 2 turns
                        // "\'00.\'01." at level 1 into prefix "2." and suffix ".".
                        const int n = st.lists[k] || st.numbers[k] > 0 ? st.numbers[k]
                                                                       : WordLevelStart(ls, k, up);
                        out += FormatListNumber(n, lv.legal ? QTextListFormat::ListDecimal
                                                            : WordNumberStyle(up.nfc));
                    }
                }
                return out;
            };
            lf.setNumberPrefix(expand(QStringView(text).left(own)));
            lf.setNumberSuffix(expand(QStringView(text).mid(own + 1)));
        }
        // The start is stored only when it is not 1, matching the default of 1 that the join
        // branch reads back.
        if (start != 1)
            lf.setProperty(ListStartProperty, start);
    }
    // The new list is remembered so the next item at this level joins it until a higher-level item
    // clears it.
    QTextList *list = cursor.createList(lf);
    st.lists[ilvl] = list;
    return list;
}

QTextList *TListBuilder::PnListFor(const ParaState &p, QTextCursor &cursor) {
    const PnDef &pn = FPnDefs[p.pn];
    const int li = p.Twips(TParaSlot::LeftIndent);
    // Consecutive items with the same numbering and indent form one list,
    // unless an item's lead-in shows the first number again: two lists in a
    // row differ only there.
    if (FLastWasPnItem && FLastPnList && pn == FLastPn && li == FLastPnLi) {
        // A restart needs a numbered list and a lead-in equal to the first number; with before "",
        // after "." and start 1, a lead-in "1." opens a new list.
        const bool restart =
            !pn.bullet && !FLeadIn.isEmpty() &&
            FLeadIn.simplified() == pn.before + FormatListNumber(pn.start, pn.style) + pn.after;
        if (!restart)
            return FLastPnList;
    }
    QTextListFormat lf;
    lf.setIndent(0);
    lf.setStyle(pn.style);
    if (pn.level > 0)
        lf.setProperty(ListLevelProperty, pn.level);
    if (!pn.bullet) {
        lf.setNumberPrefix(pn.before);
        lf.setNumberSuffix(pn.after);
        if (pn.start != 1)
            lf.setProperty(ListStartProperty, pn.start);
    } else {
        // Bullet lists take their shape from the \pntxtb text instead of the decimal style.
        lf.setStyle(BulletStyle(pn.before));
    }
    // The list, its definition and indent are kept to compare with the next paragraph's.
    FLastPnList = cursor.createList(lf);
    FLastPn = pn;
    FLastPnLi = li;
    FLastWasPnItem = true;
    return FLastPnList;
}

} // namespace rtf
