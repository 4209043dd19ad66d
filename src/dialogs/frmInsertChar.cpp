// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frmInsertChar.h"

#include "rtf/core/CodePage.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmInsertChar::TfrmInsertChar(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInsertChar"));
    setWindowTitle(QStringLiteral("Insert Character"));
    // A small tool window with a close button only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(FormFont());

    // Seven rows of 32 columns give 224 cells, exactly one for each code from 32 to 255.
    chars = new QTableWidget(Rows, Columns, this);
    chars->setObjectName(QStringLiteral("chars"));
    chars->horizontalHeader()->setVisible(false);
    chars->verticalHeader()->setVisible(false);
    // A minimum section size of 1 lets the sections shrink to the 20 by 30 pixel defaults set
    // next, which can be below the style's usual minimum.
    chars->horizontalHeader()->setMinimumSectionSize(1);
    chars->verticalHeader()->setMinimumSectionSize(1);
    chars->horizontalHeader()->setDefaultSectionSize(20);
    chars->verticalHeader()->setDefaultSectionSize(30);
    chars->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chars->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chars->setShowGrid(true);
    chars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chars->setSelectionMode(QAbstractItemView::SingleSelection);
    chars->setTabKeyNavigation(false);
    chars->setFont(font());
    connect(chars, &QTableWidget::cellDoubleClicked, this,
            [this] { guarded([this] { charsDblClick(); }, this); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chars);
    const int frame = 2 * chars->frameWidth();
    // With scroll bars off, the fixed size fits the grid exactly: 32 × 20 = 640 pixels wide and 7
    // × 30 = 210 pixels high, plus both frame edges.
    setFixedSize(Columns * 20 + frame, Rows * 30 + frame);
    FormCreate();
}

void TfrmInsertChar::FormCreate() {
    rtf::TCodePage cp1252(1252);
    for (int code = 32; code <= 255; ++code) {
        const char byte = char(code);
        QString text;
        // Each code is decoded as a single Windows-1252 byte.
        cp1252.Decode(&byte, 1, text);
        // The five codes the page leaves undefined stand for themselves, as
        // Windows maps them.
        if (text.size() != 1 || text.at(0) == QChar::ReplacementCharacter)
            text = QString(QChar(char16_t(code)));
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        // For example, code 65 gives index 33, which lands in row 1, column 1.
        const int index = code - 32;
        chars->setItem(index / Columns, index % Columns, item);
    }
    // Selecting the first cell, the space, gives the keyboard a starting cell.
    chars->setCurrentCell(0, 0);
}

void TfrmInsertChar::charsDblClick() {
    const QTableWidgetItem *item = chars->currentItem();
    // A double-click on an empty or missing cell leaves SelectedChar unchanged and the dialog
    // open.
    if (!item || item->text().isEmpty())
        return;
    SelectedChar = item->text().at(0);
    accept();
}
