// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a recovery could read of one table: rows saved, and rows lost as far as
// the ids around an unreadable stretch tell (ids never used there count too,
// so it is an upper bound). TailLost: the end of the table could not be read,
// so an unknown number of further rows is lost as well.
struct TRecoveredTable {
    qint64 Saved = 0;
    qint64 Lost = 0;
    bool TailLost = false;
    bool Unreadable = false; // not one row could be read, nor the table found
};

// Tag links of topics that were lost are left out, and counted as lost.
struct TRecoveryReport {
    TRecoveredTable Topics, Namespaces, Tags, TagLinks, MetaValues;
    // Namespaces made up for topics whose namespace row was lost.
    int NamespacesRecreated = 0;
};

// Builds a new notes database at target (which must not exist) from every row
// of the damaged file that SQLite can still read: table by table, in id order,
// going on past every row or page that fails. The damaged file is only read.
// Raises ESQLiteException when the new file cannot be written.
TRecoveryReport RecoverDatabase(const QString &damaged, const QString &target);
