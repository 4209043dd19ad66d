// SPDX-License-Identifier: GPL-3.0-or-later
// The log window: what it keeps of the lines logged before it is first shown.
#include "shell/core/LogFile.h"
#include "shell/frmLog.h"

#include <QPlainTextEdit>
#include <QTest>

class TestFrmLog : public QObject {
    Q_OBJECT

private slots:
    // Lines logged before the first showing are kept as the log file keeps its
    // records: the newest lines whose text (a line break each) first reaches the
    // limit, or all while they stay below it; the newest line always stays.
    void linesBeforeTheFirstShowing_data() {
        QTest::addColumn<int>("logged");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept");
        // 100 characters a line with its break: 80 lines reach 8000.
        QTest::newRow("far more than the limit") << 1000 << 99 << 80;
        QTest::newRow("one line more than the limit") << 81 << 99 << 80;
        QTest::newRow("exactly the limit") << 80 << 99 << 80;
        QTest::newRow("below the limit") << 79 << 99 << 79;
        QTest::newRow("one line longer than the limit") << 3 << 9000 << 1;
    }
    void linesBeforeTheFirstShowing() {
        QFETCH(int, logged);
        QFETCH(int, length);
        QFETCH(int, kept);
        QCOMPARE(TLogFile::SizeLimit, 8000);
        TfrmLog log;
        QStringList lines;
        for (int k = 0; k < logged; ++k) {
            const QString number = QString::number(k) + QLatin1Char(' ');
            lines.append(number + QString(length - number.size(), QLatin1Char('x')));
            log.AddLine(lines.constLast());
        }
        log.show();
        QCOMPARE(log.mLog()->toPlainText(),
                 QLatin1Char('\n') + lines.mid(logged - kept).join(QLatin1Char('\n')));
    }
};

QTEST_MAIN(TestFrmLog)
#include "tst_frmlog.moc"
