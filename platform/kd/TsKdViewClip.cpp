/*
 * Cuts a projected curve to each viewport and appends the pieces, moved to where that sub-view
 * sits on the sheet. Clipping is done in flat sheet coordinates, but the pieces are built in model
 * space, by carrying the cut's line parameters or angles back to the source curve. Lines and
 * polylines share the line clipper, circles and arcs share the angle clipper, and ellipses are
 * sampled and their crossings narrowed by halving. VPClipper holds the viewports as shared state,
 * so it must be set up for the same view before the call.
 */
#include "TsKdViewClip.h"

#include "TsKdDwgView.h"
#include "VPClipper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
// Pieces shorter than this on the sheet (millimetres, or radians of arc) are dropped.
constexpr double kShortest = 1e-9;
// Samples of an ellipse along its range, and the halvings that place a crossing.
constexpr int kEllipseSamples = 512;
constexpr int kBisections = 50;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Depth is dropped so that distances, angles and clipping all work in the plane of the sheet.
TsGePoint3d sheet(const TsKdDwgView& view, const TsGePoint3d& p)
{
    TsGePoint3d q = view.modelToPaper(p);
    q.z = 0;
    return q;
}

// Sub-view i's shift as a model vector along the view's plane.
TsGeVector3d modelShift(const TsKdDwgView& view, int i)
{
    // One reference point is placed on the sheet twice, by the plain view mapping and by the
    // sub-view's. Taking both back to the model and subtracting leaves the pure shift, free of the
    // reference point's own position.
    const TsGePoint3d ref = view.modelReference();
    const TsGePoint3d a = view.modelToPaper(ref), b = view.wcsToSubviewPsdcs(ref, i);
    return view.paperToModel(b) - view.paperToModel(a);
}

// The parameter of q along p-r (0 at p, 1 at r).
double along(const TsGePoint3d& p, const TsGePoint3d& r, const TsGePoint3d& q)
{
    const TsGeVector3d d = r - p;
    const double l2 = d.dotProduct(d);
    // A segment without length would divide by zero, so it answers 0.
    return l2 > 0 ? (q - p).dotProduct(d) / l2 : 0.0;
}

// The counter-clockwise sheet angle range of an arc (start, end above it).
void sheetAngles(const TsKdDwgView& view, const TsKdViewEdgeArc& a, double& a0, double& a1)
{
    const TsGePoint3d c = sheet(view, a.centerPoint());
    const auto angle = [&](double t) {
        const TsGePoint3d p = sheet(view, a.pointAt(t));
        return std::atan2(p.y - c.y, p.x - c.x);
    };
    // The ends alone don't tell which way the arc runs on the sheet, since the view may show it
    // from behind. The midpoint decides: if it isn't met going counter-clockwise from a0 to a1,
    // the ends are swapped. With a0 = 0, a1 = pi/2 and the midpoint at -3pi/4, the way to the
    // midpoint is 5pi/4, more than pi/2, so the range becomes pi/2 to 2pi.
    a0 = angle(a.startAngle());
    a1 = angle(a.endAngle());
    const double mid = angle((a.startAngle() + a.endAngle()) / 2);
    const auto ccw = [](double from, double to) {
        while (to < from)
            to += kTwoPi;
        return to - from;
    };
    if (ccw(a0, mid) > ccw(a0, a1))
        std::swap(a0, a1);
    // Keeps the range above zero and at most one turn; ends that coincide become a full turn.
    while (a1 <= a0)
        a1 += kTwoPi;
}

// An arc of the view's plane turning counter-clockwise on the sheet.
std::unique_ptr<TsKdViewEntity> sheetArc(const TsKdDwgView& view, const TsGePoint3d& centre, double radius, double a0,
                                         double a1)
{
    // Angles are measured from the view's x direction about its z direction, so sheet angles can
    // be used in the model arc unchanged.
    TsGeVector3d x, z;
    view.getXZDirections(x, z);
    return std::make_unique<TsKdViewEdgeArc>(centre, radius, z, x, a0, a1);
}

void clipLine(const TsKdDwgView& view, const TsKdViewEdgeLine& l, int i, const TsGeVector3d& shift,
              std::vector<std::unique_ptr<TsKdViewEntity>>& out)
{
    const TsGePoint3d s = l.startPoint(), e = l.endPoint();
    const TsGePoint3d p = sheet(view, s), r = sheet(view, e);
    TsGePoint3d a = p, b = r;
    // The clipper trims a and b in place, which is why p and r keep the whole segment. A line seen
    // end-on has no length on the sheet and is dropped here.
    if (!VPClipper::clipLine(a, b, i) || a.distanceTo(b) < kShortest)
        return;
    // The cut's fractions of the sheet segment are applied to the model segment, so the piece
    // keeps its depth and slope.
    const double t0 = along(p, r, a), t1 = along(p, r, b);
    out.push_back(std::make_unique<TsKdViewEdgeLine>(s + (e - s) * t0 + shift, s + (e - s) * t1 + shift));
}

// The pieces of the sheet angle range [a0, a1] inside viewport i.
void clipAngles(const TsKdDwgView& view, const TsGePoint3d& centre, double radius, double a0, double a1, int i,
                const TsGeVector3d& shift, bool keepWhole, const TsKdViewEntity& whole,
                std::vector<std::unique_ptr<TsKdViewEntity>>& out)
{
    std::vector<VPClipper::Arc> arcs;
    bool all = false;
    // The viewports are in sheet units, so the model radius is scaled first.
    if (!VPClipper::clipCircle(sheet(view, centre), radius * view.scale(), i, arcs, all))
        return;
    // The circle lies wholly inside the viewport. A source circle stays a circle with its own
    // normal, and an arc keeps its full range. The cast below holds because keepWhole is true only
    // when the caller passes a circle.
    if (all) {
        if (keepWhole)
            out.push_back(std::make_unique<TsKdViewEdgeCircle>(
                centre + shift, radius, static_cast<const TsKdViewEdgeCircle&>(whole).normal()));
        else
            out.push_back(sheetArc(view, centre + shift, radius, a0, a1));
        return;
    }
    for (const VPClipper::Arc& c : arcs) {
        if (keepWhole) {
            out.push_back(sheetArc(view, centre + shift, radius, c.start, c.end));
            continue;
        }
        // The arc runs from above -pi to below 3 pi; the piece from 0 to below 4 pi.
        for (int k = -2; k <= 1; ++k) {
            // The two ranges may be whole turns apart, so the piece is tried at several turns and
            // the overlap kept. For an arc from -10 to 10 degrees and a piece from 340 to 355, k =
            // -1 gives -20 to -5, and the overlap is -10 to -5.
            const double lo = std::max(a0, c.start + k * kTwoPi), hi = std::min(a1, c.end + k * kTwoPi);
            if (hi - lo > kShortest)
                out.push_back(sheetArc(view, centre + shift, radius, lo, hi));
        }
    }
}

void clipEllipse(const TsKdDwgView& view, const TsKdViewEdgeSpline& s, int i, const TsGeVector3d& shift,
                 std::vector<std::unique_ptr<TsKdViewEntity>>& out)
{
    const double t0 = s.startParam(), t1 = s.endParam();
    const auto in = [&](double t) {
        return VPClipper::contains(i, sheet(view, s.centerPoint() + s.majorAxis() * std::cos(t) +
                                                      s.minorAxis() * std::sin(t)));
    };
    // The crossing between a parameter inside and one outside.
    const auto cross = [&](double inside, double outside) {
        // Each halving keeps one end inside and the other outside. The inside end is returned, so
        // a piece stops just short of the border instead of past it.
        for (int k = 0; k < kBisections; ++k) {
            const double m = (inside + outside) / 2;
            (in(m) ? inside : outside) = m;
        }
        return inside;
    };
    // The walk remembers the last sample and where the current piece began. A change from outside
    // to inside sets the start, and the opposite change closes the piece.
    double prev = t0;
    bool wasIn = in(t0);
    double from = t0;
    const auto piece = [&](double a, double b) {
        if (b - a > kShortest)
            out.push_back(std::make_unique<TsKdViewEdgeSpline>(s.centerPoint() + shift, s.majorAxis(), s.minorAxis(),
                                                               a, b));
    };
    for (int k = 1; k <= kEllipseSamples; ++k) {
        const double t = t0 + (t1 - t0) * k / kEllipseSamples;
        const bool isIn = in(t);
        if (isIn && !wasIn)
            from = cross(t, prev);
        else if (!isIn && wasIn)
            piece(from, cross(prev, t));
        prev = t, wasIn = isIn;
    }
    // A piece still open at the end of the range runs to the ellipse's own end; an ellipse wholly
    // inside comes out as one piece.
    if (wasIn)
        piece(from, t1);
}

void clipPolyline(const TsKdDwgView& view, const std::vector<TsGePoint3d>& pts, int i, const TsGeVector3d& shift,
                  std::vector<std::unique_ptr<TsKdViewEntity>>& out)
{
    std::vector<TsGePoint3d> run;
    const auto flush = [&] {
        if (run.size() >= 2)
            out.push_back(std::make_unique<TsKdViewEdgeSpline>(std::move(run)));
        // After the move the vector's content is unspecified, so it is cleared before the next
        // run. A lone point is discarded here too.
        run.clear();
    };
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const TsGePoint3d s = pts[k], e = pts[k + 1];
        const TsGePoint3d p = sheet(view, s), r = sheet(view, e);
        TsGePoint3d a = p, b = r;
        if (!VPClipper::clipLine(a, b, i)) {
            flush();
            continue;
        }
        const double t0 = along(p, r, a), t1 = along(p, r, b);
        // A segment entering the viewport starts a new run.
        if (t0 > 1e-12)
            flush();
        // Within a run the previous segment already added this point. For points at x = 0, 10 and
        // 20 and a viewport from 4 to 16, the first segment adds 4 and 10, the second adds just 16
        // and then ends the run.
        if (run.empty())
            run.push_back(s + (e - s) * t0 + shift);
        run.push_back(s + (e - s) * t1 + shift);
        if (t1 < 1 - 1e-12)
            flush();
    }
    flush();
}
} // namespace

void tskdClipViewEntity(const TsKdDwgView& view, const TsKdViewEntity& entity,
                        std::vector<std::unique_ptr<TsKdViewEntity>>& out)
{
    const int n = static_cast<int>(VPClipper::viewports().size());
    // A curve that crosses several viewports gives pieces for each, with each viewport's own
    // shift. A curve of a type not tested below gives none.
    for (int i = 0; i < n; ++i) {
        const TsGeVector3d shift = modelShift(view, i);
        if (const auto* l = dynamic_cast<const TsKdViewEdgeLine*>(&entity)) {
            if (finite(l->startPoint()) && finite(l->endPoint()))
                clipLine(view, *l, i, shift, out);
        } else if (const auto* c = dynamic_cast<const TsKdViewEdgeCircle*>(&entity)) {
            if (finite(c->centerPoint()) && std::isfinite(c->radius()) && c->radius() > 0)
                clipAngles(view, c->centerPoint(), c->radius(), 0, kTwoPi, i, shift, true, *c, out);
        } else if (const auto* a = dynamic_cast<const TsKdViewEdgeArc*>(&entity)) {
            if (!finite(a->centerPoint()) || !std::isfinite(a->radius()) || !(a->radius() > 0))
                continue;
            double a0 = 0, a1 = 0;
            sheetAngles(view, *a, a0, a1);
            clipAngles(view, a->centerPoint(), a->radius(), a0, a1, i, shift, false, *a, out);
        } else if (const auto* s = dynamic_cast<const TsKdViewEdgeSpline*>(&entity)) {
            if (s->isEllipse()) {
                if (finite(s->centerPoint()) && std::isfinite(s->startParam()) && std::isfinite(s->endParam()))
                    clipEllipse(view, *s, i, shift, out);
            } else {
                clipPolyline(view, s->fitPoints(), i, shift, out);
            }
        }
    }
}
