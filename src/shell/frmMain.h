// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/core/LogFile.h"
#include "store/StoreSubscription.h"
#include "topic/TopicOpener.h"
#include "topic/core/SessionText.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class ESQLiteException;
class TBackupWorker;
struct TBackupResult;
class TDatabaseLock;
class TNotesStore;
class TfrmAbout;
class TfrmInsertChar;
class TfrmNew;
class TfrmRename;
class TSearchIndexer;
class TfrmSearch;
class TfrmTopicsList;
class TNewsRequest;
class TfrmLog;
class TfrmSettings;
class TfrmTopic;
class TTopicRegistry;

// Folders the main form works with. Defaults: the running executable's folder
// and the user's data folder of an installed build.
struct TShellPaths {
    QString ExeDir;
    QString DataDir;
    static TShellPaths FromApplication();
};

// The main form: never shown, it owns everything that lives for the whole run
// (the store, the topic windows through their registry, the tray icon and its
// menu, the timers, the activity log, the About box) and runs start-up and
// shutdown.
class TfrmMain : public QWidget, public ITopicOpener {
    Q_OBJECT
public:
    enum class TStartup { Started, Cancelled, Failed };

    explicit TfrmMain(const TShellPaths &paths = TShellPaths::FromApplication(),
                      QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The start-up sequence. A failing step shows its error in the error box and
    // stops start-up there (Failed); a First Launch dialog that is not confirmed
    // gives Cancelled. Only Started leaves the program running.
    TStartup FormCreate();
    // The shutdown sequence; runs at most once, and only after a start-up that
    // got as far as opening the store.
    void FormClose();
    bool Closed() const { return FClosed; }
    bool Started() const { return FStarted; }

    // Appends one line to the activity log: the log file and the log window.
    void LogMessage(const QString &message) override;
    TSearchIndexer *SearchIndexer() override { return FSearchIndexer.get(); }

    // The end of the desktop session or a termination signal: logs it and quits
    // the way aQuit does, but without a box that waits for an answer. A request
    // that arrives during start-up is carried out as soon as start-up returns.
    void EndSession();
    // The program's exit status when the final commit failed.
    static constexpr int FinalCommitFailedStatus = 2;
    // The status the program was told to end with; -1 while it runs.
    int ExitStatus() const { return FExitStatus; }
    // Asks where "Save a copy as..." writes (a file dialog; tests replace it).
    std::function<QString()> AskCopyPath;
    bool QuitRequested() const { return FQuitRequested; }

    TNotesStore *Store() const { return FStore.get(); }
    TfrmLog *frmLog() const { return FLogWindow; }
    // The About box, made when first needed; the news it shows is fetched from
    // a second after start-up on (or when the box is made, if sooner).
    TfrmAbout *frmAbout();
    TNewsRequest *NewsRequest() const { return FNews; }
    void StartNewsRequest();
    static constexpr int NewsDelayMs = 1000;
    // The settings dialog, created after the main form and kept for the run.
    TfrmSettings *frmSettings();
    QString DatabasePath() const { return FDatabasePath; }

    // Backups of the notes file: the folder they go to, and a backup made now
    // on the backup thread (manual: the user asked, and is told the outcome).
    QString BackupFolder() const;
    void StartBackup(bool manual);
    TBackupWorker *Backups() const { return FBackups; }

    // The topic windows: their owner, the window list and the registries.
    TTopicRegistry &TopicWindows() const { return *FTopicWindows; }

    // The open-topic operation.
    void OpenReference(const QString &ref, const QString &ns, bool newWindow) override;

    // What topic windows need of the main form.
    TNotesStore &NotesStore() override;
    // Commits the store; the checkpoint, Save and shutdown all go through it.
    void CommitStore() override;
    void WriteJournal(const TRecoveryJournal::TEntry &entry) override;
    TRecoveryJournal *Journal() const { return FJournal.get(); }
    QFont MainFormFont() const override;
    QAction *AboutAction() override { return aAbout; }
    // The Insert Character dialog, made at start-up and kept for the run.
    TfrmInsertChar *InsertCharDialog() override;
    // The New Note and Rename / Move dialogs, made at start-up and kept for the run.
    TfrmNew *NewNoteDialog() override;
    TfrmRename *RenameDialog() override;
    // The topic list window, made by start-up; none before.
    TfrmTopicsList *frmTopicsList() const { return FTopicsList.get(); }
    void RefreshVisibleTopicList() override;
    // A new topic window at the end of the window list.
    TfrmTopic *NewTopicWindow();

    // Gives a window the program's shortcuts (Ctrl+H, F1, ...). Done for every
    // top-level window of the program when it is first shown.
    void AddShortcutsTo(QWidget *window);

    // Design-time members.
    QSystemTrayIcon *TrayIcon = nullptr;
    QMenu *popMenu = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *tCommit = nullptr;
    QAction *aHome = nullptr;
    QAction *aTopicList = nullptr;
    QAction *aSearch = nullptr;
    QAction *aTagManager = nullptr;
    QAction *aHide = nullptr;
    QAction *aUnhide = nullptr;
    QAction *aShowLog = nullptr;
    QAction *aSettings = nullptr;
    QAction *aAbout = nullptr;
    QAction *aReleaseNotes = nullptr;
    QAction *aQuit = nullptr;
    TLogFile LogFile;

    // Handlers.
    void Timer1Timer();
    void tCommitTimer();
    void TrayIconClick();
    void aHomeExecute();
    void aTopicListExecute();
    void aSearchExecute();
    void aHideExecute();
    void aUnhideExecute();
    void aShowLogExecute();
    void aSettingsExecute();
    void aAboutExecute();
    void aReleaseNotesExecute();
    void aQuitExecute();

    // Whether the tray icon answers the mouse yet (the last step of start-up).
    bool TrayResponsive() const { return FTrayResponsive; }
    // The program's window that a left click on the tray icon brings forward.
    QWidget *UppermostWindow() const;

signals:
    // EndSession() arrived while start-up runs (the First Launch dialog closes).
    void EndSessionDuringStartup();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateActions();
    void CreateTray();
    void AddProgramMenu(TfrmTopic *window);
    void EnsureLogWindow();
    void SetTrayResponsive(bool responsive);
    bool ChooseAndOpenDatabase();
    void OpenStore();
    // The start-up steps that read the notes: recovery journal, properties,
    // topic list, session.
    void OpenAndRestore();
    // The file turned out damaged during start-up: drops what was opened,
    // asks what to do and does it. False when the user chose to quit.
    bool HandleDamagedDatabase(const ESQLiteException &damage);
    void AbandonOpenedStore();
    // The damage the last run found while it ran, confirmed by a check.
    void CheckDamageFoundLastRun();
    void MarkDamaged(const ESQLiteException &damage);
    bool BackupDue() const;
    void BackupFinished(bool manual, const TBackupResult &result);
    void BackupAtExit();
    void TransactionLost(const QString &detail);
    void OpenJournal();
    void WriteBackJournalNow();
    void QuitUnattended();
    void EndProgram(int status);
    // The box shown when Quit cannot commit: true when the user took a way out
    // (a saved copy, or quitting without saving after confirming).
    bool OfferWayOut(const QString &error);
    bool SaveCopyAndSwitch();
    bool ConfirmQuitWithoutSaving();
    void LoadProperties();
    void CreateTopicList();
    void StartSearchIndex();
    void StopSearchIndex();
    void RestoreSession();
    void ApplyListVisible();
    void SaveSessionAndWindows();
    void CloseSavedWindows();
    void SaveAllTopicWindows();
    TfrmTopic *ActiveTopicWindow() const;

    TShellPaths FPaths;
    std::unique_ptr<TDatabaseLock> FDatabaseLock;
    std::unique_ptr<TNotesStore> FStore;
    std::unique_ptr<TRecoveryJournal> FJournal;
    bool FWriteBackDue = false;
    bool FJournalFailureShown = false;
    // The topic windows go before the store they save into.
    std::unique_ptr<TTopicRegistry> FTopicWindows;
    QPointer<TfrmTopic> FLastActiveTopic;
    TfrmLog *FLogWindow = nullptr;
    TfrmAbout *FAbout = nullptr;
    TNewsRequest *FNews = nullptr;
    std::unique_ptr<TfrmSettings> FSettings;
    std::unique_ptr<TfrmInsertChar> FInsertChar;
    std::unique_ptr<TfrmRename> FRename;
    std::unique_ptr<TfrmNew> FNew;
    std::unique_ptr<TfrmTopicsList> FTopicsList;
    // The search index of the open store (made once start-up is over) and the
    // one search window; both go before the store.
    std::unique_ptr<TSearchIndexer> FSearchIndexer;
    std::unique_ptr<TfrmSearch> FSearch;
    TBackupWorker *FBackups = nullptr;
    // Whether the notes changed since the last backup: a backup is due at the end.
    bool FChangedSinceBackup = false;
    bool FBackupFailureShown = false;
    bool FManualBackup = false;
    TStoreSubscription FChangeWatch;
    QString FDatabasePath;
    bool FTrayResponsive = false;
    bool FStarting = false;
    bool FStarted = false;
    bool FStoreOpened = false;
    bool FClosed = false;
    bool FQuitRequested = false;
    int FExitStatus = -1;
};
