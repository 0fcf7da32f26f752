#pragma once

// What the selection commands must leave, worked out the plain way for the editing soak
// (soak_operations.h): each takes the design before the command and gives the one after it.

#include "edit/Selection.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace soak {

inline bool Marked(const Design& d, int point) {
    return IsLivePoint(d, point) && d.Points[point].Selected == kTrue;
}

// Every link is marked exactly when both its ends are; the index of the first that is not, or -1.
inline int LinkMarkedAmiss(const Design& d) {
    for (int j = 0; j < d.Links.count(); ++j) {
        const SceneLink& link = d.Links[j];
        if ((link.Selected == kTrue) != (Marked(d, link.P1) && Marked(d, link.P2))) {
            return j;
        }
    }
    return -1;
}

inline void MarkLinksOfMarkedPoints(Design& d) {
    for (SceneLink& link : d.Links) {
        link.Selected = ToBool16(Marked(d, link.P1) && Marked(d, link.P2));
    }
}

// The marked points and every link touching one killed; the caller compacts.
inline void KillMarked(Design& d) {
    for (SceneLink& link : d.Links) {
        if (Marked(d, link.P1) || Marked(d, link.P2)) {
            link.Alive = kFalse;
        }
    }
    for (ScenePoint& p : d.Points) {
        if (p.Selected == kTrue) {
            p.Alive = kFalse;
        }
    }
}

// The marked points' box in whole cells.
struct CellBox {
    bool any = false;
    long long left = 0, top = 0, right = 0, bottom = 0;
};

inline CellBox MarkedCellBox(const Design& d) {
    CellBox box;
    for (const ScenePoint& p : d.Points) {
        if (p.Selected != kTrue) {
            continue;
        }
        const auto c = static_cast<long long>(std::floor(p.X));
        const auto r = static_cast<long long>(std::floor(p.Y));
        box.left = box.any ? std::min(box.left, c) : c;
        box.right = box.any ? std::max(box.right, c) : c;
        box.top = box.any ? std::min(box.top, r) : r;
        box.bottom = box.any ? std::max(box.bottom, r) : r;
        box.any = true;
    }
    return box;
}

inline bool MarkedWithinCells(const Design& d) {
    const CellBox box = MarkedCellBox(d);
    return !box.any || (box.left >= 0 && box.right <= 129 && box.top >= 0 && box.bottom <= 99);
}

// The offset a set of cells [lo, hi] may move by along one axis of cells 0 .. last: as far as
// wanted while it stays inside, never further out than it is.
inline long long AllowedShift(long long wanted, long long lo, long long hi, long long last) {
    const long long least = std::min(-lo, 0LL);
    const long long most = std::max(last - hi, 0LL);
    return std::clamp(wanted, least, most);
}

// The marked points moved by (dx, dy) cells, limited as above.
inline void ExpectMoved(Design& d, CellOffset wanted) {
    const CellBox box = MarkedCellBox(d);
    if (!box.any) {
        return;
    }
    const long long dx = AllowedShift(wanted.dx, box.left, box.right, 129);
    const long long dy = AllowedShift(wanted.dy, box.top, box.bottom, 99);
    for (ScenePoint& p : d.Points) {
        if (p.Selected == kTrue) {
            p.X = static_cast<float>(p.X + static_cast<double>(dx));
            p.Y = static_cast<float>(p.Y + static_cast<double>(dy));
        }
    }
}

// The marked points mirrored about their box's centre: left to right, or top to bottom.
inline void ExpectMirrored(Design& d, bool horizontally) {
    const CellBox box = MarkedCellBox(d);
    for (ScenePoint& p : d.Points) {
        if (p.Selected == kTrue && horizontally) {
            p.X = static_cast<float>(box.left + box.right + 1.0 - p.X);
        } else if (p.Selected == kTrue) {
            p.Y = static_cast<float>(box.top + box.bottom + 1.0 - p.Y);
        }
    }
}

// The part pasted with its box's top-left cell on the cursor's cell, moved back inside the
// cells: every earlier mark gone, the part's points marked, its links marked between them.
inline void ExpectPasted(Design& d, const DesignPart& part, float cursorX, float cursorY) {
    long long left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < part.Points.count(); ++i) {
        const auto c = static_cast<long long>(std::floor(part.Points[i].X));
        const auto r = static_cast<long long>(std::floor(part.Points[i].Y));
        left = i == 0 ? c : std::min(left, c);
        right = i == 0 ? c : std::max(right, c);
        top = i == 0 ? r : std::min(top, r);
        bottom = i == 0 ? r : std::max(bottom, r);
    }
    long long dx = static_cast<long long>(std::floor(cursorX)) - left;
    long long dy = static_cast<long long>(std::floor(cursorY)) - top;
    dx += left + dx < 0 ? -(left + dx) : right + dx > 129 ? 129 - (right + dx) : 0;
    dy += top + dy < 0 ? -(top + dy) : bottom + dy > 99 ? 99 - (bottom + dy) : 0;
    for (ScenePoint& p : d.Points) {
        p.Selected = kFalse;
    }
    const int first = d.Points.count();
    for (const ScenePoint& from : part.Points) {
        ScenePoint& to = d.Points[d.Points.append()];
        to.X = static_cast<float>(std::floor(from.X) + static_cast<double>(dx) + 0.5);
        to.Y = static_cast<float>(std::floor(from.Y) + static_cast<double>(dy) + 0.5);
        to.Alive = kTrue;
        to.Selected = kTrue;
    }
    for (const SceneLink& from : part.Links) {
        SceneLink& to = d.Links[d.Links.append()];
        to = from;
        to.P1 = static_cast<std::int16_t>(first + from.P1);
        to.P2 = static_cast<std::int16_t>(first + from.P2);
    }
    MarkLinksOfMarkedPoints(d);
}

// Whether the marked points of `after` are those of `before` turned a quarter (clockwise with
// y down: right goes to down) and kept on cell centres within the cells; an empty text when
// they are.
inline std::string TurnDifference(const Design& before, const Design& after, bool clockwise) {
    int origin = -1;
    for (int i = 0; i < before.Points.count(); ++i) {
        if (before.Points[i].Selected != kTrue) {
            continue;
        }
        const ScenePoint& a = after.Points[i];
        if (a.X - std::floor(a.X) != 0.5f || a.Y - std::floor(a.Y) != 0.5f || a.X < 0 ||
            a.X > 130 || a.Y < 0 || a.Y > 100) {
            return "point " + std::to_string(i) + " turned off the cells";
        }
        if (origin < 0) {
            origin = i;
            continue;
        }
        const double bx = before.Points[i].X - static_cast<double>(before.Points[origin].X);
        const double by = before.Points[i].Y - static_cast<double>(before.Points[origin].Y);
        const double ax = a.X - static_cast<double>(after.Points[origin].X);
        const double ay = a.Y - static_cast<double>(after.Points[origin].Y);
        if (ax != (clockwise ? -by : by) || ay != (clockwise ? bx : -bx)) {
            return "point " + std::to_string(i) + " did not turn with point " +
                   std::to_string(origin);
        }
    }
    return {};
}

} // namespace soak
