// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Line helpers shared by the name=value lists and the other line-based texts
// (session text, log file).
namespace linelist {

// Splits text at CR LF, LF or CR; a line end after the last line adds no line.
QStringList SplitLines(const QString &text);
// Every line followed by CR LF.
QString JoinLines(const QStringList &lines);
// The text before the first "=", or a null QString when the line has none.
QString NameOf(const QString &line);
// The text after the first "=" (empty when the line has none).
QString ValueOf(const QString &line);

} // namespace linelist
