#include "sketch/TsFwCompositeConstraint.h"

#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"

#include <dcm/dimension_system.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_RUNTIME(TsFwCompositeConstraint, TsFwGeomConstraint)
FW_DEFINE_RUNTIME(TsFwMirrorConstraint, TsFwCompositeConstraint)
FW_DEFINE_DATABASE(TsFwMirrorStraightConstraint, TsFwMirrorConstraint, "TSRN_MIRROR_STRAIGHT_CONSTRAINT")

namespace {
g_node* handleOf(const TsDbObjectId& id)
{
    DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
    return g.isOpen() ? g->dcmHandle() : nullptr;
}

// A line's two end-point nodes in the line's order; false without both.
bool endsOf(const TsDbObjectId& line, TsDbObjectId ends[2])
{
    DbRef<TsFwConstrainedLine> l(line, TsDb::kForRead);
    TsFwConstrainedGeometryTsMeDbRefArray points;
    if (!l.isOpen() || l->getEndPoints(points) == 0)
        return false;
    ends[0] = points[0].id();
    ends[1] = points[1].id();
    return true;
}

TsGePoint3d pointAt(const TsDbObjectId& id)
{
    DbRef<TsFwConstrainedPoint> p(id, TsDb::kForRead);
    return p.isOpen() ? p->thePoint() : TsGePoint3d();
}
} // namespace

void TsFwCompositeConstraint::addNewConstraint(const DbRef<TsFwGeomConstraint>& member)
{
    assertWriteEnabled();
    mMembers.append(member.id());
}

void TsFwCompositeConstraint::disconnect(TsFwConstraintGroup* group)
{
    dimension_system* solver = group != nullptr ? group->getDimensionSystem() : nullptr;
    for (int i = 0; i < mMembers.length(); ++i) {
        DbRef<TsFwGeomConstraint> m(mMembers[i].id(), TsDb::kForRead);
        if (!m.isOpen() || m->pDCMDimensionNode() == nullptr)
            continue;
        if (solver != nullptr)
            solver->DCM_erase_d(m->pDCMDimensionNode());
        m->SetDCMDimensionNode(nullptr);
    }
}

void TsFwCompositeConstraint::solveNoMods(dimension_system* solver)
{
    suspendSolverUpdates();
    solver->DCM_re_evaluate(0, nullptr, 1, 1);
    resumeSolverUpdates();
}

void TsFwCompositeConstraint::addMember(dimension_system* solver, int member, g_node* a, g_node* b,
                                        g_node* line) const
{
    if (member >= mMembers.length())
        return;
    DbRef<TsFwGeomConstraint> m(mMembers[member].id(), TsDb::kForRead);
    if (!m.isOpen())
        return;
    m->SetDCMDimensionNode(nullptr);
    if (a == nullptr || b == nullptr || line == nullptr)
        return; // a missing node never reaches the solver
    m->SetDCMDimensionNode(solver->DCM_add_d3(m.get(), a, b, line));
    m.release();
    solveNoMods(solver);
}

Tsrn::ErrorStatus TsFwCompositeConstraint::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        backup();
        for (int i = 0; i < mMembers.length(); ++i) {
            DbRef<TsFwGeomConstraint> m(mMembers[i].id(), TsDb::kForWrite);
            if (m.isOpen())
                m->SetDCMDimensionNode(nullptr); // out of the solver with the composite
        }
    }
    return TsMeUGrNode::subErase(erasing);
}

Tsrn::ErrorStatus TsFwCompositeConstraint::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwGeomConstraint::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeUInt32(static_cast<std::uint32_t>(mMembers.length()));
    for (int i = 0; i < mMembers.length(); ++i)
        filer->writeSoftPointerId(mMembers[i].id());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwCompositeConstraint::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwGeomConstraint::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mMembers = DbRefTsMeValArray<TsFwGeomConstraint>();
    std::uint32_t n = 0;
    filer->readUInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (n > filer->size())
        return Tsrn::eEndOfFile; // a damaged count, not a reason to allocate
    for (std::uint32_t i = 0; i < n; ++i) {
        TsDbObjectId id;
        filer->readObjectId(&id);
        mMembers.append(id);
    }
    return filer->filerStatus();
}

bool TsFwMirrorConstraint::validate(const DbRef<TsFwConstrainedGeometry>& line,
                                    const DbRef<TsFwConstrainedGeometry>& first,
                                    const DbRef<TsFwConstrainedGeometry>& second)
{
    DbRef<TsFwConstrainedGeometry> l(line.id(), TsDb::kForRead), a(first.id(), TsDb::kForRead),
        b(second.id(), TsDb::kForRead);
    if (!l.isOpen() || !a.isOpen() || !b.isOpen() || TsFwConstrainedLine::cast(l.get()) == nullptr)
        return false;
    // Of the curve kinds only lines exist yet; bounded means held by two end points.
    if (TsFwConstrainedLine::cast(a.get()) == nullptr || TsFwConstrainedLine::cast(b.get()) == nullptr)
        return false;
    TsDbObjectId ea[2], eb[2];
    return endsOf(first.id(), ea) == endsOf(second.id(), eb);
}

Tsrn::ErrorStatus TsFwMirrorConstraint::addToDatabaseWithMembers(TsDbDatabase* db, TsDbObjectId& id)
{
    if (db == nullptr)
        return Tsrn::eInvalidInput;
    Tsrn::ErrorStatus es = db->addTsDbObject(id, this);
    if (es != Tsrn::eOk)
        return es;
    for (int i = 0; i < 3; ++i) {
        auto* member = new TsFwSymmetricConstr;
        TsDbObjectId mid;
        if ((es = db->addTsDbObject(mid, member)) != Tsrn::eOk) {
            delete member;
            return es;
        }
        member->close();
        addNewConstraint(DbRef<TsFwGeomConstraint>(mid));
    }
    return Tsrn::eOk;
}

bool TsFwMirrorConstraint::endPointsMatch(const TsGePoint3d firstEnds[2], const TsGePoint3d secondEnds[2],
                                          const TsGeLine3d& line)
{
    const TsGePoint3d p = line.pointOnLine();
    const TsGeVector3d d = line.direction().normal();
    const auto mirrored = [&](const TsGePoint3d& q) {
        const TsGeVector3d v = q - p;
        const TsGeVector3d along = d * v.dotProduct(d);
        return p + along * 2.0 - v;
    };
    const TsGePoint3d f0 = mirrored(firstEnds[0]), f1 = mirrored(firstEnds[1]);
    const double same = secondEnds[1].distanceTo(f1) + secondEnds[0].distanceTo(f0);
    const double crossed = secondEnds[0].distanceTo(f1) + secondEnds[1].distanceTo(f0);
    return crossed > same;
}

void TsFwMirrorStraightConstraint::addDNode(dimension_system* solver,
                                            const TsFwConstrainedGeometryTsMeDbRefArray& geometry)
{
    if (solver == nullptr || geometry.length() != 3)
        return;
    g_node* const line = handleOf(geometry[2].id());
    addMember(solver, 0, handleOf(geometry[0].id()), handleOf(geometry[1].id()), line);
    TsDbObjectId a[2], b[2];
    if (!endsOf(geometry[0].id(), a) || !endsOf(geometry[1].id(), b)) {
        addMember(solver, 1, nullptr, nullptr, nullptr); // unbounded lines: the curves alone
        addMember(solver, 2, nullptr, nullptr, nullptr);
        return;
    }
    // Lines sharing an end: the other ends are the one pair left.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k)
            if (a[i] == b[k]) {
                addMember(solver, 1, handleOf(a[1 - i]), handleOf(b[1 - k]), line);
                addMember(solver, 2, nullptr, nullptr, nullptr);
                return;
            }
    const TsGePoint3d pa[2] = {pointAt(a[0]), pointAt(a[1])}, pb[2] = {pointAt(b[0]), pointAt(b[1])};
    DbRef<TsFwConstrainedGeometry> l(geometry[2].id(), TsDb::kForRead);
    DbRef<TsFwVirtualLine> axis(l.isOpen() ? l->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    if (!axis.isOpen())
        return;
    const bool straight = endPointsMatch(pb, pa, axis->theLine());
    addMember(solver, 1, handleOf(a[0]), handleOf(straight ? b[0] : b[1]), line);
    addMember(solver, 2, handleOf(a[1]), handleOf(straight ? b[1] : b[0]), line);
}

DCM_check_result TsFwMirrorStraightConstraint::check(dimension_system* solver,
                                                     const TsFwConstrainedGeometryTsMeDbRefArray& geometry)
{
    if (solver == nullptr || geometry.isEmpty())
        return DCM_CHECK_POSSIBLE;
    TsDbObjectId ends[2];
    const bool bounded = endsOf(geometry[0].id(), ends);
    if (bounded) {
        g_node* start = handleOf(ends[0]);
        g_node_status s = start != nullptr ? solver->DCM_status_g(start) : G_UNKNOWN;
        if (s == G_UNKNOWN && start != nullptr) {
            solveNoMods(solver);
            s = solver->DCM_status_g(start);
        }
        if (s == G_FIXED)
            return DCM_CHECK_NOT_POSSIBLE;
    }
    DbRef<TsFwConstrainedGeometry> a(geometry[0].id(), TsDb::kForRead);
    TsFwGeomConstraintTsMeDbRefArray held;
    if (a.isOpen())
        a->getConnectedConstraints(held);
    for (int i = 0; i < held.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(held[i].id(), TsDb::kForRead);
        if (c.isOpen() && (TsFwParallelConstr::cast(c.get()) != nullptr ||
                           TsFwPerpendicularConstr::cast(c.get()) != nullptr))
            return DCM_CHECK_NOT_POSSIBLE;
    }
    if (bounded) {
        g_node* end = handleOf(ends[1]);
        if (end != nullptr && solver->DCM_status_g(end) == G_FIXED)
            return DCM_CHECK_NOT_POSSIBLE;
    }
    return TsFwMirrorConstraint::check(solver, geometry);
}
