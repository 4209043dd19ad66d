// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DamagedDatabaseBox.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

TDamagedChoice AskAboutDamagedDatabase(const QString &message, const QString &damagedAside,
                                       const std::optional<QDateTime> &latestBackup) {
    // The backup time is formatted once, so the text and the button name the same moment.
    const QString when =
        latestBackup ? QLocale().toString(*latestBackup, QLocale::ShortFormat) : QString();
    QString text = message + QStringLiteral("\n\n");
    if (latestBackup)
        text += QStringLiteral("Open the latest backup: Jotwell opens a copy of the backup of "
                               "%1; the backup itself stays as it is. What was written since "
                               "then is not in it.\n")
                    .arg(when);
    else
        text += QStringLiteral("There is no backup of this file yet.\n");
    text += QStringLiteral("Recover what can be read: Jotwell builds a new notes file from every "
                           "topic it can still read, and tells you how many could not be read.\n\n"
                           "Either way the damaged file is kept, renamed to \"%1\". Nothing is "
                           "deleted.")
                .arg(QDir::toNativeSeparators(damagedAside));

    // No standard buttons; the buttons offered are added below in order.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text,
                    QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("DamagedDatabase"));
    QPushButton *openBackup = nullptr;
    // Without a backup, openBackup stays null and only Recover and Quit are offered.
    if (latestBackup) {
        openBackup = box.addButton(QStringLiteral("Open the latest backup (%1)").arg(when),
                                   QMessageBox::AcceptRole);
        openBackup->setObjectName(QStringLiteral("btnOpenBackup"));
    }
    QPushButton *recover =
        box.addButton(QStringLiteral("Recover what can be read"), QMessageBox::AcceptRole);
    recover->setObjectName(QStringLiteral("btnRecover"));
    QPushButton *quit = box.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
    quit->setObjectName(QStringLiteral("btnQuit"));
    // Enter picks the backup when there is one, else recovery.
    box.setDefaultButton(openBackup ? openBackup : recover);
    // Escape, and closing the box, count as Quit.
    box.setEscapeButton(quit);
    box.exec();
    // Checking openBackup first keeps a null pointer from matching when no button was clicked; any
    // outcome other than the two accept buttons returns Quit.
    if (openBackup && box.clickedButton() == openBackup)
        return TDamagedChoice::OpenBackup;
    if (box.clickedButton() == recover)
        return TDamagedChoice::Recover;
    return TDamagedChoice::Quit;
}
