// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "topic/core/LinkRule.h"

#include <QString>

#include <optional>

// The topic a link of a topic's text opens: the link's run of text (what was
// formatted when it was followed) read by the same rule as a double-click on
// it, in the namespace of the topic that holds it. "Ideas" in a topic of
// namespace Work is Work:Ideas; ":Ideas" is Ideas of the default namespace;
// "Work:Ideas" is that whatever the topic's namespace. Nothing for a run that
// is blank.
struct TLinkTargetName {
    QString Namespace;
    QString Title;
};
std::optional<TLinkTargetName> LinkTargetOf(const QString &runText, const QString &topicNamespace,
                                            TLinkLetters letters = TLinkLetters::Ascii);
