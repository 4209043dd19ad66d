// SPDX-License-Identifier: GPL-3.0-or-later
// The starter database the build makes: a store of the program's schema, a
// session that opens Home, a welcoming Home whose example links are formatted
// as the viewer formats a link, and every link of every starter topic naming
// a topic that is there.
#include "rtf/Rtf.h"
#include "store/MetaNames.h"
#include "store/NotesStore.h"
#include "topic/core/LinkRule.h"
#include "topic/core/SessionText.h"
#include "topic/core/TopicReference.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {
struct TLink {
    QString Text;
    QString Target; // the reference the viewer would open
};

// The runs formatted as links (green with a dotted underline), each resolved
// with the viewer's own link rule from inside the topic's namespace.
QList<TLink> LinksOf(const QTextDocument &doc, const QString &ns) {
    QList<TLink> links;
    const QString plain = doc.toPlainText();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (format.underlineStyle() != QTextCharFormat::DotLine ||
                format.foreground().color() != QColor(0, 128, 0))
                continue;
            const auto target = ResolveLink(plain, f.position(), f.length(), ns);
            links.append({f.text(), target ? ReferenceText(target->Namespace, target->Word)
                                           : QStringLiteral("<no link>")});
        }
    }
    return links;
}
} // namespace

class TestStarterDb : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FCopy;

private slots:
    void initTestCase() {
        // Opened from a copy, as the program does at its first start: the
        // store commits when it closes, and the built file stays as it was.
        QVERIFY2(QFile::exists(JOTWELL_STARTER_DB), JOTWELL_STARTER_DB);
        FCopy = FDir.filePath("notes.jdb");
        QVERIFY(QFile::copy(JOTWELL_STARTER_DB, FCopy));
    }

    void sessionOpensHome() {
        TNotesStore store(FCopy);
        const auto session = store.GetMetaValue(MetaNames::Session);
        QVERIFY(session);
        const QList<TSessionBlock> blocks = ParseSessionText(QString::fromUtf8(*session));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.at(0).CurrentRef, QStringLiteral("Home"));
        QCOMPARE(blocks.at(0).Tabs, QStringList{"Home"});
        QVERIFY(blocks.at(0).Closed);
    }

    void homeWelcomesWithLinks() {
        TNotesStore store(FCopy);
        bool create = false;
        const int id = store.GetTopicID(QString(), "Home", create);
        QVERIFY(id >= 0);
        TTopicPos pos;
        const auto rtf = store.GetTopic(id, pos);
        QVERIFY(rtf && rtf->startsWith("{\\rtf1"));
        QTextDocument doc;
        QStringList warnings;
        rtf::ReadRtf(*rtf, &doc, &warnings);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QVERIFY(doc.toPlainText().startsWith("Welcome to Jotwell\n"));
        QVERIFY(doc.toPlainText().contains("Double-click a word"));
        QStringList texts;
        for (const TLink &l : LinksOf(doc, QString()))
            texts << l.Text;
        QCOMPARE(texts, (QStringList{"Namespaces", "WindowsAndTabs", "TrayMenu"}));
        // Our writer wrote it: writing what was read gives the same bytes.
        QCOMPARE(rtf::WriteRtf(&doc), *rtf);
    }

    void everyLinkOpensAStarterTopic() {
        TNotesStore store(FCopy);
        QSet<QString> topics;
        for (const auto &ns : store.ListTopicsByNamespace())
            for (const QString &line : ns.Topics)
                topics.insert(ReferenceText(ns.Namespace, line.section('=', 0, 0)));
        QVERIFY(topics.contains("Home"));
        QVERIFY(topics.size() >= 4);
        int links = 0;
        for (const QString &ref : std::as_const(topics)) {
            const TTopicReference split = SplitReference(ref);
            bool create = false;
            TTopicPos pos;
            const auto rtf =
                store.GetTopic(store.GetTopicID(split.Namespace, split.Title, create), pos);
            QVERIFY2(rtf && !rtf->isEmpty(), qPrintable(ref));
            QTextDocument doc;
            rtf::ReadRtf(*rtf, &doc);
            for (const TLink &l : LinksOf(doc, split.Namespace)) {
                ++links;
                QVERIFY2(topics.contains(l.Target),
                         qPrintable(ref + ": the link " + l.Text + " opens " + l.Target));
            }
        }
        QVERIFY(links >= 6);
    }
};

QTEST_MAIN(TestStarterDb)
#include "tst_starterdb.moc"
