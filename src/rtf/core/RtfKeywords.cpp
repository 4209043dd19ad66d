// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf/core/RtfKeywords.h"

#include <algorithm>

namespace rtf {

namespace {

// Bound for lengths in twips: 100000 twips is a little over 69 inches.
constexpr int MaxTwips = 100000;
// The highest colour index any colour keyword accepts.
constexpr int MaxColor = 100000;

using K = TKeywordKind;
using T = TTarget;
using C = TCharSlot;
using P = TParaSlot;
using D = TDest;

// A destination carries its TDest as id and arg 1, with no clamping. parents is a mask of DestBit
// values, 0 when none is given.
constexpr TKeyword Dest(std::string_view w, TDest d, uint32_t parents = 0) {
    return {w, K::Destination, T::None, uint8_t(d), 1, 0, INT_MIN, INT_MAX, parents};
}
// A Flag gives its value whatever parameter follows the word.
constexpr TKeyword CharFlag(std::string_view w, TCharSlot s, int value) {
    return {w, K::Flag, T::Char, uint8_t(s), value};
}
// \b gives on (700) and \b0 gives off (400). Any nonzero parameter, such as \b5, also gives on.
constexpr TKeyword CharToggle(std::string_view w, TCharSlot s, int on = 1, int off = 0) {
    return {w, K::Toggle, T::Char, uint8_t(s), on, off};
}
// The parameter is clamped to min..max, and def is used when there is none: \fs gives 24, \fs5000
// gives 3276 and \fs1 gives 2.
constexpr TKeyword CharValue(std::string_view w, TCharSlot s, int def, int min, int max) {
    return {w, K::Value, T::Char, uint8_t(s), def, 0, min, max};
}
constexpr TKeyword ParaFlag(std::string_view w, TParaSlot s, int value) {
    return {w, K::Flag, T::Para, uint8_t(s), value};
}
constexpr TKeyword ParaToggle(std::string_view w, TParaSlot s) {
    return {w, K::Toggle, T::Para, uint8_t(s)};
}
// Paragraph values default to the twips bound in both directions and to 0 without a parameter.
constexpr TKeyword ParaValue(std::string_view w, TParaSlot s, int min = -MaxTwips,
                             int max = MaxTwips) {
    return {w, K::Value, T::Para, uint8_t(s), 0, 0, min, max};
}
// The UTF-16 character is kept in arg, which ValueOf returns for the Symbol kind.
constexpr TKeyword Character(std::string_view w, char16_t c) {
    return {w, K::Symbol, T::Character, 0, int(c)};
}
// A Symbol entry with no value of its own: the target alone tells what happens.
constexpr TKeyword Event(std::string_view w, TTarget t) {
    return {w, K::Symbol, t};
}
constexpr TKeyword Flag(std::string_view w, TTarget t, int value = 1) {
    return {w, K::Flag, t, 0, value};
}
constexpr TKeyword Toggle(std::string_view w, TTarget t) {
    return {w, K::Toggle, t};
}
// By default the range is all of int, so the parameter is taken as given, or def (0) when there is
// none.
constexpr TKeyword Value(std::string_view w, TTarget t, int min = INT_MIN, int max = INT_MAX,
                         int def = 0) {
    return {w, K::Value, t, 0, def, 0, min, max};
}

// The mask for keywords allowed directly in the document's content.
constexpr uint32_t InContent = DestBit(D::Content);

// Order matters to KeywordFor, which returns the first non-Value entry matching target, id and
// value. "strike" comes before "striked", "qj" before "qd" and "par" before "sect" and "column",
// so those are the words given back. Several words share a slot: "cb", "highlight" and "chcbpat"
// all set the background index, and "li" and "lin" the left indent. The table also fixes the hash
// index's size: the static_assert below fails to compile once it holds 256 words or more.
constexpr TKeyword Keywords[] = {
    // destinations
    Dest("fonttbl", D::FontTable),
    Dest("jwnofamily", D::FontNoFamily),
    Dest("upr", D::Upr, InContent),
    Dest("ud", D::UnicodeTwin, DestBit(D::Upr)),
    Dest("colortbl", D::ColorTable),
    Dest("pict", D::Pict, InContent | DestBit(D::Result)),
    Dest("object", D::Object, InContent),
    Dest("objclass", D::ObjClass, DestBit(D::Object)),
    Dest("result", D::Result, DestBit(D::Object)),
    Dest("shppict", D::PictureAlternative, InContent | DestBit(D::Result)),
    Dest("field", D::Field, InContent | DestBit(D::FieldInst)),
    Dest("fldinst", D::FieldInst),
    Dest("fldrslt", D::FieldResult),
    Dest("pn", D::Pn, InContent),
    Dest("pntext", D::PnLeadIn, InContent),
    Dest("pntxta", D::PnTextAfter, DestBit(D::Pn)),
    Dest("pntxtb", D::PnTextBefore, DestBit(D::Pn)),
    Dest("listtable", D::ListTable),
    Dest("list", D::List, DestBit(D::ListTable)),
    Dest("listlevel", D::ListLevel, DestBit(D::List)),
    Dest("leveltext", D::LevelText, DestBit(D::ListLevel)),
    Dest("listoverridetable", D::ListOverrideTable),
    Dest("listoverride", D::ListOverride, DestBit(D::ListOverrideTable)),
    Dest("nesttableprops", D::NestTableProps, InContent),
    Dest("do", D::DrawObject, InContent),
    Dest("dptxbxtext", D::TextBox, DestBit(D::DrawObject)),
    Dest("stylesheet", D::Skip),
    Dest("info", D::Skip),
    Dest("objdata", D::Skip),
    Dest("listtext", D::ListLabel),
    Dest("levelnumbers", D::Skip),
    Dest("listname", D::Skip),
    Dest("nonshppict", D::Skip),
    Dest("pnseclvl", D::Skip),
    Dest("generator", D::Skip),
    Dest("nonesttables", D::Skip),
    Dest("themedata", D::Skip),
    Dest("colorschememapping", D::Skip),
    Dest("latentstyles", D::Skip),
    Dest("datastore", D::Skip),
    Dest("xmlnstbl", D::Skip),
    Dest("revtbl", D::Skip),
    Dest("rsidtbl", D::Skip),
    Dest("filetbl", D::Skip),
    Dest("bkmkstart", D::Skip),
    Dest("bkmkend", D::Skip),
    Dest("xe", D::Skip),
    Dest("tc", D::Skip),
    Dest("txe", D::Skip),
    Dest("rxe", D::Skip),
    Dest("header", D::SkipWithWarning),
    Dest("headerl", D::SkipWithWarning),
    Dest("headerr", D::SkipWithWarning),
    Dest("headerf", D::SkipWithWarning),
    Dest("footer", D::SkipWithWarning),
    Dest("footerl", D::SkipWithWarning),
    Dest("footerr", D::SkipWithWarning),
    Dest("footerf", D::SkipWithWarning),
    Dest("footnote", D::SkipWithWarning),
    Dest("annotation", D::SkipWithWarning),
    Dest("comment", D::SkipWithWarning),
    // the document
    Flag("rtf", T::Document),
    Flag("ansi", T::AnsiCharset),
    Flag("mac", T::CharacterSet, 10000),
    Flag("pc", T::CharacterSet, 437),
    Flag("pca", T::CharacterSet, 850),
    Value("ansicpg", T::AnsiCodePage),
    Value("deff", T::DefaultFont),
    Value("uc", T::UnicodeSkip, 0, 10),
    Value("u", T::Unicode),
    // font and colour tables
    Value("f", T::Font),
    Value("fcharset", T::FontCharset),
    Value("cpg", T::FontCodePage),
    {"red", K::Value, T::ColorComponent, 0, 0, 0, 0, 255},
    {"green", K::Value, T::ColorComponent, 1, 0, 0, 0, 255},
    {"blue", K::Value, T::ColorComponent, 2, 0, 0, 0, 255},
    // characters
    Flag("plain", T::Plain),
    CharValue("fs", C::Size, 24, 2, 3276),
    CharToggle("b", C::Weight, 700, 400),
    CharValue("jwweight", C::Weight, 400, 1, 1000),
    CharToggle("i", C::Italic),
    CharToggle("strike", C::Strike),
    CharToggle("striked", C::Strike),
    CharToggle("ul", C::Underline, 1),
    CharFlag("ulnone", C::Underline, 0),
    CharToggle("uld", C::Underline, 2),
    CharToggle("uldash", C::Underline, 3),
    CharToggle("uldashd", C::Underline, 4),
    CharToggle("uldashdd", C::Underline, 5),
    CharToggle("ulwave", C::Underline, 6),
    // underline kinds Qt lacks: single underline, the kind kept by name
    CharToggle("ulw", C::Underline, 7),
    CharToggle("uldb", C::Underline, 8),
    CharToggle("ulth", C::Underline, 9),
    CharToggle("ulthd", C::Underline, 10),
    CharToggle("ulthdash", C::Underline, 11),
    CharToggle("ulthdashd", C::Underline, 12),
    CharToggle("ulthdashdd", C::Underline, 13),
    CharToggle("ulldash", C::Underline, 14),
    CharToggle("ulthldash", C::Underline, 15),
    CharToggle("ulhwave", C::Underline, 16),
    CharToggle("ululdbwave", C::Underline, 17),
    CharToggle("super", C::VerticalAlign, 1),
    CharToggle("sub", C::VerticalAlign, 2),
    CharFlag("nosupersub", C::VerticalAlign, 0),
    {"up", K::Value, T::Raise, 0, 6, 0, 0, 3276},
    {"dn", K::Value, T::Raise, 1, 6, 0, 0, 3276},
    CharValue("cf", C::Foreground, 0, 0, MaxColor),
    CharValue("cb", C::Background, 0, 0, MaxColor),
    CharValue("highlight", C::Background, 0, 0, MaxColor),
    CharValue("chcbpat", C::Background, 0, 0, MaxColor),
    CharToggle("v", C::Hidden),
    CharToggle("jwoverline", C::Overline),
    CharToggle("caps", C::Capitals, 1),  // QFont::AllUppercase
    CharToggle("scaps", C::Capitals, 3), // QFont::SmallCaps
    CharValue("jwcaps", C::Capitals, 0, 0, 4),
    Value("expnd", T::ExpandQuarters, -MaxTwips / 5, MaxTwips / 5),
    CharValue("expndtw", C::LetterSpacing, 0, -MaxTwips, MaxTwips),
    CharValue("jwwordspacing", C::WordSpacing, 0, -MaxTwips, MaxTwips),
    Event("chftn", T::Footnote),
    // characters by name
    Character("tab", u'\t'),
    Character("line", 0x2028), // QChar::LineSeparator
    Character("emdash", 0x2014),
    Character("endash", 0x2013),
    Character("bullet", 0x2022),
    Character("lquote", 0x2018),
    Character("rquote", 0x2019),
    Character("ldblquote", 0x201C),
    Character("rdblquote", 0x201D),
    Character("emspace", 0x2003),
    Character("enspace", 0x2002),
    Character("qmspace", 0x2005),
    Character("zwj", 0x200D),
    Character("zwnj", 0x200C),
    Character("zwbo", 0x200B),
    Character("ltrmark", 0x200E),
    Character("rtlmark", 0x200F),
    // paragraphs
    Flag("pard", T::ParagraphDefaults),
    Event("par", T::EndParagraph),
    Event("sect", T::EndParagraph),
    Event("column", T::EndParagraph),
    Event("page", T::PageBreak),
    ParaValue("li", P::LeftIndent),
    ParaValue("lin", P::LeftIndent),
    ParaValue("ri", P::RightIndent),
    ParaValue("rin", P::RightIndent),
    ParaValue("fi", P::FirstIndent),
    ParaValue("sb", P::SpaceBefore),
    ParaValue("sa", P::SpaceAfter),
    ParaValue("sl", P::LineSpacing),
    ParaToggle("slmult", P::LineMultiple),
    ParaValue("jwlinedist", P::LineDistance, 0),
    ParaFlag("ql", P::Align, 4),
    ParaFlag("qc", P::Align, 1),
    ParaFlag("qr", P::Align, 2),
    ParaFlag("qj", P::Align, 3),
    ParaFlag("qd", P::Align, 3),
    ParaFlag("tqc", P::TabKind, 1),
    ParaFlag("tqr", P::TabKind, 2),
    ParaFlag("tqdec", P::TabKind, 3),
    Value("tx", T::TabStop, 0, MaxTwips),
    Value("tb", T::TabStop, 0, MaxTwips),
    ParaToggle("pagebb", P::PageBefore),
    ParaToggle("jwpageba", P::PageAfter),
    ParaValue("outlinelevel", P::OutlineLevel, -1, 9),
    ParaValue("cbpat", P::Shading, 0, MaxColor),
    ParaFlag("rtlpar", P::RightToLeft, 1),
    ParaFlag("ltrpar", P::RightToLeft, 0),
    ParaToggle("jwnowrap", P::NoWrap),
    ParaFlag("jwhr", P::Rule, 1),
    ParaValue("jwhrpct", P::RulePercent, 0, 100),
    ParaValue("jwhrw", P::RuleWidth, 0),
    ParaValue("ls", P::ListOverride, INT_MIN, INT_MAX),
    ParaValue("ilvl", P::ListLevel, 0, 8),
    // tables
    ParaToggle("intbl", P::InTable),
    ParaValue("itap", P::InTable, 0, 1),
    Event("cell", T::Cell),
    Event("nestcell", T::NestedCell),
    Event("nestrow", T::NestedCell),
    Event("row", T::Row),
    Flag("trowd", T::RowDefaults),
    Value("cellx", T::CellEdge, -MaxTwips, MaxTwips),
    Value("clcbpat", T::CellShading, 0, MaxColor),
    Value("jwtblborder", T::TableBorder, 0, MaxTwips),
    Value("jwtblpad", T::TablePadding, 0, MaxTwips),
    Value("jwtblspace", T::TableSpacing, 0, MaxTwips),
    // pictures and objects
    Flag("pngblip", T::PictureFormat, int(TPictureFormat::Png)),
    Flag("jpegblip", T::PictureFormat, int(TPictureFormat::Jpeg)),
    Flag("dibitmap", T::PictureFormat, int(TPictureFormat::Dib)),
    Flag("wbitmap", T::PictureFormat, int(TPictureFormat::Wbitmap)),
    Flag("wmetafile", T::PictureFormat, int(TPictureFormat::Wmf)),
    Flag("emfblip", T::PictureFormat, int(TPictureFormat::Emf)),
    Flag("macpict", T::PictureFormat, int(TPictureFormat::Mac)),
    Flag("pmmetafile", T::PictureFormat, int(TPictureFormat::Os2)),
    Value("picw", T::PictureWidth, 0, 1000000),
    Value("pich", T::PictureHeight, 0, 1000000),
    Value("picwgoal", T::PictureGoalWidth, 0, 1000000),
    Value("pichgoal", T::PictureGoalHeight, 0, 1000000),
    Value("picscalex", T::PictureScaleX, 1, 10000),
    Value("picscaley", T::PictureScaleY, 1, 10000),
    Value("picbpp", T::PictureBitsPerPixel, 1, 32),
    Value("wbmwidthbytes", T::PictureWidthBytes, 0, 1000000),
    Value("objw", T::ObjectWidth, 0, 1000000),
    Value("objh", T::ObjectHeight, 0, 1000000),
    // legacy numbering
    Flag("pnlvlblt", T::PnBullet),
    Flag("pnlvlbody", T::PnBody),
    Value("pnlvl", T::PnLevel, 0, 9),
    Flag("pnlvlcont", T::PnContinue),
    Flag("pndec", T::PnStyle, int(TNumberStyle::Decimal)),
    Flag("pnord", T::PnStyle, int(TNumberStyle::Decimal)),
    Flag("pncard", T::PnStyle, int(TNumberStyle::Decimal)),
    Flag("pnucltr", T::PnStyle, int(TNumberStyle::UpperAlpha)),
    Flag("pnlcltr", T::PnStyle, int(TNumberStyle::LowerAlpha)),
    Flag("pnucrm", T::PnStyle, int(TNumberStyle::UpperRoman)),
    Flag("pnlcrm", T::PnStyle, int(TNumberStyle::LowerRoman)),
    Value("pnstart", T::PnStart, 0, 32767),
    Value("pnf", T::PnFont),
    // list tables
    Value("listid", T::ListId),
    Value("levelnfc", T::LevelFormat),
    Value("levelnfcn", T::LevelFormat),
    Value("levelstartat", T::LevelStart, 0, 32767),
    Toggle("levellegal", T::LevelLegal),
    Flag("lfolevel", T::OverrideLevel),
};

// The table's words in an open-addressed hash: looked up once per control
// word of a file, so it is kept small and its hash cheap.
class TKeywordIndex {
public:
    // Linear probing: each keyword goes into the first empty slot at or after its hash, wrapping
    // at the end of the array.
    TKeywordIndex() {
        for (const TKeyword &k : Keywords) {
            size_t slot = Hash(k.word) & Mask;
            // Because the array is always less than a quarter full, an empty slot is always found.
            // That same empty slot is what ends a probe in Find.
            while (FSlots[slot])
                slot = (slot + 1) & Mask;
            FSlots[slot] = &k;
        }
    }
    // Probes from the same start as the constructor and stops at the first empty slot. A word that
    // is not in the table gives nullptr. If a word appeared twice, the entry inserted first would
    // be found.
    const TKeyword *Find(std::string_view word) const {
        for (size_t slot = Hash(word) & Mask; FSlots[slot]; slot = (slot + 1) & Mask)
            if (FSlots[slot]->word == word)
                return FSlots[slot];
        return nullptr;
    }

private:
    // Size must be a power of two for Mask to act as a modulo.
    static constexpr size_t Size = 1024; // more than four times the words
    static constexpr size_t Mask = Size - 1;
    // The 32-bit FNV-1a offset basis and prime, applied byte by byte. The final shift folds high
    // bits into the low ten bits that Mask keeps, which would otherwise depend only on the last
    // bytes' low bits.
    static size_t Hash(std::string_view word) {
        size_t h = 2166136261u;
        for (char c : word)
            h = (h ^ uchar(c)) * 16777619u;
        return h ^ (h >> 15);
    }
    // Holds the table to fewer than 256 keywords, so at least three quarters of the slots stay
    // empty.
    static_assert(std::size(Keywords) * 4 < Size);
    // Null pointers mark empty slots; the slots point into Keywords, which lives for the whole
    // program.
    const TKeyword *FSlots[Size] = {};
};

} // namespace

// The number a keyword sets, given whether a parameter followed the word and what it was.
int TKeyword::ValueOf(bool hasParam, int param) const {
    switch (kind) {
    case TKeywordKind::Flag:
    case TKeywordKind::Symbol:
        return arg;
    case TKeywordKind::Toggle:
        // Only an explicit zero gives off: \i, \i1 and \i7 give arg, while \i0 gives off.
        return !hasParam || param != 0 ? arg : off;
    case TKeywordKind::Value:
        // With \fs given as CharValue("fs", C::Size, 24, 2, 3276): \fs gives 24, \fs20 gives 20
        // and \fs9999 gives 3276.
        return std::clamp(hasParam ? param : arg, min, max);
    case TKeywordKind::Destination:
        // Destinations set no value, so they fall through to 0.
        break;
    }
    return 0;
}

const TKeyword *FindKeyword(std::string_view word) {
    // Built on the first call; in C++11 and later the initialisation of a function-local static is
    // done once, even across threads.
    static const TKeywordIndex index;
    return index.Find(word);
}

// A linear search from value back to word. Value entries are never matched, since their number
// comes from the parameter and not from arg. KeywordFor(TTarget::Char, C::Underline, 2) gives
// "uld". A Toggle's off value is not matched either, so Weight 400 gives an empty view, because
// "b" holds 700.
std::string_view KeywordFor(TTarget target, uint8_t id, int value) {
    for (const TKeyword &k : Keywords)
        if (k.target == target && k.id == id && k.arg == value && k.kind != K::Value)
            return k.word;
    return {};
}

} // namespace rtf
