/*
 * Measures conical faces by projecting their edges on a cone's axis: a point's axial value is its
 * offset from the cone's base centre, dotted with the axis direction. getCylinderEnds picks the
 * edges of lowest and highest value, and the validity and length queries build on its count. The
 * axial range is taken in the frame of a reference cone, which may belong to another face, and
 * coneAxisPointAt turns such a value back into a point. Edges without geometry are passed over.
 */
#include "feature/hole/FwHoleFaceQueries.h"

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace FwHole {

namespace {

const cone* asCone(const surface* s)
{
    return s != nullptr && s->type() == cone_type ? static_cast<const cone*>(s) : nullptr;
}

const cone* coneOf(const FACE* face)
{
    return face != nullptr && face->geometry() != nullptr ? asCone(&face->geometry()->equation()) : nullptr;
}

// Samples along an edge: enough to bound an arc or an intersection curve axially.
constexpr int kSamples = 32;

} // namespace

interval conicalFaceAxialRange(const FACE* face, const surface* reference)
{
    const cone* ref = asCone(reference);
    if (ref == nullptr)
        return interval(1, 0);
    ENTITY_LIST edges;
    if (face == nullptr || !api_get_edges(const_cast<FACE*>(face), edges).ok())
        return interval(0, -1);
    // The bounds start swapped so that samples pull them together; a face with no usable edge
    // leaves low above high.
    double low = 999999.0, high = -999999.0;
    const unit_vector axis = ref->base.normal;
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        if (e->geometry() == nullptr)
            continue;
        const curve& c = e->geometry()->equation();
        const double t0 = e->start_param(), t1 = e->end_param();
        // Both ends are included, giving 33 points per edge. A circle square to the axis has one
        // value at them all; on other curves the extremes are as close as the samples fall.
        for (int k = 0; k <= kSamples; ++k) {
            const double x = (c.eval_position(t0 + (t1 - t0) * k / kSamples) - ref->base.centre) % axis;
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    return interval(low, high);
}

position coneAxisPointAt(double x, const surface* reference)
{
    const cone* ref = asCone(reference);
    if (ref == nullptr)
        return position(0, 0, 0);
    return ref->base.centre + x * vector(ref->base.normal);
}

int getCylinderEnds(const FACE* face, const EDGE*& low, const EDGE*& high)
{
    low = high = nullptr;
    const cone* c = coneOf(face);
    if (c == nullptr)
        return 0;
    ENTITY_LIST edges;
    if (!api_get_edges(const_cast<FACE*>(face), edges).ok())
        return 0;
    double lowValue = DBL_MAX, highValue = -DBL_MAX;
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        if (e->geometry() == nullptr)
            continue;
        const curve& cv = e->geometry()->equation();
        double value = 0;
        // A circle or ellipse is placed by its centre and an intersection curve by its midpoint.
        // Other edges, such as straight seams, cannot be ends and are skipped.
        if (cv.type() == ellipse_type)
            value = (static_cast<const ellipse&>(cv).centre - c->base.centre) % c->base.normal;
        else if (cv.type() == intcurve_type)
            value = (e->mid_pos() - c->base.centre) % c->base.normal;
        else
            continue;
        // Both tests run on an edge, so the first one becomes low and high at once; with edges at
        // 0 and 10, the second then takes over high. Strict comparisons keep the earlier edge on a
        // tie.
        if (value < lowValue)
            lowValue = value, low = e;
        if (value > highValue)
            highValue = value, high = e;
    }
    // A circle is an ellipse with a radius ratio of 1. Intersection curves pass without a test of
    // their shape.
    auto circular = [](const EDGE* e) {
        const curve& cv = e->geometry()->equation();
        return cv.type() != ellipse_type || static_cast<const ellipse&>(cv).radius_ratio >= 1 - resabs;
    };
    // A dropped end is not replaced by the next edge along the axis, so a face with one slanted
    // cut reports a single end.
    if (low != nullptr && !circular(low))
        low = nullptr;
    if (high != nullptr && !circular(high))
        high = nullptr;
    // The same edge at both extremes is one end and must not be counted as two.
    if (low != nullptr && low == high) {
        high = nullptr;
        return 1;
    }
    if (low == nullptr && high == nullptr)
        return 0;
    if (low == nullptr) {
        low = high;
        high = nullptr;
        return 1;
    }
    return high != nullptr ? 2 : 1;
}

bool isValidConicalFace(const FACE* face)
{
    const EDGE* low = nullptr;
    const EDGE* high = nullptr;
    return face != nullptr && face->geometry() != nullptr && getCylinderEnds(face, low, high) == 2;
}

bool isOutwardConicalFace(const FACE* face)
{
    if (face == nullptr || face->geometry() == nullptr || face->geometry()->equation().type() != cone_type)
        return false;
    const auto& c = static_cast<const cone&>(face->geometry()->equation());
    ENTITY_LIST edges;
    api_get_edges(const_cast<FACE*>(face), edges);
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        if (e->geometry() == nullptr)
            continue;
        position foot;
        unit_vector n;
        c.point_perp(e->mid_pos(), foot, &n);
        const vector axis = c.base.normal;
        // Removing the axial part leaves the vector straight out from the axis to the point,
        // against which the normal's direction can be judged.
        const vector radial = (foot - c.base.centre) - ((foot - c.base.centre) % axis) * axis;
        const double along = n % radial;
        // A point on the axis, or a normal nearly square to the radius, decides nothing, so the
        // next edge is tried. As n has unit length, scaling the limit by the radius makes this a
        // test of angle alone.
        if (radial.len() < resabs || !std::isfinite(along) || std::fabs(along) < resnor * radial.len())
            continue;
        // The first usable edge decides. A positive value means the surface normal points outward,
        // and a face that is not FORWARD turns it round: an inward surface normal on a reversed
        // face therefore gives true.
        return (along > 0) == (face->sense() == FORWARD);
    }
    return false;
}

double getCylinderLength(const FACE* face)
{
    const EDGE* low = nullptr;
    const EDGE* high = nullptr;
    if (face == nullptr || getCylinderEnds(face, low, high) != 2)
        return -1.0;
    position a, b;
    double d = 0;
    // The distance is measured between the edges and not as the difference of their axial values,
    // so on a tapering face it need not equal the height along the axis.
    if (!api_entity_entity_distance(const_cast<EDGE*>(low), const_cast<EDGE*>(high), a, b, d).ok() || !std::isfinite(d))
        return -1.0;
    return std::fabs(d);
}

} // namespace FwHole
