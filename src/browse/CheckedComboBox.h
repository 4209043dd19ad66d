// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "browse/core/CheckedSelection.h"

#include <QComboBox>

class QAction;
class QMenu;
class QStandardItemModel;

// A combo box whose drop-down list holds items with check marks, and whose
// text is the selection text of TCheckedSelection: the checked names joined
// by "," in the order they were checked. Clicking an item (or Space on it)
// checks or unchecks it and keeps the list open; the list's context menu
// checks or unchecks them all. Every change of the text or of a mark raises
// Change.
class TCheckedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCheckedComboBox(QWidget *parent = nullptr);

    const TCheckedSelection &Selection() const { return FSelection; }
    QString Text() const { return FSelection.Text(); }
    void SetText(const QString &text);

    // Any change of the item list removes every mark and empties the text.
    void ClearItems();
    void SetItems(const QStringList &names);
    qsizetype ItemCount() const { return FSelection.Count(); }
    QString ItemName(qsizetype i) const { return FSelection.Item(i); }
    bool IsChecked(qsizetype i) const { return FSelection.IsChecked(i); }

    // As the user checks in the drop-down list. Raises "Too many items
    // selected" when the text would grow too long.
    void SetChecked(qsizetype i, bool checked);
    // As a program checks: a name in the text already leaves its item alone.
    void CheckItem(qsizetype i);
    // The context menu's commands: every item in order, until one fails.
    void SelectAll();
    void DeselectAll();

    QMenu *popChecks = nullptr;
    QAction *aSelectAll = nullptr;
    QAction *aDeselectAll = nullptr;

signals:
    void Change();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UserToggle(int row);
    void ShowMarks();

    TCheckedSelection FSelection;
    QStandardItemModel *FModel;
};
