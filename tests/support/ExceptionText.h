// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// What a test compares when it expects an error: the message of the
// std::exception that body throws, or NoExceptionText when it throws none.
QString ExceptionText(const std::function<void()> &body);

inline constexpr char NoExceptionText[] = "<no exception>";
