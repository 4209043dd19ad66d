// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/ConvertApp.h"

#include "convert/core/CommandLine.h"
#include "convert/core/ConvertRules.h"
#include "convert/core/Converter.h"
#include "convert/core/ToolLog.h"
#include "convert/core/ToolSteps.h"
#include "convert/frmMain.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "ui/Desktop.h"
#include "ui/Guarded.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace convert {

namespace {

const QString ApplicationTitle = QStringLiteral("Jotwell Conversion");

// The settings list goes back to its file at every orderly end.
bool SaveSettingsAtEnd(QTextStream *err) {
    // Returns false when saving throws; the message goes to err when a stream is given (the
    // command-line form) and to a message box when err is null (the window form).
    try {
        SaveSettings();
        return true;
    } catch (const std::exception &e) {
        if (err)
            *err << e.what() << Qt::endl;
        else
            ShowErrorBox(QString::fromUtf8(e.what()));
        return false;
    }
}

// The window form loads the settings before the window is made and saves them after the event loop
// ends; a save that throws turns the loop's status into 1.
int RunWindow(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    // Links the window to the installed desktop entry of the tool.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.jotwell.JotwellConvert"));
    QApplication::setWindowIcon(JotwellIcon());
    // A settings file that exists but cannot be read is reported and left
    // alone: writing defaults over it would lose the user's choices.
    if (!guarded([] { LoadSettings(ExecutableFolder(), DocumentsFolderPath()); }))
        return 1;
    TfrmMain frmMain;
    frmMain.FormCreate();
    frmMain.show();
    const int status = QApplication::exec();
    return SaveSettingsAtEnd(nullptr) ? status : 1;
}

// A core application needs no display. Help and bad arguments are answered before the settings are
// loaded, so a settings file that cannot be read does not keep the usage text from being shown.
int RunWithoutWindow(int argc, char *argv[]) {
    // No display is needed, nor asked for.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(ApplicationTitle);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    // Parsed here only to decide whether the settings are needed; RunCommandLine parses the same
    // arguments again.
    const TCommandLine line = TCommandLine::Parse(arguments.mid(1));
    if (line.Help || !line.Error.isEmpty())
        return RunCommandLine(arguments, out, err);
    try {
        LoadSettings(ExecutableFolder(), DocumentsFolderPath());
    } catch (const std::exception &e) {
        err << e.what() << Qt::endl;
        return exitcode::Failed;
    }
    const int status = RunCommandLine(arguments, out, err);
    // The conversion's status stands unless the settings cannot be saved, which gives Failed
    // instead.
    return SaveSettingsAtEnd(&err) ? status : exitcode::Failed;
}

} // namespace

// argc counts the program's name, so 1 means no arguments; any argument at all, even --help,
// chooses the command-line form.
int RunConvert(int argc, char *argv[]) {
    return argc > 1 ? RunWithoutWindow(argc, argv) : RunWindow(argc, argv);
}

int RunCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err) {
    // Messages name the program by the file name of the first argument, without its folder; an
    // empty list uses a fixed name.
    const QString program = arguments.isEmpty() ? QStringLiteral("JotwellConvert")
                                                : QFileInfo(arguments.first()).fileName();
    const TCommandLine line = TCommandLine::Parse(arguments.mid(1));
    if (line.Help) {
        out << TCommandLine::Usage(program);
        out.flush();
        return exitcode::Success;
    }
    // Reached with only the program's name, this reports "no arguments" with the usage text and
    // status Usage, since this function never opens the window.
    if (!line.Error.isEmpty() || line.Window) {
        err << program << ": " << (line.Window ? QStringLiteral("no arguments") : line.Error)
            << "\n\n"
            << TCommandLine::Usage(program);
        err.flush();
        return exitcode::Usage;
    }
    if (const auto problem = SourceDirProblem(line.Source)) {
        err << *problem << Qt::endl;
        return exitcode::Usage;
    }
    if (const auto problem = TargetFileProblem(line.Target)) {
        err << *problem << Qt::endl;
        return exitcode::Usage;
    }

    TToolLog log(
        TToolLog::PathFor(QCoreApplication::applicationFilePath(), TToolLog::JotwellDataFolder()));
    // Set at the first failed write, so a log file that cannot be written gives one message rather
    // than one per line.
    bool logFileWarned = false;
    // Lines reach standard output and the log file a few times a second: a
    // write after each of the tens of thousands of lines of a large
    // conversion would cost a good part of the conversion itself.
    constexpr int FlushInterval = 100;
    log.SetFlushInterval(FlushInterval);
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    // Each line goes to standard output and to the log file. The timed flush is checked only when
    // a line arrives, so the last lines may wait for the explicit flushes near the end.
    const auto writeLog = [&](const QString &text) {
        out << text << '\n';
        if (sinceFlush.elapsed() >= FlushInterval) {
            out.flush();
            sinceFlush.restart();
        }
        if (!log.Add(text) && !logFileWarned) {
            err << "Could not write the log file \"" << log.FileName()
                << "\": " << log.ErrorString() << Qt::endl;
            logFileWarned = true;
        }
    };

    TConverter converter(line.Source, line.Target);
    converter.OnLog = writeLog;
    TConverter::TResult result;
    // EConversionFailed ends with Failed before the user's database is set or the program
    // launched; other exception types leave this function.
    try {
        result = converter.Run();
    } catch (const EConversionFailed &e) {
        writeLog(QStringLiteral("Conversion failed"));
        out.flush();
        err << e.what() << Qt::endl;
        return exitcode::Failed;
    }
    int status = exitcode::Success;
    // Some topic files failed: the summary goes to the log and to err, and the status becomes
    // SomeFailed.
    if (!result.Failed.isEmpty()) {
        const QString summary = TConverter::SummaryOf(result);
        writeLog(summary);
        out.flush();
        err << summary << Qt::endl;
        status = exitcode::SomeFailed;
    }

    // A failure to make the target the user's database ends with Failed, even after some files
    // failed, and nothing is launched.
    if (line.SetUserDB) {
        try {
            SetUserDatabase(line.Target);
        } catch (const std::exception &e) {
            out.flush();
            err << e.what() << Qt::endl;
            return exitcode::Failed;
        }
    } else {
        writeLog(QStringLiteral("Skip setting user's database"));
    }

    if (line.Launch) {
        writeLog(QStringLiteral("Closing tool and starting Jotwell"));
        const int error = StartOurProgram(QStringLiteral("Jotwell"));
        if (error != 0) {
            out.flush();
            err << LaunchFailedText(FindOurProgram(QStringLiteral("Jotwell")), error) << Qt::endl;
            // LaunchFailed replaces only Success, so an earlier SomeFailed is kept.
            if (status == exitcode::Success)
                status = exitcode::LaunchFailed;
        }
    }
    // The final lines, which the timed flush may have held back, reach both standard output and
    // the log file here.
    writeLog(QStringLiteral("END"));
    out.flush();
    log.Flush();
    return status;
}

} // namespace convert
