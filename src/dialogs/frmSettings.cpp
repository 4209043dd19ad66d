// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frmSettings.h"

#include "dialogs/frmAbout.h"
#include "store/SettingKeys.h"
#include "store/Settings.h"
#include "topic/core/LinkRule.h"
#include "ui/Guarded.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmSettings::TfrmSettings(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Label1 = new QLabel(
        QStringLiteral("Double clicking a word or topic in the list opens the topic in:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbNewWindow = new QRadioButton(QStringLiteral("A new &window"), this);
    cbNewWindow->setObjectName(QStringLiteral("cbNewWindow"));
    cbNewTab = new QRadioButton(QStringLiteral("A new &tab of current window"), this);
    cbNewTab->setObjectName(QStringLiteral("cbNewTab"));
    Label2 = new QLabel(
        QStringLiteral("Hold down Alt while double clicking to invert this behavior."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    chkNamespaceWindows = new QCheckBox(
        QStringLiteral("Open topics from different &namespaces in seperate windows"), this);
    chkNamespaceWindows->setObjectName(QStringLiteral("chkNamespaceWindows"));
    chkLinkLetters = new QCheckBox(QStringLiteral("Links may use letters of every language"), this);
    chkLinkLetters->setObjectName(QStringLiteral("chkLinkLetters"));
    chkFetchNews = new QCheckBox(QStringLiteral("Fetch news at start-up"), this);
    chkFetchNews->setObjectName(QStringLiteral("chkFetchNews"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(cbNewWindow);
    layout->addWidget(cbNewTab);
    layout->addWidget(Label2);
    layout->addSpacing(8);
    layout->addWidget(chkNamespaceWindows);
    layout->addWidget(chkLinkLetters);
    layout->addWidget(chkFetchNews);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Escape and the title bar's close button cancel as well.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSettings::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); }, this);
}

void TfrmSettings::FormShow() {
    if (Settings().Value(SettingKeys::OpenTopic) == QStringLiteral("tab"))
        cbNewTab->setChecked(true);
    else
        cbNewWindow->setChecked(true);
    chkNamespaceWindows->setChecked(Settings().Value(SettingKeys::NamespaceWindows) ==
                                    QStringLiteral("yes"));
    chkLinkLetters->setChecked(LinkLettersFromValue(Settings().Value(SettingKeys::LinkLetters)) ==
                               TLinkLetters::Unicode);
    chkFetchNews->setChecked(TfrmAbout::FetchNewsAtStartup());
    // Start on the choice, so that Return presses OK.
    (cbNewTab->isChecked() ? cbNewTab : cbNewWindow)->setFocus();
}

void TfrmSettings::btnOKClick() {
    guarded(
        [this] {
            Settings().SetValue(SettingKeys::OpenTopic, cbNewWindow->isChecked()
                                                            ? QStringLiteral("window")
                                                            : QStringLiteral("tab"));
            Settings().SetValue(SettingKeys::NamespaceWindows, chkNamespaceWindows->isChecked()
                                                                   ? QStringLiteral("yes")
                                                                   : QStringLiteral("no"));
            // The key is written once the choice differs from the default, so
            // that a settings file that never had it stays as it was.
            const QString linkLetters = SettingKeys::LinkLetters;
            if (chkLinkLetters->isChecked() || Settings().HasKey(linkLetters))
                Settings().SetValue(linkLetters, LinkLettersValue(chkLinkLetters->isChecked()
                                                                      ? TLinkLetters::Unicode
                                                                      : TLinkLetters::Ascii));
            TfrmAbout::SetFetchNewsAtStartup(chkFetchNews->isChecked());
            SaveSettings();
        },
        this);
    // The choices are in effect even when the file could not be written; it is
    // written again when the program ends.
    accept();
}
