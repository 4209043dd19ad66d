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

// The longest text taken for an address; a longer run is no address.
inline constexpr qsizetype MaxWebAddressLength = 8192;

// Every address in a line of text. Punctuation that ends a sentence is not
// part of the address, nor is a closing bracket that no opening one matches.
// Takes time in proportion to the line's length.
QList<TWebAddress> FindWebAddresses(const QString &line);

// The address covering position pos of the line, or an empty text. Looks only
// at the characters around pos that an address could span (at most
// MaxWebAddressLength), however long the line.
QString WebAddressAt(const QString &line, qsizetype pos);

// Whether the address is one for the web or mail ("http://", "https://",
// "ftp://", "mailto:", "www."), as opposed to a file.
bool IsWebAddress(const QString &address);

// The address as a URL text to open: "www." addresses get "http://".
QString WebAddressUrl(const QString &address);
