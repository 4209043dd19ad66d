// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How RTF is held in a QTextDocument.
//
// Most RTF formatting has a native QTextFormat counterpart; what Qt cannot hold
// natively is kept in user properties so that reading and writing back loses
// nothing the user did not touch. Other code that edits a document (the topic
// viewer's commands) uses the same conventions and the helpers below.
//
// Units
//   Lengths (indents, spacing, tab stops, picture sizes) are in Qt's pixel
//   units at 96 dpi: 1 px = 15 twips. TwipsToPx()/PxToTwips() convert; writing
//   back rounds px * 15, so every twips value read comes back unchanged.
//   Font sizes are points (\fs is half points: \fs21 = 10.5 pt).
//
// Character formats (QTextCharFormat)
//   \b \i \strike        fontWeight() Bold / fontItalic() / fontStrikeOut()
//   \f                   fontFamilies() = { font table name }; text with no usable
//                        font has no family (the document's default font). The
//                        writer gives such text a font-table entry named after
//                        the document's default font and marked {\*\jwnofamily},
//                        so it reads back without a family.
//   \fs                  fontPointSize(); always set by the reader (RTF's default
//                        is 12 pt; plain text gets the document's default size).
//                        The writer writes the size Qt draws: text without a size
//                        in the document's default size, an HTML size step
//                        (FontSizeAdjustment: headings, <font size>, <big>) as that
//                        step of the default size, a pixel size at 96 dpi.
//   \b                   fontWeight() Bold; any weight from DemiBold up is written
//                        as \b, and a weight other than Normal or Bold besides as
//                        \jwweightN (our own word; \b and \b0 reset it).
//   \ul                  underlineStyle() SingleUnderline
//   \uld  (dotted)       underlineStyle() DotLine. Note: fontUnderline() is false
//                        for it and Qt's HTML loses it; always test underlineStyle().
//   \uldash \uldashd \uldashdd \ulwave
//                        DashUnderline / DashDotLine / DashDotDotLine / WaveUnderline
//   \ulw \uldb \ulth ... (kinds Qt lacks) SingleUnderline plus UnderlineKindProperty
//                        holding the control word without backslash ("ulw", "uldb").
//                        Whoever changes the underline style must clear it.
//   \cf0 (automatic)     no foreground property (clearForeground())
//   \cfN                 foreground() = QBrush(colour); explicit black is a black
//                        brush and is written as a colour-table entry, never \cf0.
//   \highlightN \cbN     background() brush
//   \super \sub          verticalAlignment() AlignSuperScript / AlignSubScript
//   \upN \dnN           raised / lowered text: AlignSuperScript / AlignSubScript
//                        with RaiseProperty = N half points (negative for \dn);
//                        the writer writes \upN / \dnN while the alignment
//                        still points the same way, else \super / \sub.
//   \caps \scaps         fontCapitalization() AllUppercase / SmallCaps; the other
//                        kinds as \jwcapsN (N = QFont::Capitalization)
//   \expndtw \expnd      fontLetterSpacing() in px, AbsoluteSpacing (a percentage
//                        spacing has no RTF word and is not written)
//   Our own words for what RTF cannot say: \jwoverline (fontOverline()),
//   \jwwordspacingN (fontWordSpacing(), twips).
//   HYPERLINK field      isAnchor() true, anchorHref() = the target ("#name" for \l)
//   other fields         FieldInstructionProperty = the field instruction; the
//                        characters are the field's result
//   Wiki links are ordinary formatting: foreground green (0,128,0) + DotLine.
//   Symbol fonts (\fcharset2, or a font named Symbol): their bytes become
//   U+F0xx as on Windows, except the bullet \'b7, which becomes U+2022.
//   The writer gives other characters in such a font as \uN, so that they read
//   back as themselves, not as U+F0xx.
//
// Paragraphs (QTextBlockFormat)
//   \li \ri              leftMargin() / rightMargin() in px
//   \fi                  textIndent() in px -- except in list items, see below
//   \sb \sa              topMargin() / bottomMargin() in px
//   \sl \slmult          lineHeight(): \slmult1 -> ProportionalHeight (percent,
//                        240 = 100 %); \slN (N>0) -> MinimumHeight, \sl-N -> FixedHeight
//   \ql \qc \qr \qj      alignment()
//   \tx \tqr \tqc \tqdec tabPositions()
//   \page                pageBreakPolicy() PageBreak_AlwaysBefore on the block after it
//   \pagebb              PageBreak_AlwaysBefore; \jwpageba PageBreak_AlwaysAfter
//   \outlinelevelN       headingLevel() N + 1 (9 is body text)
//   \cbpatN              background() of the block
//   \rtlpar              layoutDirection() RightToLeft; \ql and \qr there are
//                        the page's sides (AlignAbsolute). \ltrpar: no direction.
//   indent()             written into \li (indent() x the document's indentWidth())
//   Our own words: \jwnowrap (nonBreakableLines()), \jwlinedistN (lineHeight()
//   LineDistanceHeight, twips), \jwhr [\jwhrpctN | \jwhrwN] (a horizontal rule,
//   BlockTrailingHorizontalRulerWidth, full width, percent or twips).
//   \line                QChar::LineSeparator (U+2028) in the text
//
// Lists (QTextList / QTextListFormat)
//   Bullets and numbering (legacy \pn and Word's \listtable/\ls) become QTextLists.
//   List formats have indent() 0: the indentation is the block's own leftMargin()
//   (\li), where the item's text starts; Qt draws the bullet or number just left
//   of it. The RTF first-line indent of a list item (\fi, normally negative: the
//   distance from the bullet back to the text) cannot be textIndent() there, so a
//   list item has textIndent() 0 and keeps \fi in ListFirstIndentProperty (px).
//   StartIndentTwips()/OffsetTwips() and SetParagraphIndents() hide this rule.
//   Styles: ListDisc/ListCircle/ListSquare = bullets; ListDecimal,
//   ListLowerAlpha, ListUpperAlpha, ListLowerRoman, ListUpperRoman = numbering.
//   numberPrefix()/numberSuffix() = \pntxtb / \pntxta (or the level text); a list
//   format without a suffix property is drawn by Qt with ".", and written so.
//   The first number is ListStartProperty (QTextListFormat of Qt 6.4 has no
//   start; Qt draws from 1, the number is kept for writing back).
//   ListLevelProperty is the outline level of a nested list (Word's \ilvl,
//   legacy \pnlvlN), written back as \pnlvlN; absent for the top level.
//   Lists written with indent() > 0 by other code are written with that indent
//   added to \li (indentWidth() px per step).
//
// Pictures (QTextImageFormat)
//   name() = "rtfimage:<md5 of the picture bytes>"; the document's
//   ImageResource of that name is the picture: for PNG and JPEG the encoded
//   bytes (Qt decodes them when it first draws the picture, so loading stays
//   cheap), for other bitmaps a QImage. For PNG and JPEG the original
//   bytes are the document's UserResource at OriginalBytesUrl(name) (Qt keeps
//   one resource per URL whatever its type), so they are written back byte for
//   byte. width()/height() = display size in px. Any other
//   image (a resource QImage, QPixmap or file bytes) is written as PNG.
//
// Opaque objects (QTextCharFormat with objectType() == OpaqueObjectType on a
// QChar::ObjectReplacementCharacter)
//   Pictures Qt cannot draw (\wmetafile, \emfblip, ...) and OLE objects
//   (\object) keep their original RTF group in OpaqueRtfProperty (QByteArray,
//   written back byte for byte), OpaqueLabelProperty (short text such as
//   "Picture (WMF)" or "Object: Package"), OpaqueWidthProperty and
//   OpaqueHeightProperty (px) and, when the object has a result picture Qt can
//   draw, OpaquePreviewProperty (QImage). Hidden text (\v) is such an object
//   too: OpaqueHiddenProperty true, its group {\v text}, no size, never drawn
//   (the rich-edit control does not show hidden text either). RegisterObjectHandler() installs the
//   handler that draws them (ReadRtf does it for its document).
//
// Tables (QTextTable)
//   \trowd ... \cell ... \row rows become one QTextTable; the column edges
//   (\cellx, twips) are kept in TableCellXProperty as a QList<int> on the table
//   format. \clcbpatN before a \cellx is that cell's background. The table's
//   border, cell padding and cell spacing are 1, 2 and 0 px unless the row
//   definition says otherwise with our own \jwtblborderN, \jwtblpadN,
//   \jwtblspaceN (twips).

#include <QTextFormat>

class QImage;
class QTextBlock;
class QUrl;
class QTextBlockFormat;
class QTextDocument;

namespace rtf {

enum Property : int {
    UnderlineKindProperty = QTextFormat::UserProperty + 0x5200, // QString, e.g. "ulw"
    FieldInstructionProperty,                                   // QString
    ListFirstIndentProperty,                                    // qreal px (block format)
    ListStartProperty,                                          // int (list format)
    OpaqueRtfProperty,                                          // QByteArray
    OpaqueLabelProperty,                                        // QString
    OpaqueWidthProperty,                                        // qreal px
    OpaqueHeightProperty,                                       // qreal px
    OpaquePreviewProperty,                                      // QImage
    TableCellXProperty,                                         // QList<int> twips
    ListLevelProperty,                                          // int (list format), 0 = top
    OpaqueHiddenProperty,                                       // bool: hidden text, not drawn
    RaiseProperty, // int half points: \up (> 0) or \dn (< 0)
};

enum ObjectType : int { OpaqueObjectType = QTextFormat::UserObject + 0x52 };

inline constexpr double TwipsPerPx = 15.0;
inline qreal TwipsToPx(int twips) {
    return twips / TwipsPerPx;
}
int PxToTwips(qreal px);

// The rich-edit paragraph indents of a block: the start indent is where the
// first line (or a list item's bullet) starts; the offset is where the
// following lines (or a list item's text) start, relative to the start indent.
int StartIndentTwips(const QTextBlock &block);
int OffsetTwips(const QTextBlock &block);
// Stores the two indents into fmt for a block that is (inList) or is not a list item.
void SetParagraphIndents(QTextBlockFormat &fmt, bool inList, int startIndentTwips, int offsetTwips);

// A list item's number as the list's style writes it: 4 -> "4", "d", "D", "iv", "IV"
// (bullet styles give the decimal number).
QString FormatListNumber(int number, QTextListFormat::Style style);
// The number of a list item (a block in a list): the list's first number
// (ListStartProperty) plus the item's place in the list.
int ListItemNumber(const QTextBlock &block);
// The label of a list item as a reader of the document sees it: the bullet
// (U+2022 disc, U+25E6 circle, U+25AA square), or the item's number in the
// list's style between the list's prefix and suffix ("." for a list without one,
// as Qt draws it). The writer writes a numbered item's label as its \pntext.
QString ListItemLabel(const QTextBlock &block);

// Where the original bytes of the picture named imageName are kept.
QUrl OriginalBytesUrl(const QString &imageName);

// Makes PNG or JPEG bytes a picture of doc, kept as the reader keeps the
// pictures it reads, and returns the name an image format shows it by.
QString AddPicture(QTextDocument *doc, const QByteArray &encoded);
// The picture as PNG bytes, for pictures that come in another form.
QByteArray PngBytes(const QImage &image);
// Whether bytes are a PNG or a JPEG picture (kept as they are).
bool IsPngOrJpeg(const QByteArray &bytes);

// Installs the drawing handler for opaque objects into doc's layout (once).
void RegisterObjectHandler(QTextDocument *doc);

} // namespace rtf
