// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SelfContainedBrowser.h"

#include "ui/SelfContainedDocument.h"

TSelfContainedBrowser::TSelfContainedBrowser(QWidget *parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TSelfContainedBrowser::loadResource(int, const QUrl &) {
    // The browser's own loader reads files beside its source and on its search
    // paths, and the document would read the file itself if this gave nothing.
    return TSelfContainedDocument::Refused();
}
