// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF writer: rich-edit style RTF of a QTextDocument, deterministic.

#include "rtf/Rtf.h"
#include "rtf/RtfFormat.h"
#include "rtf/core/CodePage.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace rtf {

namespace {

// Unicode -> Windows-1252 byte, for the characters that have one.
const QHash<char16_t, uchar> &Cp1252() {
    static const QHash<char16_t, uchar> table = [] {
        QHash<char16_t, uchar> t;
        TCodePage cp(1252);
        for (int b = 0x80; b < 0x100; ++b) {
            QString s;
            const char c = char(b);
            cp.Decode(&c, 1, s);
            if (s.size() == 1 && s.at(0).unicode() != 0xFFFD)
                t.insert(s.at(0).unicode(), uchar(b));
        }
        return t;
    }();
    return table;
}

// The first family of a character format, however it was set.
QString FamilyOf(const QTextCharFormat &f) {
    const QStringList fams = f.fontFamilies().toStringList();
    if (!fams.isEmpty())
        return fams.first();
    return f.stringProperty(QTextFormat::FontFamily);
}

// The name a font table entry gives a family: without the entry's terminator
// and without control characters, which the reader drops from names.
QString FontTableName(const QString &family) {
    QString name = family;
    name.removeIf([](QChar ch) { return ch == QLatin1Char(';') || ch.unicode() < 0x20; });
    return name;
}

// Fonts written with the symbol character set, whose bytes the reader takes as
// the font's own codes: Symbol and Wingdings, named in any case, as the reader
// takes a font named Symbol as one without its \fcharset2.
bool IsSymbolFamily(const QString &family) {
    const QString name = FontTableName(family).trimmed();
    return name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
}

bool IsPng(const QByteArray &b) {
    return b.startsWith("\x89PNG\r\n\x1a\n");
}
bool IsJpeg(const QByteArray &b) {
    return b.startsWith("\xFF\xD8\xFF");
}

struct OutState {
    int font = -1;
    int sizeHp = -1;
    int weight = QFont::Normal;
    bool italic = false;
    bool strike = false;
    bool overline = false;
    QByteArray ul;
    int fg = 0;
    int bg = 0;
    int valign = 0;
    int raise = 0; // half points, \up above 0, \dn below
    int caps = QFont::MixedCase;
    int letterSpacing = 0; // twips
    int wordSpacing = 0;   // twips
};

// The HTML font size steps (<font size>, <h1>..<h6>, <big>, <small>) as Qt
// applies them: a factor of the document's default size, which replaces any
// point size the format holds.
qreal SizeAdjustmentFactor(int adjustment) {
    static const qreal factors[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
    return factors[std::clamp(adjustment + 2, 0, 6)];
}

// The brush of a format property as a colour, when it paints anything.
std::optional<QColor> BrushColor(const QTextFormat &f, int property) {
    if (!f.hasProperty(property))
        return std::nullopt;
    const QBrush b = f.brushProperty(property);
    if (b.style() == Qt::NoBrush || b.color().alpha() == 0)
        return std::nullopt;
    return b.color();
}

class TRtfWriter {
public:
    explicit TRtfWriter(const QTextDocument *doc) : FDoc(doc) {}
    QByteArray Write();

private:
    void WriteFrame(QTextFrame *frame, bool inTable);
    void WriteTable(QTextTable *table);
    void WriteBlock(const QTextBlock &block, bool inTable, const char *end);
    void WriteParagraphProps(const QTextBlock &block);
    void WriteListLeadIn(const QTextBlock &block);
    void WriteRuns(const QTextBlock &block);
    OutState WantedState(const QTextCharFormat &f);
    void WriteCharFormat(const OutState &wanted);
    void WriteImage(const QTextImageFormat &f);
    void WriteText(QStringView text, QByteArray &out);
    void WriteSymbolText(QStringView text);
    qreal PointSizeOf(const QTextCharFormat &f) const;
    void Word(const char *word, int param) {
        FOut += '\\';
        FOut += word;
        FOut += QByteArray::number(param);
    }
    int FontIndex(const QString &family);
    int ColorIndex(const QColor &c);

    const QTextDocument *FDoc;
    QByteArray FOut;
    QStringList FFonts;
    QSet<int> FSymbolFonts; // fonts written with the symbol character set
    QHash<QString, int> FFontIndex;
    QList<QRgb> FColors;
    QHash<QRgb, int> FColorIndex;
    OutState FState;
    // The wanted state of each character format the document uses, by its index.
    std::vector<std::optional<OutState>> FWanted;
    QString FDefaultFamily;
    qreal FDefaultSize = 10;
    // The list item run being written: the same \pn group for consecutive items.
    QTextList *FRunList = nullptr;
    int FRunStart = 1;
};

int TRtfWriter::FontIndex(const QString &family) {
    const auto it = FFontIndex.constFind(family);
    if (it != FFontIndex.constEnd())
        return it.value();
    FFonts.append(family);
    // Text without a family of its own is written in the default font's entry.
    if (IsSymbolFamily(family.isEmpty() ? FDefaultFamily : family))
        FSymbolFonts.insert(int(FFonts.size() - 1));
    FFontIndex.insert(family, int(FFonts.size() - 1));
    return int(FFonts.size() - 1);
}

int TRtfWriter::ColorIndex(const QColor &c) {
    const QRgb rgb = c.rgb() | 0xFF000000u;
    const auto it = FColorIndex.constFind(rgb);
    if (it != FColorIndex.constEnd())
        return it.value();
    FColors.append(rgb);
    FColorIndex.insert(rgb, int(FColors.size()));
    return int(FColors.size());
}

QByteArray TRtfWriter::Write() {
    FDefaultFamily = FDoc->defaultFont().family();
    FDefaultSize = FDoc->defaultFont().pointSizeF();
    if (FDefaultSize <= 0)
        FDefaultSize = FDoc->defaultFont().pixelSize() * 0.75;
    if (FDefaultSize <= 0)
        FDefaultSize = 10;
    // The first font used becomes \f0, the default font.
    for (QTextBlock b = FDoc->begin(); b.isValid(); b = b.next()) {
        bool found = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            FontIndex(FamilyOf(it.fragment().charFormat()));
            found = true;
            break;
        }
        if (found)
            break;
    }
    if (FFonts.isEmpty())
        FontIndex(QString());
    FOut.reserve(FDoc->characterCount() * 2 + 1024);
    WriteFrame(FDoc->rootFrame(), false);

    QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int k = 0; k < FFonts.size(); ++k) {
        head += "{\\f" + QByteArray::number(k) + "\\fnil\\fcharset" +
                (FSymbolFonts.contains(k) ? "2 " : "0 ");
        // Text without a font family of its own gets the document's default font,
        // marked so that reading it back gives text without a family again.
        if (FFonts[k].isEmpty()) {
            head += "{\\*\\jwnofamily}";
            WriteText(FontTableName(FDefaultFamily), head);
        } else {
            WriteText(FontTableName(FFonts[k]), head);
        }
        head += ";}";
    }
    head += "}\r\n{\\colortbl ;";
    for (QRgb c : FColors)
        head += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
                "\\blue" + QByteArray::number(qBlue(c)) + ';';
    head += "}\r\n\\viewkind4\\uc1";
    return head + FOut + "}\r\n";
}

void TRtfWriter::WriteFrame(QTextFrame *frame, bool inTable) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (QTextTable *table = qobject_cast<QTextTable *>(child); table && !inTable)
                WriteTable(table);
            else
                WriteFrame(child, inTable); // nested tables are flattened
        } else {
            WriteBlock(it.currentBlock(), inTable, "\\par\r\n");
        }
    }
}

void TRtfWriter::WriteTable(QTextTable *table) {
    FRunList = nullptr;
    const int rows = table->rows();
    const int cols = table->columns();
    QList<int> cellx = table->format().property(TableCellXProperty).value<QList<int>>();
    if (cellx.size() != cols) {
        cellx.clear();
        const int width = 9000 / std::max(1, cols);
        for (int c = 1; c <= cols; ++c)
            cellx.append(width * c);
    }
    // The table's own look where it is not the one the reader gives a table.
    QByteArray tableLook;
    const QTextTableFormat tf = table->format();
    if (const int border = PxToTwips(tf.border()); border != PxToTwips(1))
        tableLook += "\\jwtblborder" + QByteArray::number(border);
    if (const int padding = PxToTwips(tf.cellPadding()); padding != PxToTwips(2))
        tableLook += "\\jwtblpad" + QByteArray::number(padding);
    if (const int spacing = PxToTwips(tf.cellSpacing()); spacing != 0)
        tableLook += "\\jwtblspace" + QByteArray::number(spacing);
    for (int r = 0; r < rows; ++r) {
        FOut += "\\trowd\\trgaph108" + tableLook;
        for (int c = 0; c < cellx.size(); ++c) {
            if (const auto bg =
                    BrushColor(table->cellAt(r, c).format(), QTextFormat::BackgroundBrush))
                Word("clcbpat", ColorIndex(*bg));
            Word("cellx", cellx[c]);
        }
        FOut += "\r\n";
        for (int c = 0; c < cols; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                // A position covered by a merged cell: an empty cell keeps the grid.
                FOut += "\\pard\\intbl\\cell ";
                continue;
            }
            // Every block of the cell (nested tables flattened) ends with \par,
            // the last one with \cell.
            QList<QTextBlock> blocks;
            for (QTextBlock b = cell.firstCursorPosition().block();
                 b.isValid() && b.position() <= cell.lastCursorPosition().position(); b = b.next())
                blocks.append(b);
            for (int k = 0; k < blocks.size(); ++k)
                WriteBlock(blocks[k], true, k + 1 < blocks.size() ? "\\par\r\n" : "\\cell ");
        }
        FOut += "\\row\r\n";
    }
    FRunList = nullptr;
}

void TRtfWriter::WriteBlock(const QTextBlock &block, bool inTable, const char *end) {
    FOut += "\\pard";
    if (inTable)
        FOut += "\\intbl";
    WriteListLeadIn(block);
    WriteParagraphProps(block);
    if (!FOut.endsWith('}'))
        FOut += ' ';
    WriteRuns(block);
    FOut += end;
}

void TRtfWriter::WriteListLeadIn(const QTextBlock &block) {
    QTextList *list = block.textList();
    if (!list) {
        FRunList = nullptr;
        return;
    }
    const QTextListFormat lf = list->format();
    const int number = ListItemNumber(block);
    const QTextBlock prev = block.previous();
    if (!(FRunList == list && prev.isValid() && prev.textList() == list))
        FRunStart = number;
    FRunList = list;

    const QTextListFormat::Style style = lf.style();
    const bool bullet =
        style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
        style == QTextListFormat::ListSquare || style == QTextListFormat::ListStyleUndefined;
    if (bullet) {
        QByteArray glyph = "\\'b7";
        int font = FontIndex(QStringLiteral("Symbol"));
        if (style == QTextListFormat::ListCircle) {
            glyph = "o";
            font = FontIndex(QStringLiteral("Courier New"));
        } else if (style == QTextListFormat::ListSquare) {
            glyph = "\\'a7";
            font = FontIndex(QStringLiteral("Wingdings"));
        }
        const QByteArray f = QByteArray::number(font);
        FOut += "{\\pntext\\f" + f + ' ' + glyph + "\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f +
                "\\pnindent0{\\pntxtb " + glyph + "}}";
        return;
    }
    const char *kind = "pndec";
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
        kind = "pnlcltr";
        break;
    case QTextListFormat::ListUpperAlpha:
        kind = "pnucltr";
        break;
    case QTextListFormat::ListLowerRoman:
        kind = "pnlcrm";
        break;
    case QTextListFormat::ListUpperRoman:
        kind = "pnucrm";
        break;
    default:
        break;
    }
    // The number in the font of the item's text, never in a symbol font.
    int font = FontIndex(QString());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const int f = FontIndex(FamilyOf(it.fragment().charFormat()));
        if (!FSymbolFonts.contains(f))
            font = f;
        break;
    }
    const QByteArray f = QByteArray::number(font);
    // Qt draws a number without a suffix of its own with a full stop after it.
    const QString suffix =
        lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
    FOut += "{\\pntext\\f" + f + ' ';
    WriteText(ListItemLabel(block), FOut);
    const int level = lf.intProperty(ListLevelProperty);
    const QByteArray lvl =
        level > 0 ? "\\pnlvl" + QByteArray::number(level) : QByteArray("\\pnlvlbody");
    FOut += "\\tab}{\\*\\pn" + lvl + "\\pnf" + f + "\\pnindent0\\pnstart" +
            QByteArray::number(FRunStart) + '\\' + kind;
    if (!lf.numberPrefix().isEmpty()) {
        FOut += "{\\pntxtb ";
        WriteText(lf.numberPrefix(), FOut);
        FOut += '}';
    }
    if (!suffix.isEmpty()) {
        FOut += "{\\pntxta ";
        WriteText(suffix, FOut);
        FOut += '}';
    }
    FOut += '}';
}

void TRtfWriter::WriteParagraphProps(const QTextBlock &block) {
    const QTextBlockFormat f = block.blockFormat();
    QTextList *list = block.textList();
    // Qt indents a block by its indent steps besides its margin.
    qreal left = f.leftMargin() + f.indent() * FDoc->indentWidth();
    qreal first = f.textIndent();
    if (list) {
        left += list->format().indent() * FDoc->indentWidth();
        first = f.hasProperty(ListFirstIndentProperty)
                    ? f.doubleProperty(ListFirstIndentProperty)
                    : -std::min<qreal>(24, std::max<qreal>(0, left));
    }
    if (const int fi = PxToTwips(first))
        Word("fi", fi);
    if (const int li = PxToTwips(left))
        Word("li", li);
    if (const int ri = PxToTwips(f.rightMargin()))
        Word("ri", ri);
    if (const int sb = PxToTwips(f.topMargin()))
        Word("sb", sb);
    if (const int sa = PxToTwips(f.bottomMargin()))
        Word("sa", sa);
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (f.lineHeight() != 100 && f.lineHeight() > 0) {
            Word("sl", int(std::lround(f.lineHeight() * 2.4)));
            FOut += "\\slmult1";
        }
        break;
    case QTextBlockFormat::MinimumHeight:
        Word("sl", PxToTwips(f.lineHeight()));
        FOut += "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        Word("sl", -PxToTwips(f.lineHeight()));
        FOut += "\\slmult0";
        break;
    case QTextBlockFormat::LineDistanceHeight:
        // Space added between lines: RTF has no word for it.
        Word("jwlinedist", PxToTwips(f.lineHeight()));
        break;
    default:
        break;
    }
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    const bool rtl = f.layoutDirection() == Qt::RightToLeft;
    if (a & Qt::AlignHCenter) {
        FOut += "\\qc";
    } else if (a & Qt::AlignJustify) {
        FOut += "\\qj";
    } else if (rtl) {
        // The side of the page the lines keep to: a right-to-left paragraph
        // keeps to the right unless its alignment says otherwise.
        const bool flipped = !(a & Qt::AlignAbsolute);
        if (a & Qt::AlignLeft)
            FOut += flipped ? "\\qr" : "\\ql";
        else if (a & Qt::AlignRight)
            FOut += flipped ? "\\ql" : "\\qr";
    } else if ((a & Qt::AlignRight) || ((a & Qt::AlignTrailing) && !(a & Qt::AlignAbsolute))) {
        FOut += "\\qr";
    }
    for (const QTextOption::Tab &t : f.tabPositions()) {
        if (t.type == QTextOption::CenterTab)
            FOut += "\\tqc";
        else if (t.type == QTextOption::RightTab)
            FOut += "\\tqr";
        else if (t.type == QTextOption::DelimiterTab)
            FOut += "\\tqdec";
        Word("tx", PxToTwips(t.position));
    }
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        FOut += "\\pagebb";
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
        FOut += "\\jwpageba";
    if (f.headingLevel() > 0)
        Word("outlinelevel", std::min(f.headingLevel(), 9) - 1);
    if (const auto bg = BrushColor(f, QTextFormat::BackgroundBrush))
        Word("cbpat", ColorIndex(*bg));
    if (f.layoutDirection() == Qt::RightToLeft)
        FOut += "\\rtlpar";
    if (f.nonBreakableLines())
        FOut += "\\jwnowrap";
    if (f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        // A horizontal rule (<hr>) drawn below the block.
        const QTextLength width = f.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        FOut += "\\jwhr";
        if (width.type() == QTextLength::PercentageLength)
            Word("jwhrpct", int(std::lround(width.rawValue())));
        else if (width.type() == QTextLength::FixedLength)
            Word("jwhrw", PxToTwips(width.rawValue()));
    }
}

// What a character format is in RTF terms. The first use of a font or colour
// puts it into its table, so tables are in the order of first use.
OutState TRtfWriter::WantedState(const QTextCharFormat &f) {
    OutState w;
    w.font = FontIndex(FamilyOf(f));
    w.sizeHp = std::clamp(int(std::lround(PointSizeOf(f) * 2)), 2, 3276);
    w.weight = std::clamp(f.fontWeight(), 1, 1000);
    w.italic = f.fontItalic();
    w.strike = f.fontStrikeOut();
    switch (f.underlineStyle()) {
    case QTextCharFormat::NoUnderline:
        break;
    case QTextCharFormat::DotLine:
        w.ul = "uld";
        break;
    case QTextCharFormat::DashUnderline:
        w.ul = "uldash";
        break;
    case QTextCharFormat::DashDotLine:
        w.ul = "uldashd";
        break;
    case QTextCharFormat::DashDotDotLine:
        w.ul = "uldashdd";
        break;
    case QTextCharFormat::WaveUnderline:
        w.ul = "ulwave";
        break;
    case QTextCharFormat::SingleUnderline: {
        const QString kind = f.stringProperty(UnderlineKindProperty);
        w.ul = kind.isEmpty() ? QByteArray("ul") : kind.toLatin1();
        break;
    }
    default:
        w.ul = "ul";
        break;
    }
    w.fg = f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
               ? ColorIndex(f.foreground().color())
               : 0;
    w.bg = f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush
               ? ColorIndex(f.background().color())
               : 0;
    w.valign = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
               : f.verticalAlignment() == QTextCharFormat::AlignSubScript ? 2
                                                                          : 0;
    // Raised or lowered text read from \upN / \dnN goes back as it came.
    if (const int raise = std::clamp(f.intProperty(RaiseProperty), -3276, 3276);
        (raise > 0 && w.valign == 1) || (raise < 0 && w.valign == 2)) {
        w.raise = raise;
        w.valign = 0;
    }
    w.overline = f.fontOverline();
    w.caps = f.hasProperty(QTextFormat::FontCapitalization) ? int(f.fontCapitalization())
                                                            : int(QFont::MixedCase);
    // Letter spacing as a length; a percentage of the font's own spacing has no RTF word.
    w.letterSpacing = f.hasProperty(QTextFormat::FontLetterSpacing) &&
                              f.fontLetterSpacingType() == QFont::AbsoluteSpacing
                          ? PxToTwips(f.fontLetterSpacing())
                          : 0;
    w.wordSpacing =
        f.hasProperty(QTextFormat::FontWordSpacing) ? PxToTwips(f.fontWordSpacing()) : 0;
    return w;
}

// The words that change the character state to the one wanted.
void TRtfWriter::WriteCharFormat(const OutState &w) {
    const qsizetype mark = FOut.size();
    if (w.font != FState.font)
        Word("f", w.font);
    if (w.sizeHp != FState.sizeHp)
        Word("fs", w.sizeHp);
    // Bold for RTF readers; weights other than normal and bold kept besides.
    if (w.weight != FState.weight) {
        FOut += w.weight >= QFont::DemiBold ? "\\b" : "\\b0";
        if (w.weight != QFont::Normal && w.weight != QFont::Bold)
            Word("jwweight", w.weight);
    }
    if (w.italic != FState.italic)
        FOut += w.italic ? "\\i" : "\\i0";
    if (w.strike != FState.strike)
        FOut += w.strike ? "\\strike" : "\\strike0";
    if (w.ul != FState.ul)
        FOut += w.ul.isEmpty() ? QByteArray("\\ulnone") : "\\" + w.ul;
    if (w.fg != FState.fg)
        Word("cf", w.fg);
    if (w.bg != FState.bg)
        Word("highlight", w.bg);
    if (w.valign != FState.valign)
        FOut += w.valign == 1 ? "\\super" : w.valign == 2 ? "\\sub" : "\\nosupersub";
    if (w.raise != FState.raise) {
        if (w.raise >= 0)
            Word("up", w.raise);
        else
            Word("dn", -w.raise);
    }
    if (w.overline != FState.overline)
        FOut += w.overline ? "\\jwoverline" : "\\jwoverline0";
    if (w.caps != FState.caps) {
        if (w.caps == QFont::MixedCase)
            FOut += "\\caps0";
        else if (w.caps == QFont::AllUppercase)
            FOut += "\\caps";
        else if (w.caps == QFont::SmallCaps)
            FOut += "\\scaps";
        else
            Word("jwcaps", w.caps);
    }
    if (w.letterSpacing != FState.letterSpacing)
        Word("expndtw", w.letterSpacing);
    if (w.wordSpacing != FState.wordSpacing)
        Word("jwwordspacing", w.wordSpacing);
    FState = w;
    if (FOut.size() != mark)
        FOut += ' ';
}

// The size the text is drawn in, as Qt works it out: an HTML size step scales
// the document's default size, a pixel size is converted at 96 dpi, and text
// without a size has the document's default size.
qreal TRtfWriter::PointSizeOf(const QTextCharFormat &f) const {
    if (f.hasProperty(QTextFormat::FontSizeAdjustment))
        return SizeAdjustmentFactor(f.intProperty(QTextFormat::FontSizeAdjustment)) * FDefaultSize;
    if (f.fontPointSize() > 0)
        return f.fontPointSize();
    if (const int px = f.intProperty(QTextFormat::FontPixelSize); px > 0)
        return px * 0.75;
    return FDefaultSize;
}

void TRtfWriter::WriteRuns(const QTextBlock &block) {
    QString openField; // the instruction of the field group being written
    OutState saved;
    auto closeField = [&] {
        if (openField.isEmpty())
            return;
        FOut += "}}}";
        FState = saved;
        openField.clear();
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        QString inst;
        if (f.isAnchor() && !f.anchorHref().isEmpty()) {
            const QString href = f.anchorHref();
            QString target = href;
            QString escaped;
            const bool local = href.startsWith(QLatin1Char('#'));
            if (local)
                target = href.mid(1);
            for (QChar ch : target) {
                if (ch == QLatin1Char('\\') || ch == QLatin1Char('"'))
                    escaped += QLatin1Char('\\');
                escaped += ch;
            }
            inst = QStringLiteral("HYPERLINK ") + (local ? QStringLiteral("\\l ") : QString()) +
                   QLatin1Char('"') + escaped + QLatin1Char('"');
        } else if (f.hasProperty(FieldInstructionProperty)) {
            inst = f.stringProperty(FieldInstructionProperty);
        }
        if (inst != openField) {
            closeField();
            if (!inst.isEmpty()) {
                saved = FState;
                FOut += "{\\field{\\*\\fldinst{";
                WriteText(inst, FOut);
                FOut += "}}{\\fldrslt{";
                openField = inst;
            }
        }
        const QString text = frag.text();
        if (f.isImageFormat()) {
            for (int k = 0; k < text.size(); ++k)
                WriteImage(f.toImageFormat());
            continue;
        }
        if (f.objectType() == OpaqueObjectType) {
            for (int k = 0; k < text.size(); ++k)
                FOut += f.property(OpaqueRtfProperty).toByteArray();
            continue;
        }
        const int index = frag.charFormatIndex();
        if (index >= int(FWanted.size()))
            FWanted.resize(size_t(index) + 1);
        if (!FWanted[size_t(index)])
            FWanted[size_t(index)] = WantedState(f);
        WriteCharFormat(*FWanted[size_t(index)]);
        if (FSymbolFonts.contains(FState.font))
            WriteSymbolText(text);
        else
            WriteText(text, FOut);
    }
    closeField();
}

void TRtfWriter::WriteImage(const QTextImageFormat &f) {
    const QUrl url(f.name());
    QByteArray bytes =
        FDoc->resource(QTextDocument::UserResource, OriginalBytesUrl(f.name())).toByteArray();
    QImage img;
    if (!IsPng(bytes) && !IsJpeg(bytes)) {
        bytes.clear();
        const QVariant res = FDoc->resource(QTextDocument::ImageResource, url);
        if (res.typeId() == QMetaType::QImage)
            img = res.value<QImage>();
        else if (res.typeId() == QMetaType::QPixmap)
            img = res.value<QPixmap>().toImage();
        else if (res.typeId() == QMetaType::QByteArray) {
            const QByteArray data = res.toByteArray();
            if (IsPng(data) || IsJpeg(data))
                bytes = data;
            else
                img = QImage::fromData(data);
        }
    }
    QSize pixels = img.size();
    if (!bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        pixels = QImageReader(&buffer).size();
    } else {
        if (img.isNull())
            return; // nothing to write: the picture cannot be found
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    // The size Qt shows: the picture's own, or the one given, with the other
    // side in proportion when only one is.
    qreal w = f.width();
    qreal h = f.height();
    if (w <= 0 && h <= 0) {
        w = pixels.width();
        h = pixels.height();
    } else if (h <= 0) {
        h = pixels.width() > 0 ? w * pixels.height() / pixels.width() : w;
    } else if (w <= 0) {
        w = pixels.height() > 0 ? h * pixels.width() / pixels.height() : h;
    }
    FOut += IsJpeg(bytes) ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
    Word("picw", pixels.width());
    Word("pich", pixels.height());
    Word("picwgoal", PxToTwips(w));
    Word("pichgoal", PxToTwips(h));
    FOut += "\r\n";
    static const char hex[] = "0123456789abcdef";
    const qsizetype start = FOut.size();
    const qsizetype n = bytes.size();
    FOut.resize(start + n * 2 + n / 64 * 2);
    char *out = FOut.data() + start;
    for (qsizetype k = 0; k < n; ++k) {
        const uchar b = uchar(bytes[k]);
        *out++ = hex[b >> 4];
        *out++ = hex[b & 15];
        if (k % 64 == 63) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    FOut.resize(out - FOut.constData());
    FOut += '}';
}

// Text in a symbol font. The font's own codes (U+F0xx as Windows maps them,
// and the bullet) are written as its bytes. Any other character is written as
// \uN, which names the character itself rather than a byte of the font: as a
// byte it would read back as a symbol code, so letters typed in the font, or
// read from a font used before the font table named it, would become U+F0xx.
void TRtfWriter::WriteSymbolText(QStringView text) {
    static const char hex[] = "0123456789abcdef";
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        int byte = -1;
        if (c >= 0xF020 && c <= 0xF0FF && c != 0xF0B7) // the reader gives \'b7 as the bullet
            byte = c - 0xF000;
        else if (c == 0x2022)
            byte = 0xB7;
        if (byte >= 0) {
            FOut += "\\'";
            FOut += hex[byte >> 4];
            FOut += hex[byte & 15];
        } else if (c < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                   c == QChar::ObjectReplacementCharacter) {
            WriteText(text.mid(k, 1), FOut); // tabs, line breaks; nothing for the rest
        } else {
            FOut += "\\u";
            FOut += QByteArray::number(int(int16_t(c)));
            FOut += '?';
        }
    }
}

void TRtfWriter::WriteText(QStringView text, QByteArray &out) {
    const auto &cp = Cp1252();
    static const char hex[] = "0123456789abcdef";
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        if (c < 0x80) {
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += char(c);
            } else if (c == '\t') {
                out += "\\tab ";
            } else if (c >= 0x20) {
                out += char(c);
            }
        } else if (c == QChar::LineSeparator) {
            out += "\\line ";
        } else if (c == QChar::ObjectReplacementCharacter || c == QChar::ParagraphSeparator) {
            continue;
        } else if (const auto it = cp.constFind(c); it != cp.constEnd()) {
            out += "\\'";
            out += hex[it.value() >> 4];
            out += hex[it.value() & 15];
        } else {
            out += "\\u";
            out += QByteArray::number(int(int16_t(c)));
            out += '?';
        }
    }
}

} // namespace

QByteArray WriteRtf(const QTextDocument *doc) {
    TRtfWriter writer(doc);
    return writer.Write();
}

} // namespace rtf
