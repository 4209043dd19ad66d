// SPDX-License-Identifier: GPL-3.0-or-later
// shipfiles: makes the files we ship that are built, not kept in git.
//   shipfiles starter SOURCE.txt OUT.jdb   the starter database (see the
//                                          head of resources/starter.txt)
//   shipfiles icons DIR SIZE...            DIR/<N>x<N>/apps/jotwell.png

#include "rtf/Rtf.h"
#include "store/MetaNames.h"
#include "store/NotesStore.h"
#include "topic/core/SessionText.h"
#include "topic/core/TopicReference.h"
#include "ui/Icons.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cstdio>
#include <stdexcept>

namespace {

// Point sizes for body text and for lines marked as headings with "= ".
constexpr qreal kTextSize = 10;
constexpr qreal kHeadingSize = 14;

// One topic from the source. Reference is the text after "@topic ", split into namespace and title
// when stored. Lines holds the topic's lines as written, empty ones included, and each becomes a
// paragraph.
struct TStarterTopic {
    QString Reference;
    QStringList Lines;
};

struct TStarter {
    QList<TStarterTopic> Topics;
    // The non-empty lines after "@session".
    QStringList Session;
};

// Throws, so that main reports the message and exits with 1.
[[noreturn]] void Fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

// Lines starting with "//" are skipped everywhere. "@topic" opens a topic and ends any session
// part, and "@session" on its own line starts one. Any other "@" line is an error, reported with
// its 1-based line number. Blank lines before the first topic are allowed; other text there fails.
TStarter ReadSource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(path));
    TStarter starter;
    bool inSession = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Strips the carriage return of CRLF files, so that "@session" still matches exactly.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("//")))
            continue;
        if (line.startsWith(QLatin1String("@topic "))) {
            starter.Topics.append({line.mid(7).trimmed(), {}});
            inSession = false;
        } else if (line == QLatin1String("@session")) {
            inSession = true;
        } else if (line.startsWith(QLatin1Char('@'))) {
            Fail(QStringLiteral("%1:%2: unknown directive").arg(path).arg(i + 1));
        } else if (inSession) {
            if (!line.isEmpty())
                starter.Session.append(line);
        } else if (!starter.Topics.isEmpty()) {
            // Empty lines inside a topic are kept as empty paragraphs; only trailing ones are
            // removed below.
            starter.Topics.last().Lines.append(line);
        } else if (!line.trimmed().isEmpty()) {
            Fail(QStringLiteral("%1:%2: text before the first topic").arg(path).arg(i + 1));
        }
    }
    // A topic's text ends with its last line that is not empty.
    for (TStarterTopic &topic : starter.Topics)
        while (!topic.Lines.isEmpty() && topic.Lines.last().trimmed().isEmpty())
            topic.Lines.removeLast();
    return starter;
}

// Inserts a line's text with its **bold** runs and [[links]]; links get the
// format a double-click gives them in the topic viewer.
void InsertInline(QTextCursor &cursor, const QString &text, const QTextCharFormat &base) {
    // Both matches are non-greedy: group 1 holds **bold** text and group 2 holds [[links]].
    // capturedLength(1) is 0 when the link matched, because bold needs at least one character.
    // "see **this** and [[Home]]" inserts "see ", bold "this", " and ", the link "Home" and an
    // empty tail.
    static const QRegularExpression token(QStringLiteral(R"(\*\*(.+?)\*\*|\[\[(.+?)\]\])"));
    qsizetype at = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        cursor.insertText(text.mid(at, m.capturedStart() - at), base);
        QTextCharFormat format = base;
        if (m.capturedLength(1) > 0) {
            format.setFontWeight(QFont::Bold);
            cursor.insertText(m.captured(1), format);
        } else {
            format.setForeground(QColor(0, 128, 0));
            format.setUnderlineStyle(QTextCharFormat::DotLine);
            cursor.insertText(m.captured(2), format);
        }
        // The next plain run starts after this token and is inserted with base, so heading lines
        // keep their size and weight between tokens.
        at = m.capturedEnd();
    }
    cursor.insertText(text.mid(at), base);
}

// Turns each line into one block. "* " lines become disc bullets, and consecutive ones share a
// single list. "= " lines become headings, and the rest are body text. A topic without lines gives
// an empty document.
QByteArray TopicRtf(const TStarterTopic &topic) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat text;
    text.setFontPointSize(kTextSize);
    QTextCharFormat heading = text;
    heading.setFontPointSize(kHeadingSize);
    heading.setFontWeight(QFont::Bold);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    QTextList *list = nullptr;
    // The document starts with one empty block, which takes the first line; each later line opens
    // a new block.
    bool first = true;
    for (const QString &line : topic.Lines) {
        const bool item = line.startsWith(QLatin1String("* "));
        if (!first) {
            // A block made with the list item's own format continues the list;
            // a fresh block format leaves it.
            cursor.insertBlock(item && list ? cursor.blockFormat() : QTextBlockFormat(), text);
        }
        first = false;
        if (item) {
            if (!list)
                list = cursor.createList(bullets);
            InsertInline(cursor, line.mid(2), text);
            continue;
        }
        // Any other line ends the list, so bullets after it start a new one.
        list = nullptr;
        if (line.startsWith(QLatin1String("= ")))
            InsertInline(cursor, line.mid(2), heading);
        else
            InsertInline(cursor, line, text);
    }
    return rtf::WriteRtf(&doc);
}

void MakeStarter(const QString &source, const QString &out) {
    const TStarter starter = ReadSource(source);
    if (starter.Topics.isEmpty())
        Fail(QStringLiteral("%1: no topic").arg(source));
    // Written under another name and renamed at the end, so that a failed run
    // never leaves half a database where the program looks for one.
    const QString partial = out + QStringLiteral(".partial");
    // The store then starts without whatever a previous failed run left under this name.
    QFile::remove(partial);
    {
        TNotesStore store(partial);
        for (const TStarterTopic &topic : starter.Topics) {
            const TTopicReference ref = SplitReference(topic.Reference);
            // create goes in as true. Coming back false is taken to mean the topic already exists,
            // so a reference given twice in the source fails.
            bool create = true;
            const int id = store.GetTopicID(ref.Namespace, ref.Title, create);
            if (!create)
                Fail(QStringLiteral("%1: topic %2 twice").arg(source, topic.Reference));
            store.SaveTopic(id, ref.Namespace, ref.Title, TopicRtf(topic), TTopicPos());
        }
        // The session lines are joined with CRLF, parsed and built again, so the stored text takes
        // BuildSessionText's form rather than the source's layout.
        const QList<TSessionBlock> session =
            ParseSessionText(starter.Session.join(QLatin1String("\r\n")));
        store.SetMetaValue(MetaNames::Session, BuildSessionText(session).toUtf8());
        // The store is closed and leaves scope before the rename below, so the file is finished
        // when it gets its final name.
        store.Close();
    }
    // QFile::rename does not overwrite, so any old output is removed first.
    QFile::remove(out);
    if (!QFile::rename(partial, out))
        Fail(QStringLiteral("cannot write %1").arg(out));
}

// Each size must be a positive integer; "48" writes DIR/48x48/apps/jotwell.png. A bad size fails
// after the files for the sizes before it have been written.
void RenderIcons(const QString &dir, const QStringList &sizes) {
    for (const QString &text : sizes) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0)
            Fail(QStringLiteral("not a size: %1").arg(text));
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
        QDir().mkpath(folder);
        if (!JotwellIconImage(size).save(folder + QStringLiteral("/jotwell.png")))
            Fail(QStringLiteral("cannot write %1/jotwell.png").arg(folder));
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    // Drops the program name, so args.at(0) is the command.
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        // starter takes exactly two paths and icons needs at least one size. Anything else falls
        // through to the usage text and exit 2.
        if (args.size() == 3 && args.at(0) == QLatin1String("starter")) {
            MakeStarter(args.at(1), args.at(2));
            return 0;
        }
        if (args.size() >= 3 && args.at(0) == QLatin1String("icons")) {
            RenderIcons(args.at(1), args.mid(2));
            return 0;
        }
    } catch (const std::exception &e) {
        // Any std::exception from the work, including those from Fail, ends here with exit 1.
        std::fprintf(stderr, "shipfiles: %s\n", e.what());
        return 1;
    }
    std::fputs("usage: shipfiles starter SOURCE.txt OUT.jdb | icons DIR SIZE...\n", stderr);
    return 2;
}
