// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/TopicMessages.h"

#include "topic/core/WebAddress.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

// Each hook is empty until a test sets it, and an empty hook lets the real box or the desktop
// handler run instead.
std::function<void(const QString &text)> TopicMessageHook;
std::function<bool(const QString &text)> TopicConfirmHook;
std::function<void(const QString &address)> OpenWebAddressHook;

void ShowTopicMessage(const QString &text, QWidget *parent) {
    if (TopicMessageHook) {
        TopicMessageHook(text);
        return;
    }
    // Tests that watch the program's error boxes see these messages too.
    if (ErrorBoxHook) {
        ErrorBoxHook(text);
        return;
    }
    QMessageBox::information(parent, QApplication::applicationName(), text);
}

bool ConfirmTopicAction(const QString &text, QWidget *parent) {
    if (TopicConfirmHook)
        return TopicConfirmHook(text);
    // No is the default button, so a box answered with Enter does not confirm.
    return QMessageBox::question(parent, QApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void OpenWebAddress(const QString &address) {
    if (OpenWebAddressHook) {
        OpenWebAddressHook(address);
        return;
    }
    // A failure to open is not reported.
    OpenWithDesktop(QUrl::fromUserInput(WebAddressUrl(address)));
}

namespace {

// Whether the desktop's "open" would run the file as a program: executables
// and scripts (the execute permission, or a suffix that the desktops run),
// and launchers that start one.
bool RunsAProgram(const QFileInfo &info) {
    // suffix() is the text after the last dot, compared without regard to case: "tool.tar.SH"
    // gives "SH", which matches "sh". A file with no suffix and no execute permission does not
    // count as running.
    static const QStringList runSuffixes = {
        QStringLiteral("desktop"),  QStringLiteral("exe"), QStringLiteral("com"),
        QStringLiteral("bat"),      QStringLiteral("cmd"), QStringLiteral("msi"),
        QStringLiteral("lnk"),      QStringLiteral("pif"), QStringLiteral("scr"),
        QStringLiteral("ps1"),      QStringLiteral("vbs"), QStringLiteral("vbe"),
        QStringLiteral("js"),       QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("hta"),      QStringLiteral("jar"), QStringLiteral("sh"),
        QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("app"),
        QStringLiteral("command")};
    if (info.isExecutable())
        return true;
    return runSuffixes.contains(info.suffix(), Qt::CaseInsensitive);
}

} // namespace

void OpenClickedAddress(const QString &address, QWidget *parent) {
    // The scheme is compared without regard to case, so "FILE:" addresses take the file path as
    // well.
    const QUrl url(address, QUrl::TolerantMode);
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
        // A non-file address that IsWebAddress rejects opens nothing and asks nothing.
        if (IsWebAddress(address))
            OpenWebAddress(address);
        return;
    }
    const QString path = url.toLocalFile();
    // A file address with no local path opens nothing and asks nothing.
    if (path.isEmpty())
        return;
    // Native separators appear only in the question; the path itself is used as Qt gives it.
    const QString shown = QDir::toNativeSeparators(path);
    if (!ConfirmTopicAction(QStringLiteral("Open the file %1?").arg(shown), parent))
        return;
    const QFileInfo info(path);
    // isDir is tested first because folders usually carry the execute permission and would
    // otherwise count as programs. A file that would run opens its folder, so "/home/x/tool.sh"
    // opens "/home/x".
    if (info.isDir() || !RunsAProgram(info))
        OpenWithDesktop(QUrl::fromLocalFile(path));
    else
        OpenWithDesktop(QUrl::fromLocalFile(info.absolutePath()));
}
