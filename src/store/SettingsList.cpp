// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SettingsList.h"

#include "store/LineList.h"

// Lines for which linelist::NameOf gives a null name are skipped. The first match wins, so a later
// line with the same key is never read or changed.
qsizetype TSettingsList::IndexOfName(const QString &name) const {
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        const QString lineName = linelist::NameOf(FLines[i]);
        if (!lineName.isNull() && lineName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TSettingsList::HasKey(const QString &name) const {
    return IndexOfName(name) >= 0;
}

QString TSettingsList::Value(const QString &name) const {
    const qsizetype i = IndexOfName(name);
    return i < 0 ? QString() : linelist::ValueOf(FLines[i]);
}

void TSettingsList::SetValue(const QString &name, const QString &value) {
    // The name is written as the caller spells it. For example, setting "opentopic" over
    // "OpenTopic=tab" leaves "opentopic=window".
    const QString line = name + QLatin1Char('=') + value;
    const qsizetype i = IndexOfName(name);
    if (i < 0)
        FLines.append(line);
    else
        FLines[i] = line;
}

QString TSettingsList::Text() const {
    return linelist::JoinLines(FLines);
}

void TSettingsList::SetText(const QString &text) {
    // Replaces every line; nothing from the old list is kept.
    FLines = linelist::SplitLines(text);
}
