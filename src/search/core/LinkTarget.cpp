// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/core/LinkTarget.h"

#include "topic/core/TopicReference.h"

std::optional<TLinkTargetName> LinkTargetOf(const QString &runText, const QString &topicNamespace,
                                            TLinkLetters letters) {
    // The run as the whole selection of a double-click: the rule cuts it to
    // the word, with a namespace and colon before or after it.
    const std::optional<TLinkTarget> link =
        ResolveLink(runText, 0, runText.size(), topicNamespace, letters);
    if (!link)
        return std::nullopt;
    // A colon left in the word (":Ideas") names the namespace, as when the
    // window opens it.
    const TTopicReference r = SplitReference(link->Word, link->Namespace);
    return TLinkTargetName{r.Namespace, r.Title};
}
