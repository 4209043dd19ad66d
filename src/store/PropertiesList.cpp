// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/PropertiesList.h"

#include "store/LineList.h"

namespace {

// Case folding makes names such as "Home.Tab" and "home.tab" share one key.
QString HashKey(const QString &name) {
    return name.toCaseFolded();
}

} // namespace

void TPropertiesList::RebuildIndex() const {
    FIndex.clear();
    // Walk backwards so that the first line of a name is the one found.
    for (qsizetype i = FLines.size() - 1; i >= 0; --i) {
        const QString name = linelist::NameOf(FLines[i]);
        // A line for which NameOf gives a null string carries no name and is never indexed.
        if (!name.isNull())
            FIndex[HashKey(name)] = i;
    }
    FIndexValid = true;
}

// The index is rebuilt only when marked stale by a removal or SetText; -1 when the name is absent.
qsizetype TPropertiesList::IndexOfName(const QString &name) const {
    if (!FIndexValid)
        RebuildIndex();
    return FIndex.value(HashKey(name), -1);
}

bool TPropertiesList::HasKey(const QString &name) const {
    return IndexOfName(name) >= 0;
}

QString TPropertiesList::Value(const QString &name) const {
    const qsizetype i = IndexOfName(name);
    return i < 0 ? QString() : linelist::ValueOf(FLines[i]);
}

void TPropertiesList::SetValue(const QString &name, const QString &value) {
    const qsizetype i = IndexOfName(name);
    // Removing a line shifts every later index, so the index is marked stale rather than patched.
    if (value.isEmpty()) {
        if (i >= 0) {
            FLines.removeAt(i);
            FIndexValid = false;
        }
        return;
    }
    // An existing line is rewritten with the name as given here, so its letter case follows the
    // latest caller.
    const QString line = name + QLatin1Char('=') + value;
    if (i >= 0) {
        FLines[i] = line;
    } else {
        FLines.append(line);
        // Appending shifts nothing, so a valid index needs only the new entry; a stale one is
        // rebuilt on the next lookup anyway.
        if (FIndexValid)
            FIndex.insert(HashKey(name), FLines.size() - 1);
    }
}

QString TPropertiesList::Text() const {
    return linelist::JoinLines(FLines);
}

void TPropertiesList::SetText(const QString &text) {
    FLines = linelist::SplitLines(text);
    FIndexValid = false;
}
