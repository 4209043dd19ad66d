// The RTF reader: a tokenizer and a state machine with an explicit group
// stack (no recursion), building the document through one QTextCursor.

#include "rtf/CodePage.h"
#include "rtf/Rtf.h"
#include "rtf/RtfFormat.h"
#include "rtf/Warnings.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtf {

namespace {

// Groups deeper than this are skipped whole (their braces are still counted),
// which bounds the memory of the group stack. Real files go deep: mail
// converted from HTML nests a group per open tag, past 2,700 levels.
constexpr int MaxDepth = 10000;
constexpr int MaxTwips = 100000;
// The largest a picture is shown, in each direction (1,000,000 twips, about
// 17 m). A picture whose header claims millions of pixels would otherwise make
// Qt's layout stall for good (past 2^23 px, positions lose their precision).
constexpr qreal MaxPicturePx = 1000000 / TwipsPerPx;

enum class Dest : uint8_t {
    Content,
    Skip,
    FontTable,
    ColorTable,
    Pict,
    Object,
    ObjClass,
    Result,
    FieldInst,
    Pn,
    PnText, // \pntxta / \pntxtb
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    Upr,             // \upr: an ANSI text with its Unicode twin in \ud; only the twin is read
    DrawObject,      // \do: a drawing object; only the text of a text box (\dptxbxtext) is read
    PnLeadIn,        // {\pntext}: the number as the writer drew it
    FieldInstResult, // the result of a field inside another field's instruction
};

// What closing a group has to finish.
enum class Role : uint8_t {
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

enum class Ul : uint8_t { None, Single, Dotted, Dash, DashDot, DashDotDot, Wave, Other };

struct CharState {
    int font = -1;
    int sizeHp = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    Ul ul = Ul::None;
    int ulKind = -1; // index into the underline kind names, for Ul::Other
    int fg = 0;
    int bg = 0;
    uint8_t valign = 0; // 0 normal, 1 super, 2 sub
    int weight = 0;     // a weight other than bold's or normal's, 0 = none
    bool overline = false;
    uint8_t caps = 0;      // QFont::Capitalization
    int letterSpacing = 0; // twips
    int wordSpacing = 0;   // twips
    int href = -1;         // index into FStrings
    int field = -1;        // index into FStrings
    bool hidden = false;
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false;
    uint8_t align = 0; // 0 left, 1 centre, 2 right, 3 justify, 4 left given by \ql
    bool intbl = false;
    bool pagebb = false;
    bool hasIndent = false; // \li or \fi given
    int lineDistance = 0;   // twips added between lines
    bool pageAfter = false;
    int heading = 0; // 1 = the top outline level, 0 = body text
    int bg = 0;      // colour table index of the paragraph's shading
    bool rtl = false;
    bool nowrap = false;
    int8_t hr = 0; // a horizontal rule below: 1 full width, 2 percentage, 3 fixed
    int hrWidth = 0;
    int pn = -1; // index into FPnDefs
    int ls = 0;
    int ilvl = 0;
    uint8_t tabKind = 0; // kind of the next \tx: 0 left, 1 centre, 2 right, 3 decimal
    QList<QTextOption::Tab> tabs;
};

struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Content;
    Role role = Role::None;
    bool ignorable = false;
    bool nestProps =
        false; // inside \*\nesttableprops: its \trowd and \cellx are not the outer row's
    int uc = 1;
    int cp = 1252;
    qsizetype start = 0;
};

struct FontDef {
    QString name;
    int cp = 0;
};

struct PnDef {
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    bool bullet = true;
    bool isList = true;
    int start = 1;
    int level = 0;
    int font = -1; // \pnf: how the number looks, not which list it is in
    QString before, after;
    bool operator==(const PnDef &o) const {
        return style == o.style && bullet == o.bullet && isList == o.isList && start == o.start &&
               level == o.level && before == o.before && after == o.after;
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

QTextListFormat::Style WordNumberStyle(int nfc) {
    static const QTextListFormat::Style styles[] = {
        QTextListFormat::ListDecimal, QTextListFormat::ListUpperRoman,
        QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperAlpha,
        QTextListFormat::ListLowerAlpha};
    return nfc >= 0 && nfc < 5 ? styles[nfc] : QTextListFormat::ListDecimal;
}

struct ListDef {
    int id = 0;
    std::vector<LevelDef> levels;
};

enum class PictKind : uint8_t { Unknown, Png, Jpeg, Dib, Wbitmap, Wmf, Emf, Mac, Os2 };

struct PictFrame {
    PictKind kind = PictKind::Unknown;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    int bpp = 1, widthBytes = 0;
    QByteArray data;
    int nibble = -1;
    qsizetype start = 0;
};

struct ObjectFrame {
    QString cls;
    int objw = 0, objh = 0;
    QImage preview;
    qreal previewW = 0, previewH = 0;
    qsizetype start = 0;
};

struct FieldFrame {
    QString inst;
    bool hasResult = false;
    bool inInst = false; // the field is inside another field's instruction
};

// Control words the reader acts on.
enum class W : uint16_t {
    // destinations
    rtf,
    jwnofamily,
    upr,
    ud,
    fonttbl,
    colortbl,
    stylesheet,
    info,
    pict,
    object,
    objclass,
    objdata,
    result,
    field,
    fldinst,
    fldrslt,
    pn,
    pntext,
    pntxta,
    pntxtb,
    listtable,
    list,
    listlevel,
    leveltext,
    levelnumbers,
    listname,
    listoverridetable,
    listoverride,
    listtext,
    shppict,
    nonshppict,
    header,
    headerl,
    headerr,
    headerf,
    footer,
    footerl,
    footerr,
    footerf,
    footnote,
    annotation,
    pnseclvl,
    xe,
    tc,
    txe,
    rxe,
    generator,
    nonesttables,
    themedata,
    colorschememapping,
    latentstyles,
    datastore,
    xmlnstbl,
    revtbl,
    rsidtbl,
    filetbl,
    comment,
    bkmkstart,
    bkmkend,
    nesttableprops,
    do_,
    dptxbxtext,
    // document
    ansi,
    mac,
    pc,
    pca,
    ansicpg,
    deff,
    uc,
    u,
    bin,
    cpg,
    fcharset,
    // colour table
    red,
    green,
    blue,
    // characters
    plain,
    b,
    i,
    strike,
    striked,
    ul,
    ulnone,
    uld,
    uldash,
    uldashd,
    uldashdd,
    ulwave,
    ulother,
    super,
    sub,
    nosupersub,
    f,
    fs,
    cf,
    cb,
    highlight,
    chcbpat,
    // paragraphs
    pard,
    par,
    sect,
    column,
    page,
    line,
    tab,
    li,
    ri,
    fi,
    lin,
    rin,
    sb,
    sa,
    sl,
    slmult,
    ql,
    qc,
    qr,
    qj,
    qd,
    tx,
    tb,
    tqr,
    tqc,
    tqdec,
    intbl,
    itap,
    cell,
    nestcell,
    row,
    nestrow,
    trowd,
    cellx,
    ls,
    ilvl,
    pagebb,
    // legacy numbering
    pnlvlblt,
    pnlvlbody,
    pnlvlcont,
    pnlvl,
    pndec,
    pnucltr,
    pnlcltr,
    pnucrm,
    pnlcrm,
    pnord,
    pncard,
    pnstart,
    pnf,
    // list tables
    listid,
    levelnfc,
    levelnfcn,
    levelstartat,
    levellegal,
    lfolevel,
    // pictures and objects
    pngblip,
    jpegblip,
    dibitmap,
    wbitmap,
    wmetafile,
    emfblip,
    macpict,
    pmmetafile,
    picw,
    pich,
    picwgoal,
    pichgoal,
    picscalex,
    picscaley,
    picbpp,
    wbmwidthbytes,
    objw,
    objh,
    // characters by name
    emdash,
    endash,
    bullet,
    lquote,
    rquote,
    ldblquote,
    rdblquote,
    emspace,
    enspace,
    qmspace,
    zwj,
    zwnj,
    zwbo,
    ltrmark,
    rtlmark,
    chftn,
    v,
    // formatting a paste from HTML carries
    caps,
    scaps,
    expnd,
    expndtw,
    outlinelevel,
    cbpat,
    rtlpar,
    ltrpar,
    clcbpat,
    jwweight,
    jwoverline,
    jwcaps,
    jwwordspacing,
    jwlinedist,
    jwpageba,
    jwnowrap,
    jwhr,
    jwhrpct,
    jwhrw,
    jwtblborder,
    jwtblpad,
    jwtblspace,
};

const std::unordered_map<std::string_view, W> &WordTable() {
    static const std::unordered_map<std::string_view, W> table = {
        {"rtf", W::rtf},
        {"jwnofamily", W::jwnofamily},
        {"upr", W::upr},
        {"ud", W::ud},
        {"fonttbl", W::fonttbl},
        {"colortbl", W::colortbl},
        {"stylesheet", W::stylesheet},
        {"info", W::info},
        {"pict", W::pict},
        {"object", W::object},
        {"objclass", W::objclass},
        {"objdata", W::objdata},
        {"result", W::result},
        {"field", W::field},
        {"fldinst", W::fldinst},
        {"fldrslt", W::fldrslt},
        {"pn", W::pn},
        {"pntext", W::pntext},
        {"pntxta", W::pntxta},
        {"pntxtb", W::pntxtb},
        {"listtable", W::listtable},
        {"list", W::list},
        {"listlevel", W::listlevel},
        {"leveltext", W::leveltext},
        {"levelnumbers", W::levelnumbers},
        {"listname", W::listname},
        {"listoverridetable", W::listoverridetable},
        {"listoverride", W::listoverride},
        {"listtext", W::listtext},
        {"shppict", W::shppict},
        {"nonshppict", W::nonshppict},
        {"header", W::header},
        {"headerl", W::headerl},
        {"headerr", W::headerr},
        {"headerf", W::headerf},
        {"footer", W::footer},
        {"footerl", W::footerl},
        {"footerr", W::footerr},
        {"footerf", W::footerf},
        {"footnote", W::footnote},
        {"annotation", W::annotation},
        {"pnseclvl", W::pnseclvl},
        {"xe", W::xe},
        {"tc", W::tc},
        {"txe", W::txe},
        {"rxe", W::rxe},
        {"generator", W::generator},
        {"nonesttables", W::nonesttables},
        {"themedata", W::themedata},
        {"colorschememapping", W::colorschememapping},
        {"latentstyles", W::latentstyles},
        {"datastore", W::datastore},
        {"xmlnstbl", W::xmlnstbl},
        {"revtbl", W::revtbl},
        {"rsidtbl", W::rsidtbl},
        {"filetbl", W::filetbl},
        {"comment", W::comment},
        {"bkmkstart", W::bkmkstart},
        {"bkmkend", W::bkmkend},
        {"nesttableprops", W::nesttableprops},
        {"do", W::do_},
        {"dptxbxtext", W::dptxbxtext},
        {"chftn", W::chftn},
        {"v", W::v},
        {"ansi", W::ansi},
        {"mac", W::mac},
        {"pc", W::pc},
        {"pca", W::pca},
        {"ansicpg", W::ansicpg},
        {"deff", W::deff},
        {"uc", W::uc},
        {"u", W::u},
        {"bin", W::bin},
        {"cpg", W::cpg},
        {"fcharset", W::fcharset},
        {"red", W::red},
        {"green", W::green},
        {"blue", W::blue},
        {"plain", W::plain},
        {"b", W::b},
        {"i", W::i},
        {"strike", W::strike},
        {"striked", W::striked},
        {"ul", W::ul},
        {"ulnone", W::ulnone},
        {"uld", W::uld},
        {"uldash", W::uldash},
        {"uldashd", W::uldashd},
        {"uldashdd", W::uldashdd},
        {"ulwave", W::ulwave},
        {"ulw", W::ulother},
        {"uldb", W::ulother},
        {"ulth", W::ulother},
        {"ulthd", W::ulother},
        {"ulthdash", W::ulother},
        {"ulthdashd", W::ulother},
        {"ulthdashdd", W::ulother},
        {"ulldash", W::ulother},
        {"ulthldash", W::ulother},
        {"ulhwave", W::ulother},
        {"ululdbwave", W::ulother},
        {"super", W::super},
        {"sub", W::sub},
        {"nosupersub", W::nosupersub},
        {"f", W::f},
        {"fs", W::fs},
        {"cf", W::cf},
        {"cb", W::cb},
        {"highlight", W::highlight},
        {"chcbpat", W::chcbpat},
        {"pard", W::pard},
        {"par", W::par},
        {"sect", W::sect},
        {"column", W::column},
        {"page", W::page},
        {"line", W::line},
        {"tab", W::tab},
        {"li", W::li},
        {"ri", W::ri},
        {"fi", W::fi},
        {"lin", W::lin},
        {"rin", W::rin},
        {"sb", W::sb},
        {"sa", W::sa},
        {"sl", W::sl},
        {"slmult", W::slmult},
        {"ql", W::ql},
        {"qc", W::qc},
        {"qr", W::qr},
        {"qj", W::qj},
        {"qd", W::qd},
        {"tx", W::tx},
        {"tb", W::tb},
        {"tqr", W::tqr},
        {"tqc", W::tqc},
        {"tqdec", W::tqdec},
        {"intbl", W::intbl},
        {"itap", W::itap},
        {"cell", W::cell},
        {"nestcell", W::nestcell},
        {"row", W::row},
        {"nestrow", W::nestrow},
        {"trowd", W::trowd},
        {"cellx", W::cellx},
        {"ls", W::ls},
        {"ilvl", W::ilvl},
        {"pagebb", W::pagebb},
        {"pnlvlblt", W::pnlvlblt},
        {"pnlvlbody", W::pnlvlbody},
        {"pnlvlcont", W::pnlvlcont},
        {"pnlvl", W::pnlvl},
        {"pndec", W::pndec},
        {"pnucltr", W::pnucltr},
        {"pnlcltr", W::pnlcltr},
        {"pnucrm", W::pnucrm},
        {"pnlcrm", W::pnlcrm},
        {"pnord", W::pnord},
        {"pncard", W::pncard},
        {"pnstart", W::pnstart},
        {"pnf", W::pnf},
        {"listid", W::listid},
        {"levelnfc", W::levelnfc},
        {"levelnfcn", W::levelnfcn},
        {"levelstartat", W::levelstartat},
        {"levellegal", W::levellegal},
        {"lfolevel", W::lfolevel},
        {"pngblip", W::pngblip},
        {"jpegblip", W::jpegblip},
        {"dibitmap", W::dibitmap},
        {"wbitmap", W::wbitmap},
        {"wmetafile", W::wmetafile},
        {"emfblip", W::emfblip},
        {"macpict", W::macpict},
        {"pmmetafile", W::pmmetafile},
        {"picw", W::picw},
        {"pich", W::pich},
        {"picwgoal", W::picwgoal},
        {"pichgoal", W::pichgoal},
        {"picscalex", W::picscalex},
        {"picscaley", W::picscaley},
        {"picbpp", W::picbpp},
        {"wbmwidthbytes", W::wbmwidthbytes},
        {"objw", W::objw},
        {"objh", W::objh},
        {"emdash", W::emdash},
        {"endash", W::endash},
        {"bullet", W::bullet},
        {"lquote", W::lquote},
        {"rquote", W::rquote},
        {"ldblquote", W::ldblquote},
        {"rdblquote", W::rdblquote},
        {"emspace", W::emspace},
        {"enspace", W::enspace},
        {"qmspace", W::qmspace},
        {"zwj", W::zwj},
        {"zwnj", W::zwnj},
        {"zwbo", W::zwbo},
        {"ltrmark", W::ltrmark},
        {"rtlmark", W::rtlmark},
        {"caps", W::caps},
        {"scaps", W::scaps},
        {"expnd", W::expnd},
        {"expndtw", W::expndtw},
        {"outlinelevel", W::outlinelevel},
        {"cbpat", W::cbpat},
        {"rtlpar", W::rtlpar},
        {"ltrpar", W::ltrpar},
        {"clcbpat", W::clcbpat},
        {"jwweight", W::jwweight},
        {"jwoverline", W::jwoverline},
        {"jwcaps", W::jwcaps},
        {"jwwordspacing", W::jwwordspacing},
        {"jwlinedist", W::jwlinedist},
        {"jwpageba", W::jwpageba},
        {"jwnowrap", W::jwnowrap},
        {"jwhr", W::jwhr},
        {"jwhrpct", W::jwhrpct},
        {"jwhrw", W::jwhrw},
        {"jwtblborder", W::jwtblborder},
        {"jwtblpad", W::jwtblpad},
        {"jwtblspace", W::jwtblspace},
    };
    return table;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Old font tables name the character set in the font name ("Arial CE").
int CodePageOfFontName(const QString &name) {
    static const std::pair<const char *, int> suffixes[] = {
        {" CE", 1250},     {" Cyr", 1251},          {" Greek", 1253},
        {" Tur", 1254},    {" (Hebrew)", 1255},     {" (Arabic)", 1256},
        {" Baltic", 1257}, {" (Vietnamese)", 1258}, {" Thai", 874},
    };
    for (const auto &[suffix, cp] : suffixes)
        if (name.endsWith(QLatin1String(suffix)))
            return cp;
    return 0;
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

QTextListFormat::Style BulletStyle(const QString &text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("o"))
        return QTextListFormat::ListCircle;
    if (!t.isEmpty() && (t.at(0).unicode() == 0xA7 || t.at(0).unicode() == 0xF0A7 ||
                         t.at(0).unicode() == 0x25AA || t.at(0).unicode() == 0x25A0))
        return QTextListFormat::ListSquare;
    return QTextListFormat::ListDisc;
}

// A device-independent bitmap (BITMAPINFO + bits) as a BMP file Qt can read.
QImage DibToImage(const QByteArray &dib) {
    if (dib.size() < 40)
        return {};
    auto u32 = [&](int at) {
        return quint32(uchar(dib[at])) | quint32(uchar(dib[at + 1])) << 8 |
               quint32(uchar(dib[at + 2])) << 16 | quint32(uchar(dib[at + 3])) << 24;
    };
    auto u16 = [&](int at) { return quint16(uchar(dib[at]) | uchar(dib[at + 1]) << 8); };
    const quint32 headerSize = u32(0);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 paletteBytes = 0;
    if (headerSize >= 40) {
        const quint16 bitCount = u16(14);
        const quint32 compression = u32(16);
        quint32 used = u32(32);
        if (used == 0 && bitCount <= 8)
            used = 1u << bitCount;
        if (used > 256)
            used = 256;
        paletteBytes = used * 4;
        if (headerSize == 40 && (compression == 3 || compression == 6))
            paletteBytes += compression == 3 ? 12 : 16;
    } else {
        const quint16 bitCount = u16(10);
        if (bitCount <= 8)
            paletteBytes = (1u << bitCount) * 3;
    }
    QByteArray file("BM");
    const quint32 fileSize = 14 + quint32(dib.size());
    const quint32 offset = 14 + headerSize + paletteBytes;
    for (quint32 v : {fileSize, quint32(0), offset})
        for (int k = 0; k < 4; ++k)
            file.append(char((v >> (8 * k)) & 0xFF));
    file.append(dib);
    return QImage::fromData(file, "BMP");
}

// A device-dependent bitmap (\wbitmap): raw rows of 1, 24 or 32 bits per pixel.
QImage WbitmapToImage(const QByteArray &bits, int w, int h, int bpp, int widthBytes) {
    if (w <= 0 || h <= 0 || w > 20000 || h > 20000)
        return {};
    if (widthBytes <= 0)
        widthBytes = ((w * bpp + 15) / 16) * 2;
    if (qint64(widthBytes) * h > bits.size())
        return {};
    QImage img;
    if (bpp == 1) {
        img = QImage(w, h, QImage::Format_Mono);
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    } else if (bpp == 24 || bpp == 32) {
        img = QImage(w, h, QImage::Format_RGB32);
    } else {
        return {};
    }
    for (int y = 0; y < h; ++y) {
        const uchar *src =
            reinterpret_cast<const uchar *>(bits.constData()) + qint64(y) * widthBytes;
        if (bpp == 1) {
            memcpy(img.scanLine(y), src, std::min<qsizetype>(widthBytes, img.bytesPerLine()));
        } else {
            QRgb *dst = reinterpret_cast<QRgb *>(img.scanLine(y));
            const int step = bpp / 8;
            for (int x = 0; x < w; ++x)
                dst[x] = qRgb(src[x * step + 2], src[x * step + 1], src[x * step]);
        }
    }
    return img;
}

// What a GOTOBUTTON or MACROBUTTON field shows: its instruction after the
// target (such fields have no result of their own).
QString ButtonText(const QString &instruction) {
    const QStringList words = instruction.simplified().split(QLatin1Char(' '));
    if (words.size() < 3)
        return QString();
    const QString kind = words.at(0).toUpper();
    if (kind != QLatin1String("GOTOBUTTON") && kind != QLatin1String("MACROBUTTON"))
        return QString();
    return words.mid(2).join(QLatin1Char(' '));
}

// Hidden text as the RTF group it is kept as: {\v text}.
QByteArray HiddenTextGroup(const QString &text) {
    QByteArray out = "{\\v ";
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == QChar::LineSeparator) {
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (c >= 0x80) {
            out += "\\u" + QByteArray::number(int(int16_t(c))) + '?';
        }
    }
    return out + '}';
}

// The columns' widths as the row's cell edges (\cellx, twips) give them;
// none when the edges do not describe every column.
QList<QTextLength> ColumnWidths(const QList<int> &cellx, int columns) {
    QList<QTextLength> widths;
    if (cellx.size() != columns)
        return widths;
    int left = 0;
    for (int x : cellx) {
        widths.append(x > left ? QTextLength(QTextLength::FixedLength, TwipsToPx(x - left))
                               : QTextLength());
        left = std::max(left, x);
    }
    return widths;
}

class TRtfReader {
public:
    TRtfReader(const QByteArray &data, QTextDocument *doc) : FData(data), FDoc(doc), FCursor(doc) {}
    void Read();
    bool HasObjects() const { return FHasObjects; }
    TWarnings Warnings;

private:
    // tokenizer
    void OpenGroup(qsizetype at);
    void CloseGroup(qsizetype end);
    void ControlWord(std::string_view word, bool hasParam, int param, qsizetype &pos,
                     qsizetype wordStart);
    void ControlSymbol(char c);
    void Text(const char *p, qsizetype n);
    void Byte(char c);

    Group &Cur() { return FStack.back(); }
    void SetDest(Dest d, Role r = Role::None) {
        Cur().dest = d;
        Cur().role = r;
    }
    bool CountSkip(); // true when the \uN fallback swallows this character

    // text
    void FlushBytes();
    void AppendText(const QString &s);
    void AppendChar(char16_t c) { AppendText(QString(QChar(c))); }
    void FlushRun();
    QTextCharFormat FormatFor(const CharState &s);
    int CodePageOfFont(int font) const;
    TCodePage &CodePage(int cp);
    int StringIndex(const QString &s);

    // paragraphs and tables
    void EnsureParagraph();
    void ApplyParagraph();
    void EndParagraph(bool page);
    QTextBlockFormat BlockFormatFor(const ParaState &p);
    QTextList *ListFor(const ParaState &p);
    const LevelDef *WordLevel(const ParaState &p) const;
    int WordLevelStart(int ls, int ilvl, const LevelDef &lv) const;
    void EnterTable();
    void ExitTable();
    void EndCell();
    void EndRow();

    // group ends
    void FinishPict(qsizetype end);
    QByteArray OriginalGroup(qsizetype wordStart, qsizetype end) const;
    void FinishObject(qsizetype end);
    void FinishPn();
    void FinishFieldResultStart();
    bool InsertSymbol(const QString &instruction);
    void CommitFont();
    void CommitColor();
    void InsertImage(const QVariant &picture, const QByteArray &original, const QByteArray &key,
                     qreal w, qreal h);
    void InsertOpaque(const QByteArray &group, const QString &label, qreal w, qreal h,
                      const QImage &preview);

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
    std::map<int, std::unique_ptr<TCodePage>> FCodePages;

    QString FRunText;
    CharState FRunState;
    QString FHiddenText; // hidden text (\v) of the run being read
    std::vector<std::pair<CharState, QTextCharFormat>> FFormatCache;
    std::vector<QString> FStrings;
    QHash<QString, int> FStringIndex;

    QHash<int, FontDef> FFonts;
    int FFontId = -1;
    int FFontCharset = -1;
    int FFontCpg = 0;
    QString FFontName;
    bool FFontPending = false;
    bool FFontNoFamily = false;

    std::vector<std::optional<QColor>> FColors;
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;

    bool FPendingPar = false;
    bool FPageNext = false;
    QTextTable *FTable = nullptr;
    int FRow = 0, FCol = 0;
    bool FRowEnded = false;
    bool FColPending = false; // a \cell moved past the last column
    QList<int> FCellX;
    QList<int> FCellBg;  // colour index per cell of the row definition, 0 = none
    int FNextCellBg = 0; // \clcbpat of the cell the next \cellx ends
    int FRowBorder = -1; // the table's look from the row definition, twips; -1 = default
    int FRowPadding = -1;
    int FRowSpacing = -1;
    QList<int> FTableCellX;

    std::vector<PnDef> FPnDefs;
    PnDef FPn;
    QString FPnText;
    // A list is deleted by the document when its last item leaves it (a block
    // given its paragraph format twice), so the cached lists are guarded.
    QPointer<QTextList> FLastPnList;
    PnDef FLastPn;
    int FLastPnLi = 0;
    bool FLastWasPnItem = false;

    std::vector<ListDef> FLists;
    QHash<int, int> FOverrides; // \ls -> \listid
    int FOverrideLs = 0, FOverrideList = 0;
    QString FLevelText;
    QHash<int, std::array<int, 9>> FOverrideStarts; // \ls -> first number per level, -1 = none
    int FOverrideLevel = -1;                        // the \lfolevel being read
    std::array<int, 9> FOverrideLevelStarts{};
    struct WordListState {
        std::array<QPointer<QTextList>, 9> lists{}; // the list each level's next item joins
        std::array<int, 9> numbers{};               // the number each level showed last
    };
    QHash<int, WordListState> FWordLists; // \ls -> its lists

    std::optional<PictFrame> FPict;
    std::vector<ObjectFrame> FObjects;
    std::vector<FieldFrame> FFields;
    int FFootnotes = 0; // footnote marks (\chftn) numbered so far
    QString FPnLeadIn;  // the last {\pntext} of the paragraph being read
    QHash<QByteArray, QString> FImageNames;
    bool FHasObjects = false;
};

void TRtfReader::Read() {
    const char *p = FData.constData();
    const qsizetype n = FData.size();
    qsizetype pos = 0;
    Group root;
    root.cp = FDocCp;
    FStack.reserve(64);
    FStack.push_back(root);
    FCursor.beginEditBlock();
    while (pos < n) {
        const char c = p[pos];
        if (c == '{') {
            FlushBytes();
            OpenGroup(pos);
            ++pos;
        } else if (c == '}') {
            FlushBytes();
            ++pos;
            CloseGroup(pos);
            if (FRootClosed) {
                qsizetype k = pos;
                while (k < n && (uchar(p[k]) <= ' '))
                    ++k;
                if (k >= n)
                    break;
                Warnings.Add(QStringLiteral("text after the end of the document read as content"));
                FRootClosed = false;
            }
        } else if (c == '\\') {
            ++pos;
            if (pos >= n)
                break;
            const char d = p[pos];
            if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                const qsizetype ws = pos;
                while (pos < n &&
                       ((p[pos] >= 'a' && p[pos] <= 'z') || (p[pos] >= 'A' && p[pos] <= 'Z')))
                    ++pos;
                std::string_view word(p + ws, std::min<qsizetype>(pos - ws, 32));
                bool neg = false;
                bool hasParam = false;
                qint64 value = 0;
                if (pos < n && p[pos] == '-' && pos + 1 < n && p[pos + 1] >= '0' &&
                    p[pos + 1] <= '9') {
                    neg = true;
                    ++pos;
                }
                while (pos < n && p[pos] >= '0' && p[pos] <= '9') {
                    hasParam = true;
                    if (value < 100000000000LL)
                        value = value * 10 + (p[pos] - '0');
                    ++pos;
                }
                if (pos < n && p[pos] == ' ')
                    ++pos;
                if (value > 2147483647LL)
                    value = 2147483647LL;
                const int param = int(neg ? -value : value);
                ControlWord(word, hasParam, param, pos, ws - 1);
            } else if (d == '\'') {
                ++pos;
                const int hi = pos < n ? HexValue(p[pos]) : -1;
                const int lo = pos + 1 < n ? HexValue(p[pos + 1]) : -1;
                if (hi < 0 || lo < 0) {
                    // The two characters of a broken escape are still the escape's
                    // (a group's braces and a control word's backslash are not), and
                    // it counts as one character where a \uN fallback is skipped.
                    Warnings.Add(QStringLiteral("invalid hex escape skipped"));
                    for (int k = 0; k < 2 && pos < n && p[pos] != '\\' && p[pos] != '{' &&
                                    p[pos] != '}' && p[pos] != '\r' && p[pos] != '\n';
                         ++k)
                        ++pos;
                    FlushBytes();
                    CountSkip();
                    continue;
                }
                pos += 2;
                Byte(char(hi * 16 + lo));
            } else {
                ++pos;
                ControlSymbol(d);
            }
        } else if (c == '\r' || c == '\n' || c == '\0') {
            ++pos;
        } else {
            const qsizetype s = pos;
            while (pos < n && p[pos] != '\\' && p[pos] != '{' && p[pos] != '}' && p[pos] != '\r' &&
                   p[pos] != '\n' && p[pos] != '\0')
                ++pos;
            Text(p + s, pos - s);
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
                FPict.reset();
                if (Cur().role == Role::Object && !FObjects.empty())
                    FObjects.pop_back();
                Cur().role = Role::None;
            }
            CloseGroup(n);
        }
    }
    FlushRun();
    if (FTable && (FRowEnded || !Cur().para.intbl)) {
        ExitTable();
    } else if (!FPendingPar) {
        ApplyParagraph();
    }
    FCursor.endEditBlock();
}

void TRtfReader::OpenGroup(qsizetype at) {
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
    g.role = g.dest == Dest::FontTable ? Role::FontEntry : Role::None;
    g.ignorable = false;
    g.start = at;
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
        CommitFont();
        break;
    case Role::Pict:
        FinishPict(end);
        break;
    case Role::Object:
        FinishObject(end);
        break;
    case Role::Pn:
        FinishPn();
        break;
    case Role::PnTextAfter:
        FPn.after = FPnText;
        break;
    case Role::PnTextBefore:
        FPn.before = FPnText;
        break;
    case Role::ListLevel:
        break;
    case Role::LevelText:
        if (!FLists.empty() && !FLists.back().levels.empty())
            FLists.back().levels.back().text = FLevelText;
        break;
    case Role::ListOverride:
        if (FOverrideLs != 0) {
            FOverrides.insert(FOverrideLs, FOverrideList);
            FOverrideStarts.insert(FOverrideLs, FOverrideLevelStarts);
        }
        break;
    case Role::Field:
        if (!FFields.empty()) {
            const FieldFrame field = std::move(FFields.back());
            FFields.pop_back();
            if (!field.hasResult && !field.inInst && Cur().dest == Dest::Content &&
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
        if (Cur().dest == Dest::Content)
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

void TRtfReader::ControlWord(std::string_view word, bool hasParam, int param, qsizetype &pos,
                             qsizetype wordStart) {
    FlushBytes();
    Group &g = Cur();
    const auto &table = WordTable();
    const auto it = table.find(word);
    const Dest dest = FSkippedDepth > 0 ? Dest::Skip : g.dest;
    if (it == table.end()) {
        // Unknown ignorable destinations are optional by definition: skipped silently.
        if (g.ignorable && dest != Dest::Skip)
            SetDest(Dest::Skip);
        g.ignorable = false;
        CountSkip();
        return;
    }
    const W w = it->second;
    const bool wasIgnorable = g.ignorable;
    g.ignorable = false;

    if (w == W::bin) {
        const qsizetype len = std::max<qsizetype>(0, param);
        const qsizetype avail = FData.size() - pos;
        const qsizetype take = std::min(len, avail);
        if (len > avail)
            Warnings.Add(QStringLiteral("\\bin longer than the file"));
        if (dest == Dest::Pict && FPict)
            FPict->data.append(FData.constData() + pos, take);
        pos += take;
        return;
    }
    if (dest == Dest::Skip)
        return;

    auto twips = [&]() { return Clamp(param, -MaxTwips, MaxTwips); };
    auto on = [&]() { return !hasParam || param != 0; };

    // Destinations: the group they appear in becomes that destination.
    switch (w) {
    case W::fonttbl:
        SetDest(Dest::FontTable, Role::FontTable);
        FFontPending = false;
        return;
    case W::jwnofamily:
        // Our own mark on the font of text that had no font family of its own.
        if (dest == Dest::FontTable)
            FFontNoFamily = true;
        SetDest(Dest::Skip);
        return;
    case W::upr:
        SetDest(dest == Dest::Content ? Dest::Upr : Dest::Skip);
        return;
    case W::ud:
        SetDest(dest == Dest::Upr ? Dest::Content : Dest::Skip);
        return;
    case W::colortbl:
        SetDest(Dest::ColorTable);
        FColorSet = false;
        FRed = FGreen = FBlue = 0;
        return;
    case W::stylesheet:
    case W::info:
    case W::objdata:
    case W::listtext:
    case W::levelnumbers:
    case W::listname:
    case W::nonshppict:
    case W::pnseclvl:
    case W::generator:
    case W::nonesttables:
    case W::themedata:
    case W::colorschememapping:
    case W::latentstyles:
    case W::datastore:
    case W::xmlnstbl:
    case W::revtbl:
    case W::rsidtbl:
    case W::filetbl:
    case W::bkmkstart:
    case W::bkmkend:
    case W::xe:
    case W::tc:
    case W::txe:
    case W::rxe:
        SetDest(Dest::Skip);
        return;
    case W::header:
    case W::headerl:
    case W::headerr:
    case W::headerf:
    case W::footer:
    case W::footerl:
    case W::footerr:
    case W::footerf:
    case W::footnote:
    case W::annotation:
    case W::comment:
        Warnings.Add(QStringLiteral("\\%1 skipped")
                         .arg(QString::fromLatin1(word.data(), qsizetype(word.size()))));
        SetDest(Dest::Skip);
        return;
    case W::pntext:
        // The label as the writer drew it, not text: it tells where a numbering restarts.
        SetDest(dest == Dest::Content ? Dest::PnLeadIn : Dest::Skip);
        FPnLeadIn.clear();
        return;
    case W::nesttableprops:
        // The row definition of a nested table, which some writers fill with the
        // cells' text as well: read as content (the nested table is flattened).
        if (dest != Dest::Content) {
            SetDest(Dest::Skip);
            return;
        }
        g.nestProps = true;
        return;
    case W::do_:
        SetDest(dest == Dest::Content ? Dest::DrawObject : Dest::Skip);
        return;
    case W::dptxbxtext:
        // A text box's text is shown in the flow, where its drawing object is anchored.
        SetDest(dest == Dest::DrawObject ? Dest::Content : Dest::Skip);
        return;
    case W::pict:
        if (dest != Dest::Content && dest != Dest::Result) {
            SetDest(Dest::Skip);
            return;
        }
        SetDest(Dest::Pict, Role::Pict);
        FPict = PictFrame();
        FPict->start = wordStart;
        return;
    case W::object:
        if (dest != Dest::Content) {
            SetDest(Dest::Skip);
            return;
        }
        SetDest(Dest::Object, Role::Object);
        FObjects.push_back(ObjectFrame());
        FObjects.back().start = wordStart;
        return;
    case W::objclass:
        SetDest(dest == Dest::Object ? Dest::ObjClass : Dest::Skip);
        return;
    case W::result:
        SetDest(dest == Dest::Object ? Dest::Result : Dest::Skip);
        return;
    case W::shppict:
        // Word's picture, also as the shown result of an object.
        if (dest != Dest::Content && dest != Dest::Result)
            SetDest(Dest::Skip);
        return;
    case W::field:
        // A field inside another field's instruction gives its result to that
        // instruction (GOTOBUTTON _Toc1 {PAGEREF _Toc1} shows the page number).
        if (dest != Dest::Content && dest != Dest::FieldInst) {
            SetDest(Dest::Skip);
            return;
        }
        if (FFields.size() >= 64) {
            SetDest(Dest::Skip);
            return;
        }
        g.role = Role::Field;
        FFields.push_back(FieldFrame());
        FFields.back().inInst = dest == Dest::FieldInst;
        return;
    case W::fldinst:
        SetDest(FFields.empty() ? Dest::Skip : Dest::FieldInst);
        return;
    case W::fldrslt:
        if (!FFields.empty() && FFields.back().inInst && dest == Dest::FieldInst) {
            // The result is one word of the outer instruction (line ends between are not spaces).
            QString &outer = FFields[FFields.size() - 2].inst;
            if (!outer.isEmpty() && !outer.endsWith(QLatin1Char(' ')))
                outer += QLatin1Char(' ');
            SetDest(Dest::FieldInstResult);
            return;
        }
        if (dest != Dest::Content) {
            SetDest(Dest::Skip);
            return;
        }
        if (!FFields.empty()) {
            FFields.back().hasResult = true;
            // A SYMBOL field shows the character its instruction names; the
            // result is only a copy of it.
            if (InsertSymbol(FFields.back().inst)) {
                SetDest(Dest::Skip);
                return;
            }
        }
        FinishFieldResultStart();
        return;
    case W::pn:
        if (dest != Dest::Content) {
            SetDest(Dest::Skip);
            return;
        }
        SetDest(Dest::Pn, Role::Pn);
        FPn = PnDef();
        FPn.bullet = false;
        FPn.style = QTextListFormat::ListDecimal;
        return;
    case W::pntxta:
    case W::pntxtb:
        if (dest != Dest::Pn) {
            SetDest(Dest::Skip);
            return;
        }
        SetDest(Dest::PnText, w == W::pntxta ? Role::PnTextAfter : Role::PnTextBefore);
        FPnText.clear();
        // The number's text is in the number's font (\pnf), not the paragraph's.
        g.cp = FPn.font >= 0 && CodePageOfFont(FPn.font) != TCodePage::Symbol
                   ? CodePageOfFont(FPn.font)
                   : FDocCp;
        return;
    case W::listtable:
        SetDest(Dest::ListTable);
        return;
    case W::list:
        if (dest != Dest::ListTable) {
            SetDest(Dest::Skip);
            return;
        }
        SetDest(Dest::List, Role::List);
        FLists.push_back(ListDef());
        return;
    case W::listlevel:
        if (dest != Dest::List) {
            SetDest(Dest::Skip);
            return;
        }
        SetDest(Dest::ListLevel, Role::ListLevel);
        if (FLists.back().levels.size() < 9)
            FLists.back().levels.push_back(LevelDef());
        return;
    case W::leveltext:
        if (dest != Dest::ListLevel) {
            SetDest(Dest::Skip);
            return;
        }
        SetDest(Dest::LevelText, Role::LevelText);
        FLevelText.clear();
        // The level's font is named after its text; the text is in the document's code page.
        g.cp = FDocCp;
        return;
    case W::listoverridetable:
        SetDest(Dest::ListOverrideTable);
        return;
    case W::listoverride:
        if (dest != Dest::ListOverrideTable) {
            SetDest(Dest::Skip);
            return;
        }
        SetDest(Dest::ListOverride, Role::ListOverride);
        FOverrideLs = 0;
        FOverrideList = 0;
        FOverrideLevel = -1;
        FOverrideLevelStarts.fill(-1);
        return;
    default:
        break;
    }
    if (wasIgnorable && w != W::rtf) {
        // An ignorable group opened by a word that is not a destination.
        SetDest(Dest::Skip);
        return;
    }

    switch (w) {
    case W::rtf:
    case W::ansi:
        if (w == W::ansi)
            FDocCp = 1252;
        return;
    case W::mac:
        FDocCp = 10000;
        g.cp = FDocCp;
        return;
    case W::pc:
        FDocCp = 437;
        g.cp = FDocCp;
        return;
    case W::pca:
        FDocCp = 850;
        g.cp = FDocCp;
        return;
    case W::ansicpg:
        if (param > 0 && CodePage(param).IsValid()) {
            FDocCp = param;
            if (g.chr.font < 0)
                g.cp = FDocCp;
        }
        return;
    case W::deff:
        FDeff = param;
        return;
    case W::uc:
        g.uc = Clamp(param, 0, 10);
        return;
    case W::u: {
        int v = param;
        if (v < 0)
            v += 65536;
        if (v < 0 || v > 0xFFFF)
            v = 0xFFFD;
        const int uc = g.uc;
        FUcSkip = 0;
        if (dest != Dest::Pict)
            AppendChar(char16_t(v));
        FUcSkip = uc;
        return;
    }
    default:
        break;
    }

    if (dest == Dest::FontTable) {
        switch (w) {
        case W::f:
            if (FFontPending && FFontId != param)
                CommitFont();
            FFontId = param;
            FFontCharset = -1;
            FFontCpg = 0;
            FFontName.clear();
            FFontPending = true;
            g.cp = FDocCp;
            return;
        case W::fcharset:
            // The name itself is in the font's code page; a symbol font's name is plain ANSI.
            FFontCharset = param;
            if (const int cp = CodePageOfCharset(param); cp > 0 && CodePage(cp).IsValid())
                g.cp = cp;
            return;
        case W::cpg:
            FFontCpg = param;
            if (param > 0 && CodePage(param).IsValid())
                g.cp = param;
            return;
        default:
            return;
        }
    }
    if (dest == Dest::ColorTable) {
        switch (w) {
        case W::red:
            FRed = Clamp(param, 0, 255);
            FColorSet = true;
            return;
        case W::green:
            FGreen = Clamp(param, 0, 255);
            FColorSet = true;
            return;
        case W::blue:
            FBlue = Clamp(param, 0, 255);
            FColorSet = true;
            return;
        default:
            return;
        }
    }
    if (dest == Dest::Pict && FPict) {
        PictFrame &pf = *FPict;
        switch (w) {
        case W::pngblip:
            pf.kind = PictKind::Png;
            return;
        case W::jpegblip:
            pf.kind = PictKind::Jpeg;
            return;
        case W::dibitmap:
            pf.kind = PictKind::Dib;
            return;
        case W::wbitmap:
            pf.kind = PictKind::Wbitmap;
            return;
        case W::wmetafile:
            pf.kind = PictKind::Wmf;
            return;
        case W::emfblip:
            pf.kind = PictKind::Emf;
            return;
        case W::macpict:
            pf.kind = PictKind::Mac;
            return;
        case W::pmmetafile:
            pf.kind = PictKind::Os2;
            return;
        case W::picw:
            pf.picw = Clamp(param, 0, 1000000);
            return;
        case W::pich:
            pf.pich = Clamp(param, 0, 1000000);
            return;
        case W::picwgoal:
            pf.goalw = Clamp(param, 0, 1000000);
            return;
        case W::pichgoal:
            pf.goalh = Clamp(param, 0, 1000000);
            return;
        case W::picscalex:
            pf.scalex = Clamp(param, 1, 10000);
            return;
        case W::picscaley:
            pf.scaley = Clamp(param, 1, 10000);
            return;
        case W::picbpp:
            pf.bpp = Clamp(param, 1, 32);
            return;
        case W::wbmwidthbytes:
            pf.widthBytes = Clamp(param, 0, 1000000);
            return;
        default:
            return;
        }
    }
    if (dest == Dest::Object && !FObjects.empty()) {
        if (w == W::objw)
            FObjects.back().objw = Clamp(param, 0, 1000000);
        else if (w == W::objh)
            FObjects.back().objh = Clamp(param, 0, 1000000);
        return;
    }
    if (dest == Dest::Pn) {
        switch (w) {
        case W::pnlvlblt:
            FPn.bullet = true;
            FPn.style = QTextListFormat::ListDisc;
            return;
        case W::pnlvlbody:
            return;
        case W::pnlvl:
            FPn.level = Clamp(param, 0, 9);
            return;
        case W::pnlvlcont:
            FPn.isList = false;
            return;
        case W::pndec:
        case W::pnord:
        case W::pncard:
            FPn.style = QTextListFormat::ListDecimal;
            return;
        case W::pnucltr:
            FPn.style = QTextListFormat::ListUpperAlpha;
            return;
        case W::pnlcltr:
            FPn.style = QTextListFormat::ListLowerAlpha;
            return;
        case W::pnucrm:
            FPn.style = QTextListFormat::ListUpperRoman;
            return;
        case W::pnlcrm:
            FPn.style = QTextListFormat::ListLowerRoman;
            return;
        case W::pnstart:
            FPn.start = Clamp(param, 0, 32767);
            return;
        case W::pnf:
            FPn.font = param;
            return;
        default:
            return; // character formatting of the number is not kept
        }
    }
    if (dest == Dest::List) {
        if (w == W::listid)
            FLists.back().id = param;
        return;
    }
    if (dest == Dest::ListLevel) {
        if (FLists.empty() || FLists.back().levels.empty())
            return;
        LevelDef &lv = FLists.back().levels.back();
        if (w == W::levelnfc || w == W::levelnfcn)
            lv.nfc = param;
        else if (w == W::levelstartat)
            lv.start = Clamp(param, 0, 32767);
        else if (w == W::levellegal)
            lv.legal = on();
        else if (w == W::li || w == W::lin) {
            lv.li = twips();
            lv.hasIndent = true;
        } else if (w == W::fi) {
            lv.fi = twips();
            lv.hasIndent = true;
        }
        return;
    }
    if (dest == Dest::ListOverride) {
        if (w == W::listid)
            FOverrideList = param;
        else if (w == W::ls)
            FOverrideLs = param;
        else if (w == W::lfolevel && FOverrideLevel < 8)
            ++FOverrideLevel;
        else if (w == W::levelstartat && FOverrideLevel >= 0)
            FOverrideLevelStarts[FOverrideLevel] = Clamp(param, 0, 32767);
        return;
    }

    CharState &c = g.chr;
    ParaState &pa = g.para;
    switch (w) {
    // characters
    case W::plain: {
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
    case W::b:
        c.bold = on();
        c.weight = 0;
        return;
    case W::jwweight:
        c.weight = Clamp(param, 1, 1000);
        return;
    case W::jwoverline:
        c.overline = on();
        return;
    case W::caps:
        c.caps = on() ? QFont::AllUppercase : QFont::MixedCase;
        return;
    case W::scaps:
        c.caps = on() ? QFont::SmallCaps : QFont::MixedCase;
        return;
    case W::jwcaps:
        c.caps = uint8_t(Clamp(param, 0, QFont::Capitalize));
        return;
    case W::expnd:
        c.letterSpacing = Clamp(param, -MaxTwips / 5, MaxTwips / 5) * 5; // quarter points
        return;
    case W::expndtw:
        c.letterSpacing = twips();
        return;
    case W::jwwordspacing:
        c.wordSpacing = twips();
        return;
    case W::i:
        c.italic = on();
        return;
    case W::strike:
    case W::striked:
        c.strike = on();
        return;
    case W::ul:
        c.ul = on() ? Ul::Single : Ul::None;
        c.ulKind = -1;
        return;
    case W::ulnone:
        c.ul = Ul::None;
        c.ulKind = -1;
        return;
    case W::uld:
    case W::uldash:
    case W::uldashd:
    case W::uldashdd:
    case W::ulwave:
        c.ulKind = -1;
        if (!on())
            c.ul = Ul::None;
        else
            c.ul = w == W::uld        ? Ul::Dotted
                   : w == W::uldash   ? Ul::Dash
                   : w == W::uldashd  ? Ul::DashDot
                   : w == W::uldashdd ? Ul::DashDotDot
                                      : Ul::Wave;
        return;
    case W::ulother:
        if (!on()) {
            c.ul = Ul::None;
            c.ulKind = -1;
        } else {
            c.ul = Ul::Other;
            c.ulKind = StringIndex(QString::fromLatin1(word.data(), qsizetype(word.size())));
        }
        return;
    case W::super:
        c.valign = on() ? 1 : 0;
        return;
    case W::sub:
        c.valign = on() ? 2 : 0;
        return;
    case W::nosupersub:
        c.valign = 0;
        return;
    case W::v:
        c.hidden = on();
        return;
    case W::chftn:
        // The automatic number of a footnote's mark (the footnote itself is skipped).
        if (!CountSkip() && dest == Dest::Content)
            AppendText(QString::number(++FFootnotes));
        return;
    case W::f:
        c.font = param;
        g.cp = CodePageOfFont(param);
        return;
    case W::fs:
        c.sizeHp = Clamp(hasParam ? param : 24, 2, 3276);
        return;
    case W::cf:
        c.fg = Clamp(param, 0, 100000);
        return;
    case W::cb:
    case W::highlight:
    case W::chcbpat:
        c.bg = Clamp(param, 0, 100000);
        return;
    // paragraphs
    case W::pard:
        pa = ParaState();
        return;
    case W::par:
    case W::sect:
    case W::column:
        if (CountSkip())
            return;
        if (dest == Dest::Content)
            EndParagraph(false);
        return;
    case W::page:
        if (CountSkip())
            return;
        if (dest == Dest::Content)
            EndParagraph(true);
        return;
    case W::line:
        if (!CountSkip())
            AppendChar(QChar::LineSeparator);
        return;
    case W::tab:
        if (!CountSkip())
            AppendChar('\t');
        return;
    case W::li:
    case W::lin:
        pa.li = twips();
        pa.hasIndent = true;
        return;
    case W::ri:
    case W::rin:
        pa.ri = twips();
        return;
    case W::fi:
        pa.fi = twips();
        pa.hasIndent = true;
        return;
    case W::sb:
        pa.sb = twips();
        return;
    case W::sa:
        pa.sa = twips();
        return;
    case W::sl:
        pa.sl = twips();
        return;
    case W::slmult:
        pa.slmult = on();
        return;
    case W::ql:
        pa.align = 4;
        return;
    case W::qc:
        pa.align = 1;
        return;
    case W::qr:
        pa.align = 2;
        return;
    case W::qj:
    case W::qd:
        pa.align = 3;
        return;
    case W::tqr:
        pa.tabKind = 2;
        return;
    case W::tqc:
        pa.tabKind = 1;
        return;
    case W::tqdec:
        pa.tabKind = 3;
        return;
    case W::tx:
    case W::tb: {
        if (pa.tabs.size() >= 64)
            return;
        QTextOption::Tab t;
        t.position = TwipsToPx(Clamp(param, 0, MaxTwips));
        t.type = pa.tabKind == 1   ? QTextOption::CenterTab
                 : pa.tabKind == 2 ? QTextOption::RightTab
                 : pa.tabKind == 3 ? QTextOption::DelimiterTab
                                   : QTextOption::LeftTab;
        if (pa.tabKind == 3)
            t.delimiter = QLatin1Char('.');
        pa.tabs.append(t);
        pa.tabKind = 0;
        return;
    }
    case W::intbl:
        pa.intbl = on();
        return;
    case W::itap:
        pa.intbl = param > 0;
        return;
    case W::pagebb:
        pa.pagebb = on();
        return;
    case W::jwpageba:
        pa.pageAfter = on();
        return;
    case W::jwlinedist:
        pa.lineDistance = Clamp(param, 0, MaxTwips);
        return;
    case W::outlinelevel:
        pa.heading = param >= 0 && param < 9 ? param + 1 : 0; // 9 is body text
        return;
    case W::cbpat:
        pa.bg = Clamp(param, 0, 100000);
        return;
    case W::rtlpar:
        pa.rtl = true;
        return;
    case W::ltrpar:
        pa.rtl = false;
        return;
    case W::jwnowrap:
        pa.nowrap = on();
        return;
    case W::jwhr:
        pa.hr = 1;
        return;
    case W::jwhrpct:
        pa.hr = 2;
        pa.hrWidth = Clamp(param, 0, 100);
        return;
    case W::jwhrw:
        pa.hr = 3;
        pa.hrWidth = Clamp(param, 0, MaxTwips);
        return;
    case W::clcbpat:
        if (!g.nestProps)
            FNextCellBg = Clamp(param, 0, 100000);
        return;
    case W::jwtblborder:
        if (!g.nestProps)
            FRowBorder = Clamp(param, 0, MaxTwips);
        return;
    case W::jwtblpad:
        if (!g.nestProps)
            FRowPadding = Clamp(param, 0, MaxTwips);
        return;
    case W::jwtblspace:
        if (!g.nestProps)
            FRowSpacing = Clamp(param, 0, MaxTwips);
        return;
    case W::ls:
        pa.ls = param;
        return;
    case W::ilvl:
        pa.ilvl = Clamp(param, 0, 8);
        return;
    case W::cell:
        if (dest == Dest::Content)
            EndCell();
        return;
    case W::nestcell:
    case W::nestrow:
        // Nested tables are flattened into the outer cell, one paragraph per cell.
        Warnings.Add(QStringLiteral("nested table flattened"));
        if (dest == Dest::Content)
            EndParagraph(false);
        return;
    case W::row:
        if (dest == Dest::Content)
            EndRow();
        return;
    case W::trowd:
        if (!g.nestProps) {
            FCellX.clear();
            FCellBg.clear();
            FNextCellBg = 0;
            FRowBorder = FRowPadding = FRowSpacing = -1;
        }
        return;
    case W::cellx:
        if (!g.nestProps && FCellX.size() < 64) {
            FCellX.append(Clamp(param, -MaxTwips, MaxTwips));
            FCellBg.append(FNextCellBg);
        }
        FNextCellBg = 0;
        return;
    // characters by name
    case W::emdash:
    case W::endash:
    case W::bullet:
    case W::lquote:
    case W::rquote:
    case W::ldblquote:
    case W::rdblquote:
    case W::emspace:
    case W::enspace:
    case W::qmspace:
    case W::zwj:
    case W::zwnj:
    case W::zwbo:
    case W::ltrmark:
    case W::rtlmark: {
        if (CountSkip())
            return;
        static const std::unordered_map<int, char16_t> chars = {
            {int(W::emdash), 0x2014},    {int(W::endash), 0x2013},  {int(W::bullet), 0x2022},
            {int(W::lquote), 0x2018},    {int(W::rquote), 0x2019},  {int(W::ldblquote), 0x201C},
            {int(W::rdblquote), 0x201D}, {int(W::emspace), 0x2003}, {int(W::enspace), 0x2002},
            {int(W::qmspace), 0x2005},   {int(W::zwj), 0x200D},     {int(W::zwnj), 0x200C},
            {int(W::zwbo), 0x200B},      {int(W::ltrmark), 0x200E}, {int(W::rtlmark), 0x200F},
        };
        AppendChar(chars.at(int(w)));
        return;
    }
    default:
        return;
    }
}

void TRtfReader::Byte(char c) {
    const Dest d = FSkippedDepth > 0 ? Dest::Skip : Cur().dest;
    if (d == Dest::Skip || d == Dest::Upr || d == Dest::Pict || d == Dest::Object ||
        d == Dest::Result || d == Dest::Pn || d == Dest::ListTable || d == Dest::List ||
        d == Dest::ListLevel || d == Dest::ListOverrideTable || d == Dest::ListOverride ||
        d == Dest::DrawObject)
        return;
    if (CountSkip())
        return;
    if (d == Dest::FontTable && c == ';') {
        FlushBytes();
        CommitFont();
        return;
    }
    if (d == Dest::ColorTable) {
        if (c == ';')
            CommitColor();
        return;
    }
    if (!FBytes.isEmpty() && FBytesCp != Cur().cp)
        FlushBytes();
    FBytesCp = Cur().cp;
    FBytes.append(c);
}

void TRtfReader::Text(const char *p, qsizetype n) {
    const Dest d = FSkippedDepth > 0 ? Dest::Skip : Cur().dest;
    switch (d) {
    case Dest::Skip:
    case Dest::Upr:
    case Dest::Object:
    case Dest::Result:
    case Dest::Pn:
    case Dest::ListTable:
    case Dest::List:
    case Dest::ListLevel:
    case Dest::ListOverrideTable:
    case Dest::ListOverride:
    case Dest::DrawObject:
        return;
    default:
        break;
    }
    if (d == Dest::Pict) {
        if (!FPict)
            return;
        PictFrame &pf = *FPict;
        for (qsizetype k = 0; k < n; ++k) {
            const int v = HexValue(p[k]);
            if (v < 0)
                continue;
            if (pf.nibble < 0) {
                pf.nibble = v;
            } else {
                pf.data.append(char(pf.nibble * 16 + v));
                pf.nibble = -1;
            }
        }
        return;
    }
    if (d == Dest::Content && FUcSkip == 0) {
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

TCodePage &TRtfReader::CodePage(int cp) {
    auto it = FCodePages.find(cp);
    if (it == FCodePages.end())
        it = FCodePages.emplace(cp, std::make_unique<TCodePage>(cp)).first;
    return *it->second;
}

int TRtfReader::CodePageOfFont(int font) const {
    const auto it = FFonts.constFind(font);
    if (it == FFonts.constEnd() || it->cp == 0)
        return FDocCp;
    return it->cp;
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
    CodePage(FBytesCp).Decode(FBytes.constData(), FBytes.size(), s);
    FBytes.clear();
    AppendText(s);
}

void TRtfReader::AppendText(const QString &s) {
    switch (FSkippedDepth > 0 ? Dest::Skip : Cur().dest) {
    case Dest::Content: {
        EnsureParagraph();
        QString *to = &FRunText;
        if (Cur().chr.hidden) {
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
    case Dest::FontTable:
        FFontName += s;
        FFontPending = true;
        return;
    case Dest::FieldInst:
    case Dest::FieldInstResult: {
        // A nested field's result belongs to the instruction around it.
        const bool outer = Cur().dest == Dest::FieldInstResult;
        if (FFields.size() < (outer ? 2u : 1u))
            return;
        QString &inst = FFields[FFields.size() - (outer ? 2 : 1)].inst;
        if (inst.size() < 4096)
            for (QChar ch : s)
                if (ch.unicode() >= 0x20)
                    inst += ch;
        return;
    }
    case Dest::PnLeadIn:
        if (FPnLeadIn.size() < 64)
            FPnLeadIn += s;
        return;
    case Dest::PnText:
        if (FPnText.size() < 64)
            FPnText += s;
        return;
    case Dest::LevelText:
        if (FLevelText.size() < 64)
            FLevelText += s;
        return;
    case Dest::ObjClass:
        if (!FObjects.empty() && FObjects.back().cls.size() < 128)
            FObjects.back().cls += s;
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
    const int font = s.font >= 0 ? s.font : FDeff;
    const auto fit = FFonts.constFind(font);
    if (fit != FFonts.constEnd() && !fit->name.isEmpty())
        f.setFontFamilies(QStringList{fit->name});
    f.setFontPointSize(s.sizeHp / 2.0);
    if (s.weight > 0)
        f.setFontWeight(s.weight);
    else if (s.bold)
        f.setFontWeight(QFont::Bold);
    if (s.overline)
        f.setFontOverline(true);
    if (s.caps != QFont::MixedCase)
        f.setFontCapitalization(QFont::Capitalization(s.caps));
    if (s.letterSpacing != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(TwipsToPx(s.letterSpacing));
    }
    if (s.wordSpacing != 0)
        f.setFontWordSpacing(TwipsToPx(s.wordSpacing));
    if (s.italic)
        f.setFontItalic(true);
    if (s.strike)
        f.setFontStrikeOut(true);
    switch (s.ul) {
    case Ul::None:
        break;
    case Ul::Single:
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        break;
    case Ul::Dotted:
        f.setUnderlineStyle(QTextCharFormat::DotLine);
        break;
    case Ul::Dash:
        f.setUnderlineStyle(QTextCharFormat::DashUnderline);
        break;
    case Ul::DashDot:
        f.setUnderlineStyle(QTextCharFormat::DashDotLine);
        break;
    case Ul::DashDotDot:
        f.setUnderlineStyle(QTextCharFormat::DashDotDotLine);
        break;
    case Ul::Wave:
        f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        break;
    case Ul::Other:
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        if (s.ulKind >= 0)
            f.setProperty(UnderlineKindProperty, FStrings[s.ulKind]);
        break;
    }
    if (s.fg >= 0 && s.fg < int(FColors.size()) && FColors[s.fg])
        f.setForeground(QBrush(*FColors[s.fg]));
    if (s.bg > 0 && s.bg < int(FColors.size()) && FColors[s.bg])
        f.setBackground(QBrush(*FColors[s.bg]));
    if (s.valign == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.valign == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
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
        QTextCharFormat f;
        f.setObjectType(OpaqueObjectType);
        f.setProperty(OpaqueRtfProperty, HiddenTextGroup(FHiddenText));
        f.setProperty(OpaqueLabelProperty, QStringLiteral("Hidden text"));
        f.setProperty(OpaqueHiddenProperty, true);
        f.setProperty(OpaqueWidthProperty, 0.0);
        f.setProperty(OpaqueHeightProperty, 0.0);
        FHasObjects = true;
        FHiddenText.clear();
        FCursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
    }
}

void TRtfReader::EnsureParagraph() {
    const ParaState &p = Cur().para;
    if (FTable && !p.intbl)
        ExitTable();
    else if (FTable && FRowEnded) {
        FlushRun();
        FTable->appendRows(1);
        ++FRow;
        FCol = 0;
        FRowEnded = false;
        FCursor = FTable->cellAt(FRow, 0).firstCursorPosition();
        FPendingPar = false;
    }
    if (!FTable && p.intbl)
        EnterTable();
    if (FTable && FColPending) {
        FlushRun();
        FColPending = false;
        if (FTable->columns() < 64) {
            FTable->appendColumns(1);
            // More cells than the row defined: Qt sizes the columns.
            QTextTableFormat tf = FTable->format();
            tf.clearColumnWidthConstraints();
            FTable->setFormat(tf);
            FCursor = FTable->cellAt(FRow, FCol).firstCursorPosition();
        } else {
            // Too many cells: the rest go into the last one.
            FCol = FTable->columns() - 1;
            FCursor = FTable->cellAt(FRow, FCol).lastCursorPosition();
            FPendingPar = true;
        }
    }
    if (FPendingPar) {
        FlushRun();
        FCursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        FPendingPar = false;
    }
}

void TRtfReader::EnterTable() {
    FlushRun();
    const int cols = std::max<qsizetype>(1, FCellX.size());
    FPendingPar = false;
    QTextTableFormat tf;
    tf.setCellPadding(FRowPadding >= 0 ? TwipsToPx(FRowPadding) : 2);
    tf.setCellSpacing(FRowSpacing >= 0 ? TwipsToPx(FRowSpacing) : 0);
    tf.setBorder(FRowBorder >= 0 ? TwipsToPx(FRowBorder) : 1);
    if (!FCellX.isEmpty())
        tf.setProperty(TableCellXProperty, QVariant::fromValue(FCellX));
    tf.setColumnWidthConstraints(ColumnWidths(FCellX, cols));
    FTable = FCursor.insertTable(1, cols, tf);
    FRow = 0;
    FCol = 0;
    FRowEnded = false;
    FCursor = FTable->cellAt(0, 0).firstCursorPosition();
}

void TRtfReader::ExitTable() {
    FlushRun();
    FCursor.setPosition(FTable->lastPosition() + 1);
    FTable = nullptr;
    FRowEnded = false;
    FColPending = false;
    FPendingPar = false;
}

void TRtfReader::EndCell() {
    if (CountSkip())
        return;
    if (!FTable && !Cur().para.intbl) {
        // A cell mark outside any table ends the paragraph.
        EndParagraph(false);
        return;
    }
    const bool intbl = Cur().para.intbl;
    Cur().para.intbl = true;
    EnsureParagraph();
    ApplyParagraph();
    Cur().para.intbl = intbl;
    ++FCol;
    if (FCol >= FTable->columns())
        FColPending = true;
    else
        FCursor = FTable->cellAt(FRow, FCol).firstCursorPosition();
}

void TRtfReader::EndRow() {
    if (!FTable)
        return;
    FlushRun();
    if (FRow == 0 && !FCellX.isEmpty()) {
        QTextTableFormat tf = FTable->format();
        tf.setProperty(TableCellXProperty, QVariant::fromValue(FCellX));
        tf.setColumnWidthConstraints(ColumnWidths(FCellX, FTable->columns()));
        FTable->setFormat(tf);
    }
    // The shading of the row's cells, as the row definition gives it.
    for (int c = 0; c < FCellBg.size() && c < FTable->columns(); ++c) {
        const int bg = FCellBg[c];
        if (bg <= 0 || bg >= int(FColors.size()) || !FColors[bg])
            continue;
        QTextTableCell cell = FTable->cellAt(FRow, c);
        QTextCharFormat cf = cell.format();
        cf.setBackground(QBrush(*FColors[bg]));
        cell.setFormat(cf);
    }
    FRowEnded = true;
    FColPending = false;
}

void TRtfReader::EndParagraph(bool page) {
    EnsureParagraph();
    ApplyParagraph();
    FPendingPar = true;
    if (page)
        FPageNext = true;
}

QTextBlockFormat TRtfReader::BlockFormatFor(const ParaState &p) {
    QTextBlockFormat f;
    if (p.li)
        f.setLeftMargin(TwipsToPx(p.li));
    if (p.ri)
        f.setRightMargin(TwipsToPx(p.ri));
    if (p.fi)
        f.setTextIndent(TwipsToPx(p.fi));
    if (p.sb)
        f.setTopMargin(TwipsToPx(p.sb));
    if (p.sa)
        f.setBottomMargin(TwipsToPx(p.sa));
    if (p.sl == 240 && p.slmult)
        ; // single spacing, Qt's default
    else if (p.sl > 0 && p.slmult)
        f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.sl > 0)
        f.setLineHeight(TwipsToPx(p.sl), QTextBlockFormat::MinimumHeight);
    else if (p.sl < 0)
        f.setLineHeight(TwipsToPx(-p.sl), QTextBlockFormat::FixedHeight);
    // Left and right are the page's sides; in a right-to-left paragraph Qt
    // takes them the other way round unless told they are absolute.
    const Qt::Alignment absolute = p.rtl ? Qt::AlignAbsolute : Qt::Alignment();
    if (p.align == 1)
        f.setAlignment(Qt::AlignHCenter);
    else if (p.align == 2)
        f.setAlignment(Qt::AlignRight | absolute);
    else if (p.align == 3)
        f.setAlignment(Qt::AlignJustify);
    else if (p.align == 4 && p.rtl)
        f.setAlignment(Qt::AlignLeft | absolute);
    if (!p.tabs.isEmpty())
        f.setTabPositions(p.tabs);
    if (p.lineDistance > 0 && p.sl == 0)
        f.setLineHeight(TwipsToPx(p.lineDistance), QTextBlockFormat::LineDistanceHeight);
    if (p.pagebb || p.pageAfter)
        f.setPageBreakPolicy(
            QTextFormat::PageBreakFlags((p.pagebb ? QTextFormat::PageBreak_AlwaysBefore : 0) |
                                        (p.pageAfter ? QTextFormat::PageBreak_AlwaysAfter : 0)));
    if (p.heading > 0)
        f.setHeadingLevel(p.heading);
    if (p.bg > 0 && p.bg < int(FColors.size()) && FColors[p.bg])
        f.setBackground(QBrush(*FColors[p.bg]));
    if (p.rtl)
        f.setLayoutDirection(Qt::RightToLeft);
    if (p.nowrap)
        f.setNonBreakableLines(true);
    if (p.hr == 1)
        f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength());
    else if (p.hr == 2)
        f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                      QTextLength(QTextLength::PercentageLength, p.hrWidth));
    else if (p.hr == 3)
        f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                      QTextLength(QTextLength::FixedLength, TwipsToPx(p.hrWidth)));
    return f;
}

const LevelDef *TRtfReader::WordLevel(const ParaState &p) const {
    if (p.ls <= 0)
        return nullptr;
    const auto ov = FOverrides.constFind(p.ls);
    if (ov == FOverrides.constEnd())
        return nullptr;
    for (const ListDef &l : FLists)
        if (l.id == ov.value() && !l.levels.empty())
            return &l.levels[std::min<size_t>(p.ilvl, l.levels.size() - 1)];
    return nullptr;
}

// The first number of a level of a Word list: the override's, else the level's.
int TRtfReader::WordLevelStart(int ls, int ilvl, const LevelDef &lv) const {
    const auto it = FOverrideStarts.constFind(ls);
    if (it != FOverrideStarts.constEnd() && it.value()[ilvl] >= 0)
        return it.value()[ilvl];
    return lv.start;
}

QTextList *TRtfReader::ListFor(const ParaState &p) {
    // Word's list tables first: they carry the real numbering.
    if (const LevelDef *level = WordLevel(p)) {
        const LevelDef &lv = *level;
        if (lv.nfc == 255)
            return nullptr;
        FLastWasPnItem = false;
        const int ilvl = Clamp(p.ilvl, 0, 8);
        WordListState &st = FWordLists[p.ls];
        // An item ends the levels below it: their numbering starts again after it.
        for (int k = ilvl + 1; k < 9; ++k)
            st.lists[k] = nullptr;
        if (QTextList *list = st.lists[ilvl]) {
            const QTextListFormat lf = list->format();
            st.numbers[ilvl] =
                (lf.hasProperty(ListStartProperty) ? lf.intProperty(ListStartProperty) : 1) +
                list->count();
            return list;
        }
        const int start = WordLevelStart(p.ls, ilvl, lv);
        st.numbers[ilvl] = start;
        QTextListFormat lf;
        lf.setIndent(0);
        if (ilvl > 0)
            lf.setProperty(ListLevelProperty, ilvl);
        // The level text: its length, then text with level placeholders \'00..\'08.
        const QString text =
            lv.text.isEmpty() ? QString() : lv.text.mid(1, lv.text.at(0).unicode());
        if (lv.nfc == 23) {
            lf.setStyle(BulletStyle(text));
        } else {
            lf.setStyle(WordNumberStyle(lv.nfc));
            // The item's own number is drawn by the list; the numbers of the levels
            // above it (as in "1.2.") are those of the items it follows, fixed text.
            const qsizetype own = text.indexOf(QChar(char16_t(ilvl)));
            if (own >= 0) {
                const ListDef *def = nullptr;
                for (const ListDef &l : FLists)
                    if (l.id == FOverrides.value(p.ls))
                        def = &l;
                auto expand = [&](QStringView part) {
                    QString out;
                    for (QChar ch : part) {
                        const int k = ch.unicode();
                        if (k >= 9) {
                            out += ch;
                        } else if (k < ilvl && def && k < int(def->levels.size())) {
                            const LevelDef &up = def->levels[k];
                            const int n = st.lists[k] || st.numbers[k] > 0
                                              ? st.numbers[k]
                                              : WordLevelStart(p.ls, k, up);
                            out += FormatListNumber(n, lv.legal ? QTextListFormat::ListDecimal
                                                                : WordNumberStyle(up.nfc));
                        }
                    }
                    return out;
                };
                lf.setNumberPrefix(expand(QStringView(text).left(own)));
                lf.setNumberSuffix(expand(QStringView(text).mid(own + 1)));
            }
            if (start != 1)
                lf.setProperty(ListStartProperty, start);
        }
        QTextList *list = FCursor.createList(lf);
        st.lists[ilvl] = list;
        return list;
    }
    if (p.pn >= 0 && FPnDefs[p.pn].isList) {
        const PnDef &pn = FPnDefs[p.pn];
        // Consecutive items with the same numbering and indent form one list,
        // unless an item's lead-in shows the first number again: two lists in a
        // row differ only there.
        if (FLastWasPnItem && FLastPnList && pn == FLastPn && p.li == FLastPnLi) {
            const bool restart = !pn.bullet && !FPnLeadIn.isEmpty() &&
                                 FPnLeadIn.simplified() ==
                                     pn.before + FormatListNumber(pn.start, pn.style) + pn.after;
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
            lf.setStyle(BulletStyle(pn.before));
        }
        FLastPnList = FCursor.createList(lf);
        FLastPn = pn;
        FLastPnLi = p.li;
        FLastWasPnItem = true;
        return FLastPnList;
    }
    FLastWasPnItem = false;
    return nullptr;
}

void TRtfReader::ApplyParagraph() {
    FlushRun();
    ParaState p = Cur().para;
    // A Word list item without indents of its own is indented as its level says.
    if (p.ls > 0 && !p.hasIndent)
        if (const LevelDef *lv = WordLevel(p); lv && lv->hasIndent) {
            p.li = lv->li;
            p.fi = lv->fi;
        }
    QTextBlockFormat f = BlockFormatFor(p);
    if (FPageNext) {
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        FPageNext = false;
    }
    const bool pnList = p.pn >= 0 || p.ls > 0;
    if (pnList) {
        f.setTextIndent(0);
        f.setProperty(ListFirstIndentProperty, TwipsToPx(p.fi));
    }
    FCursor.setBlockFormat(f);
    QTextList *list = nullptr;
    if (pnList)
        list = ListFor(p);
    else
        FLastWasPnItem = false;
    if (!list && pnList) {
        f.setTextIndent(TwipsToPx(p.fi));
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
    FPnLeadIn.clear();
}

void TRtfReader::FinishPn() {
    FPnDefs.push_back(FPn);
    Cur().para.pn = int(FPnDefs.size() - 1);
}

// SYMBOL code [\\f "font"] [\\s points] [\\u | \\a | \\j | \\h]: the character, in
// the current group's formatting with the font and size the switches name.
bool TRtfReader::InsertSymbol(const QString &instruction) {
    const QStringList words = instruction.simplified().split(QLatin1Char(' '));
    if (words.size() < 2 || words.at(0).toUpper() != QLatin1String("SYMBOL"))
        return false;
    bool ok = false;
    const QString codeText = words.at(1);
    const int code = codeText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                         ? codeText.mid(2).toInt(&ok, 16)
                         : codeText.toInt(&ok);
    if (!ok || code <= 0 || code > 0xFFFF)
        return false;
    CharState c = Cur().chr;
    bool unicode = false;
    for (qsizetype k = 2; k < words.size(); ++k) {
        const QString w = words.at(k).toLower();
        if (w == QLatin1String("\\u")) {
            unicode = true;
        } else if (w == QLatin1String("\\s") && k + 1 < words.size()) {
            const double pt = words.at(++k).toDouble(&ok);
            if (ok && pt > 0 && pt < 1600)
                c.sizeHp = int(pt * 2);
        } else if (w == QLatin1String("\\f") && k + 1 < words.size()) {
            // The name may be quoted and hold spaces: "Wingdings 2".
            QString name = words.at(++k);
            if (name.startsWith(QLatin1Char('"')))
                while (!name.endsWith(QLatin1Char('"')) && k + 1 < words.size())
                    name += QLatin1Char(' ') + words.at(++k);
            name.remove(QLatin1Char('"'));
            int id = -1;
            for (auto it = FFonts.cbegin(); it != FFonts.cend() && id < 0; ++it)
                if (it->name.compare(name, Qt::CaseInsensitive) == 0)
                    id = it.key();
            if (id < 0 && !name.isEmpty()) {
                id = 0x40000000 + int(FFonts.size()); // a font of our own, after the table's
                FontDef def;
                def.name = name;
                if (name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive) ||
                    name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0)
                    def.cp = TCodePage::Symbol;
                FFonts.insert(id, def);
            }
            if (id >= 0)
                c.font = id;
        }
    }
    QString text;
    if (unicode || code > 0xFF) {
        text = QChar(char16_t(code));
    } else {
        const char byte = char(code);
        CodePage(CodePageOfFont(c.font)).Decode(&byte, 1, text);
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
    QString inst = FFields.empty() ? QString() : FFields.back().inst.trimmed();
    if (inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) {
        // HYPERLINK ["]target["] with switches such as \l "anchor", \o "tip".
        QString rest = inst.mid(9);
        QString target, anchor;
        qsizetype k = 0;
        auto token = [&]() {
            while (k < rest.size() && rest.at(k).isSpace())
                ++k;
            QString t;
            if (k < rest.size() && rest.at(k) == QLatin1Char('"')) {
                ++k;
                while (k < rest.size() && rest.at(k) != QLatin1Char('"')) {
                    if (rest.at(k) == QLatin1Char('\\') && k + 1 < rest.size() &&
                        (rest.at(k + 1) == QLatin1Char('\\') || rest.at(k + 1) == QLatin1Char('"')))
                        ++k;
                    t += rest.at(k++);
                }
                ++k;
            } else {
                while (k < rest.size() && !rest.at(k).isSpace())
                    t += rest.at(k++);
            }
            return t;
        };
        while (k < rest.size()) {
            const bool quoted = [&] {
                qsizetype j = k;
                while (j < rest.size() && rest.at(j).isSpace())
                    ++j;
                return j < rest.size() && rest.at(j) == QLatin1Char('"');
            }();
            const QString t = token();
            if (t.isEmpty())
                continue;
            if (!quoted && t.startsWith(QLatin1Char('\\'))) {
                if (t == QLatin1String("\\l"))
                    anchor = token();
                else if (t == QLatin1String("\\o") || t == QLatin1String("\\t"))
                    token();
                continue;
            }
            if (target.isEmpty())
                target = t;
        }
        if (!anchor.isEmpty())
            target += QLatin1Char('#') + anchor;
        if (!target.isEmpty()) {
            c.href = StringIndex(target);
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

void TRtfReader::CommitFont() {
    if (!FFontPending)
        return;
    FFontPending = false;
    QString name = FFontName;
    FFontName.clear();
    name.removeIf([](QChar ch) { return ch.unicode() < 0x20; });
    name = name.trimmed();
    FontDef def;
    def.name = name;
    if (FFontCpg > 0 && CodePage(FFontCpg).IsValid())
        def.cp = FFontCpg;
    else if (FFontCharset >= 0)
        def.cp = CodePageOfCharset(FFontCharset);
    else
        def.cp = CodePageOfFontName(name);
    if ((FFontCharset <= 0 || FFontCharset == 2) &&
        name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        def.cp = TCodePage::Symbol;
    if (FFontNoFamily)
        def.name.clear();
    FFontNoFamily = false;
    if (FFontId >= 0 && !FFonts.contains(FFontId))
        FFonts.insert(FFontId, def);
    FFontCharset = -1;
    FFontCpg = 0;
}

void TRtfReader::CommitColor() {
    if (FColors.size() < 100000) {
        if (FColorSet)
            FColors.emplace_back(QColor(FRed, FGreen, FBlue));
        else
            FColors.emplace_back(std::nullopt);
    }
    FRed = FGreen = FBlue = 0;
    FColorSet = false;
}

// The group of a picture or object as it stands in the file, from its
// control word to its closing brace; whatever the group held before that
// word (formatting, text already read) is not part of it.
QByteArray TRtfReader::OriginalGroup(qsizetype wordStart, qsizetype end) const {
    return '{' + FData.mid(wordStart, end - wordStart);
}

void TRtfReader::FinishPict(qsizetype end) {
    if (!FPict)
        return;
    PictFrame pf = std::move(*FPict);
    FPict.reset();
    QImage img;
    QByteArray original;
    QSize pixels;
    const bool encoded = pf.kind == PictKind::Png || pf.kind == PictKind::Jpeg;
    switch (pf.kind) {
    case PictKind::Png:
    case PictKind::Jpeg: {
        // Only the header is read here; Qt decodes the picture when it first draws it.
        QBuffer buffer(&pf.data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, pf.kind == PictKind::Png ? "png" : "jpeg");
        if (reader.canRead())
            pixels = reader.size();
        if (pixels.isValid() && !pixels.isEmpty())
            original = pf.data;
        if (!original.isEmpty() && !FObjects.empty())
            img = QImage::fromData(pf.data);
        break;
    }
    case PictKind::Dib:
        img = DibToImage(pf.data);
        break;
    case PictKind::Wbitmap:
        img = WbitmapToImage(pf.data, pf.picw, pf.pich, pf.bpp, pf.widthBytes);
        break;
    default:
        break;
    }
    if (!img.isNull())
        pixels = img.size();
    const bool usable = encoded ? !original.isEmpty() : !img.isNull();
    // Display size: the goal size in twips, else the picture's own pixels.
    qreal w = 0, h = 0;
    if (pf.goalw > 0 && pf.goalh > 0) {
        w = TwipsToPx(pf.goalw) * pf.scalex / 100.0;
        h = TwipsToPx(pf.goalh) * pf.scaley / 100.0;
    } else if (usable) {
        w = pixels.width() * pf.scalex / 100.0;
        h = pixels.height() * pf.scaley / 100.0;
    } else if (pf.picw > 0 && pf.pich > 0) {
        // Metafile extents are in hundredths of a millimetre.
        w = pf.picw / 2540.0 * 96.0 * pf.scalex / 100.0;
        h = pf.pich / 2540.0 * 96.0 * pf.scaley / 100.0;
    }
    // A size that comes to less than a twip (a goal of a few twips scaled down)
    // is none: the picture's own pixels then, which may be as absurd as the rest.
    if (usable && (w * TwipsPerPx < 0.5 || h * TwipsPerPx < 0.5)) {
        w = pixels.width();
        h = pixels.height();
    }
    if (const qreal larger = std::max(w, h); larger > MaxPicturePx) {
        // Smaller, in the same shape, but never so thin that no size is left.
        w = std::max(w * MaxPicturePx / larger, 1 / TwipsPerPx);
        h = std::max(h * MaxPicturePx / larger, 1 / TwipsPerPx);
    }
    // Whole twips, so that writing the size back gives the same numbers.
    w = TwipsToPx(PxToTwips(w));
    h = TwipsToPx(PxToTwips(h));
    if (!FObjects.empty()) {
        ObjectFrame &o = FObjects.back();
        if (o.preview.isNull() && !img.isNull()) {
            o.preview = img;
            o.previewW = w;
            o.previewH = h;
        } else if (o.previewW <= 0) {
            o.previewW = w;
            o.previewH = h;
        }
        return;
    }
    if (usable) {
        InsertImage(encoded ? QVariant(original) : QVariant(img), original, pf.data, w, h);
        return;
    }
    static const char *const names[] = {"Picture",       "Picture (PNG)",  "Picture (JPEG)",
                                        "Picture (DIB)", "Picture (BMP)",  "Picture (WMF)",
                                        "Picture (EMF)", "Picture (PICT)", "Picture (OS/2)"};
    if (pf.kind != PictKind::Wmf && pf.kind != PictKind::Emf)
        Warnings.Add(QStringLiteral("picture that cannot be shown kept as an object"));
    InsertOpaque(OriginalGroup(pf.start, end), QString::fromLatin1(names[int(pf.kind)]), w, h,
                 QImage());
}

void TRtfReader::FinishObject(qsizetype end) {
    if (FObjects.empty())
        return;
    ObjectFrame o = std::move(FObjects.back());
    FObjects.pop_back();
    qreal w = o.objw > 0 ? TwipsToPx(o.objw) : o.previewW;
    qreal h = o.objh > 0 ? TwipsToPx(o.objh) : o.previewH;
    if (o.previewW > 0 && o.previewH > 0) {
        w = o.previewW;
        h = o.previewH;
    }
    const QString cls = o.cls.trimmed();
    const QString label =
        cls.isEmpty() ? QStringLiteral("Object") : QStringLiteral("Object: ") + cls;
    InsertOpaque(OriginalGroup(o.start, end), label, w, h, o.preview);
}

void TRtfReader::InsertImage(const QVariant &picture, const QByteArray &original,
                             const QByteArray &key, qreal w, qreal h) {
    EnsureParagraph();
    FlushRun();
    QString name = FImageNames.value(key);
    if (name.isEmpty()) {
        name = QStringLiteral("rtfimage:") +
               QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex());
        FImageNames.insert(key, name);
        const QUrl url(name);
        FDoc->addResource(QTextDocument::ImageResource, url, picture);
        if (!original.isEmpty())
            FDoc->addResource(QTextDocument::UserResource, OriginalBytesUrl(name),
                              QVariant(original));
    }
    QTextImageFormat f;
    f.setName(name);
    if (w > 0 && h > 0) {
        f.setWidth(w);
        f.setHeight(h);
    }
    FCursor.insertImage(f);
}

void TRtfReader::InsertOpaque(const QByteArray &group, const QString &label, qreal w, qreal h,
                              const QImage &preview) {
    EnsureParagraph();
    FlushRun();
    FHasObjects = true;
    QTextCharFormat f;
    f.setObjectType(OpaqueObjectType);
    f.setProperty(OpaqueRtfProperty, group);
    f.setProperty(OpaqueLabelProperty, label);
    f.setProperty(OpaqueWidthProperty, w > 0 ? w : 32.0);
    f.setProperty(OpaqueHeightProperty, h > 0 ? h : 32.0);
    if (!preview.isNull())
        f.setProperty(OpaquePreviewProperty, preview);
    FCursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

// Plain text as the rich-edit control loads it: each line a paragraph.
void ReadPlainText(const QByteArray &content, QTextDocument *doc) {
    QString text;
    if (content.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(content.mid(3));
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
            cp.Decode(content.constData(), content.size(), text);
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
