// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A topic's name as text: "Namespace:Title", or the title alone for a topic of
// the default namespace (whose stored namespace name is empty).
struct TTopicReference {
    QString Namespace;
    QString Title;
};

// Reads a reference. It is split at its first colon: the part before it is the
// namespace (empty: the default namespace), the rest, further colons included,
// the title. Without a colon the reference is a title alone and the namespace
// is defaultNamespace. A colon always wins over defaultNamespace.
TTopicReference SplitReference(const QString &reference, const QString &defaultNamespace = {});

// The written form: namespace + ":" + title, or the title alone when the
// namespace is empty.
QString ReferenceText(const QString &ns, const QString &title);

// The key under which windows are registered: the written form in upper case.
QString ReferenceKey(const QString &ns, const QString &title);
QString ReferenceKey(const QString &reference);

// The Home topic: title "Home" in any letter case, in the default namespace.
bool IsHomeTopic(const QString &title, const QString &ns);

// The name under which lists and the overview show a namespace: "Default" for
// the default namespace, the stored name otherwise.
QString DisplayNamespace(const QString &ns);

// The reference an overview link opens: a leading "DEFAULT:" (any letter case)
// is dropped, so the rest names a topic of the default namespace.
QString OverviewLinkReference(const QString &href);

// A namespace typed into a dialog: "DEFAULT" in any letter case is the default
// namespace (the empty name); anything else stays as typed.
QString NamespaceFromField(const QString &field);
