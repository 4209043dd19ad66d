#include "rtf/core/RtfPlainText.h"

#include "rtf/core/CodePage.h"
#include "rtf/core/FieldBuilder.h"
#include "rtf/core/FieldInstruction.h"
#include "rtf/core/FontTable.h"
#include "rtf/core/RtfKeywords.h"
#include "rtf/core/RtfTokenizer.h"

#include <QStringDecoder>
#include <QStringList>

#include <vector>

namespace rtf {

namespace {

// Control characters other than the tab carry nothing a document can show,
// and U+FFFC in the text would pose as an object: they are dropped from
// text from start on, as the document reader drops them.
void KeepShown(QString &text, qsizetype start) {
    const auto shown = [](QChar ch) {
        return (ch.unicode() >= 0x20 || ch.unicode() == '\t') &&
               ch != QChar::ObjectReplacementCharacter;
    };
    const QChar *p = text.constData();
    qsizetype k = start;
    while (k < text.size() && shown(p[k]))
        ++k;
    if (k == text.size())
        return;
    QString kept = text.mid(k);
    kept.removeIf([&](QChar ch) { return !shown(ch); });
    text.truncate(k);
    text += kept;
}

// Paragraph and line ends as '\n', no-break spaces as spaces: the text as
// QTextDocument::toPlainText() gives it.
void ShownAsPlainText(QString &text) {
    for (QChar &ch : text) {
        switch (ch.unicode()) {
        case 0xFDD0: // the beginning and end of a frame
        case 0xFDD1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            ch = QLatin1Char('\n');
            break;
        case QChar::Nbsp:
            ch = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
}

// The same limits as the document reader's, so that both read the same text.
constexpr int MaxDepth = 10000;
constexpr int MaxColumns = 64;

// The paragraphs read so far, and the tables among them: only their text and
// where the next text goes, as the document reader's cursor would put it.
class TTextBlocks {
public:
    QString &Current() {
        return FTable ? FCells[size_t(FCurRow)][size_t(FCurCol)].last() : FBlocks.last();
    }
    void NewBlock() {
        if (FTable)
            FCells[size_t(FCurRow)][size_t(FCurCol)].append(QString());
        else
            FBlocks.append(QString());
    }

    bool InTable() const { return FTable; }
    bool RowEnded() const { return FRowEnded; }
    bool ColumnPending() const { return FColPending; }

    void Enter(int columns) {
        FTable = true;
        FColumns = columns;
        FCells.assign(1, std::vector<QStringList>(size_t(columns), QStringList{QString()}));
        FRow = FCol = FCurRow = FCurCol = 0;
        FRowEnded = false;
    }
    // The table's cells in reading order, then the paragraph after the table.
    void Exit() {
        for (const std::vector<QStringList> &row : FCells)
            for (const QStringList &cell : row)
                FBlocks += cell;
        FCells.clear();
        FBlocks.append(QString());
        FTable = false;
        FRowEnded = false;
        FColPending = false;
    }
    void NextRow() {
        FCells.emplace_back(size_t(FColumns), QStringList{QString()});
        ++FRow;
        FCol = FCurCol = 0;
        FCurRow = FRow;
        FRowEnded = false;
    }
    void NextCell() {
        ++FCol;
        if (FCol >= FColumns)
            FColPending = true;
        else
            FCurCol = FCol;
    }
    bool TakePendingColumn() {
        FColPending = false;
        if (FColumns < MaxColumns) {
            for (std::vector<QStringList> &row : FCells)
                row.push_back(QStringList{QString()});
            ++FColumns;
            FCurCol = FCol;
            return false;
        }
        FCol = FCurCol = FColumns - 1;
        return true;
    }
    void EndRow() {
        FRowEnded = true;
        FColPending = false;
    }

    QString Text() {
        if (FTable)
            Exit();
        return FBlocks.join(QLatin1Char('\n'));
    }

private:
    QStringList FBlocks{QString()};
    bool FTable = false;
    std::vector<std::vector<QStringList>> FCells; // rows of cells of paragraphs
    int FColumns = 0;
    int FRow = 0, FCol = 0;       // the cell being read
    int FCurRow = 0, FCurCol = 0; // the cell the text goes into
    bool FRowEnded = false;
    bool FColPending = false;
};

// What closing a group has to finish, as far as the text goes.
enum class TRole : uint8_t { None, FontTable, FontEntry, Field, Pict, Object };

struct TGroup {
    TDest dest = TDest::Content;
    TRole role = TRole::None;
    bool ignorable = false;
    bool nestProps = false;
    bool hidden = false;
    bool inTable = false;
    int uc = 1;
    int cp = 1252;
    int font = -1;
};

class TPlainTextReader {
public:
    TPlainTextReader(QByteArrayView data, const TPlainTextOptions &options)
        : FData(data), FOptions(options), FFonts(FCodePages) {}
    QString Read();

private:
    void OpenGroup();
    void CloseGroup();
    void ControlWord(const TToken &t);
    void Destination(const TKeyword &k, TDest parent);
    void ControlSymbol(char c);
    void Text(QByteArrayView text);
    void Byte(char c);

    TGroup &Cur() { return FStack.back(); }
    TDest CurrentDest() const { return FSkippedDepth > 0 ? TDest::Skip : FStack.back().dest; }
    void SetDest(TDest d, TRole role = TRole::None) {
        Cur().dest = d;
        Cur().role = role;
    }
    bool CountSkip() {
        if (FUcSkip > 0) {
            --FUcSkip;
            return true;
        }
        return false;
    }
    int CodePageOfFont(int font) const { return FFonts.CodePageOf(font, FDocCp); }

    void FlushBytes();
    void AppendText(const QString &s);
    void AppendChar(char16_t c) { AppendText(QString(QChar(c))); }
    void FlushRun();
    void Object();
    void EnsureParagraph();
    void EndParagraph();
    void ExitTable();
    void EndCell();
    bool InsertSymbol(const QString &instruction);

    QByteArrayView FData;
    TPlainTextOptions FOptions;
    std::vector<TGroup> FStack;
    int FSkippedDepth = 0;
    bool FSeenRoot = false;
    bool FRootClosed = false;
    int FDocCp = 1252;
    int FDeff = -1;
    int FUcSkip = 0;
    QByteArray FBytes;
    int FBytesCp = 1252;
    TCodePages FCodePages;
    TFontTable FFonts;
    TFieldBuilder FFields;
    TTextBlocks FBlocks;
    bool FPendingPar = false;
    bool FHiddenPending = false; // hidden text not yet marked
    bool FPicture = false;       // a picture is being read
    int FObjects = 0;            // objects being read
    int FCellEdges = 0;          // \cellx of the row definition
    int FFootnotes = 0;
};

QString TPlainTextReader::Read() {
    TRtfTokenizer tokens(FData);
    TGroup root;
    root.cp = FDocCp;
    FStack.reserve(64);
    FStack.push_back(root);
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
            CloseGroup();
            if (FRootClosed) {
                if (tokens.RestIsBlank())
                    more = false;
                FRootClosed = false;
            }
            break;
        case TTokenKind::ControlWord:
            ControlWord(t);
            break;
        case TTokenKind::Binary:
            FlushBytes();
            Cur().ignorable = false;
            break;
        case TTokenKind::ControlSymbol:
            ControlSymbol(t.symbol);
            break;
        case TTokenKind::HexChar:
            Byte(char(t.byte));
            break;
        case TTokenKind::BadHex:
            FlushBytes();
            CountSkip();
            break;
        case TTokenKind::Text:
            Text(t.bytes);
            break;
        }
    }
    FlushBytes();
    while (FStack.size() > 1) {
        // What a file cut short leaves half read is dropped.
        if (Cur().role == TRole::Pict || Cur().role == TRole::Object) {
            FPicture = false;
            if (Cur().role == TRole::Object && FObjects > 0)
                --FObjects;
            Cur().role = TRole::None;
        }
        CloseGroup();
    }
    FlushRun();
    if (FBlocks.InTable() && (FBlocks.RowEnded() || !Cur().inTable))
        ExitTable();
    QString text = FBlocks.Text();
    ShownAsPlainText(text);
    return text;
}

void TPlainTextReader::OpenGroup() {
    if (FSkippedDepth > 0 || int(FStack.size()) >= MaxDepth) {
        ++FSkippedDepth;
        return;
    }
    if (!FSeenRoot) {
        FSeenRoot = true;
        return;
    }
    FUcSkip = 0;
    TGroup g = Cur();
    g.role = g.dest == TDest::FontTable ? TRole::FontEntry : TRole::None;
    g.ignorable = false;
    FStack.push_back(g);
}

void TPlainTextReader::CloseGroup() {
    if (FSkippedDepth > 0) {
        --FSkippedDepth;
        return;
    }
    FUcSkip = 0;
    if (FStack.size() <= 1) {
        if (FSeenRoot && !FRootClosed)
            FRootClosed = true;
        return;
    }
    const TRole role = Cur().role;
    switch (role) {
    case TRole::FontTable:
    case TRole::FontEntry:
        FFonts.CommitEntry();
        break;
    case TRole::Pict:
        // A picture inside an object is the object's preview.
        if (FPicture) {
            FPicture = false;
            if (FObjects == 0)
                Object();
        }
        break;
    case TRole::Object:
        if (FObjects > 0) {
            --FObjects;
            Object();
        }
        break;
    case TRole::Field:
        if (!FFields.Empty()) {
            const TFieldFrame field = FFields.Close();
            if (!field.hasResult && !field.inInst && Cur().dest == TDest::Content &&
                !InsertSymbol(field.inst))
                AppendText(ButtonText(field.inst));
        }
        break;
    case TRole::None:
        break;
    }
    FStack.pop_back();
    if (role == TRole::FontTable && Cur().font < 0)
        Cur().cp = CodePageOfFont(FDeff);
}

void TPlainTextReader::ControlSymbol(char c) {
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
            EndParagraph();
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

void TPlainTextReader::ControlWord(const TToken &t) {
    FlushBytes();
    TGroup &g = Cur();
    const TKeyword *k = FindKeyword(t.word);
    const TDest dest = CurrentDest();
    if (!k) {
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
        Destination(*k, dest);
        return;
    }
    if (wasIgnorable && k->target != TTarget::Document) {
        SetDest(TDest::Skip);
        return;
    }
    const int value = k->ValueOf(t.hasParam, t.param);
    switch (k->target) {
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
            if (g.font < 0)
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
    case TDest::Pict:
        if (FPicture)
            return;
        break;
    case TDest::Object:
        if (FObjects > 0)
            return;
        break;
    case TDest::ColorTable:
    case TDest::Pn:
    case TDest::List:
    case TDest::ListLevel:
    case TDest::ListOverride:
        return;
    default:
        break;
    }
    switch (k->target) {
    case TTarget::Char:
        if (k->id == uint8_t(TCharSlot::Hidden))
            g.hidden = value != 0;
        return;
    case TTarget::Para:
        if (k->id == uint8_t(TParaSlot::InTable))
            g.inTable = value != 0;
        return;
    case TTarget::Character:
        if (!CountSkip())
            AppendChar(char16_t(value));
        return;
    case TTarget::Plain:
        g.hidden = false;
        g.font = FDeff;
        g.cp = CodePageOfFont(FDeff);
        return;
    case TTarget::Font:
        g.font = value;
        g.cp = CodePageOfFont(value);
        return;
    case TTarget::Footnote:
        if (!CountSkip() && dest == TDest::Content)
            AppendText(QString::number(++FFootnotes));
        return;
    case TTarget::ParagraphDefaults:
        g.inTable = false;
        return;
    case TTarget::EndParagraph:
    case TTarget::PageBreak:
        if (CountSkip())
            return;
        if (dest == TDest::Content)
            EndParagraph();
        return;
    case TTarget::Cell:
        if (dest == TDest::Content)
            EndCell();
        return;
    case TTarget::NestedCell:
        if (dest == TDest::Content)
            EndParagraph();
        return;
    case TTarget::Row:
        if (dest == TDest::Content && FBlocks.InTable()) {
            FlushRun();
            FBlocks.EndRow();
        }
        return;
    case TTarget::RowDefaults:
        if (!g.nestProps)
            FCellEdges = 0;
        return;
    case TTarget::CellEdge:
        if (!g.nestProps && FCellEdges < MaxColumns)
            ++FCellEdges;
        return;
    default:
        return;
    }
}

void TPlainTextReader::Destination(const TKeyword &k, TDest parent) {
    TGroup &g = Cur();
    const TDest d = k.Dest();
    if (k.parents != 0 && !(k.parents & DestBit(parent))) {
        SetDest(TDest::Skip);
        return;
    }
    switch (d) {
    case TDest::FontTable:
        SetDest(TDest::FontTable, TRole::FontTable);
        FFonts.BeginTable();
        return;
    case TDest::FontNoFamily:
        if (parent == TDest::FontTable)
            FFonts.MarkNoFamily();
        SetDest(TDest::Skip);
        return;
    case TDest::UnicodeTwin:
    case TDest::TextBox:
        SetDest(TDest::Content);
        return;
    case TDest::SkipWithWarning:
        SetDest(TDest::Skip);
        return;
    case TDest::ListLabel:
    case TDest::PnLeadIn:
        // A list item's label as its writer drew it: text only when asked for.
        SetDest(FOptions.listLabels    ? TDest::Content
                : d == TDest::PnLeadIn ? TDest::PnLeadIn
                                       : TDest::Skip);
        return;
    case TDest::NestTableProps:
        g.nestProps = true;
        return;
    case TDest::Pict:
        SetDest(TDest::Pict, TRole::Pict);
        FPicture = true;
        return;
    case TDest::Object:
        SetDest(TDest::Object, TRole::Object);
        ++FObjects;
        return;
    case TDest::PictureAlternative:
        return;
    case TDest::Field:
        if (!FFields.Open(parent == TDest::FieldInst)) {
            SetDest(TDest::Skip);
            return;
        }
        g.role = TRole::Field;
        return;
    case TDest::FieldInst:
        SetDest(FFields.Empty() ? TDest::Skip : TDest::FieldInst);
        return;
    case TDest::FieldResult:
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
            if (InsertSymbol(FFields.Innermost().inst))
                SetDest(TDest::Skip);
        }
        return;
    case TDest::PnTextAfter:
    case TDest::PnTextBefore:
        SetDest(TDest::PnText); // the number's text of a \pn definition
        return;
    default:
        SetDest(d);
        return;
    }
}

void TPlainTextReader::Byte(char c) {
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
        CountSkip();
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

void TPlainTextReader::Text(QByteArrayView text) {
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
    case TDest::Pict:
        return;
    default:
        break;
    }
    const char *p = text.data();
    const qsizetype n = text.size();
    if (d == TDest::Content && FUcSkip == 0) {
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

void TPlainTextReader::FlushBytes() {
    if (FBytes.isEmpty())
        return;
    if (CurrentDest() == TDest::Content && !Cur().hidden) {
        // The common case: decoded straight into the paragraph.
        EnsureParagraph();
        FlushRun();
        QString &to = FBlocks.Current();
        const qsizetype start = to.size();
        FCodePages.Get(FBytesCp).Decode(FBytes.constData(), FBytes.size(), to);
        FBytes.truncate(0); // keeps the buffer for the next run
        KeepShown(to, start);
        return;
    }
    QString s;
    FCodePages.Get(FBytesCp).Decode(FBytes.constData(), FBytes.size(), s);
    FBytes.truncate(0); // keeps the buffer for the next run
    AppendText(s);
}

void TPlainTextReader::AppendText(const QString &s) {
    switch (CurrentDest()) {
    case TDest::Content: {
        EnsureParagraph();
        if (Cur().hidden) {
            // Hidden text is not shown: at most a mark where it is, when any
            // of it is kept.
            QString kept = s;
            KeepShown(kept, 0);
            if (!kept.isEmpty())
                FHiddenPending = true;
            return;
        }
        FlushRun();
        QString &to = FBlocks.Current();
        const qsizetype start = to.size();
        to += s;
        KeepShown(to, start);
        return;
    }
    case TDest::FontTable:
        FFonts.AppendName(s);
        return;
    case TDest::FieldInst:
    case TDest::FieldInstResult:
        FFields.AppendInstruction(s, Cur().dest == TDest::FieldInstResult);
        return;
    default:
        return;
    }
}

void TPlainTextReader::FlushRun() {
    if (!FHiddenPending)
        return;
    FHiddenPending = false;
    if (FOptions.objectMarks)
        FBlocks.Current() += QChar::ObjectReplacementCharacter;
}

// A picture or object goes into the text where it stands.
void TPlainTextReader::Object() {
    EnsureParagraph();
    FlushRun();
    if (FOptions.objectMarks)
        FBlocks.Current() += QChar::ObjectReplacementCharacter;
}

void TPlainTextReader::EnsureParagraph() {
    const bool intbl = Cur().inTable;
    if (FBlocks.InTable() && !intbl) {
        ExitTable();
    } else if (FBlocks.InTable() && FBlocks.RowEnded()) {
        FlushRun();
        FBlocks.NextRow();
        FPendingPar = false;
    }
    if (!FBlocks.InTable() && intbl) {
        FlushRun();
        FPendingPar = false;
        FBlocks.Enter(std::max(1, FCellEdges));
    }
    if (FBlocks.InTable() && FBlocks.ColumnPending()) {
        FlushRun();
        if (FBlocks.TakePendingColumn())
            FPendingPar = true;
    }
    if (FPendingPar) {
        FlushRun();
        FBlocks.NewBlock();
        FPendingPar = false;
    }
}

void TPlainTextReader::EndParagraph() {
    EnsureParagraph();
    FlushRun();
    FPendingPar = true;
}

void TPlainTextReader::ExitTable() {
    FlushRun();
    FBlocks.Exit();
    FPendingPar = false;
}

void TPlainTextReader::EndCell() {
    if (CountSkip())
        return;
    bool &intbl = Cur().inTable;
    if (!FBlocks.InTable() && !intbl) {
        EndParagraph();
        return;
    }
    const bool was = intbl;
    intbl = true;
    EnsureParagraph();
    FlushRun();
    Cur().inTable = was;
    FBlocks.NextCell();
}

bool TPlainTextReader::InsertSymbol(const QString &instruction) {
    const std::optional<TSymbolField> symbol = ParseSymbolField(instruction);
    if (!symbol)
        return false;
    int font = Cur().font;
    if (symbol->hasFont)
        if (const int id = FFonts.FontNamed(symbol->font); id >= 0)
            font = id;
    QString text;
    if (symbol->unicode || symbol->code > 0xFF) {
        text = QChar(char16_t(symbol->code));
    } else {
        const char byte = char(symbol->code);
        FCodePages.Get(CodePageOfFont(font)).Decode(&byte, 1, text);
    }
    AppendText(text);
    return true;
}

} // namespace

QString DecodePlainText(QByteArrayView content) {
    QString text;
    if (content.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(content.sliced(3));
    } else if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF")) {
        // The byte order mark says which UTF-16 it is; it is not part of the text.
        auto dec = QStringDecoder(QStringDecoder::Utf16);
        text = dec(content);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(content);
        if (utf8.hasError()) {
            TCodePage cp(1252);
            text.clear();
            cp.Decode(content.data(), content.size(), text);
        }
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Control characters other than tab and line end carry nothing to show;
    // U+FFFC in the text would pose as an object that is not there.
    text.removeIf([](QChar ch) {
        return (ch.unicode() < 0x20 && ch != QLatin1Char('\n') && ch != QLatin1Char('\t')) ||
               ch == QChar::ObjectReplacementCharacter;
    });
    return text;
}

QString RtfToPlainText(QByteArrayView content, const TPlainTextOptions &options) {
    if (!content.startsWith("{\\rtf")) {
        QString text = DecodePlainText(content);
        ShownAsPlainText(text);
        return text;
    }
    TPlainTextReader reader(content, options);
    return reader.Read();
}

} // namespace rtf
