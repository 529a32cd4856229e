#include "sketch/TsFwGeomConstraint.h"

#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwSketchReactor.h"
#include "sketch/GroupMembers.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsrn/TsEdDisplay.h>

#include <set>

FW_DEFINE_RUNTIME(TsFwGeomConstraint, TsMeUGrNode)
FW_DEFINE_DATABASE(TsFwFixedConstraint, TsFwGeomConstraint, "TSRN_FIXCONSTRAINT")

namespace {
g_node* handleOf(const TsDbObjectId& id)
{
    DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
    return g.isOpen() ? g->dcmHandle() : nullptr;
}

// The list when given and not empty, else the connected geometry.
const TsFwConstrainedGeometryTsMeDbRefArray& geometryOf(const TsFwGeomConstraint& c,
                                                        const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                                        TsFwConstrainedGeometryTsMeDbRefArray& connected)
{
    if (list != nullptr && !list->isEmpty())
        return *list;
    c.getConnectedGeometry(connected);
    return connected;
}
} // namespace

Fw::Status writeLetter(char kindLetter, char* letter)
{
    if (kindLetter == 0)
        return Fw::eNoInput;
    letter[0] = kindLetter;
    return Fw::eOk;
}

Fw::Status TsFwGeomConstraint::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    if (replacement != nullptr)
        replacement->setId(TsDbObjectId());
    return Fw::eOk;
}

namespace {
// Whether the point node carries one of the held curve's own points (its start
// or end): it lies on the curve by its record. Tied to the curve in the solver
// as well, it would hold the curve's ends on the curve's shape as it was read,
// which the ends themselves change.
bool carriesPointOfHeldCurve(const TsDbObjectId& point, const TsDbObjectId& curve)
{
    DbRef<TsFwConstrainedGeometry> c(curve, TsDb::kForRead);
    if (!c.isOpen() || c->holdInSolver() == 0)
        return false;
    const TsDbObjectId record = c->refTsFwVirtualGeometry().id();
    c.release();
    DbRefTsMeValArray<TsFwVirtualPoint> points;
    {
        DbRef<TsFwConstrainedPoint> p(point, TsDb::kForRead);
        if (!p.isOpen())
            return false;
        p->getPointList(points);
    }
    for (int i = 0; i < points.length(); ++i) {
        DbRef<TsFwVirtualImplicitPoint> own(points[i].id(), TsDb::kForRead);
        if (own.isOpen() && own->refTsFwVirtualCurve().id() == record)
            return true;
    }
    return false;
}
} // namespace

int TsFwGeomConstraint::getAssociatedDCMGeometryNode(const TsFwConstraintGroup&,
                                                     const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                                     g_node* handles[4]) const
{
    if (DCM_type() == DCM_COINCIDENT) {
        TsFwConstrainedGeometryTsMeDbRefArray connected;
        const auto& geometry = geometryOf(*this, list, connected);
        if (geometry.length() == 2 && (carriesPointOfHeldCurve(geometry[0].id(), geometry[1].id()) ||
                                       carriesPointOfHeldCurve(geometry[1].id(), geometry[0].id())))
            return 0; // no counterpart in the solver
    }
    return ownHandles(list, handles);
}

int TsFwGeomConstraint::ownHandles(const TsFwConstrainedGeometryTsMeDbRefArray* list, g_node* handles[4]) const
{
    TsFwConstrainedGeometryTsMeDbRefArray connected;
    const auto& geometry = geometryOf(*this, list, connected);
    int n = 0;
    for (int i = 0; i < geometry.length() && n < 4; ++i) {
        if (geometry[i].isNull())
            continue;
        handles[n] = handleOf(geometry[i].id());
        if (handles[n++] == nullptr)
            return 0;
    }
    return n;
}

void TsFwGeomConstraint::getConnectedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    // Asked of every constraint by the walks of a sketch: the geometry that
    // would open is told by its type tag, not opened.
    thread_local FwRxKind<TsFwConstrainedGeometry> kind;
    const auto& adjacent = adjacentNodes();
    for (int i = 0; i < adjacent.length(); ++i)
        if (sketchGroup::withMember(adjacent[i].id(), kind, [](const TsFwConstrainedGeometry&) {}))
            out.append(adjacent[i].id());
}

Fw::Status TsFwGeomConstraint::getConstraintDisplayText(char* buffer) const
{
    buffer[1] = 0;
    return getDisplayText(buffer);
}

void TsFwGeomConstraint::highlight(int on) const
{
    TdsName name = {0, 0};
    if (getTdsName(name) == 0 || tdsNameNull(name))
        return;
    const TsRxClass* radius = tsrxClassByName("TsFwRadiusConstr");
    if (radius != nullptr && isKindOf(radius))
        return; // the radius kinds redraw themselves
    tsedRedraw(name, on != 0 ? 3 : 4);
}

bool TsFwGeomConstraint::getContainedTsDbEntity(DbRef<TsDbEntity>& entity) const
{
    TdsName name = {0, 0};
    TsDbObjectId id;
    if (getTdsName(name) == 0 || tdsNameNull(name) || tsdbGetObjectId(id, name) != Tsrn::eOk)
        return false;
    entity.setId(id);
    return true;
}

void TsFwGeomConstraint::setFeatSuppressed()
{
    clearFeatExcluded();
    mFlags |= kFeatSuppressed;
}

void TsFwGeomConstraint::setFeatVersioned()
{
    clearFeatExcluded();
    mFlags |= kFeatVersioned;
}

void TsFwGeomConstraint::clearFeatExcluded()
{
    assertWriteEnabled();
    backup();
    mFlags &= ~(kFeatSuppressed | kFeatVersioned);
}

void TsFwGeomConstraint::protect()
{
    assertWriteEnabled();
    backup();
    mFlags |= kProtected;
}

void TsFwGeomConstraint::printDTFileNodeSpecificData(std::string& out) const
{
    out += "\", shape=ellipse, style=filled, color=lightyellow2];";
}

Tsrn::ErrorStatus TsFwGeomConstraint::subErase(bool erasing)
{
    if (!erasing || isUndoing() || isTransactionAborting())
        return TsMeUGrNode::subErase(erasing);
    mDimension = nullptr; // an erased constraint is out of the solver
    // Model geometry goes with the constraint when nothing else holds it: the
    // running set of constraints seen so far is this one alone.
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getConnectedGeometry(geometry);
    std::set<TsDbObjectId> seen;
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen() || !g->isReadOnly())
            continue;
        TsFwGeomConstraintTsMeDbRefArray held;
        g->getConnectedConstraints(held);
        for (int k = 0; k < held.length(); ++k)
            seen.insert(held[k].id());
        seen.insert(objectId());
        if (seen.size() == 1 && g.open(TsDb::kForWrite) == Tsrn::eOk)
            g->erase();
    }
    // A dimension's host entity goes with it (when the document erases sketch entities).
    TdsName name = {0, 0};
    if (getTdsName(name) != 0)
        autoEraseSketchEntity(name);
    return TsMeUGrNode::subErase(erasing);
}

Tsrn::ErrorStatus TsFwGeomConstraint::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeUGrNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeUInt8(mFlags);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwGeomConstraint::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeUGrNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readUInt8(&mFlags);
    // Solver nodes belong to a solver object, which is never filed.
    mDimension = nullptr;
    return filer->filerStatus();
}

int TsFwFixedConstraint::getAssociatedDCMGeometryNode(const TsFwConstraintGroup&,
                                                      const TsFwConstrainedGeometryTsMeDbRefArray* list,
                                                      g_node* handles[4]) const
{
    TsFwConstrainedGeometryTsMeDbRefArray connected;
    const auto& geometry = geometryOf(*this, list, connected);
    if (geometry.length() != 1)
        return 0;
    handles[0] = handleOf(geometry[0].id());
    return 1;
}

void TsFwFixedConstraint::disconnect(TsFwConstraintGroup* group) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getConnectedGeometry(geometry);
    if (group == nullptr || geometry.isEmpty())
        return;
    DbRef<TsFwConstrainedGeometry> g(geometry[0].id(), TsDb::kForRead);
    // Model geometry stays fixed: the solver holds it whatever constrains it.
    dimension_system* solver = group->getDimensionSystem();
    if (solver != nullptr && g.isOpen() && !g->isReadOnly() && g->dcmHandle() != nullptr)
        solver->DCM_fix(g->dcmHandle());
}

Fw::Status TsFwFixedConstraint::getDisplayText(char* letter) const { return writeLetter('F', letter); }
