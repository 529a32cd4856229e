// The audit of a constraint group: damaged or incomplete sketch data of a
// drawing is removed (current drawings) or only reported (older ones).
#include "app/FwReferenceCheck.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwExplicitConstr.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Drawings up to this version are only checked, not repaired.
const TsFwVersion kRepairAbove(1, 2, 0, 15);

void foundAndFixed(TsMeAuditContext& context, int n)
{
    context.errorsFound(n);
    context.errorsFixed(n);
}

bool partOwnsGroup(const TsDbObjectId& partId, const TsDbObjectId& group)
{
    DbRef<TsFwPart> part(partId, TsDb::kForRead);
    if (!part.isOpen())
        return false;
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsFwConstrainedSketch> s(features[i].id(), TsDb::kForRead);
        if (s.isOpen() && s->refConstraintGroup().id() == group)
            return true;
    }
    return false;
}

// A geometry node is sound when its record opens as sketch geometry of the node's kind.
bool soundGeometry(const TsFwConstrainedGeometry& g)
{
    DbRef<TsMeObject> record(g.refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!record.isOpen())
        return false;
    if (TsFwConstrainedPoint::cast(&g) != nullptr)
        return TsFwVirtualPoint::cast(record.get()) != nullptr;
    if (TsFwConstrainedLine::cast(&g) != nullptr)
        return TsFwVirtualLine::cast(record.get()) != nullptr;
    if (TsFwConstrainedCircle::cast(&g) != nullptr)
        return TsFwVirtualCircle::cast(record.get()) != nullptr;
    if (TsFwConstrainedEllipse::cast(&g) != nullptr)
        return TsFwVirtualEllipse::cast(record.get()) != nullptr;
    return TsFwVirtualGeometry::cast(record.get()) != nullptr;
}
// A sketch reaches its dimensions and the rest of its nodes through its
// constraint group. One that takes another object for it (a dimension and the
// group swapped in the file) is named; the group standing in its place is one
// no sketch takes, preferably one that lists the object in the sketch's place
// among its nodes or lists itself there (as a group swapped with one of its
// own nodes does).
void checkSketchGroups(TsDbDatabase* db, std::vector<FwApp::WrongReference>& out)
{
    std::vector<const TsFwConstrainedSketch*> sketches;
    std::vector<const TsFwConstraintGroup*> groups;
    for (const TsDbObjectId& id : db->objectIds()) {
        if (id.isErased())
            continue;
        const TsDbObject* obj = tsmePeekObject(id);
        if (const auto* sketch = TsFwConstrainedSketch::cast(obj))
            sketches.push_back(sketch);
        else if (const auto* group = TsFwConstraintGroup::cast(obj))
            groups.push_back(group);
    }
    const auto taken = [&](const TsFwConstraintGroup* group) {
        return std::any_of(sketches.begin(), sketches.end(), [&](const TsFwConstrainedSketch* s) {
            return s->refConstraintGroup().id() == group->objectId();
        });
    };
    for (const TsFwConstrainedSketch* sketch : sketches) {
        const TsDbObjectId target = sketch->refConstraintGroup().id();
        const TsDbObject* reached = target.isNull() || target.isErased() ? nullptr : tsmePeekObject(target);
        if (reached == nullptr || TsFwConstraintGroup::cast(reached) != nullptr)
            continue;
        TsDbObjectId free, listing;
        for (const TsFwConstraintGroup* group : groups) {
            if (taken(group))
                continue;
            if (free.isNull())
                free = group->objectId();
            const auto& nodes = group->getGraphNodes();
            if (listing.isNull() && (nodes.contains(target) || nodes.contains(group->objectId())))
                listing = group->objectId();
        }
        FwApp::WrongReference w;
        w.holder = sketch->objectId();
        w.target = target;
        w.swapped = listing.isNull() ? free : listing;
        w.text = "Sketch " + sketch->objectId().handle().toString() + " takes object " + target.handle().toString() +
                 " for its constraint group, but it is a " +
                 (reached->isA() ? reached->isA()->name() : "missing object");
        out.push_back(std::move(w));
    }
}

[[maybe_unused]] const bool kSketchCheckInstalled = [] {
    FwApp::checkSketches = &checkSketchGroups;
    return true;
}();
} // namespace

int TsFwConstraintGroup::remakeMissingDatums()
{
    assertWriteEnabled();
    int made = 0;
    for (int axis = 0; axis < 2; ++axis) {
        DbRef<TsFwConstrainedLine>& datum = axis == 0 ? mHorizontalDatum : mVerticalDatum;
        const TsDbObjectId old = datum.id();
        const bool member = !old.isNull() && getGraphNodes().contains(old);
        if (member && DbRef<TsFwConstrainedLine>(old, TsDb::kForRead).isOpen())
            continue;
        const TsGeVector3d dir = axis == 0 ? TsGeVector3d(1, 0, 0) : TsGeVector3d(0, 1, 0);
        auto* line = new TsFwVirtualReferenceLine(TsGeLine3d(TsGePoint3d(0, 0, 0), dir));
        TsDbObjectId lineId, nodeId;
        if (database()->addTsDbObject(lineId, line) != Tsrn::eOk) {
            delete line;
            continue;
        }
        line->close();
        auto* node = new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(lineId));
        if (database()->addTsDbObject(nodeId, node) != Tsrn::eOk) {
            delete node;
            continue;
        }
        node->close();
        backup();
        // A member left out of a damaged drawing stays listed under its old id.
        if (member)
            deleteGraphNode(old);
        datum.setId(nodeId);
        addGraphNode(nodeId);
        ++made;
    }
    if (made > 0)
        mSolver.reset();
    return made;
}

int TsFwConstraintGroup::audit(TsMeAuditContext& context, DbRef<TsFwFeature>& sketch)
{
    assertWriteEnabled();
    int result = 0;
    // Members that are gone, or neither geometry nor constraint nodes, leave the graph.
    int strays = 0;
    const auto isMember = [this](const TsDbObjectId& id) { return getGraphNodes().contains(id); };
    for (int i = 0; i < getGraphNodes().length();) {
        const TsDbObjectId id = getGraphNodes()[i].id();
        DbRef<TsMeObject> n(id, TsDb::kForRead);
        const bool node = n.isOpen() && (TsFwConstrainedGeometry::cast(n.get()) != nullptr ||
                                         TsFwGeomConstraint::cast(n.get()) != nullptr);
        n.release();
        if (node) {
            ++i;
            continue;
        }
        backup();
        deleteGraphNode(id);
        ++strays;
    }
    if (strays > 0) {
        foundAndFixed(context, strays);
        result = 1;
    }
    const bool repair = TsFwAppl::getDatabaseVersion(database()) > kRepairAbove;
    if (repair) {
        if (!sketch.isNull()) {
            DbRef<TsFwFeature> s(sketch.id(), TsDb::kForRead);
            if (!s.isOpen() || !partOwnsGroup(s->partId(), objectId()))
                sketch = DbRef<TsFwFeature>();
        }
        // Geometry on a record that is gone or of the wrong kind.
        TsFwConstrainedGeometryTsMeDbRefArray geometry;
        getGeometryNodes(geometry);
        bool datumPointFound = false;
        for (int i = 0; i < geometry.length(); ++i) {
            const TsDbObjectId id = geometry[i].id();
            datumPointFound = datumPointFound || id == mDatumPoint.id();
            bool bad = false;
            {
                DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
                // A record the right kind but with impossible geometry (a
                // damaged drawing) is refused by its own audit.
                bad = g.isOpen() && (!soundGeometry(*g.get()) || g->auditNode());
            }
            if (!bad)
                continue;
            mAudit = 1;
            eraseGeometryNode(DbRef<TsFwConstrainedGeometry>(id));
            mAudit = 0;
            result = 1;
        }
        // Datum lines that are missing are made again along their axes.
        if (remakeMissingDatums() > 0)
            result = 1;
        // A datum point outside the group: the first point of the group, or none.
        if (!datumPointFound && !mDatumPoint.isNull()) {
            backup();
            TsFwConstrainedGeometryTsMeDbRefArray now;
            getGeometryNodes(now);
            TsDbObjectId first;
            for (int i = 0; i < now.length() && first.isNull(); ++i) {
                DbRef<TsFwConstrainedPoint> p(now[i].id(), TsDb::kForRead);
                if (p.isOpen())
                    first = now[i].id();
            }
            if (result == 0 && !first.isNull()) {
                mDatumPoint.setId(first);
            } else {
                DbRef<TsFwConstrainedPoint> old(mDatumPoint.id(), TsDb::kForWrite);
                if (old.isOpen() && !isMember(old.id()))
                    old->erase();
                mDatumPoint.setId(TsDbObjectId());
            }
        }
        // Constraints that lost geometry.
        TsFwGeomConstraintTsMeDbRefArray constraints;
        getConstraintNodes(constraints);
        int removed = 0;
        for (int i = 0; i < constraints.length(); ++i) {
            bool bad = false;
            {
                DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
                TsFwConstrainedGeometryTsMeDbRefArray connected;
                c->getConnectedGeometry(connected);
                // A dimension lives by its parameter.
                const auto* dimension = TsFwExplicitConstr::cast(c.get());
                const TsDbObjectId param =
                    dimension != nullptr ? dimension->refparamConstraintValue().id() : TsDbObjectId();
                bad = (dimension != nullptr && (param.isNull() || param.isErased())) || c->auditNode() ||
                      connected.length() != c->numOfAssociatedConstrainedGeom() ||
                      c->adjacentNodes().length() != connected.length();
                for (int k = 0; k < connected.length() && !bad; ++k)
                    bad = !isMember(connected[k].id());
            }
            if (!bad)
                continue;
            mAudit = 1;
            eraseConstraintNode(DbRef<TsFwGeomConstraint>(constraints[i].id()), 1);
            mAudit = 0;
            ++removed;
        }
        if (removed > 0) {
            char line[256];
            std::snprintf(line, sizeof line,
                          messageOrDefault("\n%d Incomplete dimensional constraint detected and removed.", 145, 4),
                          removed);
            tsutPrintf("%s", line);
            foundAndFixed(context, 1);
        }
        // Removal under the audit left the solver alone: it is made again from the graph.
        if (result != 0 || removed > 0)
            mSolver.reset();
    }
    if (result == 0)
        return 0;
    tsutPrintf("%s", messageOrDefault("\nIncomplete sketch data was detected.  Attempting to recover.", 145, 3));
    foundAndFixed(context, 1);
    return result;
}
