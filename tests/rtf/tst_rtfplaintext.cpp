// SPDX-License-Identifier: GPL-3.0-or-later
// The plain-text extractor gives the text of the document the reader builds:
// rtf::RtfToPlainText() against rtf::ReadRtf() and QTextDocument::toPlainText()
// on every file of the shared corpus (read where it is) and every fixture of
// these tests, fuzzer findings included.

#include "rtf/Rtf.h"
#include "rtf/core/RtfPlainText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTextDocument>

namespace {

// The first line where two texts differ, for the failure message.
QString FirstDifference(const QString &expected, const QString &actual) {
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < std::max(a.size(), b.size()); ++k) {
        const QString x = a.value(k, QStringLiteral("(nothing)"));
        const QString y = b.value(k, QStringLiteral("(nothing)"));
        if (x != y)
            return QStringLiteral("line %1 of %2/%3:\n  document:  %4\n  extractor: %5")
                .arg(k + 1)
                .arg(a.size())
                .arg(b.size())
                .arg(x.left(300), y.left(300));
    }
    return QString();
}

void AddFiles(const QString &root, const QString &prefix) {
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("/expected-lo/")) && !path.endsWith(QLatin1String(".md")))
            files.append(path);
    }
    files.sort();
    for (const QString &f : files)
        QTest::newRow(qPrintable(prefix + QDir(root).relativeFilePath(f))) << f;
}

} // namespace

class TestRtfPlainText : public QObject {
    Q_OBJECT
private slots:
    void sameTextAsTheDocument_data();
    void sameTextAsTheDocument();
};

void TestRtfPlainText::sameTextAsTheDocument_data() {
    QTest::addColumn<QString>("path");
    AddFiles(QStringLiteral(JOTWELL_TEST_DATA), QStringLiteral("fixtures/"));
    const QString corpus = QStringLiteral(JOTWELL_SHARED_DIR "/rtf-corpus");
    if (QDir(corpus).exists())
        AddFiles(corpus, QStringLiteral("corpus/"));
    else
        qWarning("the shared RTF corpus is not there: fixtures only");
}

void TestRtfPlainText::sameTextAsTheDocument() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();

    QTextDocument doc;
    rtf::ReadRtf(content, &doc);
    const QString expected = doc.toPlainText();

    rtf::TPlainTextOptions marks;
    marks.objectMarks = true;
    const QString withMarks = rtf::RtfToPlainText(content, marks);
    QVERIFY2(withMarks == expected, qPrintable(FirstDifference(expected, withMarks)));

    // Without the marks, pictures, objects and hidden text leave nothing.
    QString shown = expected;
    shown.remove(QChar::ObjectReplacementCharacter);
    QCOMPARE(rtf::RtfToPlainText(content), shown);
}

QTEST_MAIN(TestRtfPlainText)
#include "tst_rtfplaintext.moc"
