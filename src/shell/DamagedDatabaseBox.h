// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The box start-up shows for a notes file that cannot be read: the damage in
// plain words and three ways on.
enum class TDamagedChoice { OpenBackup, Recover, Quit };

// message: the damage in plain words. latestBackup: when the newest backup
// was taken, if there is one; without one the first choice is not offered.
TDamagedChoice AskAboutDamagedDatabase(const QString &message, const QString &damagedAside,
                                       const std::optional<QDateTime> &latestBackup);
