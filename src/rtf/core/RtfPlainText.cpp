// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/RtfPlainText.h"

#include "rtf/core/CodePage.h"
#include "rtf/core/RtfTextCore.h"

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

// The same limit on a table's columns as the document reader's, so that
// both read the same text.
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

class TPlainTextReader : public TRtfTextCore {
public:
    TPlainTextReader(QByteArrayView data, const TPlainTextOptions &options)
        : TRtfTextCore(data), FOptions(options) {}
    QString Read();

protected:
    void FinishRole(TGroupRole role, qsizetype end) override;
    void DropUnfinished(TGroupRole role) override;
    void BeginDestination(const TKeyword &k, const TToken &t, TDest parent) override;
    bool DestinationWord(TDest dest, const TKeyword &k, int value) override;
    void FormatWord(const TKeyword &k, int value) override;
    void ContentText(const QString &s) override;

    void FlushRun() override;
    void NewParagraph() override { FBlocks.NewBlock(); }
    void FinishParagraph(bool) override { FlushRun(); }
    bool TableActive() const override { return FBlocks.InTable(); }
    bool TableRowEnded() const override { return FBlocks.RowEnded(); }
    bool TableColumnPending() const override { return FBlocks.ColumnPending(); }
    void TableEnter() override { FBlocks.Enter(std::max(1, FCellEdges)); }
    void TableNextRow() override { FBlocks.NextRow(); }
    bool TableTakePendingColumn() override { return FBlocks.TakePendingColumn(); }
    void TableExit() override { FBlocks.Exit(); }
    void TableNextCell() override { FBlocks.NextCell(); }
    void TableEndRow() override { FBlocks.EndRow(); }

private:
    void Object();

    TPlainTextOptions FOptions;
    TTextBlocks FBlocks;
    bool FHiddenPending = false; // hidden text not yet marked
    bool FPicture = false;       // a picture is being read
    int FObjects = 0;            // objects being read
    int FCellEdges = 0;          // \cellx of the row definition
};

QString TPlainTextReader::Read() {
    Walk();
    QString text = FBlocks.Text();
    ShownAsPlainText(text);
    return text;
}

void TPlainTextReader::FinishRole(TGroupRole role, qsizetype) {
    switch (role) {
    case TGroupRole::Pict:
        // A picture inside an object is the object's preview.
        if (FPicture) {
            FPicture = false;
            if (FObjects == 0)
                Object();
        }
        break;
    case TGroupRole::Object:
        if (FObjects > 0) {
            --FObjects;
            Object();
        }
        break;
    default:
        break;
    }
}

// What a file cut short leaves half read is dropped.
void TPlainTextReader::DropUnfinished(TGroupRole role) {
    FPicture = false;
    if (role == TGroupRole::Object && FObjects > 0)
        --FObjects;
}

void TPlainTextReader::BeginDestination(const TKeyword &k, const TToken &, TDest) {
    const TDest d = k.Dest();
    switch (d) {
    case TDest::ListLabel:
    case TDest::PnLeadIn:
        // A list item's label as its writer drew it: text only when asked for.
        SetDest(FOptions.listLabels    ? TDest::Content
                : d == TDest::PnLeadIn ? TDest::PnLeadIn
                                       : TDest::Skip);
        return;
    case TDest::Pict:
        SetDest(TDest::Pict, TGroupRole::Pict);
        FPicture = true;
        return;
    case TDest::Object:
        SetDest(TDest::Object, TGroupRole::Object);
        ++FObjects;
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

bool TPlainTextReader::DestinationWord(TDest dest, const TKeyword &, int) {
    switch (dest) {
    case TDest::Pict:
        return FPicture;
    case TDest::Object:
        return FObjects > 0;
    case TDest::ColorTable:
    case TDest::Pn:
    case TDest::List:
    case TDest::ListLevel:
    case TDest::ListOverride:
        return true;
    default:
        return false;
    }
}

void TPlainTextReader::FormatWord(const TKeyword &k, int) {
    switch (k.target) {
    case TTarget::RowDefaults:
        if (!Cur().nestProps)
            FCellEdges = 0;
        return;
    case TTarget::CellEdge:
        if (!Cur().nestProps && FCellEdges < MaxColumns)
            ++FCellEdges;
        return;
    default:
        return;
    }
}

void TPlainTextReader::ContentText(const QString &s) {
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
