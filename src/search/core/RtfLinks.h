// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QStringList>

// The texts of a topic's links, read from its RTF without building a
// document: every run of shown text in the link colour (green, 0 128 0) with
// a dotted underline, as following a link formats it, in order. Text that
// lost either (Unlink) is no link. Content that is not RTF has no links.
QStringList LinkRunsOfRtf(QByteArrayView content);
