// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frmNew.h"

#include "dialogs/NamespaceField.h"
#include "topic/TopicOpener.h"
#include "topic/core/TopicReference.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

// Only a reference to the opener is kept, so the opener must outlive this dialog.
TfrmNew::TfrmNew(ITopicOpener &opener, QWidget *parent) : QDialog(parent), FOpener(opener) {
    setObjectName(QStringLiteral("frmNew"));
    setWindowTitle(QStringLiteral("New Note"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(FormFont());

    // A fixed width lets a wrapped label work out its height, which the fixed-size layout needs.
    auto wrapped = [this](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        label->setFixedWidth(281);
        return label;
    };
    Label1 = wrapped("Label1", QStringLiteral("To create a new note, type it's title below."));
    Label2 = wrapped("Label2", QStringLiteral("If you want to create the note in a new namespace, "
                                              "type a new namespace name instead of selecting an "
                                              "existing one."));
    Label3 = new QLabel(QStringLiteral("Namespace"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    cbNamespace = new QComboBox(this);
    cbNamespace->setObjectName(QStringLiteral("cbNamespace"));
    SetUpNamespaceField(cbNamespace);
    cbNamespace->setFixedWidth(193);
    Label5 = new QLabel(QStringLiteral("Title"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    eTopicFile = new QLineEdit(this);
    eTopicFile->setObjectName(QStringLiteral("eTopicFile"));
    eTopicFile->setFixedWidth(193);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(75, 25);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFixedSize(75, 25);
    // As the default button, OK is pressed by Return from the title or namespace field.
    btnOK->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(cbNamespace, 2, 1);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(eTopicFile, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Tabbing starts at the title, then goes to the namespace, matching the focus FormShow gives.
    setTabOrder(eTopicFile, cbNamespace);
    setTabOrder(cbNamespace, btnCancel);
    setTabOrder(btnCancel, btnOK);

    // The dialog closes with OK even when opening the topic failed (the
    // error is shown): the button's result is set before its click handler.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        guarded([this] { btnOKClick(); }, this);
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmNew::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only shows that Qt itself generates, as from show() or exec(), refill the form. Spontaneous
    // ones from the window system, such as restoring a minimised window, leave the user's entries
    // alone.
    if (!event->spontaneous())
        guarded([this] { FormShow(); }, this);
}

void TfrmNew::FormShow() {
    eTopicFile->setFocus();
    // The title field keeps what was typed the last time.
    FillNamespaceField(cbNamespace, FOpener.NotesStore());
}

void TfrmNew::btnOKClick() {
    // The field's text goes through NamespaceFromField before it is passed on, the same conversion
    // the rename dialog applies.
    const QString ns = NamespaceFromField(cbNamespace->currentText());
    FOpener.OpenReference(eTopicFile->text(), ns, false);
}
