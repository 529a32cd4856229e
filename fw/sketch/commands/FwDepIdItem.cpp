#include "sketch/commands/FwDepIdItem.h"

#include "sketch/SketchModelSpline.h"
#include "sketch/TsFwConstraintGroup.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <cmath>

namespace {

constexpr Fw::Status kWrongItemType = static_cast<Fw::Status>(5042);

constexpr Fw::Status kNoItem = static_cast<Fw::Status>(5045);

// The kind the edge's curve gives: 1 straight, 2 circle, 4 ellipse, 8 other
// (a spline of the sketch follows any other curve).
int edgeKind(const EDGE* edge)
{
    const CURVE* c = edge != nullptr ? edge->geometry() : nullptr;
    if (c == nullptr)
        return 1; // an edge without a curve may still have a plane beside it
    if (c->equation().type() == straight_type)
        return 1;
    if (c->equation().type() == ellipse_type)
        return std::fabs(static_cast<const ellipse&>(c->equation()).radius_ratio - 1.0) < resnor ? 2 : 4;
    return 8;
}

} // namespace

Fw::Status fwMakeDepIdItemForConstraint(const FwModelEdgeRep& edge, const DbRef<TsFwConstrainedSketch>& sketchRef,
                                        DbRef<TsFwConstrainedGeometry>& out, int* kind)
{
    out = DbRef<TsFwConstrainedGeometry>();
    const int k = edgeKind(edge.edge());
    if (edge.edge() == nullptr)
        return kWrongItemType;
    DbRef<TsFwConstrainedSketch> sketch(sketchRef.id(), TsDb::kForWrite);
    if (!sketch.isOpen())
        return Fw::eGenericError;
    const TsDbObjectId group = sketch->refConstraintGroup().id();
    int before = 0;
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        if (g.isOpen())
            g->getGeometryNodes(nodes);
        before = nodes.length();
    }
    Fw::Status st = Fw::eOk;
    if (k == 1)
        st = sketch->getStraightGeometry(edge, out, 1);
    else if (k == 2)
        st = sketch->getCircleGeometry(edge, out);
    else if (k == 4)
        st = sketch->getEllipseGeometry(edge, out);
    sketch.release();
    if (k == 8) {
        st = getSplineGeometry(edge, sketchRef, &out);
        // An outline makes nothing: no item came of the edge.
        if (st != Fw::eOk && out.isNull())
            st = kNoItem;
    }
    if (st != Fw::eOk && !out.isNull()) {
        // Made for this call and refused: the node, its record and id go again.
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        if (g.isOpen())
            g->getGeometryNodes(nodes);
        if (g.isOpen() && nodes.length() > before)
            g->eraseGeometryNode(out);
        out = DbRef<TsFwConstrainedGeometry>();
    }
    if (st == Fw::eOk && kind != nullptr)
        *kind = k;
    return st;
}
