// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/NamespaceField.h"

#include "browse/core/TopicListRules.h"
#include "store/NotesStore.h"

#include <QComboBox>
#include <QCompleter>

void SetUpNamespaceField(QComboBox *field) {
    field->setEditable(true);
    field->setInsertPolicy(QComboBox::NoInsert);
    // Namespace names differ by letter case: a completion that changed "work"
    // into "Work" would move the topic somewhere the user did not ask for.
    field->completer()->setCaseSensitivity(Qt::CaseSensitive);
}

void FillNamespaceField(QComboBox *field, TNotesStore &store) {
    const QString text = field->currentText();
    field->clear();
    QStringList items{DefaultNamespaceItem()};
    if (const auto namespaces = store.ListNamespaces())
        for (const QString &line : *namespaces)
            if (const QString title = TitleOfLine(line); !title.isEmpty())
                items.append(title);
    field->addItems(items);
    field->setEditText(text);
}
