// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SelfContainedBrowser.h"

#include "ui/SelfContainedDocument.h"

TSelfContainedBrowser::TSelfContainedBrowser(QWidget *parent) : QTextBrowser(parent) {
    setDocument(new TSelfContainedDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TSelfContainedBrowser::loadResource(int, const QUrl &) {
    // The browser's own loader reads files beside its source and on its search
    // paths; nothing is read for this view.
    return {};
}
