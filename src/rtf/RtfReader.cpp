// The RTF reader: tokens from the tokenizer, an explicit group stack (no
// recursion) and the keyword table drive the state; builders make the font
// and colour tables, lists, tables, fields, pictures and objects; the text
// goes into the document through one QTextCursor.

#include "rtf/ColorTable.h"
#include "rtf/ListBuilder.h"
#include "rtf/ObjectBuilder.h"
#include "rtf/ReaderState.h"
#include "rtf/Rtf.h"
#include "rtf/RtfFormat.h"
#include "rtf/TableBuilder.h"
#include "rtf/core/CodePage.h"
#include "rtf/core/FieldBuilder.h"
#include "rtf/core/FieldInstruction.h"
#include "rtf/core/FontTable.h"
#include "rtf/core/RtfKeywords.h"
#include "rtf/core/RtfPlainText.h"
#include "rtf/core/RtfTokenizer.h"
#include "rtf/core/Warnings.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <vector>

namespace rtf {

namespace {

// Groups deeper than this are skipped whole (their braces are still counted),
// which bounds the memory of the group stack. Real files go deep: mail
// converted from HTML nests a group per open tag, past 2,700 levels.
constexpr int MaxDepth = 10000;

class TRtfReader {
public:
    TRtfReader(const QByteArray &data, QTextDocument *doc)
        : FData(data), FDoc(doc), FCursor(doc), FFonts(FCodePages), FTables(FColors),
          FObjects(data, doc, Warnings) {}
    void Read();
    bool HasObjects() const { return FObjects.HasObjects(); }
    TWarnings Warnings;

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

    Group &Cur() { return FStack.back(); }
    void SetDest(TDest d, Role r = Role::None) {
        Cur().dest = d;
        Cur().role = r;
    }
    TDest CurrentDest() const { return FSkippedDepth > 0 ? TDest::Skip : FStack.back().dest; }
    bool CountSkip(); // true when the \uN fallback swallows this character

    // text
    void FlushBytes();
    void AppendText(const QString &s);
    void AppendChar(char16_t c) { AppendText(QString(QChar(c))); }
    void FlushRun();
    QTextCharFormat FormatFor(const CharState &s);
    int CodePageOfFont(int font) const { return FFonts.CodePageOf(font, FDocCp); }
    int StringIndex(const QString &s);

    // paragraphs and tables
    void EnsureParagraph();
    void ApplyParagraph();
    void EndParagraph(bool page);
    QTextBlockFormat BlockFormatFor(const ParaState &p) const;
    void ExitTable();
    void EndCell();
    void EndRow();

    // fields, pictures, objects
    bool InsertSymbol(const QString &instruction);
    void FinishFieldResultStart();
    void InsertReady();

    const QByteArray &FData;
    QTextDocument *FDoc;
    QTextCursor FCursor;
    std::vector<Group> FStack;
    int FSkippedDepth = 0; // groups below MaxDepth being skipped
    bool FSeenRoot = false;
    bool FRootClosed = false;

    int FDocCp = 1252;
    int FDeff = -1;
    int FUcSkip = 0;
    QByteArray FBytes;
    int FBytesCp = 1252;
    TCodePages FCodePages;

    QString FRunText;
    CharState FRunState;
    QString FHiddenText; // hidden text (\v) of the run being read
    std::vector<std::pair<CharState, QTextCharFormat>> FFormatCache;
    std::vector<QString> FStrings;
    QHash<QString, int> FStringIndex;

    bool FPendingPar = false;
    bool FPageNext = false;
    int FFootnotes = 0; // footnote marks (\chftn) numbered so far

    TFontTable FFonts;
    TColorTable FColors;
    TListBuilder FLists;
    TTableBuilder FTables;
    TFieldBuilder FFields;
    TObjectBuilder FObjects;
};

void TRtfReader::Read() {
    TRtfTokenizer tokens(FData);
    Group root;
    root.cp = FDocCp;
    FStack.reserve(64);
    FStack.push_back(root);
    FCursor.beginEditBlock();
    for (bool more = true; more;) {
        const TToken t = tokens.Next();
        switch (t.kind) {
        case TTokenKind::End:
            more = false;
            break;
        case TTokenKind::GroupStart:
            FlushBytes();
            OpenGroup();
            break;
        case TTokenKind::GroupEnd:
            FlushBytes();
            CloseGroup(t.end);
            if (FRootClosed) {
                if (tokens.RestIsBlank()) {
                    more = false;
                    break;
                }
                Warnings.Add(QStringLiteral("text after the end of the document read as content"));
                FRootClosed = false;
            }
            break;
        case TTokenKind::ControlWord:
            ControlWord(t);
            break;
        case TTokenKind::Binary:
            Binary(t);
            break;
        case TTokenKind::ControlSymbol:
            ControlSymbol(t.symbol);
            break;
        case TTokenKind::HexChar:
            Byte(char(t.byte));
            break;
        case TTokenKind::BadHex:
            // It counts as one character where a \uN fallback is skipped.
            Warnings.Add(QStringLiteral("invalid hex escape skipped"));
            FlushBytes();
            CountSkip();
            break;
        case TTokenKind::Text:
            Text(t.bytes);
            break;
        }
    }
    FlushBytes();
    if (FStack.size() == 1 && FSkippedDepth == 0 && !FRootClosed)
        Warnings.Add(QStringLiteral("the file ends before the document's closing brace"));
    if (FStack.size() > 1 || FSkippedDepth > 0) {
        Warnings.Add(QStringLiteral("%1 group(s) not closed at the end of the file")
                         .arg(FStack.size() - 1 + FSkippedDepth));
        // Finish what is usable (a field's result, a paragraph's list); drop half-read pictures.
        while (FStack.size() > 1) {
            if (Cur().role == Role::Pict || Cur().role == Role::Object) {
                FObjects.DropPicture();
                if (Cur().role == Role::Object)
                    FObjects.DropObject();
                Cur().role = Role::None;
            }
            CloseGroup(FData.size());
        }
    }
    FlushRun();
    if (FTables.InTable() && (FTables.RowEnded() || !Cur().para[TParaSlot::InTable])) {
        ExitTable();
    } else if (!FPendingPar) {
        ApplyParagraph();
    }
    FCursor.endEditBlock();
}

void TRtfReader::OpenGroup() {
    if (FSkippedDepth > 0 || int(FStack.size()) >= MaxDepth) {
        if (FSkippedDepth == 0)
            Warnings.Add(QStringLiteral("groups nested deeper than %1 skipped").arg(MaxDepth));
        ++FSkippedDepth;
        return;
    }
    if (!FSeenRoot) {
        FSeenRoot = true;
        return; // the document group itself uses the root state
    }
    FUcSkip = 0;
    Group g = Cur();
    g.role = g.dest == TDest::FontTable ? Role::FontEntry : Role::None;
    g.ignorable = false;
    FStack.push_back(std::move(g));
}

void TRtfReader::CloseGroup(qsizetype end) {
    if (FSkippedDepth > 0) {
        --FSkippedDepth;
        return;
    }
    FUcSkip = 0;
    if (FStack.size() <= 1) {
        if (FSeenRoot && !FRootClosed)
            FRootClosed = true;
        else
            Warnings.Add(QStringLiteral("unbalanced closing brace ignored"));
        return;
    }
    const Role role = Cur().role;
    switch (role) {
    case Role::FontEntry:
    case Role::FontTable:
        FFonts.CommitEntry();
        break;
    case Role::Pict:
        if (FObjects.FinishPicture(end))
            InsertReady();
        break;
    case Role::Object:
        if (FObjects.FinishObject(end))
            InsertReady();
        break;
    case Role::Pn:
        Cur().para.pn = FLists.FinishPn();
        break;
    case Role::PnTextAfter:
    case Role::PnTextBefore:
        FLists.EndPnText(role == Role::PnTextAfter);
        break;
    case Role::LevelText:
        FLists.EndLevelText();
        break;
    case Role::ListOverride:
        FLists.EndOverride();
        break;
    case Role::Field:
        if (!FFields.Empty()) {
            const TFieldFrame field = FFields.Close();
            if (!field.hasResult && !field.inInst && Cur().dest == TDest::Content &&
                !InsertSymbol(field.inst))
                AppendText(ButtonText(field.inst));
        }
        break;
    default:
        break;
    }
    const int pn = Cur().para.pn;
    FStack.pop_back();
    if (role == Role::Pn)
        Cur().para.pn = pn;
    if (role == Role::FontTable && Cur().chr.font < 0)
        Cur().cp = CodePageOfFont(FDeff);
}

bool TRtfReader::CountSkip() {
    if (FUcSkip > 0) {
        --FUcSkip;
        return true;
    }
    return false;
}

void TRtfReader::ControlSymbol(char c) {
    switch (c) {
    case '\\':
    case '{':
    case '}':
        Byte(c);
        return;
    case '*':
        Cur().ignorable = true;
        return;
    case '\r':
    case '\n':
        FlushBytes();
        if (CountSkip())
            return;
        if (Cur().dest == TDest::Content)
            EndParagraph(false);
        return;
    default:
        break;
    }
    FlushBytes();
    if (CountSkip())
        return;
    switch (c) {
    case '~':
        AppendChar(0x00A0);
        break;
    case '-':
        AppendChar(0x00AD);
        break;
    case '_':
        AppendChar(0x2011);
        break;
    case '\t':
        AppendChar('\t');
        break;
    default:
        break;
    }
}

void TRtfReader::Binary(const TToken &t) {
    FlushBytes();
    Cur().ignorable = false;
    if (t.truncated)
        Warnings.Add(QStringLiteral("\\bin longer than the file"));
    if (CurrentDest() == TDest::Pict && FObjects.InPicture())
        FObjects.PictureBinary(t.bytes);
}

void TRtfReader::ControlWord(const TToken &t) {
    FlushBytes();
    Group &g = Cur();
    const TKeyword *k = FindKeyword(t.word);
    const TDest dest = CurrentDest();
    if (!k) {
        // Unknown ignorable destinations are optional by definition: skipped silently.
        if (g.ignorable && dest != TDest::Skip)
            SetDest(TDest::Skip);
        g.ignorable = false;
        CountSkip();
        return;
    }
    const bool wasIgnorable = g.ignorable;
    g.ignorable = false;
    if (dest == TDest::Skip)
        return;
    if (k->kind == TKeywordKind::Destination) {
        Destination(*k, t, dest);
        return;
    }
    if (wasIgnorable && k->target != TTarget::Document) {
        // An ignorable group opened by a word that is not a destination.
        SetDest(TDest::Skip);
        return;
    }
    const int value = k->ValueOf(t.hasParam, t.param);

    // Words of the document, which act wherever they are.
    switch (k->target) {
    case TTarget::Document:
        return;
    case TTarget::AnsiCharset:
        FDocCp = 1252;
        return;
    case TTarget::CharacterSet:
        FDocCp = value;
        g.cp = FDocCp;
        return;
    case TTarget::AnsiCodePage:
        if (t.param > 0 && FCodePages.Get(t.param).IsValid()) {
            FDocCp = t.param;
            if (g.chr.font < 0)
                g.cp = FDocCp;
        }
        return;
    case TTarget::DefaultFont:
        FDeff = value;
        return;
    case TTarget::UnicodeSkip:
        g.uc = value;
        return;
    case TTarget::Unicode: {
        int v = t.param;
        if (v < 0)
            v += 65536;
        if (v < 0 || v > 0xFFFF)
            v = 0xFFFD;
        const int uc = g.uc;
        FUcSkip = 0;
        if (dest != TDest::Pict)
            AppendChar(char16_t(v));
        FUcSkip = uc;
        return;
    }
    default:
        break;
    }

    // The destinations whose builders take the words they know and ignore the rest.
    switch (dest) {
    case TDest::FontTable:
        if (k->target == TTarget::Font) {
            FFonts.BeginEntry(value);
            g.cp = FDocCp;
        } else if (k->target == TTarget::FontCharset) {
            if (const int cp = FFonts.Charset(value); cp > 0)
                g.cp = cp;
        } else if (k->target == TTarget::FontCodePage) {
            if (const int cp = FFonts.EntryCodePage(value); cp > 0)
                g.cp = cp;
        }
        return;
    case TDest::ColorTable:
        if (k->target == TTarget::ColorComponent)
            FColors.Component(k->id, value);
        return;
    case TDest::Pict:
        if (FObjects.InPicture()) {
            FObjects.PictureWord(k->target, value);
            return;
        }
        break;
    case TDest::Object:
        if (FObjects.InObject()) {
            FObjects.ObjectWord(k->target, value);
            return;
        }
        break;
    case TDest::Pn:
        FLists.PnWord(k->target, value);
        return;
    case TDest::List:
        FLists.ListWord(k->target, value);
        return;
    case TDest::ListLevel:
        FLists.LevelWord(k->target, k->id, value);
        return;
    case TDest::ListOverride:
        FLists.OverrideWord(k->target, k->id, value);
        return;
    default:
        break;
    }

    // Formatting and events of the text.
    CharState &c = g.chr;
    ParaState &pa = g.para;
    switch (k->target) {
    case TTarget::Char:
        c.v[k->id] = value;
        return;
    case TTarget::Para:
        pa.v[k->id] = value;
        return;
    case TTarget::Character:
        if (!CountSkip())
            AppendChar(char16_t(value));
        return;
    case TTarget::Plain: {
        // Links and fields are not character formatting: \plain inside a field result keeps them.
        const int href = c.href;
        const int field = c.field;
        c = CharState();
        c.href = href;
        c.field = field;
        c.font = FDeff;
        g.cp = CodePageOfFont(FDeff);
        return;
    }
    case TTarget::Font:
        c.font = value;
        g.cp = CodePageOfFont(value);
        return;
    case TTarget::ExpandQuarters:
        c[TCharSlot::LetterSpacing] = value * 5;
        return;
    case TTarget::Raise:
        c[TCharSlot::Raise] = k->id == 0 ? value : -value;
        return;
    case TTarget::Footnote:
        // The automatic number of a footnote's mark (the footnote itself is skipped).
        if (!CountSkip() && dest == TDest::Content)
            AppendText(QString::number(++FFootnotes));
        return;
    case TTarget::ParagraphDefaults:
        pa = ParaState();
        return;
    case TTarget::TabStop: {
        if (pa.tabs.size() >= 64)
            return;
        const int kind = pa[TParaSlot::TabKind];
        QTextOption::Tab tab;
        tab.position = TwipsToPx(value);
        tab.type = kind == 1   ? QTextOption::CenterTab
                   : kind == 2 ? QTextOption::RightTab
                   : kind == 3 ? QTextOption::DelimiterTab
                               : QTextOption::LeftTab;
        if (kind == 3)
            tab.delimiter = QLatin1Char('.');
        pa.tabs.append(tab);
        pa[TParaSlot::TabKind] = 0;
        return;
    }
    case TTarget::EndParagraph:
    case TTarget::PageBreak:
        if (CountSkip())
            return;
        if (dest == TDest::Content)
            EndParagraph(k->target == TTarget::PageBreak);
        return;
    case TTarget::Cell:
        if (dest == TDest::Content)
            EndCell();
        return;
    case TTarget::NestedCell:
        // Nested tables are flattened into the outer cell, one paragraph per cell.
        Warnings.Add(QStringLiteral("nested table flattened"));
        if (dest == TDest::Content)
            EndParagraph(false);
        return;
    case TTarget::Row:
        if (dest == TDest::Content)
            EndRow();
        return;
    case TTarget::RowDefaults:
    case TTarget::CellEdge:
    case TTarget::CellShading:
    case TTarget::TableBorder:
    case TTarget::TablePadding:
    case TTarget::TableSpacing:
        if (!g.nestProps)
            FTables.RowWord(k->target, value);
        return;
    default:
        return;
    }
}

void TRtfReader::Destination(const TKeyword &k, const TToken &t, TDest parent) {
    Group &g = Cur();
    const TDest d = k.Dest();
    if (k.parents != 0 && !(k.parents & DestBit(parent))) {
        if (d == TDest::PnLeadIn)
            FLists.BeginLeadIn();
        SetDest(TDest::Skip);
        return;
    }
    switch (d) {
    case TDest::FontTable:
        SetDest(TDest::FontTable, Role::FontTable);
        FFonts.BeginTable();
        return;
    case TDest::FontNoFamily:
        // Our own mark on the font of text that had no font family of its own.
        if (parent == TDest::FontTable)
            FFonts.MarkNoFamily();
        SetDest(TDest::Skip);
        return;
    case TDest::UnicodeTwin:
    case TDest::TextBox:
        // \ud's text is the Unicode twin of \upr's; a text box's text is shown
        // in the flow, where its drawing object is anchored.
        SetDest(TDest::Content);
        return;
    case TDest::ColorTable:
        SetDest(TDest::ColorTable);
        FColors.BeginTable();
        return;
    case TDest::ListLabel:
        SetDest(TDest::Skip); // the list draws its own label
        return;
    case TDest::SkipWithWarning:
        Warnings.Add(QStringLiteral("\\%1 skipped")
                         .arg(QString::fromLatin1(k.word.data(), qsizetype(k.word.size()))));
        SetDest(TDest::Skip);
        return;
    case TDest::PnLeadIn:
        // The label as the writer drew it, not text: it tells where a numbering restarts.
        SetDest(TDest::PnLeadIn);
        FLists.BeginLeadIn();
        return;
    case TDest::NestTableProps:
        // The row definition of a nested table, which some writers fill with the
        // cells' text as well: read as content (the nested table is flattened).
        g.nestProps = true;
        return;
    case TDest::Pict:
        SetDest(TDest::Pict, Role::Pict);
        FObjects.BeginPicture(t.start);
        return;
    case TDest::Object:
        SetDest(TDest::Object, Role::Object);
        FObjects.BeginObject(t.start);
        return;
    case TDest::PictureAlternative:
        return; // Word's picture, also as the shown result of an object
    case TDest::Field:
        if (!FFields.Open(parent == TDest::FieldInst)) {
            SetDest(TDest::Skip);
            return;
        }
        g.role = Role::Field;
        return;
    case TDest::FieldInst:
        SetDest(FFields.Empty() ? TDest::Skip : TDest::FieldInst);
        return;
    case TDest::FieldResult:
        FieldResult(parent);
        return;
    case TDest::Pn:
        SetDest(TDest::Pn, Role::Pn);
        FLists.BeginPn();
        return;
    case TDest::PnTextAfter:
    case TDest::PnTextBefore: {
        SetDest(TDest::PnText, d == TDest::PnTextAfter ? Role::PnTextAfter : Role::PnTextBefore);
        FLists.BeginPnText();
        // The number's text is in the number's font (\pnf), not the paragraph's.
        const int font = FLists.PnFont();
        g.cp =
            font >= 0 && CodePageOfFont(font) != TCodePage::Symbol ? CodePageOfFont(font) : FDocCp;
        return;
    }
    case TDest::List:
        SetDest(TDest::List, Role::List);
        FLists.BeginList();
        return;
    case TDest::ListLevel:
        SetDest(TDest::ListLevel, Role::ListLevel);
        FLists.BeginLevel();
        return;
    case TDest::LevelText:
        SetDest(TDest::LevelText, Role::LevelText);
        FLists.BeginLevelText();
        // The level's font is named after its text; the text is in the document's code page.
        g.cp = FDocCp;
        return;
    case TDest::ListOverride:
        SetDest(TDest::ListOverride, Role::ListOverride);
        FLists.BeginOverride();
        return;
    default:
        SetDest(d);
        return;
    }
}

void TRtfReader::FieldResult(TDest parent) {
    if (!FFields.Empty() && FFields.Innermost().inInst && parent == TDest::FieldInst) {
        FFields.BeginResultInInstruction();
        SetDest(TDest::FieldInstResult);
        return;
    }
    if (parent != TDest::Content) {
        SetDest(TDest::Skip);
        return;
    }
    if (!FFields.Empty()) {
        FFields.Innermost().hasResult = true;
        // A SYMBOL field shows the character its instruction names; the
        // result is only a copy of it.
        if (InsertSymbol(FFields.Innermost().inst)) {
            SetDest(TDest::Skip);
            return;
        }
    }
    FinishFieldResultStart();
}

void TRtfReader::Byte(char c) {
    switch (CurrentDest()) {
    case TDest::Skip:
    case TDest::Upr:
    case TDest::Pict:
    case TDest::Object:
    case TDest::Result:
    case TDest::Pn:
    case TDest::ListTable:
    case TDest::List:
    case TDest::ListLevel:
    case TDest::ListOverrideTable:
    case TDest::ListOverride:
    case TDest::DrawObject:
        return;
    case TDest::FontTable:
        if (CountSkip())
            return;
        if (c == ';') {
            FlushBytes();
            FFonts.CommitEntry();
            return;
        }
        break;
    case TDest::ColorTable:
        if (!CountSkip() && c == ';')
            FColors.CommitEntry();
        return;
    default:
        if (CountSkip())
            return;
        break;
    }
    if (!FBytes.isEmpty() && FBytesCp != Cur().cp)
        FlushBytes();
    FBytesCp = Cur().cp;
    FBytes.append(c);
}

void TRtfReader::Text(QByteArrayView text) {
    const TDest d = CurrentDest();
    switch (d) {
    case TDest::Skip:
    case TDest::Upr:
    case TDest::Object:
    case TDest::Result:
    case TDest::Pn:
    case TDest::ListTable:
    case TDest::List:
    case TDest::ListLevel:
    case TDest::ListOverrideTable:
    case TDest::ListOverride:
    case TDest::DrawObject:
        return;
    case TDest::Pict:
        if (FObjects.InPicture())
            FObjects.PictureHex(text);
        return;
    default:
        break;
    }
    const char *p = text.data();
    const qsizetype n = text.size();
    if (d == TDest::Content && FUcSkip == 0) {
        // The common case: a run of plain text.
        qsizetype k = 0;
        while (k < n) {
            qsizetype e = k;
            while (e < n && p[e] != '\t')
                ++e;
            if (e > k) {
                if (!FBytes.isEmpty() && FBytesCp != Cur().cp)
                    FlushBytes();
                FBytesCp = Cur().cp;
                FBytes.append(p + k, e - k);
            }
            if (e < n) {
                FlushBytes();
                AppendChar('\t');
                ++e;
            }
            k = e;
        }
        return;
    }
    for (qsizetype k = 0; k < n; ++k)
        Byte(p[k]);
}

int TRtfReader::StringIndex(const QString &s) {
    const auto it = FStringIndex.constFind(s);
    if (it != FStringIndex.constEnd())
        return it.value();
    FStrings.push_back(s);
    FStringIndex.insert(s, int(FStrings.size() - 1));
    return int(FStrings.size() - 1);
}

void TRtfReader::FlushBytes() {
    if (FBytes.isEmpty())
        return;
    QString s;
    FCodePages.Get(FBytesCp).Decode(FBytes.constData(), FBytes.size(), s);
    FBytes.truncate(0); // keeps the buffer for the next run
    AppendText(s);
}

void TRtfReader::AppendText(const QString &s) {
    switch (CurrentDest()) {
    case TDest::Content: {
        EnsureParagraph();
        QString *to = &FRunText;
        if (Cur().chr[TCharSlot::Hidden]) {
            // Hidden text (\v) is not shown; it is kept, to be written back.
            if (!FRunText.isEmpty())
                FlushRun();
            to = &FHiddenText;
        } else {
            if (!FHiddenText.isEmpty() || (!FRunText.isEmpty() && !(FRunState == Cur().chr)))
                FlushRun();
            FRunState = Cur().chr;
        }
        // Control characters other than the tab carry nothing a document can
        // show; U+FFFC in the text would pose as an object that is not there.
        const auto shown = [](QChar ch) {
            return (ch.unicode() >= 0x20 || ch.unicode() == '\t') &&
                   ch != QChar::ObjectReplacementCharacter;
        };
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
        return;
    }
    case TDest::FontTable:
        FFonts.AppendName(s);
        return;
    case TDest::FieldInst:
    case TDest::FieldInstResult:
        // A nested field's result belongs to the instruction around it.
        FFields.AppendInstruction(s, Cur().dest == TDest::FieldInstResult);
        return;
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

QTextCharFormat TRtfReader::FormatFor(const CharState &s) {
    for (auto it = FFormatCache.rbegin(); it != FFormatCache.rend(); ++it)
        if (it->first == s)
            return it->second;
    QTextCharFormat f;
    const TFontDef *font = FFonts.Find(s.font >= 0 ? s.font : FDeff);
    if (font && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    f.setFontPointSize(s[TCharSlot::Size] / 2.0);
    if (const int weight = s[TCharSlot::Weight]; weight != QFont::Normal)
        f.setFontWeight(weight);
    if (s[TCharSlot::Italic])
        f.setFontItalic(true);
    if (s[TCharSlot::Strike])
        f.setFontStrikeOut(true);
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
        const std::string_view word = KeywordFor(TTarget::Char, uint8_t(TCharSlot::Underline), ul);
        f.setProperty(UnderlineKindProperty,
                      QString::fromLatin1(word.data(), qsizetype(word.size())));
        break;
    }
    }
    if (const auto fg = FColors.Color(s[TCharSlot::Foreground]))
        f.setForeground(QBrush(*fg));
    if (const int bg = s[TCharSlot::Background]; bg > 0)
        if (const auto colour = FColors.Color(bg))
            f.setBackground(QBrush(*colour));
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
    if (const int caps = s[TCharSlot::Capitals]; caps != QFont::MixedCase)
        f.setFontCapitalization(QFont::Capitalization(caps));
    if (const int spacing = s[TCharSlot::LetterSpacing]; spacing != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(TwipsToPx(spacing));
    }
    if (const int spacing = s[TCharSlot::WordSpacing]; spacing != 0)
        f.setFontWordSpacing(TwipsToPx(spacing));
    if (s.href >= 0) {
        f.setAnchor(true);
        f.setAnchorHref(FStrings[s.href]);
    }
    if (s.field >= 0)
        f.setProperty(FieldInstructionProperty, FStrings[s.field]);
    if (FFormatCache.size() >= 16)
        FFormatCache.erase(FFormatCache.begin());
    FFormatCache.emplace_back(s, f);
    return f;
}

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

void TRtfReader::EnsureParagraph() {
    const bool intbl = Cur().para[TParaSlot::InTable] != 0;
    if (FTables.InTable() && !intbl) {
        ExitTable();
    } else if (FTables.InTable() && FTables.RowEnded()) {
        FlushRun();
        FTables.NextRow(FCursor);
        FPendingPar = false;
    }
    if (!FTables.InTable() && intbl) {
        FlushRun();
        FPendingPar = false;
        FTables.Enter(FCursor);
    }
    if (FTables.InTable() && FTables.ColumnPending()) {
        FlushRun();
        if (FTables.TakePendingColumn(FCursor))
            FPendingPar = true;
    }
    if (FPendingPar) {
        FlushRun();
        FCursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        FPendingPar = false;
    }
}

void TRtfReader::ExitTable() {
    FlushRun();
    FTables.Exit(FCursor);
    FPendingPar = false;
}

void TRtfReader::EndCell() {
    if (CountSkip())
        return;
    int &intbl = Cur().para[TParaSlot::InTable];
    if (!FTables.InTable() && !intbl) {
        // A cell mark outside any table ends the paragraph.
        EndParagraph(false);
        return;
    }
    const int was = intbl;
    intbl = 1;
    EnsureParagraph();
    ApplyParagraph();
    Cur().para[TParaSlot::InTable] = was;
    FTables.NextCell(FCursor);
}

void TRtfReader::EndRow() {
    if (!FTables.InTable())
        return;
    FlushRun();
    FTables.EndRow();
}

void TRtfReader::EndParagraph(bool page) {
    EnsureParagraph();
    ApplyParagraph();
    FPendingPar = true;
    if (page)
        FPageNext = true;
}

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
    if (const int level = p[S::OutlineLevel]; level >= 0 && level < 9)
        f.setHeadingLevel(level + 1);
    if (const int shading = p[S::Shading]; shading > 0)
        if (const auto colour = FColors.Color(shading))
            f.setBackground(QBrush(*colour));
    if (rtl)
        f.setLayoutDirection(Qt::RightToLeft);
    if (p[S::NoWrap])
        f.setNonBreakableLines(true);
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

void TRtfReader::ApplyParagraph() {
    FlushRun();
    ParaState p = Cur().para;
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
    const bool listItem = p.pn >= 0 || wordItem;
    const qreal fi = TwipsToPx(p.Twips(TParaSlot::FirstIndent));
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
        const QTextBlock block = FCursor.block();
        const QTextBlock::iterator first = block.begin();
        QTextCharFormat marker =
            !first.atEnd() ? first.fragment().charFormat() : FormatFor(Cur().chr);
        if (!marker.isImageFormat() && marker.objectType() == QTextFormat::NoObject) {
            marker.setAnchor(false);
            marker.clearProperty(QTextFormat::AnchorHref);
            marker.clearProperty(QTextFormat::TextUnderlineStyle);
            marker.clearProperty(FieldInstructionProperty);
            FCursor.setBlockCharFormat(marker);
        }
    }
    FLists.EndParagraph();
}

// SYMBOL code [\\f "font"] [\\s points] [\\u | \\a | \\j | \\h]: the character, in
// the current group's formatting with the font and size the switches name.
bool TRtfReader::InsertSymbol(const QString &instruction) {
    const std::optional<TSymbolField> symbol = ParseSymbolField(instruction);
    if (!symbol)
        return false;
    CharState c = Cur().chr;
    if (symbol->sizeHp > 0)
        c[TCharSlot::Size] = symbol->sizeHp;
    if (symbol->hasFont)
        if (const int id = FFonts.FontNamed(symbol->font); id >= 0)
            c.font = id;
    QString text;
    if (symbol->unicode || symbol->code > 0xFF) {
        text = QChar(char16_t(symbol->code));
    } else {
        const char byte = char(symbol->code);
        FCodePages.Get(CodePageOfFont(c.font)).Decode(&byte, 1, text);
    }
    c.field = StringIndex(instruction.trimmed());
    c.href = -1;
    const CharState saved = Cur().chr;
    Cur().chr = c;
    AppendText(text);
    Cur().chr = saved;
    return true;
}

void TRtfReader::FinishFieldResultStart() {
    CharState &c = Cur().chr;
    const QString inst = FFields.Empty() ? QString() : FFields.Innermost().inst.trimmed();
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

void TRtfReader::InsertReady() {
    EnsureParagraph();
    FlushRun();
    FObjects.InsertReady(FCursor);
}

// Plain text as the rich-edit control loads it: each line a paragraph.
void ReadPlainText(const QByteArray &content, QTextDocument *doc) {
    const QString text = DecodePlainText(content);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // The text takes the document's default size explicitly, as RTF text always has one.
    QTextCharFormat f;
    f.setFontPointSize(doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 10);
    cursor.insertText(text, f);
    cursor.endEditBlock();
}

} // namespace

void ReadRtf(const QByteArray &content, QTextDocument *doc, QStringList *warnings) {
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    bool objects = false;
    if (!content.startsWith("{\\rtf")) {
        if (!content.isEmpty())
            ReadPlainText(content, doc);
    } else {
        TRtfReader reader(content, doc);
        reader.Read();
        objects = reader.HasObjects();
        if (warnings)
            reader.Warnings.AppendTo(*warnings);
    }
    // Asking for the layout creates it, and a document with a layout is laid
    // out as it is built; a bare document gets one only when it needs the handler.
    if (objects ||
        doc->findChild<QAbstractTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        RegisterObjectHandler(doc);
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
}

} // namespace rtf
