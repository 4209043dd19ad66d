// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/FormatEdits.h"

#include "rtf/RtfFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include <algorithm>
#include <cmath>

namespace format {

namespace {

// Where Qt draws a list item's bullet, in px left of its text.
qreal ListIndentPx(const QTextBlock &block) {
    // The list's indent steps times the document's step width; list indent 1 with an indentWidth
    // of 40 gives 40 px. Lists made by ListFormatFor have indent 0, so they give 0.
    const QTextList *list = block.textList();
    return list ? list->format().indent() * block.document()->indentWidth() : 0;
}

// Writes the two indents of a block into fmt (taken from that block), so
// that Qt draws them: a list's own indentation is taken off the margin, and
// indent steps (from pasted HTML) are folded into it.
void SetIndents(const QTextBlock &block, QTextBlockFormat &fmt, int startTwips, int offsetTwips) {
    // Taking the list's own indentation off the margin makes margin plus list indent equal what
    // the twips ask for; resetting indent keeps old steps from adding on top.
    rtf::SetParagraphIndents(fmt, block.textList() != nullptr, startTwips, offsetTwips);
    fmt.setLeftMargin(fmt.leftMargin() - ListIndentPx(block));
    fmt.setIndent(0);
}

// A block with its start indent and offset in twips, read before any list or format change alters
// what they would report.
struct TParagraph {
    QTextBlock Block;
    int Start;
    int Offset;
};

QList<TParagraph> SelectedParagraphs(const QTextEdit *editor) {
    QList<TParagraph> paragraphs;
    for (const QTextBlock &b : SelectedBlocks(editor))
        paragraphs.append({b, StartIndent(b), Offset(b)});
    return paragraphs;
}

QTextListFormat ListFormatFor(TNumbering kind, int start) {
    QTextListFormat lf;
    // With indent 0 the list adds no indentation of its own, so the block margins carry all of it.
    lf.setIndent(0);
    if (kind == TNumbering::Bullet) {
        lf.setStyle(QTextListFormat::ListDisc);
    } else {
        lf.setStyle(QTextListFormat::ListDecimal);
        lf.setNumberSuffix(QStringLiteral("."));
        lf.setProperty(rtf::ListStartProperty, start);
    }
    return lf;
}

// A list that the paragraphs may join: the one just before them, when it is
// of the same kind, so that numbering goes on across them as it does in the
// rich-edit control.
QTextList *ListBefore(const QTextBlock &first, TNumbering kind) {
    // Only the block right before the selection is looked at; a numbered list with any suffix
    // other than "." is not joined.
    const QTextBlock prev = first.previous();
    QTextList *list = prev.isValid() ? prev.textList() : nullptr;
    if (!list || NumberingOf(prev) != kind)
        return nullptr;
    if (kind == TNumbering::Arabic && list->format().numberSuffix() != QLatin1String("."))
        return nullptr;
    return list;
}

} // namespace

QTextCharFormat SelectionFormat(const QTextEdit *editor) {
    const QTextCursor c = editor->textCursor();
    if (!c.hasSelection())
        return editor->currentCharFormat();
    // A cursor's format is that of the character before it.
    QTextCursor first(editor->document());
    // A cursor at selectionStart + 1 reports the format of the first selected character; a
    // selection from 5 to 9 reads the character at 5.
    first.setPosition(c.selectionStart() + 1);
    return first.charFormat();
}

// Fallbacks in order: point size, then pixel size at 0.75 pt per px (16 px gives 12 pt), then the
// document's default font, then the editor's font.
int WholePoints(const QTextCharFormat &f, const QTextEdit *editor) {
    qreal points = f.fontPointSize();
    if (points <= 0)
        if (const int px = f.intProperty(QTextFormat::FontPixelSize); px > 0)
            points = px * 0.75;
    if (points <= 0)
        points = editor->document()->defaultFont().pointSizeF();
    if (points <= 0)
        points = editor->font().pointSizeF();
    // Rounded to twips, then truncated: 10.97 pt becomes 219 twips, which gives 10.
    const long height = std::lround(points * 20);
    return int(height / 20);
}

void WriteCharFormat(QTextEdit *editor, const QTextCharFormat &merge, const QList<int> &cleared) {
    QTextCursor c = editor->textCursor();
    // Without a selection, the change applies to what is typed next.
    if (!c.hasSelection()) {
        QTextCharFormat f = editor->currentCharFormat();
        f.merge(merge);
        for (int p : cleared)
            f.clearProperty(p);
        editor->setCurrentCharFormat(f);
        return;
    }
    // One edit block, so the merge and any reset runs undo as a single step.
    c.beginEditBlock();
    c.mergeCharFormat(merge);
    if (!cleared.isEmpty()) {
        // Merging only adds properties: the runs that hold one to remove get
        // their format set anew. Most selections have none, and cost a scan.
        struct TRun {
            int From, To;
            QTextCharFormat Format;
        };
        QList<TRun> runs;
        QTextDocument *doc = editor->document();
        const int from = c.selectionStart(), to = c.selectionEnd();
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const int start = std::max(frag.position(), from);
                // Fragments are clipped to the selection, so parts outside it keep their
                // properties.
                const int end = std::min(frag.position() + frag.length(), to);
                if (start >= end)
                    continue;
                QTextCharFormat f = frag.charFormat();
                bool found = false;
                for (int p : cleared) {
                    if (f.hasProperty(p)) {
                        f.clearProperty(p);
                        found = true;
                    }
                }
                if (found)
                    runs.append({start, end, f});
            }
        }
        // Runs are collected first and applied afterwards, so the document is not changed while
        // its fragments are being walked.
        for (const TRun &run : runs) {
            QTextCursor r(doc);
            r.setPosition(run.From);
            r.setPosition(run.To, QTextCursor::KeepAnchor);
            r.setCharFormat(run.Format);
        }
    }
    c.endEditBlock();
}

bool IsBold(const QTextCharFormat &f) {
    return f.fontWeight() >= QFont::DemiBold;
}

bool IsUnderlined(const QTextCharFormat &f) {
    return f.underlineStyle() == QTextCharFormat::SingleUnderline;
}

TNumbering NumberingOf(const QTextBlock &block) {
    const QTextList *list = block.textList();
    if (!list)
        return TNumbering::None;
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    // A list of undefined style counts as bulleted.
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
    case QTextListFormat::ListStyleUndefined:
        return TNumbering::Bullet;
    case QTextListFormat::ListDecimal:
        return TNumbering::Arabic;
    default:
        return TNumbering::Other;
    }
}

QList<QTextBlock> SelectedBlocks(const QTextEdit *editor) {
    const QTextCursor c = editor->textCursor();
    const QTextDocument *doc = editor->document();
    // Blocks run from the one holding the selection start through the one holding its end; without
    // a selection that is just the caret's block.
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    QList<QTextBlock> blocks;
    for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        blocks.append(b);
        if (b == last)
            break;
    }
    return blocks;
}

int StartIndent(const QTextBlock &block) {
    // Indent steps from pasted HTML are converted from px and added, matching what SetIndents
    // folds into the margin.
    const qreal steps = block.blockFormat().indent() * block.document()->indentWidth();
    return rtf::StartIndentTwips(block) + rtf::PxToTwips(steps);
}

int Offset(const QTextBlock &block) {
    return rtf::OffsetTwips(block);
}

void SetNumbering(QTextEdit *editor, TNumbering kind, int start) {
    const QList<TParagraph> paragraphs = SelectedParagraphs(editor);
    if (paragraphs.isEmpty())
        return;
    QTextCursor c(editor->document());
    c.beginEditBlock();
    // Whole points, the fraction dropped.
    const bool setOffset = kind == TNumbering::None || paragraphs.first().Offset / 20 < 10;
    const int newOffset = kind == TNumbering::None ? 0 : 200;

    // Every paragraph leaves its old list first, so ListBefore sees the document without them.
    for (const TParagraph &p : paragraphs)
        if (QTextList *list = p.Block.textList())
            list->remove(p.Block);
    QTextList *target = nullptr;
    if (kind != TNumbering::None) {
        target = ListBefore(paragraphs.first().Block, kind);
        for (const TParagraph &p : paragraphs) {
            if (target) {
                target->add(p.Block);
            } else {
                c.setPosition(p.Block.position());
                // Without a list to join, the first paragraph gets a new one, and each later
                // paragraph is added to it.
                target = c.createList(ListFormatFor(kind, start));
            }
        }
    }
    // Indents are written from the values read before the list changes, now that list membership
    // is final.
    for (const TParagraph &p : paragraphs) {
        QTextBlockFormat fmt = p.Block.blockFormat();
        SetIndents(p.Block, fmt, p.Start, setOffset ? newOffset : p.Offset);
        c.setPosition(p.Block.position());
        c.setBlockFormat(fmt);
    }
    c.endEditBlock();
}

void ShiftIndent(QTextEdit *editor, int deltaPoints) {
    const QList<TParagraph> paragraphs = SelectedParagraphs(editor);
    if (paragraphs.isEmpty())
        return;
    // Every paragraph gets the same start, taken from the first: 725 twips is 36 points, so +10
    // gives 920 twips, clamped to 0..MaxIndentTwips; each paragraph keeps its own offset.
    const int points = paragraphs.first().Start / 20; // toward zero
    const int start = std::clamp((points + deltaPoints) * 20, 0, MaxIndentTwips);
    QTextCursor c(editor->document());
    c.beginEditBlock();
    for (const TParagraph &p : paragraphs) {
        QTextBlockFormat fmt = p.Block.blockFormat();
        SetIndents(p.Block, fmt, start, p.Offset);
        c.setPosition(p.Block.position());
        c.setBlockFormat(fmt);
    }
    c.endEditBlock();
}

} // namespace format
