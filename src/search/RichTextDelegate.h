// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

// Draws a list item's rich text (the item's RichTextRole), a few lines high,
// in a document that loads nothing from outside itself: the text comes from
// topics and is escaped, and even so no address in it could be read.
class TRichTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RichTextRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
