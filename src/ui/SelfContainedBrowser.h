// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextBrowser>

// A read-only HTML view for text that may come from elsewhere (topic titles,
// the news): it loads nothing from outside its document (no file, no network,
// no other scheme), and a link is only reported (anchorClicked), never
// followed by the view.
class TSelfContainedBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TSelfContainedBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
};
