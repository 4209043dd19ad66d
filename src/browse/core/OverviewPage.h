// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "browse/core/NamespaceModel.h"

#include <QString>

#include <functional>

// The overview page: one framed box per namespace, FColumns boxes per row,
// each listing its titles as links "Namespace:Title". Names and titles are
// text: "&", "<", ">" and '"' are escaped wherever they go into the page, so
// that a title can neither add markup (pictures, broken boxes) nor change the
// target of its link.

// The text a title is shown as: the title, or "[Root]" for the empty title.
QString OverviewShownText(const QString &title);

// One link of the page.
QString OverviewLink(const QString &ns, const QString &title);

// Boxes per row: width / (widest + widest / 2), in whole numbers; 1 when
// nothing was measured (no title in the model).
int OverviewColumnCount(int width, int widest);

struct TOverviewPage {
    QString Html;
    int Columns = 1;
};

// Builds the page for a view width in pixels; textWidth measures a shown text
// in pixels with the font the page is shown in.
TOverviewPage BuildOverviewPage(const TNamespaceModel &model, int width,
                                const std::function<int(const QString &)> &textWidth);
