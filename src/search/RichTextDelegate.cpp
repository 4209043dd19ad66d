// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/RichTextDelegate.h"

#include "ui/SelfContainedDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

// paint and sizeHint both lay the document out here, so the measured size matches what is drawn. A
// width of zero or less falls back to 400.
void Layout(TSelfContainedDocument &doc, const QStyleOptionViewItem &option,
            const QModelIndex &index) {
    doc.setDefaultFont(option.font);
    doc.setDocumentMargin(3);
    doc.setHtml(index.data(TRichTextDelegate::RichTextRole).toString());
    doc.setTextWidth(option.rect.width() > 0 ? option.rect.width() : 400);
}

} // namespace

void TRichTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    // The text is cleared so that the style draws only the item's background, selection and focus,
    // and the document is drawn on top of that.
    initStyleOption(&opt, index);
    // The item's background and selection as the style draws them, no text.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    TSelfContainedDocument doc;
    Layout(doc, option, index);
    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    context.palette = option.palette;
    // A selected item's text takes the highlighted-text colour, so it stays readable on the
    // selection colour.
    context.palette.setColor(
        QPalette::Text,
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    // The document draws from its own origin, so the painter is moved to the item's corner and
    // clipped to the item, which keeps long text out of the neighbouring items.
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
    doc.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize TRichTextDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    TSelfContainedDocument doc;
    Layout(doc, option, index);
    // The width is the document's ideal width at the text width set in Layout, and the height
    // comes from the laid-out document.
    return QSize(int(doc.idealWidth()), int(doc.size().height()));
}
