// SPDX-License-Identifier: GPL-3.0-or-later
#include "topic/core/WindowPlacement.h"

#include <algorithm>

QPoint CascadePosition(const std::optional<QRect> &anchor, const QSize &frameSize,
                       const QRect &available, int step) {
    if (!anchor)
        return available.topLeft();
    const QRect next(anchor->topLeft() + QPoint(step, step), frameSize);
    // Starting over at the top-left keeps every new window on the screen; a
    // window too large for the area starts there as well.
    return available.contains(next) ? next.topLeft() : available.topLeft();
}

bool IsReachable(const QRect &frame, const QList<TScreenArea> &screens) {
    if (frame.isEmpty())
        return false;
    const QRect top(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), ReachableSize)));
    const int wide = std::min(frame.width(), ReachableSize);
    for (const TScreenArea &screen : screens) {
        const QRect shown = top & screen.Geometry;
        if (shown.width() >= wide && shown.height() >= top.height())
            return true;
    }
    return false;
}

namespace {
// The squared distance between two rectangles; 0 when they touch or overlap.
qint64 DistanceSquared(const QRect &a, const QRect &b) {
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

qint64 Area(const QRect &r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// The screen that holds most of the frame, or, when none holds any of it, the
// one closest to it; the first of equals.
const TScreenArea &NearestScreen(const QRect &frame, const QList<TScreenArea> &screens) {
    const TScreenArea *best = &screens.first();
    qint64 bestOverlap = Area(frame & best->Geometry);
    qint64 bestDistance = DistanceSquared(frame, best->Geometry);
    for (const TScreenArea &screen : screens) {
        const qint64 overlap = Area(frame & screen.Geometry);
        const qint64 distance = DistanceSquared(frame, screen.Geometry);
        if (overlap > bestOverlap || (overlap == bestOverlap && distance < bestDistance)) {
            best = &screen;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return *best;
}

// The start of a span of the given length moved the shortest way into
// [first, first + room).
int ClampInto(int start, int length, int first, int room) {
    return std::clamp(start, first, first + room - length);
}
} // namespace

QRect KeepReachable(const QRect &frame, const QList<TScreenArea> &screens) {
    if (screens.isEmpty() || IsReachable(frame, screens))
        return frame;
    const TScreenArea &screen = NearestScreen(frame, screens);
    const QRect area = screen.Available.isEmpty() ? screen.Geometry : screen.Available;
    const QSize size = frame.size().boundedTo(area.size());
    return {QPoint(ClampInto(frame.left(), size.width(), area.left(), area.width()),
                   ClampInto(frame.top(), size.height(), area.top(), area.height())),
            size};
}
