// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/frmMain.h"

#include "browse/frmTopicsList.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmFirstLaunch.h"
#include "dialogs/frmInsertChar.h"
#include "dialogs/frmNew.h"
#include "dialogs/frmRename.h"
#include "dialogs/frmSettings.h"
#include "search/core/SearchIndexer.h"
#include "search/frmSearch.h"
#include "shell/DamagedDatabaseBox.h"
#include "shell/core/StartupRules.h"
#include "shell/frmLog.h"
#include "store/BackupRotation.h"
#include "store/BackupWorker.h"
#include "store/Backups.h"
#include "store/DamagedDatabase.h"
#include "store/DatabaseLock.h"
#include "store/JournalRestore.h"
#include "store/MetaNames.h"
#include "store/NotesStore.h"
#include "store/Properties.h"
#include "store/PropertyKeys.h"
#include "store/SQLiteBackup.h"
#include "store/SQLiteDatabase.h"
#include "store/SettingKeys.h"
#include "store/Settings.h"
#include "store/TopicCache.h"
#include "store/Utils.h"
#include "topic/OpenReference.h"
#include "topic/Session.h"
#include "topic/TopicRegistry.h"
#include "topic/core/TopicReference.h"
#include "topic/frmTopic.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"
#include "ui/Icons.h"
#include "ui/MakeAction.h"
#include "ui/MenuButton.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <optional>
#include <utility>

TShellPaths TShellPaths::FromApplication() {
    return {ExecutableFolder(),
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)};
}

TfrmMain::TfrmMain(const TShellPaths &paths, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint), FPaths(paths),
      FTopicWindows(std::make_unique<TTopicRegistry>()) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Jotwell"));
    setGeometry(0, 0, 0, 0);
    CreateActions();
    CreateTray();

    // The deferred start-up step: its tick is handled by whichever event loop
    // runs first (the First Launch dialog's, when start-up shows it).
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    tCommit = new QTimer(this);
    tCommit->setObjectName(QStringLiteral("tCommit"));
    tCommit->setInterval(360000);
    connectGuarded(tCommit, &QTimer::timeout, this, [this] { tCommitTimer(); });
    tCommit->start();

    FBackups = new TBackupWorker(this);
    FBackups->OnFinished = [this](const TBackupWorker::TRequest &, const TBackupResult &result) {
        const bool manual = std::exchange(FManualBackup, false);
        guarded([&] { BackupFinished(manual, result); });
    };

    AskCopyPath = [] {
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save a copy as"),
                                            DocumentsFolderPath(),
                                            QStringLiteral("Jotwell Database (*.jdb)"));
    };
    qApp->installEventFilter(this);
}

TfrmMain::~TfrmMain() {
    qApp->removeEventFilter(this);
    FTopicsList.reset();
    StopSearchIndex();
    FTopicWindows.reset();
    // A run that ended without shutdown (a failed start-up) still closes the
    // store: it commits nothing new but its own cleanup.
    FStore.reset();
}

void TfrmMain::CreateActions() {
    // The program's commands: every window of the program carries them, and
    // their shortcuts work in whichever is active.
    auto make = [this](const char *name, const QString &caption, const QString &hint,
                       const QKeySequence &shortcut, int icon) {
        return MakeAction(this, name, caption, hint, shortcut,
                          icon >= 0 ? ImageListIcon(icon) : QIcon(), Qt::ApplicationShortcut);
    };
    const QString none;
    aHome = make("aHome", QStringLiteral("&Home"), none, {}, 30);
    aTopicList =
        make("aTopicList", QStringLiteral("&Topic List"), QStringLiteral("Show the topic list."),
             QKeySequence(Qt::CTRL | Qt::Key_T), 14);
    aSearch = MakeAction(this, "aSearch", QStringLiteral("&Search..."),
                         QStringLiteral("Search the text of all notes."),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                         ActionIcon(QStringLiteral("aSearch")), Qt::ApplicationShortcut);
    aTagManager =
        make("aTagManager", QStringLiteral("&Tag Manager..."),
             QStringLiteral("Show the tag manager."), QKeySequence(Qt::CTRL | Qt::Key_G), 21);
    aHide = make("aHide", QStringLiteral("&Hide"), none, QKeySequence(Qt::CTRL | Qt::Key_H), -1);
    aUnhide =
        make("aUnhide", QStringLiteral("Un&hide"), none, QKeySequence(Qt::CTRL | Qt::Key_H), -1);
    aUnhide->setVisible(false);
    aUnhide->setEnabled(false);
    aShowLog = make("aShowLog", QStringLiteral("&Show Log"), none, {}, -1);
    aShowLog->setCheckable(true);
    aSettings = make("aSettings", QStringLiteral("&Settings..."),
                     QStringLiteral("General settings for this notes store."), {}, 13);
    aAbout = make("aAbout", QStringLiteral("&About..."), none, QKeySequence(Qt::Key_F1), 15);
    aReleaseNotes = make("aReleaseNotes", QStringLiteral("&Release Notes"), none, {}, 31);
    aQuit = make("aQuit", QStringLiteral("&Quit"), QStringLiteral("Shut down Jotwell."), {}, -1);

    auto bind = [this](QAction *action, void (TfrmMain::*handler)()) {
        connectGuarded(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind(aHome, &TfrmMain::aHomeExecute);
    bind(aTopicList, &TfrmMain::aTopicListExecute);
    bind(aSearch, &TfrmMain::aSearchExecute);
    // aTagManager is bound to nothing: choosing it does nothing.
    bind(aHide, &TfrmMain::aHideExecute);
    bind(aUnhide, &TfrmMain::aUnhideExecute);
    bind(aShowLog, &TfrmMain::aShowLogExecute);
    bind(aSettings, &TfrmMain::aSettingsExecute);
    bind(aAbout, &TfrmMain::aAboutExecute);
    bind(aReleaseNotes, &TfrmMain::aReleaseNotesExecute);
    bind(aQuit, &TfrmMain::aQuitExecute);
}

void TfrmMain::CreateTray() {
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    popMenu->setToolTipsVisible(true);
    popMenu->addAction(aHome);
    popMenu->addSeparator();
    popMenu->addAction(aTopicList);
    popMenu->addAction(aSearch);
    popMenu->addAction(aTagManager);
    popMenu->addAction(aHide);
    popMenu->addAction(aUnhide);
    popMenu->addAction(aShowLog);
    popMenu->addAction(aSettings);
    popMenu->addSeparator();
    popMenu->addAction(aAbout);
    popMenu->addAction(aReleaseNotes);
    popMenu->addSeparator();
    popMenu->addAction(aQuit);

    TrayIcon = new QSystemTrayIcon(JotwellIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("Jotwell"));
    connectGuarded(TrayIcon, &QSystemTrayIcon::activated, this,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                       if (FTrayResponsive && reason == QSystemTrayIcon::Trigger)
                           TrayIconClick();
                   });
    TrayIcon->show();
}

void TfrmMain::SetTrayResponsive(bool responsive) {
    FTrayResponsive = responsive;
    // Without a menu a right click opens nothing, and the click handler checks
    // the flag: the icon is inert until start-up has finished.
    TrayIcon->setContextMenu(responsive ? popMenu : nullptr);
}

// ---- Activity log ---------------------------------------------------------

void TfrmMain::EnsureLogWindow() {
    if (FLogWindow)
        return;
    FLogWindow = new TfrmLog(this);
    connect(FLogWindow, &TfrmLog::Hidden, this, [this] { aShowLog->setChecked(false); });
}

void TfrmMain::LogMessage(const QString &message) {
    EnsureLogWindow();
    // A log file that cannot be written does not silence the log: the window
    // still gets every line.
    LogFile.Add(TLogFile::TimeText(QDateTime::currentDateTime()), QString(), message);
    FLogWindow->AddLine(message);
}

// ---- Start-up --------------------------------------------------------------

TfrmMain::TStartup TfrmMain::FormCreate() {
    FStarting = true;
    TStartup result = TStartup::Failed;
    const bool ran = guarded([this, &result] {
        // A failed step stops the deferred step as well, before the error box
        // runs an event loop in which it would tick and show a second box.
        auto stopTimer = qScopeGuard([this] { Timer1->stop(); });
        // Our own main window never shows, so there is no taskbar entry to hide.
        LogFile.SetFileName(LogFilePath(FPaths.ExeDir, FPaths.DataDir));
        LogMessage(QStringLiteral("========= Jotwell starting up ========="));
        resize(0, 0);

        // The About box's news goes out once the first windows are on screen
        // (unless the user turned that off): the network layer and its
        // plugins load then, not before the first paint. Opening the box
        // sooner sends it at once.
        QTimer::singleShot(NewsDelayMs, this, [this] { guarded([this] { StartNewsRequest(); }); });

        std::optional<ESQLiteException> damage;
        try {
            if (!ChooseAndOpenDatabase()) {
                result = TStartup::Cancelled;
                return;
            }
            CheckDamageFoundLastRun();
            OpenAndRestore();
        } catch (const ESQLiteException &e) {
            if (!e.IsDamagedFile() || FDatabasePath.isEmpty())
                throw;
            damage = e;
        }
        // A damaged file: the user chooses a way on, and start-up goes on
        // with the file that takes its place.
        while (damage) {
            if (!HandleDamagedDatabase(*damage)) {
                result = TStartup::Cancelled;
                return;
            }
            damage.reset();
            try {
                OpenStore();
                OpenAndRestore();
            } catch (const ESQLiteException &e) {
                if (!e.IsDamagedFile())
                    throw;
                damage = e;
            }
        }
        ApplyListVisible();
        SetTrayResponsive(true);
        FStarted = true;
        StartSearchIndex();
        result = TStartup::Started;
        stopTimer.dismiss();
    });
    FStarting = false;
    if (!ran)
        return TStartup::Failed;
    if (result == TStartup::Started && FQuitRequested)
        QTimer::singleShot(0, this, [this] { aQuitExecute(); });
    return result;
}

bool TfrmMain::ChooseAndOpenDatabase() {
    const TDatabaseChoice choice =
        ::ChooseDatabase(FPaths.ExeDir, Settings().Value(SettingKeys::Database));
    if (choice.Source != TDatabaseSource::FirstLaunch) {
        FDatabasePath = choice.Path;
        OpenStore();
        return true;
    }
    LogMessage(QStringLiteral("Database value needs to be set"));
    // The choice is written to the settings only once its file has opened: a
    // file that is not a notes database is shown as an error and the dialog
    // asks again, instead of making every later start fail.
    for (;;) {
        TfrmFirstLaunch dialog(DocumentsFolderPath());
        connect(this, &TfrmMain::EndSessionDuringStartup, &dialog, &QDialog::reject);
        if (dialog.exec() != QDialog::Accepted || FQuitRequested) {
            LogMessage(QStringLiteral("    User canceled select dialog"));
            return false;
        }
        LogMessage(QStringLiteral("    Setting database to ") + dialog.FileName);
        FDatabasePath = dialog.FileName;
        const bool opened = guarded([this] {
            try {
                OpenStore();
            } catch (const ESQLiteException &e) {
                if (!e.IsDamagedFile())
                    throw;
                // A file just chosen that SQLite cannot read is most likely
                // some other file: another choice is the way on.
                LogMessage(QStringLiteral("    Not a readable notes file: ") + e.Detail());
                throw std::runtime_error(
                    QStringLiteral("\"%1\" is not a notes file Jotwell can read (SQLite: %2). "
                                   "Choose another file.")
                        .arg(QDir::toNativeSeparators(FDatabasePath),
                             TSQLiteDatabase::ResultText(e.Code()))
                        .toStdString());
            }
        });
        if (!opened)
            continue;
        Settings().SetValue(SettingKeys::Database, dialog.FileName);
        return true;
    }
}

void TfrmMain::OpenStore() {
    LogMessage(VolumeSerial(VolumeRootOf(FDatabasePath)));
    LogMessage(QStringLiteral("Attempting to open NotesStore at ") + FDatabasePath);
    const QString starter = ShippedFilePath(FPaths.ExeDir, QStringLiteral("Default.jdb"));
    if (!QFileInfo::exists(FDatabasePath) && QFileInfo::exists(starter)) {
        LogMessage(QStringLiteral(
            "Database does not exist, copying Default.jdb to the new database file."));
        QFile::copy(starter, FDatabasePath); // never overwrites; the result is not needed
    }
    // A second program on the same file would lose its work at its commit.
    auto lock = std::make_unique<TDatabaseLock>(FDatabasePath);
    // The topic cache spares start-up and quit a read of the whole topic table.
    FStore = std::make_unique<TNotesStore>(FDatabasePath, TTopicCache::FileFor(FDatabasePath));
    FDatabaseLock = std::move(lock);
    FStoreOpened = true;
    // The views that show what the store holds subscribe to its events
    // themselves: the Home window's overview when it is made, and the topic
    // list.
    FStore->OnShowMessage = [](const QString &message) { ShowErrorBox(message); };
    FStore->OnTransactionLost = [this](int, const QString &detail) { TransactionLost(detail); };
    // Damage found while the program runs is logged, and its ways out are
    // offered at the next start (during start-up they are offered at once).
    FStore->OnDamaged = [this](const ESQLiteException &e) {
        if (FStarted)
            MarkDamaged(e);
    };
    // Saves come with every checkpoint, changed or not; a changed text was
    // journalled (WriteJournal) before it was saved.
    FChangeWatch = FStore->Events().Subscribe([this](const TStoreEvent &event) {
        if (event.Kind != TStoreEvent::TKind::SaveTopic)
            FChangedSinceBackup = true;
    });
}

void TfrmMain::OpenAndRestore() {
    OpenJournal();
    LoadProperties();
    CreateTopicList();
    LogMessage(QStringLiteral("Restoring sessing"));
    RestoreSession();
    // A run that ended without its backup (killed, or backups turned on
    // since) left changes that no backup holds yet.
    if (TBackupSettings::FromSettings().Enabled) {
        const QList<TBackupFile> backups = ListBackups(BackupFolder(), FDatabasePath);
        FChangedSinceBackup =
            backups.isEmpty() || QFileInfo(FDatabasePath).lastModified() > backups.first().Taken;
    }
}

void TfrmMain::CheckDamageFoundLastRun() {
    if (Settings().Value(SettingKeys::DamagedDatabase) != FDatabasePath)
        return;
    LogMessage(QStringLiteral("The last run found the notes file damaged; checking it"));
    const QString report = QuickCheck(FDatabasePath);
    if (report == QStringLiteral("ok")) {
        Settings().SetValue(SettingKeys::DamagedDatabase, QString());
        return;
    }
    throw ESQLiteException(
        TNotesStore::DamagedFileMessage(FDatabasePath, ESQLiteException::Corrupt, false),
        ESQLiteException::Corrupt, QStringLiteral("PRAGMA quick_check: ") + report);
}

void TfrmMain::MarkDamaged(const ESQLiteException &damage) {
    LogMessage(QStringLiteral("The notes file is damaged: ") + damage.Detail());
    // The next start offers the ways out; the message the user sees says so.
    Settings().SetValue(SettingKeys::DamagedDatabase, FDatabasePath);
    guarded([] { SaveSettings(); });
}

void TfrmMain::AbandonOpenedStore() {
    // Nothing was changed by hand yet: the windows go without saving, and the
    // damaged file is left as it is (the journal keeps what it held).
    FChangeWatch.Reset();
    FTopicWindows.reset();
    FTopicWindows = std::make_unique<TTopicRegistry>();
    FJournal.reset();
    if (FStore)
        FStore->CloseWithoutSaving();
    StopSearchIndex();
    FStore.reset();
    FDatabaseLock.reset();
    FStoreOpened = false;
}

bool TfrmMain::HandleDamagedDatabase(const ESQLiteException &damage) {
    LogMessage(QStringLiteral("The notes file is damaged: ") + damage.Detail());
    AbandonOpenedStore();
    // The deferred start-up step waits for the file that takes this one's
    // place: the box's event loop would run it with no store.
    const bool deferredStepDue = Timer1->isActive();
    Timer1->stop();
    for (;;) {
        const QList<TBackupFile> backups = ListBackups(BackupFolder(), FDatabasePath);
        const std::optional<QDateTime> latest =
            backups.isEmpty() ? std::nullopt : std::optional<QDateTime>(backups.first().Taken);
        const TDamagedChoice choice = AskAboutDamagedDatabase(
            QString::fromUtf8(damage.what()), DamagedAsideName(FDatabasePath), latest);
        if (choice == TDamagedChoice::Quit) {
            LogMessage(QStringLiteral("    User chose to quit"));
            return false;
        }
        QString told;
        const bool done = guarded([&] {
            // A second program must not open the file while it is replaced.
            TDatabaseLock lock(FDatabasePath);
            if (choice == TDamagedChoice::OpenBackup) {
                const QString backup = QDir(BackupFolder()).filePath(backups.first().FileName);
                LogMessage(QStringLiteral("    Opening a copy of the backup ") + backup);
                const QString aside = ReplaceWithBackupCopy(FDatabasePath, backup);
                LogMessage(QStringLiteral("    The damaged file was kept as ") + aside);
                told = QStringLiteral("Jotwell opened a copy of the backup of %1.\n\nThe "
                                      "damaged file is kept as \"%2\".")
                           .arg(QLocale().toString(backups.first().Taken, QLocale::ShortFormat),
                                QDir::toNativeSeparators(aside));
            } else {
                LogMessage(QStringLiteral("    Recovering what can be read"));
                const TRecoveredDatabase recovered = ReplaceWithRecovered(FDatabasePath);
                const TRecoveredTable &topics = recovered.Report.Topics;
                LogMessage(QStringLiteral("    Recovered %1 topics, %2%3 lost; the damaged file "
                                          "was kept as %4")
                               .arg(topics.Saved)
                               .arg(topics.Lost)
                               .arg(topics.TailLost ? QStringLiteral(" or more") : QString(),
                                    recovered.DamagedAside));
                told = RecoveryReportText(recovered);
            }
        });
        if (!done)
            continue; // the error was shown; the file is as it was: ask again
        Settings().SetValue(SettingKeys::DamagedDatabase, QString());
        // Shown once start-up is over, so that it waits for nobody.
        QTimer::singleShot(0, this, [told] { ShowInformationBox(told); });
        if (deferredStepDue)
            Timer1->start();
        return true;
    }
}

void TfrmMain::LoadProperties() {
    TPropertiesList &properties = CreateProperties();
    if (const auto text = FStore->GetMetaValue(MetaNames::Properties))
        properties.SetText(QString::fromUtf8(*text));
}

void TfrmMain::CreateTopicList() {
    // It reads its "list." keys from the properties list, loaded just before.
    FTopicsList = std::make_unique<TfrmTopicsList>(*this);
}

void TfrmMain::RestoreSession() {
    ::RestoreSession(*FStore, [this] { return NewTopicWindow(); });
}

void TfrmMain::ApplyListVisible() {
    TPropertiesList &properties = *Properties();
    const QString key = PropertyKeys::ListVisible;
    if (properties.Value(key).isEmpty())
        properties.SetValue(key, QStringLiteral("false"));
    if (ReadBooleanText(properties.Value(key))) {
        FTopicsList->show();
        FTopicsList->raise();
    }
}

// ---- Deferred start-up step and the open-topic operation --------------------

void TfrmMain::Timer1Timer() {
    Timer1->stop();
    hide();
    TPropertiesList *properties = Properties();
    if (properties && !properties->Value(PropertyKeys::ActiveWindow).isEmpty())
        OpenReference(properties->Value(PropertyKeys::ActiveWindow), QString(), false);
}

void TfrmMain::OpenReference(const QString &ref, const QString &ns, bool newWindow) {
    OpenTopicReference(ref, ns, newWindow, [this] { return NewTopicWindow(); });
}

TfrmTopic *TfrmMain::NewTopicWindow() {
    TfrmTopic *window = FTopicWindows->NewWindow(*this);
    AddProgramMenu(window);
    return window;
}

void TfrmMain::AddProgramMenu(TfrmTopic *window) {
    // Without a system tray (GNOME's own desktop) the tray menu is out of
    // reach: every topic window then carries it as a menu button instead.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        AddMenuButton(window->tbEdit, popMenu, "tbProgramMenu", QStringLiteral("Jotwell menu"));
}

TNotesStore &TfrmMain::NotesStore() {
    if (!FStore)
        throw std::runtime_error("The notes store is not open.");
    return *FStore;
}

void TfrmMain::CommitStore() {
    TNotesStore &store = NotesStore();
    if (FWriteBackDue)
        WriteBackJournalNow();
    store.Checkpoint();
    if (!FJournal)
        return;
    try {
        FJournal->CommitSucceeded();
    } catch (const std::exception &e) {
        // The notes are committed; entries left behind hold what the file
        // holds now, and a restore finds that and writes nothing.
        LogMessage(QStringLiteral("Recovery journal: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::TransactionLost(const QString &detail) {
    // The user is told in plain words by the error that follows; the log
    // keeps what SQLite said.
    LogMessage(QStringLiteral("The open transaction was rolled back: ") + detail);
    FWriteBackDue = true;
    try {
        WriteBackJournalNow();
    } catch (const std::exception &e) {
        // Tried again before the next commit.
        LogMessage(QStringLiteral("Writing back failed, will try again: ") +
                   QString::fromUtf8(e.what()));
    }
}

void TfrmMain::WriteBackJournalNow() {
    const int written = FJournal ? WriteBackJournal(NotesStore(), *FJournal) : 0;
    FWriteBackDue = false;
    LogMessage(QStringLiteral("Wrote back %1 topics from the recovery journal").arg(written));
}

void TfrmMain::OpenJournal() {
    try {
        FJournal = std::make_unique<TRecoveryJournal>(FDatabasePath);
    } catch (const std::exception &e) {
        // Jotwell still works without it, as it did before journals existed.
        LogMessage(QStringLiteral("Recovery journal unavailable: ") + QString::fromUtf8(e.what()));
        FJournalFailureShown = true;
        ShowErrorBox(QStringLiteral("Jotwell cannot keep a recovery file beside your notes:\n%1"
                                    "\n\nYour notes are saved as usual; a crash loses what was "
                                    "typed since the last save.")
                         .arg(QString::fromUtf8(e.what())));
        return;
    }
    QStringList lines;
    if (!FJournal->SetAsideFile().isEmpty()) {
        LogMessage(QStringLiteral("Unreadable recovery journal kept as ") +
                   FJournal->SetAsideFile());
        lines << QStringLiteral("A recovery file that could not be read was kept as \"%1\".")
                     .arg(QDir::toNativeSeparators(FJournal->SetAsideFile()));
    }
    if (FJournal->HasEntries()) {
        LogMessage(QStringLiteral("Restoring from the recovery journal"));
        const QList<TRecoveredTopic> recovered = RestoreFromJournal(*FStore, *FJournal);
        if (!recovered.isEmpty())
            lines << QStringLiteral("Jotwell did not end properly last time. What you had typed "
                                    "was recovered:");
        for (const TRecoveredTopic &topic : recovered) {
            const QString ref = ReferenceText(topic.Namespace, topic.Title);
            const QString as = ReferenceText(topic.Namespace, topic.RestoredAs);
            LogMessage(topic.IntoOriginal
                           ? QStringLiteral("  Recovered ") + ref
                           : QStringLiteral("  Recovered ") + ref + QStringLiteral(" as ") + as);
            lines << (topic.IntoOriginal ? QStringLiteral("  %1").arg(ref)
                                         : QStringLiteral("  %1, saved as \"%2\" because the "
                                                          "note was changed elsewhere")
                                               .arg(ref, as));
        }
    }
    if (!lines.isEmpty()) {
        // Shown once start-up is over, so that it waits for nobody.
        const QString text = lines.join(QLatin1Char('\n'));
        QTimer::singleShot(0, this, [text] { ShowInformationBox(text); });
    }
}

void TfrmMain::WriteJournal(const TRecoveryJournal::TEntry &entry) {
    // Every edit of a topic comes through here first.
    FChangedSinceBackup = true;
    if (!FJournal)
        return;
    try {
        FJournal->Write(entry);
    } catch (const std::exception &e) {
        // Typing goes on; the notes are still saved as usual. Said once.
        if (FJournalFailureShown)
            return;
        FJournalFailureShown = true;
        LogMessage(QStringLiteral("Recovery journal: ") + QString::fromUtf8(e.what()));
        ShowErrorBox(QStringLiteral("Jotwell cannot write its recovery file:\n%1\n\nYour notes "
                                    "are saved as usual; a crash loses what was typed since the "
                                    "last save.")
                         .arg(QString::fromUtf8(e.what())));
    }
}

QFont TfrmMain::MainFormFont() const {
    return font();
}

void TfrmMain::aHomeExecute() {
    OpenReference(QStringLiteral("Home"), QString(), false);
}

void TfrmMain::StartSearchIndex() {
    // Never a reason to stop the program: without an index the search finds
    // nothing and says why in the log.
    try {
        FSearchIndexer = std::make_unique<TSearchIndexer>(
            *FStore, TSearchIndex::CacheFileFor(FDatabasePath), LinkLettersSetting(),
            [this](const QString &line) { LogMessage(line); });
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Search index not started: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::StopSearchIndex() {
    FSearch.reset();
    FSearchIndexer.reset();
}

void TfrmMain::aSearchExecute() {
    // What the open topics hold now is what the user looks for: it goes into
    // the store's open transaction (not committed), and from there into the
    // index.
    if (FStore)
        SaveAllTopicWindows();
    if (!FSearch)
        FSearch = std::make_unique<TfrmSearch>(*this);
    FSearch->ShowSearch();
}

void TfrmMain::aTopicListExecute() {
    if (!FTopicsList)
        FTopicsList = std::make_unique<TfrmTopicsList>(*this);
    FTopicsList->show();
    FTopicsList->raise();
    FTopicsList->activateWindow();
}

void TfrmMain::RefreshVisibleTopicList() {
    if (!FTopicsList)
        return;
    FTopicsList->ForgetTopics();
    if (FTopicsList->isVisible())
        FTopicsList->RefreshList();
}

// ---- Window list, Hide and Unhide ----------------------------------------------

TfrmTopic *TfrmMain::ActiveTopicWindow() const {
    // Only a topic window that is active now counts: when none is, shutdown
    // removes "active.window" and Unhide brings no particular window forward.
    return FTopicWindows->ActiveTopicWindow();
}

void TfrmMain::aHideExecute() {
    FLastActiveTopic = ActiveTopicWindow();
    aHide->setVisible(false);
    aHide->setEnabled(false);
    aUnhide->setVisible(true);
    aUnhide->setEnabled(true);
    for (TfrmTopic *w : FTopicWindows->AllTopicWindows())
        if (w->isVisible())
            w->hide();
}

void TfrmMain::aUnhideExecute() {
    aHide->setVisible(true);
    aHide->setEnabled(true);
    aUnhide->setVisible(false);
    aUnhide->setEnabled(false);
    const QList<TfrmTopic *> windows = FTopicWindows->AllTopicWindows();
    for (TfrmTopic *w : windows) {
        if (w->isVisible())
            continue;
        w->show();
        w->raise();
        w->activateWindow();
    }
    if (FLastActiveTopic && windows.contains(FLastActiveTopic)) {
        FLastActiveTopic->show();
        FLastActiveTopic->raise();
        FLastActiveTopic->activateWindow();
    }
}

// ---- Checkpoint ------------------------------------------------------------------

void TfrmMain::tCommitTimer() {
    LogMessage(QStringLiteral("Checkpoint..."));
    if (FStore) {
        SaveAllTopicWindows();
        CommitStore();
    }
    LogMessage(QStringLiteral("Checkpoint finished."));
    // Once a day, right after a commit, so that the copy holds everything.
    if (FStore && BackupDue())
        StartBackup(false);
}

// ---- Backups ---------------------------------------------------------------------

QString TfrmMain::BackupFolder() const {
    return BackupFolderFor(FDatabasePath, TBackupSettings::FromSettings().Folder, FPaths.DataDir);
}

bool TfrmMain::BackupDue() const {
    if (!TBackupSettings::FromSettings().Enabled || FBackups->Running())
        return false;
    const QList<TBackupFile> backups = ListBackups(BackupFolder(), FDatabasePath);
    return backups.isEmpty() ||
           backups.first().Taken.secsTo(QDateTime::currentDateTime()) >= 24 * 60 * 60;
}

void TfrmMain::StartBackup(bool manual) {
    if (FDatabasePath.isEmpty() || !FStore)
        return;
    if (FBackups->Running()) {
        if (manual)
            ShowInformationBox(QStringLiteral("A backup is being made right now."));
        return;
    }
    const TBackupSettings settings = TBackupSettings::FromSettings();
    const QString folder = BackupFolder();
    LogMessage(QStringLiteral("Backup to ") + folder + QStringLiteral("..."));
    FManualBackup = manual;
    // The copy holds what is committed: a manual backup saves and commits
    // first (the daily one comes right after a checkpoint).
    if (manual) {
        SaveAllTopicWindows();
        CommitStore();
    }
    FChangedSinceBackup = false;
    FBackups->Start({FDatabasePath, folder, settings.Daily, settings.Weekly, true});
}

void TfrmMain::BackupFinished(bool manual, const TBackupResult &result) {
    // A backup that ends while the program ends is told in the log only:
    // nobody may be there to answer a box.
    if (FClosed)
        manual = false;
    for (const QString &removed : result.Removed)
        LogMessage(QStringLiteral("  Old backup removed: ") + removed);
    if (!result.Error.isEmpty()) {
        FChangedSinceBackup = true;
        LogMessage(QStringLiteral("Backup failed: ") + result.Error);
        // Said once a run (or whenever asked for); Jotwell works on without it.
        if (!FClosed && (manual || !std::exchange(FBackupFailureShown, true)))
            ShowErrorBox(QStringLiteral("Jotwell could not make a backup of your notes:\n%1\n\n"
                                        "Your notes are saved as usual.")
                             .arg(result.Error));
        return;
    }
    if (result.Damaged()) {
        FChangedSinceBackup = true;
        const ESQLiteException damage(
            TNotesStore::DamagedFileMessage(FDatabasePath, ESQLiteException::Corrupt, true),
            ESQLiteException::Corrupt, QStringLiteral("PRAGMA quick_check: ") + result.CheckReport);
        MarkDamaged(damage);
        if (!FClosed)
            ShowErrorBox(QString::fromUtf8(damage.what()));
        return;
    }
    LogMessage(QStringLiteral("Backup finished: ") + result.File);
    if (manual)
        ShowInformationBox(QStringLiteral("Your notes were backed up to \"%1\".")
                               .arg(QDir::toNativeSeparators(result.File)));
}

void TfrmMain::BackupAtExit() {
    // The store is closed and everything committed: the copy is taken here,
    // while the program still holds the file's lock.
    FBackups->Wait();
    const TBackupSettings settings = TBackupSettings::FromSettings();
    if (!settings.Enabled || !FChangedSinceBackup)
        return;
    const QString folder = BackupFolder();
    LogMessage(QStringLiteral("Backup to ") + folder + QStringLiteral("..."));
    const TBackupResult result =
        MakeBackup(FDatabasePath, folder, settings.Daily, settings.Weekly, true);
    for (const QString &removed : result.Removed)
        LogMessage(QStringLiteral("  Old backup removed: ") + removed);
    if (!result.Error.isEmpty())
        LogMessage(QStringLiteral("Backup failed: ") + result.Error);
    else if (result.Damaged())
        MarkDamaged(ESQLiteException(QStringLiteral("damaged"), ESQLiteException::Corrupt,
                                     QStringLiteral("PRAGMA quick_check: ") + result.CheckReport));
    else
        LogMessage(QStringLiteral("Backup finished: ") + result.File);
}

void TfrmMain::SaveAllTopicWindows() {
    // Hidden windows included; an error ends the checkpoint at that window.
    for (TfrmTopic *window : FTopicWindows->AllTopicWindows())
        window->Save();
}

// ---- Tray ------------------------------------------------------------------------

QWidget *TfrmMain::UppermostWindow() const {
    auto usable = [this](QWidget *w) {
        return w && w != this && w->isWindow() && w->isVisible() && w->isEnabled() &&
               w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
    };
    auto onTop = [](QWidget *w) { return bool(w->windowFlags() & Qt::WindowStaysOnTopHint); };
    QWidget *stayOnTop = nullptr;
    const QList<QWidget *> activated = FTopicWindows->ActivationOrder();
    for (qsizetype i = activated.size() - 1; i >= 0; --i) {
        QWidget *w = activated.at(i);
        if (!usable(w))
            continue;
        if (!onTop(w))
            return w;
        if (!stayOnTop)
            stayOnTop = w;
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!usable(w))
            continue;
        if (!onTop(w))
            return w;
        if (!stayOnTop)
            stayOnTop = w;
    }
    return stayOnTop;
}

void TfrmMain::TrayIconClick() {
    if (QWidget *w = UppermostWindow()) {
        w->raise();
        w->activateWindow();
    }
}

// ---- Commands ---------------------------------------------------------------------

void TfrmMain::aShowLogExecute() {
    // Triggering the checkable action has already inverted its check state.
    EnsureLogWindow();
    if (aShowLog->isChecked()) {
        FLogWindow->show();
        FLogWindow->raise();
    } else {
        FLogWindow->hide();
    }
}

TfrmSettings *TfrmMain::frmSettings() {
    if (!FSettings) {
        FSettings = std::make_unique<TfrmSettings>();
        FSettings->BackupFolderFor = [this](const QString &chosen) {
            return BackupFolderFor(FDatabasePath, chosen, FPaths.DataDir);
        };
        FSettings->OnBackupNow = [this] { StartBackup(true); };
    }
    return FSettings.get();
}

TfrmInsertChar *TfrmMain::InsertCharDialog() {
    if (!FInsertChar)
        FInsertChar = std::make_unique<TfrmInsertChar>();
    return FInsertChar.get();
}

TfrmRename *TfrmMain::RenameDialog() {
    if (!FRename)
        FRename = std::make_unique<TfrmRename>(*this);
    return FRename.get();
}

TfrmNew *TfrmMain::NewNoteDialog() {
    if (!FNew)
        FNew = std::make_unique<TfrmNew>(*this);
    return FNew.get();
}

void TfrmMain::aSettingsExecute() {
    frmSettings()->exec();
}

void TfrmMain::StartNewsRequest() {
    if (!FNews)
        FNews = new TNewsRequest(
            TfrmAbout::FetchNewsAtStartup() ? TfrmAbout::NewsAddress() : QUrl(), this);
}

TfrmAbout *TfrmMain::frmAbout() {
    StartNewsRequest();
    if (!FAbout && FNews) {
        FAbout = new TfrmAbout(FNews, this);
        FAbout->OnReleaseNotes = [this] { aReleaseNotes->trigger(); };
    }
    return FAbout;
}

void TfrmMain::aAboutExecute() {
    if (TfrmAbout *about = frmAbout(); about && !about->isVisible())
        about->exec();
}

void TfrmMain::aReleaseNotesExecute() {
    OpenWithDesktop(
        QUrl::fromLocalFile(ShippedFilePath(FPaths.ExeDir, QStringLiteral("ReleaseNotes.html"))));
}

void TfrmMain::AddShortcutsTo(QWidget *window) {
    window->addActions({aHome, aTopicList, aSearch, aTagManager, aHide, aUnhide, aShowLog,
                        aSettings, aAbout, aReleaseNotes, aQuit});
}

// ---- Shutdown ------------------------------------------------------------------------

void TfrmMain::aQuitExecute() {
    try {
        FormClose();
    } catch (const std::exception &e) {
        // Jotwell stays running so that nothing is lost, unless the user takes
        // one of the ways out the box offers.
        if (!OfferWayOut(QString::fromUtf8(e.what())))
            return;
        EndProgram(FinalCommitFailedStatus);
        return;
    }
    EndProgram(0);
}

void TfrmMain::EndProgram(int status) {
    FExitStatus = status;
    QCoreApplication::exit(status);
}

void TfrmMain::EndSession() {
    LogMessage(QStringLiteral("Got EM_ENDSESSION message, quitting"));
    if (FStarting) {
        FQuitRequested = true;
        emit EndSessionDuringStartup();
        return;
    }
    QuitUnattended();
}

void TfrmMain::QuitUnattended() {
    // A signal or the end of the desktop session: nobody is there to answer a
    // box, and the desktop would wait for it at logout. Errors go to the log
    // and to standard error; what could not be committed stays in the
    // recovery journal for the next start.
    const TUnattendedErrors unattended([this](const QString &message) {
        LogMessage(message);
        std::fprintf(stderr, "Jotwell: %s\n", qUtf8Printable(message));
    });
    try {
        FormClose();
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
        EndProgram(FinalCommitFailedStatus);
        return;
    }
    EndProgram(0);
}

bool TfrmMain::OfferWayOut(const QString &error) {
    for (;;) {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                        QStringLiteral("Jotwell could not save your notes to \"%1\":\n\n%2\n\n"
                                       "You can save a copy of all your notes, with the changes "
                                       "not saved yet, to another file and then quit, or keep "
                                       "Jotwell running and try again later.")
                            .arg(QDir::toNativeSeparators(FDatabasePath), error),
                        QMessageBox::NoButton);
        box.setObjectName(QStringLiteral("QuitFailed"));
        QPushButton *saveCopy =
            box.addButton(QStringLiteral("Save a copy as..."), QMessageBox::AcceptRole);
        saveCopy->setObjectName(QStringLiteral("btnSaveCopy"));
        QPushButton *keep = box.addButton(QStringLiteral("Keep running"), QMessageBox::RejectRole);
        keep->setObjectName(QStringLiteral("btnKeepRunning"));
        QPushButton *discard =
            box.addButton(QStringLiteral("Quit without saving"), QMessageBox::DestructiveRole);
        discard->setObjectName(QStringLiteral("btnQuitWithoutSaving"));
        box.setDefaultButton(saveCopy);
        box.setEscapeButton(keep);
        box.exec();
        if (box.clickedButton() == saveCopy) {
            if (SaveCopyAndSwitch())
                return true;
            continue;
        }
        if (box.clickedButton() == discard) {
            if (ConfirmQuitWithoutSaving())
                return true;
            continue;
        }
        LogMessage(QStringLiteral("Quit failed; Jotwell keeps running: ") + error);
        return false;
    }
}

bool TfrmMain::SaveCopyAndSwitch() {
    const QString copy = AskCopyPath ? AskCopyPath() : QString();
    if (copy.isEmpty())
        return false;
    if (!guarded([&] { NotesStore().SaveCopyAs(copy); }))
        return false;
    LogMessage(QStringLiteral("Saved a copy of the notes to ") + copy);
    // The copy holds everything: the next start uses it, unless a database
    // beside the executable (which always wins) is in use.
    const bool besideExecutable =
        ::ChooseDatabase(FPaths.ExeDir, QString()).Source == TDatabaseSource::BesideExecutable;
    if (!besideExecutable)
        Settings().SetValue(SettingKeys::Database, copy);
    QMessageBox::information(
        nullptr, QApplication::applicationName(),
        besideExecutable
            ? QStringLiteral("Your notes were saved to \"%1\".").arg(QDir::toNativeSeparators(copy))
            : QStringLiteral("Your notes were saved to \"%1\". Jotwell will use "
                             "this file from its next start on.")
                  .arg(QDir::toNativeSeparators(copy)));
    // The copy holds what the journal kept for the old file.
    if (FJournal) {
        try {
            FJournal->Clear();
            FJournal->RemoveIfEmpty();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("Recovery journal: ") + QString::fromUtf8(e.what()));
        }
    }
    return true;
}

bool TfrmMain::ConfirmQuitWithoutSaving() {
    return QMessageBox::warning(
               nullptr, QApplication::applicationName(),
               QStringLiteral(
                   "Quit without saving?\n\nThe changes since the last successful save are "
                   "not in the notes file. Jotwell keeps them in its recovery file and puts "
                   "them back at the next start, if the notes file is still there."),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TfrmMain::closeEvent(QCloseEvent *event) {
    event->accept();
    if (FStarted && !FClosed)
        aQuitExecute();
}

void TfrmMain::FormClose() {
    if (!FStarted)
        return;
    if (!FClosed) {
        tCommit->stop();
        LogMessage(QStringLiteral("Jotwell shutting down"));
        // Closing the topic list writes its "list." keys, which go into the
        // properties below.
        if (FTopicsList) {
            FTopicsList->FormClose();
            FTopicsList->hide();
        }
        if (FSearch)
            FSearch->hide();
        LogMessage(QStringLiteral("Close open windows"));
        // Everything is saved and committed before a window closes: when the
        // file refuses the commit, the program is still as it was, and the
        // user can try again or save a copy.
        try {
            SaveSessionAndWindows();
            FStore->SetMetaValue(MetaNames::Properties, Properties()->Text().toUtf8());
            CommitStore();
        } catch (...) {
            tCommit->start();
            throw;
        }
        LogMessage(QStringLiteral("Commit finished"));
        FClosed = true;
        CloseSavedWindows();
    }
    if (FStore) {
        // The worker's reads of the file end before the last commit.
        StopSearchIndex();
        FStore->Close(); // drops unused namespaces and commits; raises when it cannot
        FChangeWatch.Reset();
        FStore.reset();
        BackupAtExit();
        if (FJournal) {
            // Everything is committed: a clean end leaves no journal.
            try {
                FJournal->RemoveIfEmpty();
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("Recovery journal: ") + QString::fromUtf8(e.what()));
            }
            FJournal.reset();
        }
        FDatabaseLock.reset();
        LogMessage(QStringLiteral("Session End"));
    }
}

void TfrmMain::SaveSessionAndWindows() {
    TfrmTopic *active = ActiveTopicWindow();
    Properties()->SetValue(PropertyKeys::ActiveWindow, active ? active->windowTitle() : QString());
    const QList<TfrmTopic *> windows = FTopicWindows->AllTopicWindows();
    SaveSession(*FStore, windows);
    for (TfrmTopic *w : windows) {
        LogMessage(QStringLiteral("  Close :") + w->windowTitle());
        w->Save();
    }
}

void TfrmMain::CloseSavedWindows() {
    // Each leaves the window list as it closes, and is destroyed soon after.
    for (TfrmTopic *w : FTopicWindows->AllTopicWindows())
        w->CloseSaved(); // saved and committed above
}

// ---- Application-wide events ---------------------------------------------------------

bool TfrmMain::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Show && event->type() != QEvent::WindowActivate)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || !w->isWindow() || w == this || w->windowType() == Qt::Popup ||
        w->windowType() == Qt::ToolTip)
        return false;
    if (event->type() == QEvent::WindowActivate) {
        FTopicWindows->WindowActivated(w);
    } else if (!w->isModal() && !w->property("jotwellShortcuts").toBool()) {
        w->setProperty("jotwellShortcuts", true);
        AddShortcutsTo(w);
    }
    return false;
}
