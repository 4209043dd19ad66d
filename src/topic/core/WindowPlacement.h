// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where topic windows go on the desktop. Rectangles are a window's outer frame
// (title bar included) in desktop coordinates, which may be negative on a
// screen left of or above the primary one.

// One screen: all of it, and the part that windows may use (without panels
// and docks).
struct TScreenArea {
    QRect Geometry;
    QRect Available;
};

// How much of a window must show on one screen for the user to take hold of
// it: a piece this wide and this tall at its top, where the title bar is.
inline constexpr int ReachableSize = 50;

// The place of a new window that has no stored position: one step right of
// and below the frame of the window opened or used before it (the anchor), so
// that the title bars of both show. Without an anchor, or when the new frame
// would leave the available area, the area's top-left corner.
QPoint CascadePosition(const std::optional<QRect> &anchor, const QSize &frameSize,
                       const QRect &available, int step);

// True when a ReachableSize x ReachableSize piece of the frame's top (or the
// whole top of a smaller frame) lies on one screen.
bool IsReachable(const QRect &frame, const QList<TScreenArea> &screens);

// The frame itself when it is reachable (or there are no screens). Otherwise
// the frame moved the shortest way into the available area of the screen
// nearest to it, and made smaller when it does not fit there.
QRect KeepReachable(const QRect &frame, const QList<TScreenArea> &screens);
