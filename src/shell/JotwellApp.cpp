// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/JotwellApp.h"

#include "shell/FirstPaintReport.h"
#include "shell/SignalQuit.h"
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QSystemTrayIcon>

namespace {

const char *const kAlreadyRunning =
    "Jotwell is already running.\n\nCheck the system tray for the Jotwell icon.";

// The end of every orderly run: the settings list goes back to its file.
int SaveSettingsAndEnd(int status) {
    if (!guarded([] { SaveSettings(); }))
        return status == 0 ? 1 : status;
    return status;
}

} // namespace

int RunJotwell(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Jotwell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Jotwell"));
    // Links the windows to the installed desktop entry (its icon and name in
    // the task list and the dock).
    QGuiApplication::setDesktopFileName(QStringLiteral("example.jotwell.Jotwell"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(JotwellIcon());
    ReportFirstTopicWindowPaint();

    // The settings are loaded before any window exists. A file that exists but
    // cannot be read is reported and left alone: writing defaults over it
    // would lose the user's choices.
    if (!guarded([] { LoadSettings(ExecutableFolder(), DocumentsFolderPath()); }))
        return 1;

    // Termination signals are held from here on, so that `kill` during start-up
    // still ends through the normal shutdown.
    TSignalQuit signalQuit;

    TSingleInstance instance;
    if (instance.AnotherIsRunning()) {
        // Without a tray the running instance would be out of reach: ask it to
        // come forward instead of pointing at an icon that is not there.
        if (!QSystemTrayIcon::isSystemTrayAvailable() && instance.AskRunningToShowHome())
            return SaveSettingsAndEnd(0);
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
                        QString::fromLatin1(kAlreadyRunning), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("AlreadyRunning"));
        // A termination signal closes the box like its OK button, so that the
        // end below (the settings file) still runs.
        QObject::connect(&signalQuit, &TSignalQuit::Received, &box,
                         [&box](int) { box.done(QMessageBox::Ok); });
        box.exec();
        return SaveSettingsAndEnd(0);
    }

    TfrmMain frmMain;
    QObject::connect(&signalQuit, &TSignalQuit::Received, &frmMain,
                     [&frmMain](int) { frmMain.EndSession(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &frmMain,
                     [&frmMain](QSessionManager &) { frmMain.EndSession(); });
    QObject::connect(&instance, &TSingleInstance::HomeRequested, &frmMain, [&frmMain] {
        if (!frmMain.Started() || frmMain.Closed())
            return;
        guarded([&frmMain] {
            // Hidden windows come back first: without a tray this is the way
            // back after Hide.
            if (frmMain.aUnhide->isEnabled())
                frmMain.aUnhideExecute();
            frmMain.aHomeExecute();
            frmMain.TrayIconClick();
        });
    });
    instance.Listen();

    switch (frmMain.FormCreate()) {
    case TfrmMain::TStartup::Cancelled:
        return SaveSettingsAndEnd(0);
    case TfrmMain::TStartup::Failed:
        return SaveSettingsAndEnd(1);
    case TfrmMain::TStartup::Started:
        break;
    }
    // The dialogs of the run, in the order the program has always made them.
    frmMain.frmSettings();
    frmMain.RenameDialog();
    frmMain.InsertCharDialog();
    frmMain.NewNoteDialog();
    const int status = QApplication::exec();
    return SaveSettingsAndEnd(status);
}
