// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Web addresses written in a topic's text ("https://...", "ftp://...",
// "file://...", "mailto:...", "www...."), recognised for display and clicks.
struct TWebAddress {
    qsizetype Start = 0;
    qsizetype Length = 0;
    QString Text;
};

// Every address in a line of text. Punctuation that ends a sentence is not
// part of the address, nor is a closing bracket that no opening one matches.
QList<TWebAddress> FindWebAddresses(const QString &line);

// The address covering position pos of the line, or an empty text.
QString WebAddressAt(const QString &line, qsizetype pos);

// The address as a URL text to open: "www." addresses get "http://".
QString WebAddressUrl(const QString &address);
