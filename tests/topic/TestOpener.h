#pragma once

// A stand-in for the program's main form in widget tests: it owns a real store
// on a temporary file and the topic window registry, opens topics with the
// program's own open-topic operation, and records what the windows asked of it.

#include "store/NotesStore.h"
#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/OpenReference.h"
#include "topic/TopicMessages.h"
#include "topic/TopicOpener.h"
#include "topic/TopicRegistry.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

class TTestOpener : public ITopicOpener {
public:
    struct TCall {
        QString Ref, Ns;
        bool NewWindow;
    };

    explicit TTestOpener(const QString &dbPath) : Store(std::make_unique<TNotesStore>(dbPath)) {
        // One listener among others: the overview subscribes on its own.
        StoreEvents = Store->Events().Subscribe([this](const TStoreEvent &event) {
            const QString ref = event.Namespace + QLatin1Char(':') + event.Title;
            if (event.Kind == TStoreEvent::TKind::NewTopic)
                NewTopics.append(ref);
            else if (event.Kind == TStoreEvent::TKind::DeleteTopic)
                DeletedTopics.append(ref);
        });
    }
    ~TTestOpener() {
        // Windows go before the store they save into.
        Registry.reset();
    }

    void OpenReference(const QString &ref, const QString &ns, bool newWindow) override {
        Calls.append({ref, ns, newWindow});
        OpenTopicReference(ref, ns, newWindow, [this] { return NewWindow(); });
    }
    TNotesStore &NotesStore() override { return *Store; }
    void CommitStore() override { Store->Checkpoint(); }
    void LogMessage(const QString &message) override { Log.append(message); }
    QFont MainFormFont() const override { return QApplication::font(); }

    TfrmTopic *NewWindow() { return Registry->NewWindow(*this); }
    // The window list: open windows in the order they were made.
    QList<TfrmTopic *> WindowList() const { return Registry->AllTopicWindows(); }

    std::unique_ptr<TNotesStore> Store;
    TStoreSubscription StoreEvents;
    // The program's own registry, made and owned here as the main form does.
    std::unique_ptr<TTopicRegistry> Registry = std::make_unique<TTopicRegistry>();
    QList<TCall> Calls;
    QStringList Log;
    QStringList NewTopics;
    QStringList DeletedTopics;
};

// Settings, properties and message hooks as a fresh program has them.
inline void ResetProgramState() {
    ResetSettingsForTests();
    Settings().SetValue(QStringLiteral("OpenTopic"), QStringLiteral("tab"));
    Settings().SetValue(QStringLiteral("NamespaceWindows"), QStringLiteral("yes"));
    ResetPropertiesForTests();
    CreateProperties();
    TopicMessageHook = nullptr;
    TopicConfirmHook = nullptr;
    OpenWebAddressHook = nullptr;
}
