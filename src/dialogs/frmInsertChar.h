// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QDialog>

class QTableWidget;

// A table of the characters of the single-byte codes 32 to 255 (Windows-1252);
// a double-click on one closes the dialog with OK and keeps the character.
// One instance serves the whole run: it keeps the cell and the character
// chosen last between showings.
class TfrmInsertChar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInsertChar(QWidget *parent = nullptr);

    // The grid: 32 codes a row, so that each row holds one run of 32 codes
    // (32 to 63 in the first, 224 to 255 in the last), in 7 rows.
    static constexpr int Columns = 32;
    static constexpr int Rows = 7;

    QTableWidget *chars;
    // The character of the cell last double-clicked.
    QChar SelectedChar = QLatin1Char(' ');

private:
    void FormCreate();
    void charsDblClick();
};
