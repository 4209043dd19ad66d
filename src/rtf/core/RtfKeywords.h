// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one table of the control words the RTF readers act on. Each word has a
// kind and says what it sets:
//   Flag         sets its target to a fixed value (arg)
//   Toggle       sets its target to on (arg) unless its parameter is 0 (off)
//   Value        sets its target to its parameter (arg without one), kept within [min, max]
//   Destination  makes its group the destination named by its target, where
//                the enclosing group is one of the destinations in parents
//   Symbol       stands for a character (arg, with target Character) or an event (target)
// Words whose targets are slots of the character or paragraph state need no
// code of their own; the other targets are handled by the part of the reader
// they belong to (font table, picture, list, table builders). Words that are
// not in the table are ignored, as RTF asks of readers.

#include <QtGlobal>

#include <climits>
#include <string_view>

namespace rtf {

enum class TKeywordKind : uint8_t { Flag, Toggle, Value, Destination, Symbol };

// What a group's text and control words are for.
enum class TDest : uint8_t {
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
    // Destination words that are resolved by the reader (they are never a group's state).
    SkipWithWarning,    // content the document does not show (headers, footnotes, comments)
    FontNoFamily,       // our mark on a font-table entry for text without a family
    UnicodeTwin,        // \ud inside \upr
    TextBox,            // \dptxbxtext inside \do
    PictureAlternative, // \shppict: the group stays what it was
    NestTableProps,     // \nesttableprops: a nested table's row definition
    Field,              // \field: the group stays what it was
    FieldResult,        // \fldrslt
    PnTextAfter,        // \pntxta
    PnTextBefore,       // \pntxtb
    ListLabel,          // \listtext: a Word list item's label as the writer drew it
};

// The states a group can be in are the destinations up to FieldInstResult.
static_assert(uint32_t(TDest::FieldInstResult) < 32);
constexpr uint32_t DestBit(TDest d) {
    return 1u << uint32_t(d);
}

// Slots of the character state.
enum class TCharSlot : uint8_t {
    Size, // half points
    Weight,
    Italic,
    Strike,
    Underline,  // 0 none, 1 single, 2 dotted, 3 dash, 4 dash-dot, 5 dash-dot-dot, 6 wave, 7.. other
                // kinds
    Foreground, // colour table index
    Background,
    VerticalAlign, // 0 normal, 1 super, 2 sub
    Raise,         // half points the text is raised (\up) or, below 0, lowered (\dn)
    Hidden,
    Overline,
    Capitals,      // QFont::Capitalization
    LetterSpacing, // twips
    WordSpacing,   // twips
    Count,
};

// Slots of the paragraph state.
enum class TParaSlot : uint8_t {
    LeftIndent, // twips; Unset when not given
    RightIndent,
    FirstIndent, // twips; Unset when not given
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    Align, // 0 left, 1 centre, 2 right, 3 justify, 4 left given by \ql
    InTable,
    PageBefore,
    PageAfter,
    OutlineLevel, // 0..8 heading levels, anything else body text
    Shading,      // colour table index
    RightToLeft,
    NoWrap,
    LineDistance, // twips added between lines
    Rule,         // a horizontal rule below the paragraph
    RulePercent,
    RuleWidth,    // twips
    ListOverride, // \ls
    ListLevel,    // \ilvl
    TabKind,      // of the next tab stop: 0 left, 1 centre, 2 right, 3 decimal
    Count,
};

inline constexpr int Unset = INT_MIN;

// What a word sets, when it is not a slot of the character or paragraph state.
enum class TTarget : uint8_t {
    None,
    Char,      // id is a TCharSlot
    Para,      // id is a TParaSlot
    Character, // a symbol: arg is the character
    // the document
    Document,     // \rtf
    AnsiCharset,  // \ansi
    CharacterSet, // \mac \pc \pca: arg is the code page
    AnsiCodePage, // \ansicpg
    DefaultFont,  // \deff
    UnicodeSkip,  // \uc
    Unicode,      // \u
    // characters
    Font,           // \f: the font of the text, or the entry of the font table being read
    Plain,          // \plain
    ExpandQuarters, // \expnd: letter spacing in quarter points
    Raise,          // \up (id 0) and \dn (id 1): the text's position in half points
    Footnote,       // \chftn
    // font and colour tables
    FontCharset,
    FontCodePage,
    ColorComponent, // id: 0 red, 1 green, 2 blue
    // paragraphs
    ParagraphDefaults, // \pard
    TabStop,           // \tx \tb
    EndParagraph,      // \par \sect \column
    PageBreak,         // \page
    // tables
    Cell,
    NestedCell, // \nestcell \nestrow
    Row,
    RowDefaults,
    CellEdge,    // \cellx
    CellShading, // \clcbpat
    TableBorder,
    TablePadding,
    TableSpacing,
    // pictures and objects
    PictureFormat, // arg: TPictureFormat
    PictureWidth,
    PictureHeight,
    PictureGoalWidth,
    PictureGoalHeight,
    PictureScaleX,
    PictureScaleY,
    PictureBitsPerPixel,
    PictureWidthBytes,
    ObjectWidth,
    ObjectHeight,
    // legacy numbering
    PnBullet,
    PnBody,
    PnLevel,
    PnContinue,
    PnStyle, // arg: the number style
    PnStart,
    PnFont,
    // list tables
    ListId,
    LevelFormat,
    LevelStart,
    LevelLegal,
    OverrideLevel,
};

// The kinds of picture data (\pict's format words).
enum class TPictureFormat : uint8_t { Unknown, Png, Jpeg, Dib, Wbitmap, Wmf, Emf, Mac, Os2 };

// Number styles of \pn and list levels, as Qt's list styles count them.
enum class TNumberStyle : uint8_t { Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct TKeyword {
    std::string_view word;
    TKeywordKind kind;
    TTarget target;
    uint8_t id = 0;    // the slot for Char and Para targets; the TDest of a destination
    int arg = 1;       // flag value, toggle's on value, value without a parameter, character
    int off = 0;       // a toggle's off value
    int min = INT_MIN; // a value's range
    int max = INT_MAX;
    uint32_t parents = 0; // a destination: where it may open (DestBit()s; 0 = anywhere)

    // The value the word gives its target.
    int ValueOf(bool hasParam, int param) const;
    TDest Dest() const { return TDest(id); }
};

// The entry of a control word; nullptr for a word the readers ignore.
const TKeyword *FindKeyword(std::string_view word);
// The word that sets target (and slot) to value, for naming kinds that have no
// other name (underline kinds Qt lacks); empty when there is none.
std::string_view KeywordFor(TTarget target, uint8_t id, int value);

} // namespace rtf
