// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every reader of RTF's text shares: the tokens walked with an explicit
// group stack (no recursion) and its depth limit, the document's and the
// fonts' code pages, \uN with its \ucN fallback, \bin, hex escapes, the
// destinations, hidden text, the font table, fields, and where paragraphs,
// cells and rows end. A derived reader gets the text and the words it builds
// its own result from through the hooks below.

#include "rtf/core/CodePage.h"
#include "rtf/core/FieldBuilder.h"
#include "rtf/core/FieldInstruction.h"
#include "rtf/core/FontTable.h"
#include "rtf/core/RtfKeywords.h"
#include "rtf/core/RtfTokenizer.h"
#include "rtf/core/Warnings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace rtf {

// What closing a group has to finish.
enum class TGroupRole : uint8_t {
    None,
    FontTable,
    FontEntry,
    Field,
    Pict,
    Object,
    Pn,
    PnTextAfter,
    PnTextBefore,
    List,
    ListLevel,
    LevelText,
    ListOverride,
};

struct TTextGroup {
    TDest dest = TDest::Content;
    TGroupRole role = TGroupRole::None;
    bool ignorable = false;
    // Inside \*\nesttableprops: its \trowd and \cellx are not the outer row's.
    bool nestProps = false;
    bool hidden = false;  // \v: the text is not shown
    bool inTable = false; // \intbl: the paragraph is in a table's cell
    int uc = 1;
    int cp = 1252;
    int font = -1;
};

class TRtfTextCore {
public:
    // Groups deeper than this are skipped whole (their braces are still
    // counted), which bounds the memory of the group stack. Real files go
    // deep: mail converted from HTML nests a group per open tag, past 2,700
    // levels.
    static constexpr int MaxDepth = 10000;

    explicit TRtfTextCore(QByteArrayView data) : FData(data), FFonts(FCodePages) {}
    virtual ~TRtfTextCore() = default;
    TRtfTextCore(const TRtfTextCore &) = delete;
    TRtfTextCore &operator=(const TRtfTextCore &) = delete;

    // Reads the whole input, then finishes the last paragraph or table.
    void Walk();

    TWarnings Warnings;

protected:
    // Groups: a group of the stack opened (after its state is pushed) and one
    // to be closed (its role finished, before its state is popped).
    virtual void GroupOpened() {}
    virtual void GroupClosed(TGroupRole) {}
    // Closing a group with a role the core does not finish itself; end is
    // just past the closing brace.
    virtual void FinishRole(TGroupRole, qsizetype /*end*/) {}
    // A group the file leaves open at its end, with a picture's or object's role.
    virtual void DropUnfinished(TGroupRole) {}

    // A destination the core does not handle itself; the default reads it as
    // the destination it names.
    virtual void BeginDestination(const TKeyword &k, const TToken &, TDest /*parent*/) {
        SetDest(k.Dest());
    }
    // A destination found where it does not belong, about to be skipped.
    virtual void MisplacedDestination(TDest) {}
    // A word inside a destination other than the text and the font table;
    // true when that destination took it.
    virtual bool DestinationWord(TDest, const TKeyword &, int /*value*/) { return false; }
    // A formatting or table word of the text, after the core has noted what
    // it keeps of it (font, code page, hidden, in table).
    virtual void FormatWord(const TKeyword &, int /*value*/) {}
    virtual void BinaryData(const TToken &) {}
    virtual void PictureText(QByteArrayView) {}
    virtual void ColorEntryEnd() {}
    // A field's result begins in the text.
    virtual void FieldResultBegins() {}

    // Text of the content (the paragraph is ready for it) and of the other
    // destinations that keep text.
    virtual void ContentText(const QString &s) = 0;
    virtual void DestinationText(TDest, const QString &) {}
    // A SYMBOL field's character in the font it names.
    virtual void SymbolText(const TSymbolField &, const QString &text, int /*font*/,
                            const QString & /*instruction*/) {
        AppendText(text);
    }

    // Paragraphs and tables as the derived reader lays them out.
    virtual void FlushRun() = 0;
    virtual void NewParagraph() = 0;
    virtual void FinishParagraph(bool pageAfter) = 0;
    virtual bool TableActive() const = 0;
    virtual bool TableRowEnded() const = 0;
    virtual bool TableColumnPending() const = 0;
    virtual void TableEnter() = 0;
    virtual void TableNextRow() = 0;
    // True when the pending column cannot be added and the text goes on in
    // a new paragraph of the last one.
    virtual bool TableTakePendingColumn() = 0;
    virtual void TableExit() = 0;
    virtual void TableNextCell() = 0;
    virtual void TableEndRow() = 0;

    TTextGroup &Cur() { return FStack.back(); }
    const TTextGroup &Cur() const { return FStack.back(); }
    TDest CurrentDest() const { return FSkippedDepth > 0 ? TDest::Skip : FStack.back().dest; }
    void SetDest(TDest d, TGroupRole role = TGroupRole::None) {
        Cur().dest = d;
        Cur().role = role;
    }
    int CodePageOfFont(int font) const { return FFonts.CodePageOf(font, FDocCp); }

    void AppendText(const QString &s);
    void AppendChar(char16_t c) { AppendText(QString(QChar(c))); }
    void EnsureParagraph();
    bool PendingParagraph() const { return FPendingPar; }

    QByteArrayView FData;
    int FDocCp = 1252;
    int FDeff = -1;
    TCodePages FCodePages;
    TFontTable FFonts;
    TFieldBuilder FFields;

private:
    void OpenGroup();
    void CloseGroup(qsizetype end);
    void ControlWord(const TToken &t);
    void Destination(const TKeyword &k, const TToken &t, TDest parent);
    void FieldResult(TDest parent);
    void ControlSymbol(char c);
    void Binary(const TToken &t);
    void Text(QByteArrayView text);
    void Byte(char c);
    bool CountSkip(); // true when the \uN fallback swallows this character
    void FlushBytes();
    void EndParagraph(bool page);
    void ExitTable();
    void EndCell();
    void EndRow();
    bool InsertSymbol(const QString &instruction);

    std::vector<TTextGroup> FStack;
    int FSkippedDepth = 0; // groups below MaxDepth being skipped
    bool FSeenRoot = false;
    bool FRootClosed = false;
    int FUcSkip = 0;
    QByteArray FBytes;
    int FBytesCp = 1252;
    QString FDecoded;
    bool FPendingPar = false;
    int FFootnotes = 0; // footnote marks (\chftn) numbered so far
};

} // namespace rtf
