// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/core/TopicReference.h"

// Converts between a topic's namespace and title and its written or key form, and maps the
// "Default" spellings used by dialogs and overview links to the empty stored namespace name.
TTopicReference SplitReference(const QString &reference, const QString &defaultNamespace) {
    const qsizetype colon = reference.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {defaultNamespace, reference};
    return {reference.left(colon), reference.mid(colon + 1)};
}

QString ReferenceText(const QString &ns, const QString &title) {
    if (ns.isEmpty())
        return title;
    return ns + QLatin1Char(':') + title;
}

QString ReferenceKey(const QString &ns, const QString &title) {
    return ReferenceText(ns, title).toUpper();
}

QString ReferenceKey(const QString &reference) {
    return reference.toUpper();
}

bool IsHomeTopic(const QString &title, const QString &ns) {
    return ns.isEmpty() && title.toUpper() == QLatin1String("HOME");
}

QString DisplayNamespace(const QString &ns) {
    return ns.isEmpty() ? QStringLiteral("Default") : ns;
}

QString OverviewLinkReference(const QString &href) {
    if (href.toUpper().startsWith(QLatin1String("DEFAULT:")))
        return href.mid(href.indexOf(QLatin1Char(':')) + 1);
    return href;
}

QString NamespaceFromField(const QString &field) {
    if (field.toUpper() == QLatin1String("DEFAULT"))
        return QString();
    return field;
}
