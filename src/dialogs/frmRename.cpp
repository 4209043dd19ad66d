// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frmRename.h"

#include "dialogs/NamespaceField.h"
#include "topic/TopicOpener.h"
#include "topic/TopicViewer.h"
#include "topic/TopicWindow.h"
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

TfrmRename::TfrmRename(ITopicOpener &opener, QWidget *parent) : QDialog(parent), FOpener(opener) {
    setObjectName(QStringLiteral("frmRename"));
    setWindowTitle(QStringLiteral("Rename / Move Note"));
    // No buttons in the title bar: the dialog is left by its buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setFont(FormFont());

    auto wrapped = [this](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        label->setFixedWidth(281);
        return label;
    };
    // The wrapped labels share this fixed width, so the fixed-size layout can size each label's
    // height to fit its text.
    Label1 = wrapped("Label1", QStringLiteral("This let's you move a note to a different namespace "
                                              "and/or change it's name."));
    Label2 = wrapped("Label2",
                     QStringLiteral("If you want to move the note to a new namespace, simply type "
                                    "the new namespace name instead of selecting one from the drop "
                                    "down."));
    Label4 = wrapped("Label4", QStringLiteral("Be careful when using this function!"));
    // Only the warning label is bold; the font is copied from the label, so its size and family
    // stay the same.
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    Label6 = wrapped("Label6",
                     QStringLiteral("By renaming a note, you will invalidate all links to it. "
                                    "Those links are not updated so if you follow one of the old "
                                    "links later on, an empty note with the old title/namespace "
                                    "will be opened."));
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
    btnRename = new QPushButton(QStringLiteral("Rename"), this);
    btnRename->setObjectName(QStringLiteral("btnRename"));
    btnRename->setFixedSize(75, 25);
    btnRename->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0, 1, 2);
    grid->addWidget(Label4, 2, 0, 1, 2);
    grid->addWidget(Label6, 3, 0, 1, 2);
    grid->addWidget(Label3, 4, 0);
    grid->addWidget(cbNamespace, 4, 1);
    grid->addWidget(Label5, 5, 0);
    grid->addWidget(eTopicFile, 5, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnRename);
    grid->addLayout(buttons, 6, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(eTopicFile, cbNamespace);
    setTabOrder(cbNamespace, btnCancel);
    setTabOrder(btnCancel, btnRename);

    // Rename only ends the dialog; the rename itself runs in RenameTopic after exec returns
    // Accepted.
    connect(btnRename, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmRename::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // As in the other dialogs, only Qt-generated shows refill the namespaces; restoring a
    // minimised window does not.
    if (!event->spontaneous())
        guarded([this] { FormShow(); }, this);
}

void TfrmRename::FormShow() {
    eTopicFile->setFocus();
    FillNamespaceField(cbNamespace, FOpener.NotesStore());
}

void TfrmRename::RenameTopic(TTopicViewer *v) {
    // Home is refused before the dialog is shown, so nothing is stored for it.
    if (IsHomeTopic(v->TopicFile(), v->Namespace())) {
        ShowInformationBox(QStringLiteral("You can't rename Home."));
        return;
    }
    // The old reference and window are kept before anything changes, because they are needed after
    // the save to close the old tab.
    FOldNamespace = v->Namespace();
    FOldTitle = v->TopicFile();
    FOldWindow = v->TopicWindow();
    // The default namespace shows as an empty field, not as "Default".
    cbNamespace->setEditText(FOldNamespace);
    eTopicFile->setText(FOldTitle);
    // Cancel or Escape returns here with the topic untouched.
    if (exec() != QDialog::Accepted)
        return;

    const QString ns = NamespaceFromField(cbNamespace->currentText());
    // The field is updated to show the converted namespace.
    cbNamespace->setEditText(ns);
    const QString title = eTopicFile->text();
    // Letter case counts: changing only it is a rename.
    if (title == FOldTitle && ns == FOldNamespace)
        return;
    // The record keeps its id, content and position under the new name.
    v->SaveNote(title, ns);
    // When the viewer reported no window, there is no old tab to close.
    if (FOldWindow)
        FOldWindow->CloseTopic(ReferenceText(FOldNamespace, FOldTitle));
    // Save, then close, then open is the order that leaves a single tab under the new reference.
    FOpener.OpenReference(title, ns, false);
}
