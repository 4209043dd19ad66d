// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs the fuzzer or the sanitizers found to crash, hang, exhaust memory or
// overflow in the RTF reader or writer (tests/rtf/data/fuzz). Each must read
// without harm, and what the writer makes of it must read back to the same text.

#include "rtf/Rtf.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextDocument>

class TRtfFuzzRegressionsTest : public QObject {
    Q_OBJECT
private slots:
    void readsAndRoundTrips_data();
    void readsAndRoundTrips();
};

void TRtfFuzzRegressionsTest::readsAndRoundTrips_data() {
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(JOTWELL_TEST_DATA "/fuzz"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), "no fuzz regression inputs found");
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TRtfFuzzRegressionsTest::readsAndRoundTrips() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray input = file.readAll();

    QTextDocument doc;
    QStringList warnings;
    rtf::ReadRtf(input, &doc, &warnings);

    const QByteArray written = rtf::WriteRtf(&doc);
    QVERIFY(written.startsWith("{\\rtf1"));

    QTextDocument again;
    rtf::ReadRtf(written, &again);
    QCOMPARE(again.toPlainText(), doc.toPlainText());
}

QTEST_MAIN(TRtfFuzzRegressionsTest)
#include "tst_rtffuzzregressions.moc"
