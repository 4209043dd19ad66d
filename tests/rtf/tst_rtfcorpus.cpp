// SPDX-License-Identifier: GPL-3.0-or-later
// Every RTF file of the shared corpus of real files from other programs: read
// without a crash or a flood of warnings, and the round trip holds.

#include "rtf/Rtf.h"
#include "rtf/RtfCompare.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTextDocument>

class TestRtfCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpus_data();
    void corpus();
};

void TestRtfCorpus::corpus_data() {
    QTest::addColumn<QString>("path");
    const QString root = QStringLiteral(JOTWELL_SHARED_DIR "/rtf-corpus");
    if (!QDir(root).exists())
        QSKIP("the shared RTF corpus is not there");
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    if (files.isEmpty())
        QSKIP("the shared RTF corpus has no files");
    for (const QString &f : files)
        QTest::newRow(qPrintable(QDir(root).relativeFilePath(f))) << f;
}

void TestRtfCorpus::corpus() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();

    QTextDocument doc;
    QStringList warnings;
    rtf::ReadRtf(content, &doc, &warnings);
    QVERIFY2(warnings.size() <= 20, qPrintable(warnings.join('\n')));
    const QByteArray written = rtf::WriteRtf(&doc);
    QTextDocument again;
    QStringList warnings2;
    rtf::ReadRtf(written, &again, &warnings2);
    // What we wrote reads without new complaints (an object kept as it was may repeat one).
    for (const QString &w : warnings2)
        QVERIFY2(warnings.contains(w), qPrintable(w));
    const QString diff = rtf::DocumentDifference(&doc, &again);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(rtf::WriteRtf(&again), written);
}

QTEST_MAIN(TestRtfCorpus)
#include "tst_rtfcorpus.moc"
