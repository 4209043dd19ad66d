// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/core/Converter.h"

#include "convert/core/ConvertRules.h"
#include "store/DatabaseLock.h"
#include "store/MetaNames.h"
#include "store/NotesStore.h"
#include "store/PropertiesList.h"
#include "store/PropertyKeys.h"
#include "topic/core/SessionText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace convert {

namespace {

QString Shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// The whole file, or a reason why it could not be read.
bool ReadFile(const QString &path, QByteArray &bytes, QString &reason) {
    QFile file(path);
    // Unbuffered: the whole file is read at once, straight into bytes.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        reason = QStringLiteral("could not read \"%1\": %2").arg(Shown(path), file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = QStringLiteral("could not read \"%1\": %2").arg(Shown(path), file.errorString());
        return false;
    }
    return true;
}

// The first window layout of a converted database: one window showing Home.
QByteArray DefaultSession() {
    return BuildSessionText({{QStringLiteral("Home"), {QStringLiteral("Home")}}}).toUtf8();
}

QByteArray DefaultProperties() {
    TPropertiesList properties;
    properties.SetValue(PropertyKeys::ListNamespaces, QStringLiteral("Default"));
    properties.SetValue(PropertyKeys::ListNamespacesAll, QStringLiteral("true"));
    properties.SetValue(PropertyKeys::ListTags, QString()); // empty: no line
    properties.SetValue(PropertyKeys::ListTagsAll, QStringLiteral("true"));
    properties.SetValue(PropertyKeys::ListVisible, QStringLiteral("true"));
    return properties.Text().toUtf8();
}

} // namespace

TConverter::TConverter(const QString &sourceDir, const QString &targetFile)
    : FSourceDir(sourceDir), FTargetFile(targetFile) {}

void TConverter::Log(const QString &line) {
    if (OnLog)
        OnLog(line);
}

QString TConverter::SummaryOf(const TResult &result) {
    return QStringLiteral("%1 topics converted, %2 topic files could not be converted (the log "
                          "says which and why).")
        .arg(result.Converted)
        .arg(result.Failed.size());
}

TConverter::TResult TConverter::Run() {
    const auto topics = TopicsFolderOf(FSourceDir);
    if (!topics)
        throw EConversionFailed(SourceDirProblem(FSourceDir).value_or(QString()).toStdString());
    FTopicsDir = *topics;

    // Jotwell holds this lock while it has the database open: converting into
    // it now would fail at the first write, or be overwritten by Jotwell.
    std::unique_ptr<TDatabaseLock> lock;
    try {
        lock = std::make_unique<TDatabaseLock>(FTargetFile);
    } catch (const std::runtime_error &) {
        throw EConversionFailed(
            QStringLiteral("The database \"%1\" is open in Jotwell right now.\n\n"
                           "Quit Jotwell, then convert again.")
                .arg(Shown(FTargetFile))
                .toStdString());
    }

    const bool existed = QFileInfo::exists(FTargetFile);
    TResult result;
    Log(QStringLiteral("Creating NotesStore"));
    std::unique_ptr<TNotesStore> store;
    try {
        store = std::make_unique<TNotesStore>(FTargetFile);
        Log(QStringLiteral("Transfering topics"));
        ConvertTopics(*store, result);
        Log(QStringLiteral("Creating default session"));
        store->SetMetaValue(MetaNames::Session, DefaultSession());
        Log(QStringLiteral("Setting default options"));
        store->SetMetaValue(MetaNames::Properties, DefaultProperties());
        Log(QStringLiteral("Closing store"));
        // The whole conversion is one transaction: it is committed here, or
        // not at all.
        store->Checkpoint();
    } catch (const std::exception &e) {
        if (store)
            store->CloseWithoutSaving();
        store.reset();
        if (!existed)
            QFile::remove(FTargetFile);
        const QString outcome =
            existed ? QStringLiteral("Nothing of it was saved: \"%1\" is as it was before.")
                    : QStringLiteral("Nothing of it was saved, and \"%1\" was not created.");
        throw EConversionFailed((QStringLiteral("The conversion stopped: ") +
                                 QString::fromUtf8(e.what()) + QStringLiteral("\n\n") +
                                 outcome.arg(Shown(FTargetFile)))
                                    .toStdString());
    }
    try {
        store->Close();
    } catch (const std::exception &e) {
        // The conversion is committed; only the removal of unused namespaces
        // is lost, and the next close of the database does it.
        store->CloseWithoutSaving();
        Log(QStringLiteral("    ") + QString::fromUtf8(e.what()));
    }
    Log(QStringLiteral("Conversion finished"));
    return result;
}

void TConverter::ConvertTopics(TNotesStore &store, TResult &result) {
    FPosDir.clear();
    FPosFiles.clear();
    FPosExact.clear();
    if (const auto pos = FindChildIgnoringCase(FTopicsDir, QStringLiteral("Pos"), true)) {
        FPosDir = QDir(FTopicsDir).filePath(*pos);
        QStringList names =
            QDir(FPosDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        names.sort(); // QDir's own sorting costs more than the listing
        for (const QString &name : names) {
            FPosExact.insert(name);
            FPosFiles.insert(name.toCaseFolded(), name); // the first of equal names counts
        }
    }
    // Names in any letter case, hidden and system files included; in name
    // order, so that the ids follow the same order on every system.
    QStringList files = QDir(FTopicsDir)
                            .entryList({QStringLiteral("*.rtf")},
                                       QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    files.sort(Qt::CaseInsensitive);
    const int total = int(files.size());
    for (int i = 0; i < total; ++i) {
        ConvertTopic(store, files.at(i), result);
        if (OnProgress)
            OnProgress(i + 1, total);
    }
}

void TConverter::ConvertTopic(TNotesStore &store, const QString &fileName, TResult &result) {
    const QString name = TopicNameOf(fileName);
    if (name.isEmpty())
        return;
    Log(QStringLiteral("  ") + name);
    const auto fail = [&](const QString &reason) {
        Log(QStringLiteral("    Not converted: ") + reason);
        result.Failed.append(fileName + QStringLiteral(": ") + reason);
    };

    const QString base = Shown(QDir(FTopicsDir).filePath(name));
    Log(QStringLiteral("  ") + base + QStringLiteral(": ") + base);
    QByteArray bytes;
    QString reason;
    if (!ReadFile(QDir(FTopicsDir).filePath(fileName), bytes, reason))
        return fail(reason);

    // The position file: its exact spelling first, else one that differs
    // only in letter case.
    const QString posName = name + QStringLiteral(".ini");
    QString posPath;
    if (!FPosDir.isEmpty()) {
        if (FPosExact.contains(posName))
            posPath = QDir(FPosDir).filePath(posName);
        else if (const auto found = FPosFiles.constFind(posName.toCaseFolded());
                 found != FPosFiles.constEnd())
            posPath = QDir(FPosDir).filePath(*found);
    }
    const QString posShown =
        posPath.isEmpty()
            ? QDir(FPosDir.isEmpty() ? QDir(FTopicsDir).filePath(QStringLiteral("Pos")) : FPosDir)
                  .filePath(posName)
            : posPath;
    Log(QStringLiteral("    Loading pos: ") + Shown(posShown));
    TTopicPos pos;
    if (!posPath.isEmpty()) {
        QByteArray posBytes;
        if (!ReadFile(posPath, posBytes, reason))
            return fail(reason);
        try {
            pos = PositionOf(posBytes);
        } catch (const std::runtime_error &e) {
            return fail(QString::fromUtf8(e.what()) + QStringLiteral(" in \"") + Shown(posPath) +
                        QLatin1Char('"'));
        }
    }

    bool create = true;
    const int id = store.GetTopicID(QString(), name, create);
    Log(QStringLiteral("    Saving as TopicID ") + QString::number(id));
    store.SaveTopic(id, QString(), name, TopicContentOf(bytes), pos);
    ++result.Converted;
}

} // namespace convert
