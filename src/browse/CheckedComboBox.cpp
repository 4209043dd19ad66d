// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/CheckedComboBox.h"

#include "ui/Guarded.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

TCheckedComboBox::TCheckedComboBox(QWidget *parent)
    : QComboBox(parent), FModel(new QStandardItemModel(this)) {
    // The combo box shows this model; its rows follow FSelection's items by index, and ShowMarks
    // copies the check states into them.
    setModel(FModel);
    // A click on an item checks it; the combo box must not take it as a choice
    // that closes the list. Filters run newest first, so these come before the
    // list's own.
    view()->viewport()->installEventFilter(this);
    // The view is filtered too, so that Space toggles the current row instead of reaching the
    // list's own key handling.
    view()->installEventFilter(this);

    popChecks = new QMenu(this);
    popChecks->setObjectName(QStringLiteral("popChecks"));
    aSelectAll = popChecks->addAction(QStringLiteral("&Select all"));
    aSelectAll->setObjectName(QStringLiteral("aSelectAll"));
    aDeselectAll = popChecks->addAction(QStringLiteral("&Deselect all"));
    aDeselectAll->setObjectName(QStringLiteral("aDeselectAll"));
    connectGuarded(
        aSelectAll, &QAction::triggered, this, [this] { SelectAll(); }, this);
    connectGuarded(
        aDeselectAll, &QAction::triggered, this, [this] { DeselectAll(); }, this);
}

void TCheckedComboBox::SetText(const QString &text) {
    // FSelection.SetText reports whether anything changed, so setting the same text again neither
    // repaints nor raises Change.
    if (FSelection.SetText(text)) {
        update();
        emit Change();
    }
}

void TCheckedComboBox::ClearItems() {
    SetItems({});
}

void TCheckedComboBox::SetItems(const QStringList &names) {
    const bool hadText = !FSelection.Text().isEmpty();
    // Compared before SetItems replaces the list, because afterwards the two would always be
    // equal.
    const bool sameNames = names == FSelection.Items();
    FSelection.SetItems(names);
    if (sameNames) {
        // A refresh that found the same namespaces: only the marks go.
        ShowMarks();
        // The item change empties the text, so Change follows only when there was text to lose.
        if (hadText)
            emit Change();
        return;
    }
    // A different list rebuilds every row in FSelection's order, which ShowMarks and UserToggle
    // rely on when they use a row as an index.
    FModel->clear();
    for (const QString &name : names) {
        auto *item = new QStandardItem(name);
        // Checkable for the look; the marks are set here, never by the view.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        FModel->appendRow(item);
    }
    update();
    if (hadText)
        emit Change();
}

void TCheckedComboBox::SetChecked(qsizetype i, bool checked) {
    if (FSelection.SetChecked(i, checked)) {
        ShowMarks();
        emit Change();
    }
}

void TCheckedComboBox::CheckItem(qsizetype i) {
    if (FSelection.CheckItem(i)) {
        ShowMarks();
        emit Change();
    }
}

void TCheckedComboBox::SelectAll() {
    // Each item goes through SetChecked, so Change may be raised once for every item whose mark
    // changes.
    for (qsizetype i = 0; i < FSelection.Count(); ++i)
        SetChecked(i, true);
}

void TCheckedComboBox::DeselectAll() {
    for (qsizetype i = 0; i < FSelection.Count(); ++i)
        SetChecked(i, false);
}

void TCheckedComboBox::ShowMarks() {
    for (int row = 0; row < FModel->rowCount(); ++row) {
        // Only rows whose state differs are written, so unchanged rows raise no model change.
        const Qt::CheckState state = FSelection.IsChecked(row) ? Qt::Checked : Qt::Unchecked;
        QStandardItem *item = FModel->item(row);
        if (item->data(Qt::CheckStateRole).toInt() != state)
            item->setData(state, Qt::CheckStateRole);
    }
    update();
}

void TCheckedComboBox::UserToggle(int row) {
    // Rows outside the list, such as -1 from a click on empty space or from no current index, are
    // ignored.
    if (row < 0 || row >= FSelection.Count())
        return;
    guarded([&] { SetChecked(row, !FSelection.IsChecked(row)); }, this);
}

bool TCheckedComboBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == view()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // A left press returns false and reaches the view, which can still move its current row; a
        // right press or any double click returns true and is swallowed.
        case QEvent::MouseButtonDblClick:
            // Only the left button's release checks; nothing chooses an item.
            return static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton ||
                   event->type() == QEvent::MouseButtonDblClick;
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                UserToggle(view()->indexAt(mouse->position().toPoint()).row());
            else if (mouse->button() == Qt::RightButton)
                popChecks->exec(mouse->globalPosition().toPoint());
            // Every release is swallowed, whatever its button, so none reaches the view as a
            // choice that would close the list.
            return true;
        }
        default:
            break;
        }
    } else if (watched == view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Space is taken; other keys fall through, so arrow keys still move the current row.
        if (key->key() == Qt::Key_Space) {
            UserToggle(view()->currentIndex().row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TCheckedComboBox::paintEvent(QPaintEvent *) {
    // The box shows the selection text, not the current item.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With "b" checked before "a", the box shows "b,a" whatever item is current.
    option.currentText = FSelection.Text();
    // Cleared so that the current item's icon is not drawn beside the selection text.
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The label is drawn after the frame and arrow, with the same altered option.
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
