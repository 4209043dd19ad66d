// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QString;
class QWidget;

// Runs an action handler, timer tick or slot body. An exception that escapes it
// is shown in an error box captioned with the application title, and the
// program goes on: no exception may cross a Qt signal or event boundary.
// Returns true when the body ran to its end.
bool guarded(const std::function<void()> &body, QWidget *parent = nullptr);

// Connects a signal to a handler that runs inside guarded(), for as long as
// context lives: an error the handler raises is shown in the error box (over
// errorParent) and never crosses the signal. The handler takes the signal's
// arguments, or none of them.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, const QObject *context,
                                       Handler handler, QWidget *errorParent = nullptr) {
    return QObject::connect(
        sender, signal, context, [handler = std::move(handler), errorParent](const auto &...args) {
            guarded(
                [&] {
                    if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
                        handler(args...);
                    else
                        handler();
                },
                errorParent);
        });
}

// Shows the message of an exception the way guarded() does. Hook for tests:
// when set, the message goes there instead of to a message box.
void ShowErrorBox(const QString &message, QWidget *parent = nullptr);
extern std::function<void(const QString &message)> ErrorBoxHook;

// An information box captioned with the application title; the hook is for
// tests, as with ShowErrorBox.
void ShowInformationBox(const QString &message, QWidget *parent = nullptr);
extern std::function<void(const QString &message)> InformationBoxHook;

// While one lives, errors that guarded() and ShowErrorBox() would show in a box
// go to the sink instead: for a shutdown that nobody is there to answer (a
// termination signal, the end of the desktop session).
class TUnattendedErrors {
public:
    explicit TUnattendedErrors(std::function<void(const QString &message)> sink);
    ~TUnattendedErrors();
    TUnattendedErrors(const TUnattendedErrors &) = delete;
    TUnattendedErrors &operator=(const TUnattendedErrors &) = delete;

private:
    std::function<void(const QString &message)> FPrevious;
};
