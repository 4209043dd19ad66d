// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExceptionText.h"

#include <exception>

// Only std::exception and its subclasses are caught; any other thrown type propagates out to the
// test.
QString ExceptionText(const std::function<void()> &body) {
    try {
        body();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString::fromLatin1(NoExceptionText);
}
