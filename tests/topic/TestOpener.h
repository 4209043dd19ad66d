#pragma once

// A stand-in for the program's main form in widget tests: it owns a real store
// on a temporary file and the topic windows, opens topics with the program's
// own open-topic operation, and records what the windows asked of it.

#include "browse/NamespaceVisualizer.h"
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
#include <vector>

class TTestOpener : public ITopicOpener {
public:
    struct TCall {
        QString Ref, Ns;
        bool NewWindow;
    };

    explicit TTestOpener(const QString &dbPath) : Store(std::make_unique<TNotesStore>(dbPath)) {
        Store->OnNewTopic = [this](const QString &title, const QString &ns) {
            NewTopics.append(ns + QLatin1Char(':') + title);
            OverviewOnNewTopic(title, ns);
        };
        Store->OnDeleteTopic = [this](const QString &title, const QString &ns) {
            DeletedTopics.append(ns + QLatin1Char(':') + title);
            OverviewOnDeleteTopic(title, ns);
        };
    }
    ~TTestOpener() {
        // Windows go before the store they save into.
        Windows.clear();
        ResetTopicRegistryForTests();
    }

    void OpenReference(const QString &ref, const QString &ns, bool newWindow) override {
        Calls.append({ref, ns, newWindow});
        OpenTopicReference(ref, ns, newWindow, [this] { return NewWindow(); });
    }
    TNotesStore &NotesStore() override { return *Store; }
    void CommitStore() override { Store->Checkpoint(); }
    void LogMessage(const QString &message) override { Log.append(message); }
    QFont MainFormFont() const override { return QApplication::font(); }
    void TopicWindowClosed(TfrmTopic *window) override { WindowList.removeAll(window); }
    TfrmInsertChar *InsertCharDialog() override { return InsertChar; }

    TfrmTopic *NewWindow() {
        Windows.push_back(std::make_unique<TfrmTopic>(*this));
        WindowList.append(Windows.back().get());
        return Windows.back().get();
    }

    std::unique_ptr<TNotesStore> Store;
    std::vector<std::unique_ptr<TfrmTopic>> Windows;
    QList<TfrmTopic *> WindowList;
    QList<TCall> Calls;
    QStringList Log;
    QStringList NewTopics;
    QStringList DeletedTopics;
    TfrmInsertChar *InsertChar = nullptr;
};

// Settings, properties and message hooks as a fresh program has them.
inline void ResetProgramState() {
    ResetSettingsForTests();
    Settings().SetValue(QStringLiteral("OpenTopic"), QStringLiteral("tab"));
    Settings().SetValue(QStringLiteral("NamespaceWindows"), QStringLiteral("yes"));
    ResetPropertiesForTests();
    CreateProperties();
    ResetTopicRegistryForTests();
    TopicMessageHook = nullptr;
    TopicConfirmHook = nullptr;
    OpenWebAddressHook = nullptr;
}
