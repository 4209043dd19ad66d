// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF reader: the shared text core walks the tokens with its group stack
// and hands over the text and the words of formatting; builders make the
// colour table, lists, tables, pictures and objects; the text goes into the
// document through one QTextCursor.

#include "rtf/ColorTable.h"
#include "rtf/ListBuilder.h"
#include "rtf/ObjectBuilder.h"
#include "rtf/ReaderState.h"
#include "rtf/Rtf.h"
#include "rtf/RtfFormat.h"
#include "rtf/TableBuilder.h"
#include "rtf/core/CodePage.h"
#include "rtf/core/FieldInstruction.h"
#include "rtf/core/RtfKeywords.h"
#include "rtf/core/RtfPlainText.h"
#include "rtf/core/RtfTextCore.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <vector>

namespace rtf {

namespace {

// Reads RTF into a QTextDocument by answering the hooks of TRtfTextCore. FFormats is a stack of
// formatting kept in step with the core's group stack: it grows in GroupOpened and shrinks in
// GroupClosed. Visible text collects in FRunText under FRunState until the formatting changes.
// FlushRun then inserts it through the single FCursor. Destination words and text go to the
// colour, list, table and object builders.
class TRtfReader : public TRtfTextCore {
public:
    // FTables is handed FColors, which is declared before it and so constructed first; moving
    // FColors below FTables would give the table builder an unconstructed colour table. FObjects
    // gets the whole input, so pictures and objects can be cut from it by token offsets.
    TRtfReader(const QByteArray &data, QTextDocument *doc)
        : TRtfTextCore(data), FDoc(doc), FCursor(doc), FTables(FColors),
          FObjects(data, doc, Warnings) {}
    // Must run before any other use: it pushes the base formatting group that every Fmt() call and
    // GroupOpened rely on.
    void Read();
    bool HasObjects() const { return FObjects.HasObjects(); }

protected:
    // A new group starts as a copy of the enclosing group's formatting, so words inside it change
    // only the copy and vanish when it closes.
    void GroupOpened() override { FFormats.push_back(FFormats.back()); }
    void GroupClosed(TGroupRole role) override;
    void FinishRole(TGroupRole role, qsizetype end) override;
    void DropUnfinished(TGroupRole role) override;
    void BeginDestination(const TKeyword &k, const TToken &t, TDest parent) override;
    void MisplacedDestination(TDest d) override;
    bool DestinationWord(TDest dest, const TKeyword &k, int value) override;
    void FormatWord(const TKeyword &k, int value) override;
    void BinaryData(const TToken &t) override;
    void PictureText(QByteArrayView text) override;
    void ColorEntryEnd() override { FColors.CommitEntry(); }
    void FieldResultBegins() override;
    void ContentText(const QString &s) override;
    void DestinationText(TDest dest, const QString &s) override;
    void SymbolText(const TSymbolField &symbol, const QString &text, int font,
                    const QString &instruction) override;

    void FlushRun() override;
    void NewParagraph() override { FCursor.insertBlock(QTextBlockFormat(), QTextCharFormat()); }
    void FinishParagraph(bool pageAfter) override;
    bool TableActive() const override { return FTables.InTable(); }
    bool TableRowEnded() const override { return FTables.RowEnded(); }
    bool TableColumnPending() const override { return FTables.ColumnPending(); }
    void TableEnter() override { FTables.Enter(FCursor); }
    void TableNextRow() override { FTables.NextRow(FCursor); }
    bool TableTakePendingColumn() override { return FTables.TakePendingColumn(FCursor); }
    void TableExit() override { FTables.Exit(FCursor); }
    void TableNextCell() override { FTables.NextCell(FCursor); }
    void TableEndRow() override { FTables.EndRow(); }

private:
    // The formatting of the group being read, beside the core's group.
    TFormatGroup &Fmt() { return FFormats.back(); }

    QTextCharFormat FormatFor(const CharState &s);
    int StringIndex(const QString &s);
    void ApplyParagraph();
    QTextBlockFormat BlockFormatFor(const ParaState &p) const;
    void InsertReady();

    QTextDocument *FDoc;
    QTextCursor FCursor;
    std::vector<TFormatGroup> FFormats;

    QString FRunText;
    CharState FRunState;
    QString FHiddenText; // hidden text (\v) of the run being read
    std::vector<std::pair<CharState, QTextCharFormat>> FFormatCache;
    std::vector<QString> FStrings;
    QHash<QString, int> FStringIndex;

    bool FPageNext = false;

    TColorTable FColors;
    TListBuilder FLists;
    TTableBuilder FTables;
    TObjectBuilder FObjects;
};

// Reserving 64 groups avoids most reallocations of FFormats, whose back element is held by
// reference during FormatWord and ApplyParagraph. The edit block groups the whole load into one
// document change.
void TRtfReader::Read() {
    FFormats.reserve(64);
    FFormats.emplace_back();
    FCursor.beginEditBlock();
    Walk();
    FCursor.endEditBlock();
}

// The closing group's pn is saved before the pop. Only a Pn group hands it to the enclosing group,
// so the list number made inside \pn survives the group's closing brace while every other group's
// pn is dropped with it.
void TRtfReader::GroupClosed(TGroupRole role) {
    const int pn = Fmt().para.pn;
    FFormats.pop_back();
    if (role == TGroupRole::Pn)
        Fmt().para.pn = pn;
}

// Called with the offset where the group ends. A picture or object is inserted only when its
// builder reports it complete; the list roles close the builder's pending text, level text or
// override.
void TRtfReader::FinishRole(TGroupRole role, qsizetype end) {
    switch (role) {
    case TGroupRole::Pict:
        if (FObjects.FinishPicture(end))
            InsertReady();
        break;
    case TGroupRole::Object:
        if (FObjects.FinishObject(end))
            InsertReady();
        break;
    // FinishPn's result is stored in this group's paragraph state and then carried outward by
    // GroupClosed.
    case TGroupRole::Pn:
        Fmt().para.pn = FLists.FinishPn();
        break;
    case TGroupRole::PnTextAfter:
    case TGroupRole::PnTextBefore:
        FLists.EndPnText(role == TGroupRole::PnTextAfter);
        break;
    case TGroupRole::LevelText:
        FLists.EndLevelText();
        break;
    case TGroupRole::ListOverride:
        FLists.EndOverride();
        break;
    default:
        break;
    }
}

// Every unfinished role discards a pending picture, but an object is discarded only when the
// object group itself is the one left unfinished.
void TRtfReader::DropUnfinished(TGroupRole role) {
    FObjects.DropPicture();
    if (role == TGroupRole::Object)
        FObjects.DropObject();
}

// Binary data outside an open picture is dropped, since no other builder takes raw bytes.
void TRtfReader::BinaryData(const TToken &t) {
    if (FObjects.InPicture())
        FObjects.PictureBinary(t.bytes);
}

void TRtfReader::PictureText(QByteArrayView text) {
    if (FObjects.InPicture())
        FObjects.PictureHex(text);
}

// The destinations whose builders take the words they know and ignore the rest.
bool TRtfReader::DestinationWord(TDest dest, const TKeyword &k, int value) {
    // Returns true when a builder has taken the word. Colour table, list and pn words are always
    // claimed, even when the builder ignores them. Picture and object words are claimed only while
    // their builder is open; otherwise false is returned.
    switch (dest) {
    case TDest::ColorTable:
        if (k.target == TTarget::ColorComponent)
            FColors.Component(k.id, value);
        return true;
    case TDest::Pict:
        if (FObjects.InPicture()) {
            FObjects.PictureWord(k.target, value);
            return true;
        }
        return false;
    case TDest::Object:
        if (FObjects.InObject()) {
            FObjects.ObjectWord(k.target, value);
            return true;
        }
        return false;
    case TDest::Pn:
        FLists.PnWord(k.target, value);
        return true;
    case TDest::List:
        FLists.ListWord(k.target, value);
        return true;
    case TDest::ListLevel:
        FLists.LevelWord(k.target, k.id, value);
        return true;
    case TDest::ListOverride:
        FLists.OverrideWord(k.target, k.id, value);
        return true;
    default:
        return false;
    }
}

// Formatting of the text and the row definition.
void TRtfReader::FormatWord(const TKeyword &k, int value) {
    // References to the top group's state: every change here lasts until the current group closes.
    CharState &c = Fmt().chr;
    ParaState &pa = Fmt().para;
    switch (k.target) {
    case TTarget::Char:
        // Simple character and paragraph words store their value in the slot their keyword id
        // names.
        c.v[k.id] = value;
        return;
    case TTarget::Para:
        pa.v[k.id] = value;
        return;
    // Resets every character property to its default, then puts back the link, the field and the
    // document's default font (FDeff) instead of the empty state's font.
    case TTarget::Plain: {
        // Links and fields are not character formatting: \plain inside a field result keeps them.
        const int href = c.href;
        const int field = c.field;
        c = CharState();
        c.href = href;
        c.field = field;
        c.font = FDeff;
        return;
    }
    case TTarget::Font:
        c.font = value;
        return;
    case TTarget::ExpandQuarters:
        // The value is in quarter points; a point is 20 twips, so each quarter is 5 twips. For
        // example, a value of 4 becomes 20 twips, one point of letter spacing.
        c[TCharSlot::LetterSpacing] = value * 5;
        return;
    case TTarget::Raise:
        // Keyword id 0 raises the text; any other id lowers it, stored as a negative value so one
        // slot holds both directions.
        c[TCharSlot::Raise] = k.id == 0 ? value : -value;
        return;
    case TTarget::ParagraphDefaults:
        // Resets all paragraph properties, including tab stops and the list number.
        pa = ParaState();
        return;
    case TTarget::TabStop: {
        // At most 64 tab stops are kept per paragraph; any further tab words are ignored.
        if (pa.tabs.size() >= 64)
            return;
        // The tab kind is set by an earlier word and applies only to the next stop: it is reset to
        // 0 (left) once that stop is made.
        const int kind = pa[TParaSlot::TabKind];
        QTextOption::Tab tab;
        tab.position = TwipsToPx(value);
        tab.type = kind == 1   ? QTextOption::CenterTab
                   : kind == 2 ? QTextOption::RightTab
                   : kind == 3 ? QTextOption::DelimiterTab
                               : QTextOption::LeftTab;
        // A delimiter tab lines up on a full stop.
        if (kind == 3)
            tab.delimiter = QLatin1Char('.');
        pa.tabs.append(tab);
        pa[TParaSlot::TabKind] = 0;
        return;
    }
    case TTarget::RowDefaults:
    case TTarget::CellEdge:
    case TTarget::CellShading:
    case TTarget::TableBorder:
    case TTarget::TablePadding:
    case TTarget::TableSpacing:
        // Row and cell words are passed on only when the current group does not have nestProps
        // set.
        if (!Cur().nestProps)
            FTables.RowWord(k.target, value);
        return;
    default:
        return;
    }
}

// A lead-in destination met where it does not belong still starts a lead-in, so its text is
// collected as the list label.
void TRtfReader::MisplacedDestination(TDest d) {
    if (d == TDest::PnLeadIn)
        FLists.BeginLeadIn();
}

// The parent destination is not used; the current group's destination is set from the keyword
// alone.
void TRtfReader::BeginDestination(const TKeyword &k, const TToken &t, TDest) {
    TTextGroup &g = Cur();
    const TDest d = k.Dest();
    switch (d) {
    case TDest::ColorTable:
        SetDest(TDest::ColorTable);
        FColors.BeginTable();
        return;
    case TDest::ListLabel:
        SetDest(TDest::Skip); // the list draws its own label
        return;
    case TDest::PnLeadIn:
        // The label as the writer drew it, not text: it tells where a numbering restarts.
        SetDest(TDest::PnLeadIn);
        FLists.BeginLeadIn();
        return;
    case TDest::Pict:
        SetDest(TDest::Pict, TGroupRole::Pict);
        FObjects.BeginPicture(t.start);
        return;
    case TDest::Object:
        SetDest(TDest::Object, TGroupRole::Object);
        FObjects.BeginObject(t.start);
        return;
    case TDest::Pn:
        SetDest(TDest::Pn, TGroupRole::Pn);
        FLists.BeginPn();
        return;
    case TDest::PnTextAfter:
    case TDest::PnTextBefore: {
        SetDest(TDest::PnText,
                d == TDest::PnTextAfter ? TGroupRole::PnTextAfter : TGroupRole::PnTextBefore);
        FLists.BeginPnText();
        // The number's text is in the number's font (\pnf), not the paragraph's.
        const int font = FLists.PnFont();
        // The number's text is decoded in its font's code page. With no \pnf (negative index) or a
        // symbol font, the document's code page is used instead.
        g.cp =
            font >= 0 && CodePageOfFont(font) != TCodePage::Symbol ? CodePageOfFont(font) : FDocCp;
        return;
    }
    case TDest::List:
        SetDest(TDest::List, TGroupRole::List);
        FLists.BeginList();
        return;
    case TDest::ListLevel:
        SetDest(TDest::ListLevel, TGroupRole::ListLevel);
        FLists.BeginLevel();
        return;
    case TDest::LevelText:
        SetDest(TDest::LevelText, TGroupRole::LevelText);
        FLists.BeginLevelText();
        // The level's font is named after its text; the text is in the document's code page.
        g.cp = FDocCp;
        return;
    case TDest::ListOverride:
        SetDest(TDest::ListOverride, TGroupRole::ListOverride);
        FLists.BeginOverride();
        return;
    default:
        // Other destinations only set the destination; their text and words reach the core's
        // handling for that destination.
        SetDest(d);
        return;
    }
}

// Interns strings so that CharState holds plain ints for links and fields, keeping state
// comparisons cheap. An equal string always gets the same index, for example the same link target
// read twice. Indices are never removed, so every stored index stays valid for FStrings.
int TRtfReader::StringIndex(const QString &s) {
    const auto it = FStringIndex.constFind(s);
    if (it != FStringIndex.constEnd())
        return it.value();
    FStrings.push_back(s);
    FStringIndex.insert(s, int(FStrings.size() - 1));
    return int(FStrings.size() - 1);
}

// Sends text to the hidden buffer or the visible run. The run being built is flushed whenever the
// target or the formatting changes, so text is inserted in reading order.
void TRtfReader::ContentText(const QString &s) {
    QString *to = &FRunText;
    if (Cur().hidden) {
        // Hidden text (\v) is not shown; it is kept, to be written back.
        if (!FRunText.isEmpty())
            FlushRun();
        to = &FHiddenText;
    } else {
        // Pending hidden text is flushed first, so it stays before this visible text. A visible
        // run in different formatting is also flushed, so each run is inserted under one format.
        if (!FHiddenText.isEmpty() || (!FRunText.isEmpty() && !(FRunState == Fmt().chr)))
            FlushRun();
        FRunState = Fmt().chr;
    }
    // Control characters other than the tab carry nothing a document can
    // show; U+FFFC in the text would pose as an object that is not there.
    const auto shown = [](QChar ch) {
        // The tab and all characters from U+0020 up are kept, except U+FFFC.
        return (ch.unicode() >= 0x20 || ch.unicode() == '\t') &&
               ch != QChar::ObjectReplacementCharacter;
    };
    // If every character is shown, the string is appended whole; otherwise it is copied one
    // character at a time without the others.
    bool clean = true;
    for (QChar ch : s)
        if (!shown(ch))
            clean = false;
    if (clean) {
        *to += s;
    } else {
        for (QChar ch : s)
            if (shown(ch))
                *to += ch;
    }
}

// Only lead-in, pn text, level text and object class text are kept; text of any other destination
// is dropped here.
void TRtfReader::DestinationText(TDest dest, const QString &s) {
    switch (dest) {
    case TDest::PnLeadIn:
        FLists.AppendLeadIn(s);
        return;
    case TDest::PnText:
        FLists.AppendPnText(s);
        return;
    case TDest::LevelText:
        FLists.AppendLevelText(s);
        return;
    case TDest::ObjClass:
        FObjects.AppendClass(s);
        return;
    default:
        return;
    }
}

// Keeps a small cache of recent states and formats, searched newest first, because consecutive
// runs mostly repeat a few states.
QTextCharFormat TRtfReader::FormatFor(const CharState &s) {
    for (auto it = FFormatCache.rbegin(); it != FFormatCache.rend(); ++it)
        if (it->first == s)
            return it->second;
    QTextCharFormat f;
    // A negative font index means the default font. A font with an empty or unknown name leaves
    // the family unset.
    const TFontDef *font = FFonts.Find(s.font >= 0 ? s.font : FDeff);
    if (font && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    // The size slot is in half points: 24 gives a 12 point font.
    f.setFontPointSize(s[TCharSlot::Size] / 2.0);
    if (const int weight = s[TCharSlot::Weight]; weight != QFont::Normal)
        f.setFontWeight(weight);
    if (s[TCharSlot::Italic])
        f.setFontItalic(true);
    if (s[TCharSlot::Strike])
        f.setFontStrikeOut(true);
    // Underline kinds 1 to 6 map directly to Qt styles; 0 means none.
    switch (const int ul = s[TCharSlot::Underline]) {
    case 0:
        break;
    case 1:
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        break;
    case 2:
        f.setUnderlineStyle(QTextCharFormat::DotLine);
        break;
    case 3:
        f.setUnderlineStyle(QTextCharFormat::DashUnderline);
        break;
    case 4:
        f.setUnderlineStyle(QTextCharFormat::DashDotLine);
        break;
    case 5:
        f.setUnderlineStyle(QTextCharFormat::DashDotDotLine);
        break;
    case 6:
        f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        break;
    default: {
        // A kind Qt lacks: a single underline, the kind kept by its control word.
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        // Looks up the control word for this underline value so the writer can give back the exact
        // kind Qt cannot draw.
        const std::string_view word = KeywordFor(TTarget::Char, uint8_t(TCharSlot::Underline), ul);
        f.setProperty(UnderlineKindProperty,
                      QString::fromLatin1(word.data(), qsizetype(word.size())));
        break;
    }
    }
    if (const auto fg = FColors.Color(s[TCharSlot::Foreground]))
        f.setForeground(QBrush(*fg));
    // Colour index 0 is the automatic colour, so only higher indices set a background.
    if (const int bg = s[TCharSlot::Background]; bg > 0)
        if (const auto colour = FColors.Color(bg))
            f.setBackground(QBrush(*colour));
    // An explicit super- or subscript wins over a raise amount. A raise sets the alignment and
    // also keeps the amount in RaiseProperty.
    if (s[TCharSlot::VerticalAlign] == 1) {
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (s[TCharSlot::VerticalAlign] == 2) {
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    } else if (const int raise = s[TCharSlot::Raise]; raise != 0) {
        // Raised or lowered text (E = mc2, H2O as other editors write them):
        // drawn as super- or subscript, its position kept for writing back.
        f.setVerticalAlignment(raise > 0 ? QTextCharFormat::AlignSuperScript
                                         : QTextCharFormat::AlignSubScript);
        f.setProperty(RaiseProperty, raise);
    }
    if (s[TCharSlot::Overline])
        f.setFontOverline(true);
    // The slot stores a QFont::Capitalization value directly.
    if (const int caps = s[TCharSlot::Capitals]; caps != QFont::MixedCase)
        f.setFontCapitalization(QFont::Capitalization(caps));
    // Letter spacing is stored in twips and set as an absolute pixel amount.
    if (const int spacing = s[TCharSlot::LetterSpacing]; spacing != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(TwipsToPx(spacing));
    }
    if (const int spacing = s[TCharSlot::WordSpacing]; spacing != 0)
        f.setFontWordSpacing(TwipsToPx(spacing));
    // href and field are indices into FStrings given by StringIndex; a negative value means none.
    if (s.href >= 0) {
        f.setAnchor(true);
        f.setAnchorHref(FStrings[s.href]);
    }
    if (s.field >= 0)
        f.setProperty(FieldInstructionProperty, FStrings[s.field]);
    // The cache holds at most 16 entries; the oldest is dropped before the new one is added.
    if (FFormatCache.size() >= 16)
        FFormatCache.erase(FFormatCache.begin());
    FFormatCache.emplace_back(s, f);
    return f;
}

// Visible text goes in before hidden text, matching ContentText's flush order. Both buffers are
// cleared, so a second call inserts nothing.
void TRtfReader::FlushRun() {
    if (!FRunText.isEmpty()) {
        FCursor.insertText(FRunText, FormatFor(FRunState));
        FRunText.clear();
    }
    if (!FHiddenText.isEmpty()) {
        FObjects.InsertHidden(FCursor, FHiddenText);
        FHiddenText.clear();
    }
}

// A page break after this paragraph is recorded in FPageNext and applied as a break before the
// next paragraph's block.
void TRtfReader::FinishParagraph(bool pageAfter) {
    ApplyParagraph();
    if (pageAfter)
        FPageNext = true;
}

// Only non-zero values are set, so the block keeps Qt's defaults wherever the RTF gave none.
QTextBlockFormat TRtfReader::BlockFormatFor(const ParaState &p) const {
    using S = TParaSlot;
    QTextBlockFormat f;
    if (const int li = p.Twips(S::LeftIndent))
        f.setLeftMargin(TwipsToPx(li));
    if (p[S::RightIndent])
        f.setRightMargin(TwipsToPx(p[S::RightIndent]));
    if (const int fi = p.Twips(S::FirstIndent))
        f.setTextIndent(TwipsToPx(fi));
    if (p[S::SpaceBefore])
        f.setTopMargin(TwipsToPx(p[S::SpaceBefore]));
    if (p[S::SpaceAfter])
        f.setBottomMargin(TwipsToPx(p[S::SpaceAfter]));
    // Line spacing: 240 with the multiple flag is single spacing and is left alone. Other values
    // with the flag are proportional (360 gives 150%). Positive values without the flag are a
    // minimum height; negative values are an exact height of the absolute value.
    const int sl = p[S::LineSpacing];
    const bool slmult = p[S::LineMultiple] != 0;
    if (sl == 240 && slmult)
        ; // single spacing, Qt's default
    else if (sl > 0 && slmult)
        f.setLineHeight(sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (sl > 0)
        f.setLineHeight(TwipsToPx(sl), QTextBlockFormat::MinimumHeight);
    else if (sl < 0)
        f.setLineHeight(TwipsToPx(-sl), QTextBlockFormat::FixedHeight);
    // The line distance applies only when no line spacing is given.
    if (p[S::LineDistance] > 0 && sl == 0)
        f.setLineHeight(TwipsToPx(p[S::LineDistance]), QTextBlockFormat::LineDistanceHeight);
    // Left and right are the page's sides; in a right-to-left paragraph Qt
    // takes them the other way round unless told they are absolute.
    const bool rtl = p[S::RightToLeft] != 0;
    const Qt::Alignment absolute = rtl ? Qt::AlignAbsolute : Qt::Alignment();
    switch (p[S::Align]) {
    case 1:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        f.setAlignment(Qt::AlignRight | absolute);
        break;
    case 3:
        f.setAlignment(Qt::AlignJustify);
        break;
    case 4:
        // Alignment 4 sets left alignment only in a right-to-left paragraph, marked absolute. In a
        // left-to-right paragraph Qt's default alignment already keeps lines on the left.
        if (rtl)
            f.setAlignment(Qt::AlignLeft | absolute);
        break;
    default:
        break;
    }
    if (!p.tabs.isEmpty())
        f.setTabPositions(p.tabs);
    if (p[S::PageBefore] || p[S::PageAfter])
        f.setPageBreakPolicy(QTextFormat::PageBreakFlags(
            (p[S::PageBefore] ? QTextFormat::PageBreak_AlwaysBefore : 0) |
            (p[S::PageAfter] ? QTextFormat::PageBreak_AlwaysAfter : 0)));
    // Outline levels 0 to 8 become heading levels 1 to 9; other values set no heading.
    if (const int level = p[S::OutlineLevel]; level >= 0 && level < 9)
        f.setHeadingLevel(level + 1);
    if (const int shading = p[S::Shading]; shading > 0)
        if (const auto colour = FColors.Color(shading))
            f.setBackground(QBrush(*colour));
    if (rtl)
        f.setLayoutDirection(Qt::RightToLeft);
    if (p[S::NoWrap])
        f.setNonBreakableLines(true);
    // The rule's width is a percentage if one is given, else a fixed width, else a default
    // QTextLength.
    if (p[S::Rule]) {
        QTextLength width;
        if (p[S::RulePercent] > 0)
            width = QTextLength(QTextLength::PercentageLength, p[S::RulePercent]);
        else if (p[S::RuleWidth] > 0)
            width = QTextLength(QTextLength::FixedLength, TwipsToPx(p[S::RuleWidth]));
        f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, width);
    }
    return f;
}

// The pending run is flushed first so its text goes into this block before the block's format is
// set.
void TRtfReader::ApplyParagraph() {
    FlushRun();
    ParaState p = Fmt().para;
    // A list override number above 0 marks a Word-style list item.
    const bool wordItem = p[TParaSlot::ListOverride] > 0;
    // A Word list item without indents of its own is indented as its level says.
    if (wordItem && !p.HasIndent()) {
        int li = 0, fi = 0;
        if (FLists.LevelIndents(p, li, fi)) {
            p[TParaSlot::LeftIndent] = li;
            p[TParaSlot::FirstIndent] = fi;
        }
    }
    QTextBlockFormat f = BlockFormatFor(p);
    if (FPageNext) {
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        FPageNext = false;
    }
    // A paragraph is a list item if it has a pn number or is a Word list item.
    const bool listItem = p.pn >= 0 || wordItem;
    const qreal fi = TwipsToPx(p.Twips(TParaSlot::FirstIndent));
    // A list draws its own label, so the first-line indent is moved out of the block and kept in
    // ListFirstIndentProperty.
    if (listItem) {
        f.setTextIndent(0);
        f.setProperty(ListFirstIndentProperty, fi);
    }
    FCursor.setBlockFormat(f);
    QTextList *list = nullptr;
    if (listItem)
        list = FLists.ListFor(p, FCursor);
    else
        FLists.NotAListItem();
    // If the builder gave no list, the first-line indent is put back and the property is removed,
    // so the paragraph looks as it was written.
    if (!list && listItem) {
        f.setTextIndent(fi);
        f.clearProperty(ListFirstIndentProperty);
        FCursor.setBlockFormat(f);
    }
    // createList() made the block the first item of a new list already.
    if (list && list->itemNumber(FCursor.block()) < 0)
        list->add(FCursor.block());
    // Qt draws a list item's bullet or number in the block's character format:
    // the item's own font and size, not the document's.
    if (list) {
        // The marker takes the format of the block's first fragment; an empty block uses the
        // current group's format.
        const QTextBlock block = FCursor.block();
        const QTextBlock::iterator first = block.begin();
        QTextCharFormat marker =
            !first.atEnd() ? first.fragment().charFormat() : FormatFor(Fmt().chr);
        // An image or object format cannot serve as the marker. A text format has its link,
        // underline and field removed so the number is not drawn as part of them.
        if (!marker.isImageFormat() && marker.objectType() == QTextFormat::NoObject) {
            marker.setAnchor(false);
            marker.clearProperty(QTextFormat::AnchorHref);
            marker.clearProperty(QTextFormat::TextUnderlineStyle);
            marker.clearProperty(FieldInstructionProperty);
            FCursor.setBlockCharFormat(marker);
        }
    }
    // Ends the paragraph in the list builder, for both list items and other paragraphs.
    FLists.EndParagraph();
}

// A SYMBOL field's character: in the current group's formatting with the
// font and size the switches name.
void TRtfReader::SymbolText(const TSymbolField &symbol, const QString &text, int font,
                            const QString &instruction) {
    // Builds a temporary state for the symbol: its size if one is given (half points), its font,
    // and the instruction as a field with no link. The group's own state is put back after the
    // text, so later text is unaffected.
    CharState c = Fmt().chr;
    if (symbol.sizeHp > 0)
        c[TCharSlot::Size] = symbol.sizeHp;
    c.font = font;
    c.field = StringIndex(instruction.trimmed());
    c.href = -1;
    const CharState saved = Fmt().chr;
    Fmt().chr = c;
    AppendText(text);
    Fmt().chr = saved;
}

// The field or link is set on the current group's character state, so it lasts until the result
// group closes. An empty instruction leaves the state unchanged.
void TRtfReader::FieldResultBegins() {
    CharState &c = Fmt().chr;
    const QString inst = FFields.Empty() ? QString() : FFields.Innermost().inst.trimmed();
    // HyperlinkTarget gives no value for an instruction that is not a hyperlink; a hyperlink with
    // an empty target is kept as a field instead.
    if (const std::optional<QString> target = HyperlinkTarget(inst)) {
        if (!target->isEmpty()) {
            c.href = StringIndex(*target);
            c.field = -1;
        } else {
            c.field = StringIndex(inst); // a link to nowhere stays a plain field
            c.href = -1;
        }
    } else if (!inst.isEmpty()) {
        // One field per character: a field inside a link's result leaves the link.
        c.field = StringIndex(inst);
        c.href = -1;
    }
}

// Ensures there is a paragraph and inserts the pending text first, so the picture or object lands
// after the text read before it.
void TRtfReader::InsertReady() {
    EnsureParagraph();
    FlushRun();
    FObjects.InsertReady(FCursor);
}

// Plain text as the rich-edit control loads it: each line a paragraph.
void ReadPlainText(const QByteArray &content, QTextDocument *doc) {
    // Writes all the decoded text in one insert under one character format.
    const QString text = DecodePlainText(content);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // The text takes the document's default size explicitly, as RTF text always has one.
    QTextCharFormat f;
    // A default font with no point size gives text a size of 10 points.
    f.setFontPointSize(doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 10);
    cursor.insertText(text, f);
    cursor.endEditBlock();
}

} // namespace

// Replaces the document's content. Undo is off during the load and set back to its former state
// afterwards. The document ends unmodified.
void ReadRtf(const QByteArray &content, QTextDocument *doc, QStringList *warnings) {
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    bool objects = false;
    // Input without the RTF header is read as plain text; empty input leaves the document cleared.
    if (!content.startsWith("{\\rtf")) {
        if (!content.isEmpty())
            ReadPlainText(content, doc);
    } else {
        TRtfReader reader(content, doc);
        reader.Read();
        objects = reader.HasObjects();
        // Warnings are copied out only when the caller passes a list.
        if (warnings)
            reader.Warnings.AppendTo(*warnings);
    }
    // Asking for the layout creates it, and a document with a layout is laid
    // out as it is built; a bare document gets one only when it needs the handler.
    if (objects ||
        doc->findChild<QAbstractTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        RegisterObjectHandler(doc);
    // Restored only after every insert, so none of the loading enters the undo history.
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
}

} // namespace rtf
