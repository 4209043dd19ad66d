// SPDX-License-Identifier: GPL-3.0-or-later
// Where our two programs find each other: beside the running executable, else
// in the bin folder of an installed build.
#include "ui/Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

class TestOurPrograms : public QObject {
    Q_OBJECT

    // A program of a name no other test uses, made executable at path.
    static bool MakeProgram(const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("#!/bin/sh\n");
        file.close();
        return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

private slots:
    void findsBesideThenInstalledBin() {
#ifdef Q_OS_WIN
        QSKIP("the installed layout below is the Unix one");
#endif
        const QString name =
            QStringLiteral("jotwell-test-program-%1").arg(QCoreApplication::applicationPid());
        const QString exeDir = ExecutableFolder();
        const QString beside = QDir(exeDir).filePath(name);
        const QString installed = QDir::cleanPath(QDir(exeDir).filePath("../bin/" + name));
        const bool binExisted = QFileInfo::exists(QFileInfo(installed).absolutePath());

        // Neither: the path beside us, which the caller reports as missing.
        QCOMPARE(FindOurProgram(name), beside);
        QVERIFY(MakeProgram(installed));
        QCOMPARE(FindOurProgram(name), installed);
        QVERIFY(MakeProgram(beside));
        QCOMPARE(FindOurProgram(name), beside);

        QString started;
        StartProgramHook = [&](const QString &program, const QString &) {
            started = program;
            return 0;
        };
        QCOMPARE(StartOurProgram(name), 0);
        StartProgramHook = nullptr;
        QCOMPARE(started, beside);

        QFile::remove(beside);
        QFile::remove(installed);
        if (!binExisted)
            QDir().rmdir(QFileInfo(installed).absolutePath());
    }
};

QTEST_GUILESS_MAIN(TestOurPrograms)
#include "tst_ourprograms.moc"
