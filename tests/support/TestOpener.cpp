// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestOpener.h"

#include "browse/frmTopicsList.h"
#include "store/Properties.h"
#include "store/Settings.h"
#include "topic/OpenReference.h"
#include "topic/TopicMessages.h"
#include "topic/frmTopic.h"

#include <QApplication>
#include <QFont>

// Records every new or deleted topic as "namespace:title" in NewTopics or DeletedTopics. Events of
// other kinds are ignored.
TTestOpener::TTestOpener(const QString &dbPath)
    : Store(std::make_unique<TNotesStore>(dbPath)), Registry(std::make_unique<TTopicRegistry>()) {
    FStoreEvents = Store->Events().Subscribe([this](const TStoreEvent &event) {
        const QString ref = event.Namespace + QLatin1Char(':') + event.Title;
        if (event.Kind == TStoreEvent::TKind::NewTopic)
            NewTopics.append(ref);
        else if (event.Kind == TStoreEvent::TKind::DeleteTopic)
            DeletedTopics.append(ref);
    });
}

// Resetting here destroys the registry before every other member, whatever order they are declared
// in.
TTestOpener::~TTestOpener() {
    Registry.reset();
}

// Logs each call before forwarding it. A window the reference needs comes from NewWindow.
void TTestOpener::OpenReference(const QString &ref, const QString &ns, bool newWindow) {
    Calls.append({ref, ns, newWindow});
    OpenTopicReference(ref, ns, newWindow, [this] { return NewWindow(); });
}

void TTestOpener::RefreshVisibleTopicList() {
    ++ListRefreshRequests;
    // Every request is counted, even with no list attached. The list always forgets its topics but
    // reloads only while visible.
    if (!TopicsList)
        return;
    TopicsList->ForgetTopics();
    if (TopicsList->isVisible())
        TopicsList->RefreshList();
}

QFont TTestOpener::MainFormFont() const {
    return QApplication::font();
}

void TTestOpener::WriteJournal(const TRecoveryJournal::TEntry &entry) {
    // Without a journal, entries are dropped silently.
    if (Journal)
        Journal->Write(entry);
}

// Resets settings and properties, opens topics in tabs, enables namespace windows and clears all
// three hooks, so each test starts from the same state.
void ResetProgramState() {
    ResetSettingsForTests();
    Settings().SetValue(QStringLiteral("OpenTopic"), QStringLiteral("tab"));
    Settings().SetValue(QStringLiteral("NamespaceWindows"), QStringLiteral("yes"));
    ResetPropertiesForTests();
    CreateProperties();
    TopicMessageHook = nullptr;
    TopicConfirmHook = nullptr;
    OpenWebAddressHook = nullptr;
}
