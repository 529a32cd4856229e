/*
 * Finds a circle for a model edge and returns it in world coordinates. The edge's own curve is
 * tried first, then the cylindrical faces on its two sides, with cylinderAlong judging each face
 * against the sketch normal. Both sources yield a base ellipse, from which centre, normal and
 * radius are read.
 */
#include "sketch/commands/FwModelEdgeCircle.h"

#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>

#include <cmath>

namespace {
constexpr auto kWrongItemType = static_cast<Fw::Status>(5042);

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The cylinder of the coedge's face when its axis runs along z (part coordinates).
const cone* cylinderAlong(const COEDGE* coedge, const TsGeVector3d& z)
{
    const FACE* face = coedge != nullptr && coedge->loop() != nullptr ? coedge->loop()->face() : nullptr;
    const SURFACE* s = face != nullptr ? face->geometry() : nullptr;
    if (s == nullptr || s->equation().type() != cone_type)
        return nullptr;
    const auto& c = static_cast<const cone&>(s->equation());
    // Cones share this surface type, but only a circular cylinder keeps one radius along its whole
    // length.
    if (!c.circular() || !c.cylinder())
        return nullptr;
    const vector& a = c.base.normal;
    // With both vectors of unit length the sum is the cosine of the angle between them; the
    // absolute value accepts an axis pointing either way.
    return std::fabs(a.x() * z.x + a.y() * z.y + a.z() * z.z) > 1.0 - resnor ? &c : nullptr;
}
} // namespace

Fw::Status circleFromModelEdge(const TsGeMatrix3d& ucsToPart, const EDGE* edge, const TsGeMatrix3d& partInstance,
                               FwEdgeCircle& circle)
{
    if (edge == nullptr)
        return kWrongItemType;
    TsGeVector3d z(0, 0, 1);
    z.transformBy(ucsToPart);
    // Written as a negated comparison so that a NaN length is refused along with zero, before
    // normal() divides by it.
    if (!(z.length() > 0) || !std::isfinite(z.length()))
        return kWrongItemType;
    z = z.normal();
    const ellipse* base = nullptr;
    const CURVE* curve = edge->geometry();
    if (curve != nullptr && curve->equation().type() == ellipse_type) {
        const auto& e = static_cast<const ellipse&>(curve->equation());
        if (std::fabs(e.radius_ratio - 1.0) < resnor)
            base = &e;
    }
    const COEDGE* coedge = edge->coedge();
    // Either entry may be null, for an edge without a coedge or without a partner; cylinderAlong
    // answers null for those.
    for (const COEDGE* c : {coedge, coedge != nullptr ? static_cast<const COEDGE*>(coedge->partner()) : nullptr}) {
        if (base != nullptr)
            break;
        if (const cone* k = cylinderAlong(c, z))
            base = &k->base;
    }
    if (base == nullptr)
        return kWrongItemType;
    FwEdgeCircle found;
    found.centre = TsGePoint3d(base->centre.x(), base->centre.y(), base->centre.z());
    found.normal = TsGeVector3d(base->normal.x(), base->normal.y(), base->normal.z());
    found.radius = base->major_axis.len();
    found.centre.transformBy(partInstance);
    found.normal.transformBy(partInstance);
    if (!finite(found.centre) || !(found.normal.length() > 0) || !(found.radius > 0) || !std::isfinite(found.radius))
        return kWrongItemType;
    found.normal = found.normal.normal();
    // The caller's circle is written only here, so a failure leaves it unchanged.
    circle = found;
    return Fw::eOk;
}
