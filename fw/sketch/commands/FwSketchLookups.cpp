/*
 * Follows references between parts, sketches, constraint groups, solver nodes and records to
 * answer questions for the sketch commands. The usual path runs from a sketch to its constraint
 * group, on to a node and from there to the node's record. An object that cannot be opened ends
 * the query with false or 0, or is skipped in favour of the next candidate. The parameter walk is
 * the one part that changes anything: it recurses along the dependency graph, with a set of
 * visited ids shared by all its calls.
 */
#include "sketch/commands/FwSketchLookups.h"

#include "app/TsFwAppl.h"
#include "feature/TsFwFeature.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeDGraph.h>

#include <cmath>
#include <set>

namespace {
constexpr std::uint32_t kSketchKind = 0x40000;
}

bool sketchHasReadOnlyGeometry(const DbRef<TsFwConstrainedSketch>& sketchRef)
{
    TsDbObjectId group;
    {
        DbRef<TsFwConstrainedSketch> s(sketchRef.id(), TsDb::kForRead);
        if (!s.isOpen())
            return false;
        // Only the id is taken out of the block, so the sketch is closed again before its group is
        // opened.
        group = s->refConstraintGroup().id();
    }
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        if (!g.isOpen())
            return false;
        g->getGeometryNodes(nodes);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> r(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
        // One such record settles the answer, so the remaining nodes are not opened.
        if (r.isOpen() && r->isReadOnly() != 0)
            return true;
    }
    return false;
}

bool findGeometryOfEntity(const TdsName entity, DbRef<TsFwVirtualGeometry>& record)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsdbWorkingDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    const TsDbObjectId partId = appl->activePart().id();
    appl.release();
    DbRef<TsFwPart> part(partId, TsDb::kForRead);
    TsDbObjectId id;
    if (!part.isOpen() || tsdbGetObjectId(id, entity) != Tsrn::eOk)
        return false;
    // Sketches are not user-created features: the whole list, by kind bit.
    TsFwFeatureTsMeDbRefArray sketches;
    // `all` may refer to an array the part owns, so the sketches are copied into a list of their
    // own and `all` is not used after the part is released.
    const TsFwFeatureTsMeDbRefArray& all = part->getAllFeatures();
    for (int i = 0; i < all.length(); ++i) {
        DbRef__TsFwFeature f(all[i].id(), TsDb::kForRead);
        if (f.isOpen() && (f->maskBit() & kSketchKind) != 0)
            sketches.append(all[i]);
    }
    part.release();
    for (int i = 0; i < sketches.length(); ++i) {
        DbRef<TsFwConstrainedSketch> s(sketches[i].id(), TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        // The group is asked for the node standing for the host entity. If the node it gives does
        // not open, the search goes on with the next sketch.
        const DbRef<TsFwConstrainedGeometry> node = g->refFindHostEntity(id);
        DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
        if (n.isOpen()) {
            // The record is handed out as a reference by id, for the caller to open. When nothing
            // is found the caller's `record` is left unchanged.
            record = DbRef<TsFwVirtualGeometry>(n->refTsFwVirtualGeometry().id());
            return true;
        }
    }
    return false;
}

bool findCenterPointGeometry(const DbRef<TsFwConstrainedGeometry>& nodeRef, DbRef<TsFwConstrainedPoint>& point)
{
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstrainedGeometry> n(nodeRef.id(), TsDb::kForRead);
        // Only circle and ellipse nodes are searched; any other kind gives false without a look at
        // its constraints.
        if (!n.isOpen() || (TsFwConstrainedEllipse::cast(n.get()) == nullptr &&
                            TsFwConstrainedCircle::cast(n.get()) == nullptr))
            return false;
        n->getConnectedConstraints(constraints);
    }
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (!c.isOpen() || TsFwCenterPointConstr::cast(c.get()) == nullptr)
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray connected;
        c->getConnectedGeometry(connected);
        for (int k = 0; k < connected.length(); ++k)
            if (connected[k].id() != nodeRef.id()) {
                point = DbRef<TsFwConstrainedPoint>(connected[k].id());
                return true;
            }
    }
    return false;
}

namespace {
void queueParam(const TsDbObjectId& id, std::set<TsDbObjectId>& seen)
{
    // The id is entered before its successors are followed, which is what ends the recursion. If A
    // drives B and B drives A, then A and B are queued, and the return to A stops here.
    if (!seen.insert(id).second)
        return; // a cycle of parameters is queued once
    TsMeDGrNodeTsMeDbRefArray successors;
    {
        // The write open ends with this block, before the recursion, so a long chain of parameters
        // is not held open all at once.
        DbRef<TsFwParam> p(id, TsDb::kForWrite);
        if (!p.isOpen())
            return;
        p->queueForUpdate();
        p->getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, successors);
    }
    for (int i = 0; i < successors.length(); ++i) {
        // Only the kind is needed here, so the successor is looked at without being opened.
        const TsDbObject* peek = tsmePeekObject(successors[i].id());
        if (TsFwParam::cast(peek) != nullptr) {
            queueParam(successors[i].id(), seen);
        } else if (TsFwFeature::cast(peek) != nullptr) {
            // A feature ends its branch: its own successors are not followed. One driven by two
            // parameters is marked twice, with the same value.
            DbRef<TsFwFeature> f(successors[i].id(), TsDb::kForWrite);
            if (f.isOpen())
                f->setFeatureEdited(true);
        }
    }
}
} // namespace

void queueParamDependants(const DbRef<TsFwParam>& param)
{
    std::set<TsDbObjectId> seen;
    queueParam(param.id(), seen);
}

// From (0, 0, 0) to (3, 4, 12) this gives 5. Unlike a root of summed squares, hypot does not
// overflow halfway for very large coordinates.
double distance2d(const TsGePoint3d& a, const TsGePoint3d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

int getDimDisplayMode()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return 0;
    const TsDbObjectId vars = appl->sysVarMgr().id();
    appl.release();
    DbRef<TsImSysVarManager> mgr(vars, TsDb::kForRead);
    // Starts at 0, which is the answer when the variable manager does not open.
    int mode = 0;
    if (mgr.isOpen())
        mgr->readIntSysVar("KVDIMDISPMODE", mode);
    return mode;
}
