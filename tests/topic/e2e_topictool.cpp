// SPDX-License-Identifier: GPL-3.0-or-later
// Helper of the topic end-to-end runs: reads what Jotwell stored, with the real
// store and RTF reader, so the script needs no SQLite shell.
//   e2e_topictool topics <db>              one "namespace:title" line per topic
//   e2e_topictool text <db> <ns> <title>   the topic's plain text
//   e2e_topictool links <db> <ns> <title>  each run formatted as a link (green, dotted)
//   e2e_topictool meta <db> <name>         a meta value, or <missing>
//   e2e_topictool make <db> name=value...  creates <db> with these meta values (\r\n unescaped)
//   e2e_topictool put <db> <ns> <title> <text> <x> <y> <w> <h>
//                                          stores a topic: plain text (\n unescaped), window
#include "rtf/Rtf.h"
#include "store/NotesStore.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextStream>

#include <cstdio>

namespace {
QString TitleOf(const QString &line) {
    return line.left(line.lastIndexOf(u'='));
}

std::optional<QByteArray> Content(TNotesStore &store, const QString &ns, const QString &title) {
    bool create = false;
    const int id = store.GetTopicID(ns, title, create);
    if (id < 0)
        return std::nullopt;
    TTopicPos pos;
    return store.GetTopic(id, pos);
}
} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: e2e_topictool topics|text|links|meta <db> ...\n");
        return 2;
    }
    if (args.at(0) == QStringLiteral("make")) {
        TNotesStore store(args.at(1));
        for (QString pair : args.mid(2)) {
            const qsizetype eq = pair.indexOf(u'=');
            pair.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
                .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            store.SetMetaValue(pair.left(eq), pair.mid(eq + 1).toUtf8());
        }
        return 0;
    }
    if (args.at(0) == QStringLiteral("put") && args.size() == 9) {
        TNotesStore store(args.at(1));
        const QString &ns = args.at(2), &title = args.at(3);
        QTextDocument doc;
        doc.setPlainText(QString(args.at(4)).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        bool create = true;
        const int id = store.GetTopicID(ns, title, create);
        store.SaveTopic(
            id, ns, title, rtf::WriteRtf(&doc),
            {args.at(5).toInt(), args.at(6).toInt(), args.at(7).toInt(), args.at(8).toInt()});
        store.Checkpoint();
        return 0;
    }
    if (!QFileInfo::exists(args.at(1))) {
        std::fprintf(stderr, "no such file: %s\n", qPrintable(args.at(1)));
        return 1;
    }
    try {
        TNotesStore store(args.at(1));
        QTextStream out(stdout);
        const QString &command = args.at(0);
        if (command == QStringLiteral("topics")) {
            for (const QString &nsLine : store.ListNamespaces().value_or(QStringList()))
                for (const QString &t :
                     store.ListTopics(TitleOf(nsLine), nullptr, QString()).value_or(QStringList()))
                    out << TitleOf(nsLine) << ':' << TitleOf(t) << '\n';
            return 0;
        }
        if (command == QStringLiteral("meta") && args.size() == 3) {
            const auto value = store.GetMetaValue(args.at(2));
            out << (value ? QString::fromUtf8(*value) : QStringLiteral("<missing>"));
            return 0;
        }
        if ((command == QStringLiteral("text") || command == QStringLiteral("links")) &&
            args.size() == 4) {
            const auto content = Content(store, args.at(2), args.at(3));
            if (!content) {
                std::fprintf(stderr, "no such topic\n");
                return 1;
            }
            QTextDocument doc;
            rtf::ReadRtf(*content, &doc);
            if (command == QStringLiteral("text")) {
                out << doc.toPlainText();
                return 0;
            }
            for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat f = it.fragment().charFormat();
                    if (f.foreground().color() == QColor(0, 128, 0) &&
                        f.underlineStyle() == QTextCharFormat::DotLine)
                        out << it.fragment().text() << '\n';
                }
            return 0;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown command\n");
    return 2;
}
