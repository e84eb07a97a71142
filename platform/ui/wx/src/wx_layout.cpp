#include "wx_layout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ui {
namespace {

// One thing that holds a vertical place: a control about its row's centre,
// an edge of a group box, an edge of the window.
struct Node {
    double p;        // the template row's centre, where the control is centred
    double above;    // how far it reaches above `p` once laid out
    double below;    // and below
    double top;      // its extent in the template
    double bottom;
    int left, right;  // columns it covers, for who stands over whom
    double holdsFrom = -1;  // a box's bottom edge: the box's top, under which all it holds lies
};

// The least room between two controls stacked in a column, and between a
// box's contents and its bottom edge: bordered controls never touch.
constexpr double kMinGap = 4;

bool SideBySide(const Node& a, const Node& b) { return a.right <= b.left || b.right <= a.left; }

// Natural, or the template's when the toolkit tells none.
int FinalHeight(const LayoutItem& it) {
    if (it.combo) return it.natural.cy > 0 ? it.natural.cy : it.at.cy;
    return std::max(it.at.cy, it.natural.cy);
}

// The field whose row a text or button shares, on a row its own overlaps,
// nearest: a text names the field to its right, a button stands either side.
int RowField(const LayoutInput& in, size_t item) {
    const Rect& t = in.items[item].at;
    bool eitherSide = in.items[item].kind == LayoutKind::Button;
    int best = -1, bestGap = 0;
    for (size_t i = 0; i < in.items.size(); ++i) {
        const LayoutItem& f = in.items[i];
        if (f.kind != LayoutKind::Field) continue;
        bool right = f.at.x >= t.x + t.cx / 2;
        if (!right && !eitherSide) continue;
        int rowHeight = f.combo ? std::min(f.at.cy, FinalHeight(f)) : f.at.cy;
        if (f.at.y + rowHeight <= t.y || f.at.y >= t.y + t.cy) continue;
        int gap = right ? f.at.x - (t.x + t.cx) : t.x - (f.at.x + f.at.cx);
        if (best < 0 || gap < bestGap) best = static_cast<int>(i), bestGap = gap;
    }
    return best;
}

double RowCentre(const LayoutItem& it) {
    if (it.combo) return it.at.y + FinalHeight(it) / 2.0;
    return it.at.y + it.at.cy / 2.0;
}

struct Nodes {
    std::vector<Node> all;
    std::vector<size_t> of;  // each item's node; a box's top edge, its bottom the next
};

Nodes MakeNodes(const LayoutInput& in) {
    Nodes n;
    int width = in.window.cx;
    for (const LayoutItem& it : in.items) width = std::max(width, it.at.x + it.at.cx);
    n.all.push_back({0, 0, 0, 0, 0, 0, width});
    n.all.push_back({double(in.window.cy), 0, 0, double(in.window.cy), double(in.window.cy), 0, width, 0});
    for (size_t i = 0; i < in.items.size(); ++i) {
        const LayoutItem& it = in.items[i];
        const Rect& r = it.at;
        n.of.push_back(n.all.size());
        int right = r.x + std::max(r.cx, it.widen ? it.natural.cx : 0);
        if (it.kind == LayoutKind::Box) {
            n.all.push_back({double(r.y), 0, 0, double(r.y), double(r.y), r.x, r.x + r.cx});
            double bottom = r.y + r.cy;
            n.all.push_back({bottom, 0, 0, bottom, bottom, r.x, r.x + r.cx, double(r.y)});
            continue;
        }
        double h = FinalHeight(it);
        double p = RowCentre(it);
        if (it.kind == LayoutKind::Text || it.kind == LayoutKind::Button)
            if (int f = RowField(in, i); f >= 0) p = RowCentre(in.items[static_cast<size_t>(f)]);
        // A label or button moved onto its field's row takes its extent along.
        double extent = it.combo ? h : r.cy;
        n.all.push_back({p, h / 2, h / 2, p - extent / 2, p + extent / 2, r.x, right});
    }
    return n;
}

// Where each row's centre goes: every gap of the template kept, and each
// control below another at least as far down as both their halves and the
// template's gap between them need.
std::map<double, double> RowPlaces(const std::vector<Node>& nodes) {
    std::vector<size_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return nodes[a].p < nodes[b].p; });
    std::map<double, double> place;
    double lastP = 0, lastF = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const Node& b = nodes[order[k]];
        double f = lastF + (b.p - lastP);
        if (auto it = place.find(b.p); it != place.end()) f = std::max(f, it->second);
        for (size_t j = 0; j < k; ++j) {
            const Node& a = nodes[order[j]];
            // Controls the template overlaps were meant to, but a box
            // holds all that starts inside it.
            bool held = b.holdsFrom >= 0 && a.top >= b.holdsFrom;
            if (a.p >= b.p || SideBySide(a, b) || (a.bottom > b.top + 1 && !held)) continue;
            f = std::max(f, place[a.p] + a.below + b.above + std::max(b.top - a.bottom, kMinGap));
        }
        place[b.p] = f;
        lastP = b.p;
        lastF = f;
    }
    return place;
}

// Buttons stacked in one column of the template share one width: the
// widest text's.
void ShareColumnWidths(const LayoutInput& in, std::vector<Rect>& at) {
    std::map<std::pair<int, int>, int> widest;
    for (size_t i = 0; i < in.items.size(); ++i)
        if (in.items[i].kind == LayoutKind::Button) {
            int& w = widest[{in.items[i].at.x, in.items[i].at.cx}];
            w = std::max(w, at[i].cx);
        }
    for (size_t i = 0; i < in.items.size(); ++i)
        if (in.items[i].kind == LayoutKind::Button) at[i].cx = widest[{in.items[i].at.x, in.items[i].at.cx}];
}

// One axis of a rectangle, so that both are fitted by the same steps.
struct Axis {
    bool horizontal;
    int& Pos(Rect& r) const { return horizontal ? r.x : r.y; }
    int& Len(Rect& r) const { return horizontal ? r.cx : r.cy; }
    int& Len(Size& s) const { return horizontal ? s.cx : s.cy; }
};

// Takes `d` out of the stretchable control `s`: what lies past it moves
// back, what spans it shrinks with it, what starts inside its span keeps
// its place relative to the span, and what starts before it stays.
void ShrinkAround(std::vector<Rect>& at, size_t s, int d, const Axis& a) {
    const int s0 = a.Pos(at[s]), s1 = s0 + a.Len(at[s]);
    for (size_t i = 0; i < at.size(); ++i) {
        if (i == s) continue;
        int lo = a.Pos(at[i]), hi = lo + a.Len(at[i]);
        if (lo >= s1)
            a.Pos(at[i]) -= d;
        else if (lo <= s0 && hi >= s1)
            a.Len(at[i]) -= d;
        else if (lo > s0)
            a.Pos(at[i]) -= static_cast<int>(std::lround(d * std::min(1.0, ((lo + hi) / 2.0 - s0) / (s1 - s0))));
    }
    a.Len(at[s]) -= d;
}

// A window larger than its limit along one axis: the excess comes out of
// its largest stretchable control, down to a quarter of it, then out of
// the margin past the last control.
void FitAxis(const LayoutInput& in, LayoutResult& out, const Axis& a) {
    Size limit = in.limit;
    int excess = a.Len(out.window) - a.Len(limit);
    if (a.Len(limit) <= 0 || excess <= 0) return;
    int best = -1;
    for (size_t i = 0; i < in.items.size(); ++i)
        if (in.items[i].stretch && (best < 0 || a.Len(out.at[i]) > a.Len(out.at[static_cast<size_t>(best)])))
            best = static_cast<int>(i);
    if (best >= 0) {
        int d = std::min(excess, a.Len(out.at[static_cast<size_t>(best)]) * 3 / 4);
        ShrinkAround(out.at, static_cast<size_t>(best), d, a);
        a.Len(out.window) -= d;
        excess -= d;
    }
    int end = 0;
    for (Rect& r : out.at) end = std::max(end, a.Pos(r) + a.Len(r));
    int margin = a.Len(out.window) - end;
    a.Len(out.window) -= std::clamp(excess, 0, std::max(0, margin - static_cast<int>(kMinGap)));
}

}  // namespace

LayoutResult LayOut(const LayoutInput& in) {
    Nodes nodes = MakeNodes(in);
    std::map<double, double> place = RowPlaces(nodes.all);
    LayoutResult out;
    int templateRight = 0, right = 0;
    for (size_t i = 0; i < in.items.size(); ++i) {
        const LayoutItem& it = in.items[i];
        const Node& n = nodes.all[nodes.of[i]];
        Rect r = it.at;
        if (it.widen) r.cx = std::max(r.cx, it.natural.cx);
        if (it.kind == LayoutKind::Box) {
            const Node& bottom = nodes.all[nodes.of[i] + 1];
            r.y = static_cast<int>(std::lround(place[n.p]));
            r.cy = static_cast<int>(std::lround(place[bottom.p])) - r.y;
        } else {
            r.cy = FinalHeight(it);
            r.y = static_cast<int>(std::lround(place[n.p] - n.above));
        }
        templateRight = std::max(templateRight, it.at.x + it.at.cx);
        out.at.push_back(r);
    }
    ShareColumnWidths(in, out.at);
    for (const Rect& r : out.at) right = std::max(right, r.x + r.cx);
    int margin = std::max(0, in.window.cx - templateRight);
    out.window.cx = std::max(in.window.cx, right + margin);
    out.window.cy = static_cast<int>(std::lround(place[double(in.window.cy)]));
    FitAxis(in, out, Axis{true});
    FitAxis(in, out, Axis{false});
    return out;
}

}  // namespace ui
