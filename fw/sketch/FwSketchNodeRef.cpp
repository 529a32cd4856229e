/*
 * Turns point, circle and arc nodes of a sketch into references, and such references back into
 * geometry. The two make functions check the kind and that the node belongs to the sketch;
 * makeReference then stores the resolver name, the node and a path that starts with the constraint
 * group. resolveSketchNode, registered under that same name, opens group and node from those ids
 * and applies the group's placement, so both sides must agree that path element 0 is the group.
 */
#include "sketch/FwSketchNodeRef.h"

#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"

#include <kd/TsRfGeom.h>
#include <tsme/TsMeStatus.h>

namespace {
const char* const kResolver = "FwSketchNode";

// The node's geometry in the part's model space: the group's placement
// applied to the node's sketch coordinates. Path element 0 is the group.
bool resolveSketchNode(const TsRfGeom& ref, TsRfGeom::Geometry& out)
{
    if (ref.instancePath().empty())
        return false;
    DbRef<TsFwConstraintGroup> group(ref.instancePath().front(), TsDb::kForRead);
    DbRef<TsFwConstrainedGeometry> node(ref.source(), TsDb::kForRead);
    if (!group.isOpen() || !node.isOpen())
        return false;
    const TsGeMatrix3d& toModel = group->matLocalToWorldTrans();
    if (const auto* point = TsFwConstrainedPoint::cast(node.get()); point && ref.kind() == TsRfGeom::kPoint) {
        out.start = toModel * point->thePoint();
        return true;
    }
    if (const auto* circle = TsFwConstrainedCircle::cast(node.get()); circle && ref.kind() == TsRfGeom::kCircArc) {
        TsGePoint3d centre;
        double radius = 0;
        circle->getCircleData(&centre, &radius);
        TsGeVector3d normal(0, 0, 1);
        out.start = toModel * centre;
        out.normal = normal.transformBy(toModel);
        // The centre and normal take the whole placement, but the radius is a plain length and
        // takes only its scale: 5 under a scale of 2 comes out as 10.
        out.radius = radius * toModel.scale();
        return true;
    }
    return false;
}

// The comma expression runs the registration while statics are initialised and leaves true as the
// value.
const bool gRegistered = (TsRfGeom::registerResolver(kResolver, &resolveSketchNode), true);

int makeReference(const DbRef<TsFwConstrainedSketch>& sketch, const TsDbObjectId& node,
                  const std::vector<TsDbObjectId>& instancePath, TsRfGeom* reference)
{
    (void)gRegistered;
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
    if (!s.isOpen())
        return TsMe::eFail;
    const TsDbObjectId group = s->refConstraintGroup().id();
    s.release();
    // For occurrences A and B the path becomes group, A, B, so the front that resolveSketchNode
    // reads is the group.
    std::vector<TsDbObjectId> path{group};
    path.insert(path.end(), instancePath.begin(), instancePath.end());
    reference->setSource(kResolver, node, 0, path);
    // Evaluating at once reports a node that does not resolve as eFail here; the reference already
    // holds its new source by then.
    return reference->evaluate() ? TsMe::eOk : TsMe::eFail;
}

// Whether the node belongs to the sketch's group.
bool inSketch(const DbRef<TsFwConstrainedSketch>& sketch, const TsDbObjectId& node)
{
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
    if (!s.isOpen())
        return false;
    DbRef<TsFwConstraintGroup> group(s->refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return false;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group->getGeometryNodes(nodes);
    return nodes.contains(node);
}
} // namespace

namespace FwSketch {

int makePointReference(TsDbDatabase*, const DbRef<TsFwConstrainedSketch>& sketch,
                       const DbRef<TsFwConstrainedPoint>& node, const std::vector<TsDbObjectId>& instancePath,
                       TsRfGeom* reference)
{
    // The null test has to come first, since the kind is read through the pointer.
    if (reference == nullptr || reference->kind() != TsRfGeom::kPoint || !inSketch(sketch, node.id()))
        return TsMe::eFail;
    return makeReference(sketch, node.id(), instancePath, reference);
}

int makeCircArcReference(TsDbDatabase*, const DbRef<TsFwConstrainedSketch>& sketch,
                         const DbRef<TsFwConstrainedCircle>& node, const std::vector<TsDbObjectId>& instancePath,
                         TsRfGeom* reference)
{
    if (reference == nullptr || reference->kind() != TsRfGeom::kCircArc || !inSketch(sketch, node.id()))
        return TsMe::eFail;
    return makeReference(sketch, node.id(), instancePath, reference);
}

} // namespace FwSketch
