/*
 * Expresses a mirror relation between two sketch curves as a bundle of simpler constraints that
 * share one mirror line. The composite keeps its members by id; a mirror creates three symmetric
 * ones, the first for the two curves and the other two for their end points. addDNode receives the
 * first curve, the second curve and the line, looks up their solver nodes and hands each pair to
 * addMember, which enters it in the solver. The members therefore have to exist before addDNode
 * runs. disconnect takes their nodes out of the solver again.
 */
#include "sketch/TsFwCompositeConstraint.h"

#include "sketch/SketchResolverDb.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwRadiusConstr.h"

#include <dcm/dimension_system.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeReplicate.h>

FW_DEFINE_RUNTIME(TsFwCompositeConstraint, TsFwGeomConstraint)
FW_DEFINE_RUNTIME(TsFwMirrorConstraint, TsFwCompositeConstraint)
FW_DEFINE_DATABASE(TsFwMirrorStraightConstraint, TsFwMirrorConstraint, "TSRN_MIRROR_STRAIGHT_CONSTRAINT")
FW_DEFINE_DATABASE(TsFwMirrorArcConstraint, TsFwMirrorConstraint, "TSRN_MIRROR_ARC_CONSTRAINT")

namespace {
// A null answer is allowed to travel on: addMember leaves out a pair with a missing node.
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

// Where the solver has a point node (its working copy, in sketch coordinates).
TsGePoint3d solverPosition(const TsDbObjectId& id)
{
    DbRef<TsFwConstrainedPoint> p(id, TsDb::kForRead);
    if (!p.isOpen())
        return TsGePoint3d();
    double at[2] = {0, 0};
    p->DCM_point(at);
    return TsGePoint3d(at[0], at[1], 0);
}

// The record of a curve node.
DbRef<TsFwVirtualCurve> recordOf(const TsDbObjectId& node)
{
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    return DbRef<TsFwVirtualCurve>(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
}

// A curve's start and end: its record's when bounded, else (a line) where
// the solver has its end points, in the line's order.
bool curveEnds(const TsDbObjectId& curve, TsGePoint3d ends[2])
{
    {
        // The inner scope closes the record before the line's points are looked up below.
        DbRef<TsFwVirtualCurve> record = recordOf(curve);
        if (!record.isOpen())
            return false;
        if (record->isBounded() != 0) {
            ends[0] = record->startPoint();
            ends[1] = record->endPoint();
            return true;
        }
    }
    TsDbObjectId points[2];
    if (!endsOf(curve, points))
        return false;
    ends[0] = solverPosition(points[0]);
    ends[1] = solverPosition(points[1]);
    return true;
}

// The solver node of a line's end point at its start (end).
g_node* lineEndGNode(const TsDbObjectId& line, bool start)
{
    TsDbObjectId points[2];
    if (!endsOf(line, points))
        return nullptr;
    DbRef<TsFwVirtualCurve> record = recordOf(line);
    if (!record.isOpen() || record->isBounded() == 0)
        return handleOf(points[start ? 0 : 1]);
    const TsGePoint3d at = start ? record->startPoint() : record->endPoint();
    record.release();
    // The record's direction decides, not the order of the nodes. With points[0] at (0,0),
    // points[1] at (5,0) and a record running from (5,0) to (0,0), the start is points[1]. The
    // second node is taken without a comparison of its own when the first is not at the place.
    return handleOf(solverPosition(points[0]).isEqualTo(at) ? points[0] : points[1]);
}

// The solver node of the first of the first two points held on the arc by
// point-on-curve constraints that the solver has at the arc's start (end);
// null for a full circle or none there.
g_node* arcEndGNode(const TsDbObjectId& arc, bool start)
{
    DbRef<TsFwVirtualCurve> record = recordOf(arc);
    if (!record.isOpen() || record->isBounded() == 0)
        return nullptr;
    const TsGePoint3d at = start ? record->startPoint() : record->endPoint();
    record.release();
    DbRef<TsFwConstrainedGeometry> g(arc, TsDb::kForRead);
    TsFwGeomConstraintTsMeDbRefArray held;
    if (g.isOpen())
        g->getConnectedConstraints(held);
    g.release();
    // Counts the points compared, not the constraints passed over, so other kinds of constraint
    // earlier in the list do not use up the two tries.
    int tried = 0;
    for (int i = 0; i < held.length() && tried < 2; ++i) {
        DbRef<TsFwGeomConstraint> c(held[i].id(), TsDb::kForRead);
        if (!c.isOpen() || TsFwPointCurveConstr::cast(c.get()) == nullptr)
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray pair;
        c->getConnectedGeometry(pair);
        for (int k = 0; k < pair.length(); ++k) {
            if (pair[k].id() == arc)
                continue;
            ++tried;
            if (solverPosition(pair[k].id()).isEqualTo(at))
                return handleOf(pair[k].id());
        }
    }
    return nullptr;
}
} // namespace

// Members are addressed by their position later, so the order of the calls decides which role each
// one gets.
void TsFwCompositeConstraint::addNewConstraint(const DbRef<TsFwGeomConstraint>& member)
{
    assertWriteEnabled();
    mMembers.append(member.id());
}

// Fills this node with its own copies of the source's members, in the source's order so that each
// keeps its role. Each copy is paired with its original in the resolver when one is given. A
// member that cannot be copied or added ends the work with eGenericError, and the copies already
// added stay in the list.
Fw::Status TsFwCompositeConstraint::replicateNode(SketchResolverDb* resolveDb, const TsFwCompositeConstraint& source)
{
    assertWriteEnabled();
    TsDbDatabase* db = database();
    if (db == nullptr)
        return Fw::eGenericError;
    mMembers = DbRefTsMeValArray<TsFwGeomConstraint>(); // the source's, until replaced here
    for (int i = 0; i < source.mMembers.length(); ++i) {
        TsMeObject* copy = nullptr;
        {
            DbRef<TsFwGeomConstraint> member(source.mMembers[i].id(), TsDb::kForRead);
            copy = member.isOpen() ? replicateObject(member.get()) : nullptr;
        }
        auto* constraint = TsFwGeomConstraint::cast(copy);
        // Covers both a member that did not open and a copy of another class; deleting null does
        // nothing.
        if (constraint == nullptr) {
            delete copy;
            return Fw::eGenericError;
        }
        constraint->SetDCMDimensionNode(nullptr); // it enters the copy's solver with the copy
        TsMeDatabaseContext context(db, TsDbObjectId());
        if (constraint->addToDatabase(&context) == nullptr) {
            // A copy the database did not take still belongs to this method.
            delete constraint;
            return Fw::eGenericError;
        }
        const TsDbObjectId id = constraint->objectId();
        constraint->close();
        addNewConstraint(DbRef<TsFwGeomConstraint>(id));
        if (resolveDb != nullptr)
            resolveDb->addPair(DbRef<TsMeObject>(id), DbRef<TsMeObject>(source.mMembers[i].id()));
    }
    return Fw::eOk;
}

// Leaves the members in place and removes only their solver nodes. Without a group or a solver the
// pointers are just cleared. A second call finds them null and skips the members.
void TsFwCompositeConstraint::disconnect(TsFwConstraintGroup* group)
{
    dimension_system* solver = group != nullptr ? group->getDimensionSystem() : nullptr;
    for (int i = 0; i < mMembers.length(); ++i) {
        DbRef<TsFwGeomConstraint> m(mMembers[i].id(), TsDb::kForRead);
        if (!m.isOpen() || m->pDCMDimensionNode() == nullptr)
            continue;
        // A radius constraint keeps an r_node behind the same pointer, so it needs the cast and
        // its own erase call.
        if (solver != nullptr && TsFwRadiusConstr::cast(m.get()) != nullptr)
            solver->DCM_erase_r(reinterpret_cast<r_node*>(m->pDCMDimensionNode()));
        else if (solver != nullptr)
            solver->DCM_erase_d(m->pDCMDimensionNode());
        m->SetDCMDimensionNode(nullptr);
    }
}

// Evaluates the solver between a suspend and a resume, which must stay paired on every path. The
// check methods use it to get a status for a node that is still unknown, and addMember runs it
// after each pair it enters.
void TsFwCompositeConstraint::solveNoMods(dimension_system* solver)
{
    suspendSolverUpdates();
    solver->DCM_re_evaluate(0, nullptr, 1, 1);
    resumeSolverUpdates();
}

// Enters one member in the solver as a and b symmetric about line, replacing whatever node it
// held. Passing null nodes is how the callers mark a member as unused: its old node pointer is
// cleared before the null test, so nothing stale remains.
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
    // The member is closed first, so it is not held open while the solver evaluates.
    m.release();
    solveNoMods(solver);
}

Tsrn::ErrorStatus TsFwCompositeConstraint::subErase(bool erasing)
{
    // Unerasing, undo and an aborting transaction leave the members as they are; only a fresh
    // erase clears their nodes.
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

// The layout is the base fields, a 32-bit count and then that many soft pointer ids. dwgInFields
// has to read them in the same order.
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
    // Reading into an object that already has members must replace them, not add to them.
    mMembers = DbRefTsMeValArray<TsFwGeomConstraint>();
    std::uint32_t n = 0;
    filer->readUInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The filer's size serves as an upper bound: with a size of 200, a count of 3 passes and one
    // of 70000 is refused before the loop starts.
    if (n > filer->size())
        return Tsrn::eEndOfFile; // a damaged count, not a reason to allocate
    for (std::uint32_t i = 0; i < n; ++i) {
        TsDbObjectId id;
        filer->readObjectId(&id);
        mMembers.append(id);
    }
    return filer->filerStatus();
}

// Accepts two curves of the same kind that are both bounded or both unbounded, so an arc with a
// full circle is refused, as is a circle with an ellipse. The mirror line comes first here,
// whereas addDNode expects it last in its array.
bool TsFwMirrorConstraint::validate(const DbRef<TsFwConstrainedGeometry>& line,
                                    const DbRef<TsFwConstrainedGeometry>& first,
                                    const DbRef<TsFwConstrainedGeometry>& second)
{
    DbRef<TsFwConstrainedGeometry> l(line.id(), TsDb::kForRead), a(first.id(), TsDb::kForRead),
        b(second.id(), TsDb::kForRead);
    if (!l.isOpen() || !a.isOpen() || !b.isOpen() || TsFwConstrainedLine::cast(l.get()) == nullptr)
        return false;
    const bool ellipses = TsFwConstrainedEllipse::cast(a.get()) != nullptr && TsFwConstrainedEllipse::cast(b.get()) != nullptr;
    const bool circles = TsFwConstrainedCircle::cast(a.get()) != nullptr && TsFwConstrainedCircle::cast(b.get()) != nullptr;
    const bool lines = TsFwConstrainedLine::cast(a.get()) != nullptr && TsFwConstrainedLine::cast(b.get()) != nullptr;
    if (lines) { // bounded means held by two end points
        TsDbObjectId ea[2], eb[2];
        return endsOf(first.id(), ea) == endsOf(second.id(), eb);
    }
    if (!ellipses && !circles)
        return false;
    DbRef<TsFwVirtualCurve> va(a->refTsFwVirtualGeometry().id(), TsDb::kForRead),
        vb(b->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return va.isOpen() && vb.isOpen() && va->isBounded() == vb->isBounded();
}

// Adds the composite and then its three members, closing each member but leaving the composite
// open for the caller. All three are created whatever the curves are; addDNode leaves the ones it
// does not need without a solver node.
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
            // Only the refused member is deleted; the composite and the members added before it
            // stay in the database.
            delete member;
            return es;
        }
        member->close();
        addNewConstraint(DbRef<TsFwGeomConstraint>(mid));
    }
    return Tsrn::eOk;
}

// Fills members 1 and 2. When the curves run opposite ways, sa goes with eb and ea with sb. A null
// node leaves just its own pair out.
void TsFwMirrorConstraint::addEndPairs(dimension_system* solver, bool sameWay, g_node* sa, g_node* ea, g_node* sb,
                                       g_node* eb, g_node* line) const
{
    // Curves running the same way pair start with start; otherwise start with end.
    addMember(solver, 1, sa, sameWay ? sb : eb, line);
    addMember(solver, 2, ea, sameWay ? eb : sb, line);
}

// Tells whether the two curves run the same way once one is mirrored. It also answers false when
// the ends or the line cannot be read, and the callers then pair start with end.
bool TsFwMirrorConstraint::endPointsMatch(const TsDbObjectId& first, const TsDbObjectId& second,
                                          const TsDbObjectId& line)
{
    TsGePoint3d firstEnds[2], secondEnds[2];
    if (!curveEnds(first, firstEnds) || !curveEnds(second, secondEnds))
        return false;
    DbRef<TsFwVirtualLine> axis(recordOf(line).id(), TsDb::kForRead);
    if (!axis.isOpen())
        return false;
    return endPointsMatch(firstEnds, secondEnds, axis->theLine());
}

bool TsFwMirrorConstraint::endPointsMatch(const TsGePoint3d firstEnds[2], const TsGePoint3d secondEnds[2],
                                          const TsGeLine3d& line)
{
    const TsGePoint3d p = line.pointOnLine();
    const TsGeVector3d d = line.direction().normal();
    const auto mirrored = [&](const TsGePoint3d& q) {
        const TsGeVector3d v = q - p;
        // Twice the part along the line, less the whole offset, flips the part across it. For the
        // x axis through the origin, (2,3) has the along part (2,0) and becomes (4,0) - (2,3) =
        // (2,-3).
        const TsGeVector3d along = d * v.dotProduct(d);
        return p + along * 2.0 - v;
    };
    const TsGePoint3d f0 = mirrored(firstEnds[0]), f1 = mirrored(firstEnds[1]);
    const double same = secondEnds[1].distanceTo(f1) + secondEnds[0].distanceTo(f0);
    const double crossed = secondEnds[0].distanceTo(f1) + secondEnds[1].distanceTo(f0);
    // Comparing sums picks the closer pairing even when the curves are not yet exact mirror
    // images. With mirrored ends (0,-1) and (4,-1) and second ends at the same places, same is 0
    // and crossed is 8, so the answer is true. A tie answers false.
    return crossed > same;
}

// Each path past the length test sets all three members, with null nodes for the unused ones, so a
// repeated call leaves no node from an earlier layout.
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
                // A shared end would otherwise be paired with itself. For lines P-Q and Q-R the
                // match is a[1] with b[0], which leaves P to be paired with R.
                addMember(solver, 1, handleOf(a[1 - i]), handleOf(b[1 - k]), line);
                addMember(solver, 2, nullptr, nullptr, nullptr);
                return;
            }
    const TsDbObjectId &first = geometry[0].id(), &second = geometry[1].id();
    g_node *sa = getStartGNode(first), *ea = getEndGNode(first), *sb = getStartGNode(second),
           *eb = getEndGNode(second);
    // Swapping the curves does not change the answer, since mirroring keeps distances. curveEnds
    // and lineEndGNode choose a line's start by the same rule, so the ends compared are the ends
    // paired.
    addEndPairs(solver, endPointsMatch(second, first, geometry[2].id()), sa, ea, sb, eb, line);
}

g_node* TsFwMirrorStraightConstraint::getStartGNode(const TsDbObjectId& line) { return lineEndGNode(line, true); }

g_node* TsFwMirrorStraightConstraint::getEndGNode(const TsDbObjectId& line) { return lineEndGNode(line, false); }

// Refuses the mirror when the first line has a fixed end or is already held parallel or
// perpendicular to something; otherwise the base class decides. The second line is not looked at
// here.
DCM_check_result TsFwMirrorStraightConstraint::check(dimension_system* solver,
                                                     const TsFwConstrainedGeometryTsMeDbRefArray& geometry)
{
    if (solver == nullptr || geometry.isEmpty())
        return DCM_CHECK_POSSIBLE;
    if (g_node* start = getStartGNode(geometry[0].id())) {
        g_node_status s = solver->DCM_status_g(start);
        // A node can have no status until the solver has evaluated, so one evaluation is run and
        // the status read again.
        if (s == G_UNKNOWN) {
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
    if (g_node* end = getEndGNode(geometry[0].id()); end != nullptr && solver->DCM_status_g(end) == G_FIXED)
        return DCM_CHECK_NOT_POSSIBLE;
    return TsFwMirrorConstraint::check(solver, geometry);
}


// Works like the straight kind, but an arc's end nodes are searched for among the points held on
// it, so any of them can be null.
void TsFwMirrorArcConstraint::addDNode(dimension_system* solver, const TsFwConstrainedGeometryTsMeDbRefArray& geometry)
{
    if (solver == nullptr || geometry.length() != 3)
        return;
    g_node* const line = handleOf(geometry[2].id());
    addMember(solver, 0, handleOf(geometry[0].id()), handleOf(geometry[1].id()), line);
    // Cleared up front because several of the returns below fill only one of these members or
    // neither.
    addMember(solver, 1, nullptr, nullptr, nullptr);
    addMember(solver, 2, nullptr, nullptr, nullptr);
    {
        DbRef<TsFwVirtualCurve> b = recordOf(geometry[1].id());
        if (!b.isOpen() || b->isBounded() == 0)
            return; // full circles: the curves alone
    }
    const TsDbObjectId &first = geometry[0].id(), &second = geometry[1].id();
    g_node *sa = getStartGNode(first), *ea = getEndGNode(first), *sb = getStartGNode(second),
           *eb = getEndGNode(second);
    // A missing end on either side never counts as shared and leaves its
    // pair out (addMember skips null nodes).
    if (sa != nullptr && sa == sb) {
        // Arcs that share both ends have no pair left, and the curves alone are constrained.
        if (ea != eb)
            addMember(solver, 1, ea, eb, line);
        return;
    }
    if (sa != nullptr && sa == eb) {
        if (ea != sb)
            addMember(solver, 1, ea, sb, line);
        return;
    }
    if (ea != nullptr && ea == sb) {
        // With arcs A to B and B to C this pairs A with C. Both ends being shared needs no test
        // here, because sa equal to eb was handled above and a null sa is skipped by addMember.
        addMember(solver, 1, sa, eb, line);
        return;
    }
    if (ea != nullptr && ea == eb) {
        addMember(solver, 1, sa, sb, line);
        return;
    }
    addEndPairs(solver, endPointsMatch(second, first, geometry[2].id()), sa, ea, sb, eb, line);
}

g_node* TsFwMirrorArcConstraint::getStartGNode(const TsDbObjectId& arc) { return arcEndGNode(arc, true); }

g_node* TsFwMirrorArcConstraint::getEndGNode(const TsDbObjectId& arc) { return arcEndGNode(arc, false); }

// Refuses the mirror when an end of the first arc is fixed. Unlike the straight kind it does not
// look at the other constraints on the curve.
DCM_check_result TsFwMirrorArcConstraint::check(dimension_system* solver,
                                                const TsFwConstrainedGeometryTsMeDbRefArray& geometry)
{
    if (solver == nullptr || geometry.isEmpty())
        return DCM_CHECK_POSSIBLE;
    if (g_node* start = getStartGNode(geometry[0].id())) {
        g_node_status s = solver->DCM_status_g(start);
        if (s == G_UNKNOWN) {
            solveNoMods(solver);
            s = solver->DCM_status_g(start);
        }
        if (s == G_FIXED)
            return DCM_CHECK_NOT_POSSIBLE;
        // The end is examined only when a start node was found, after any evaluation the start's
        // status needed.
        g_node* end = getEndGNode(geometry[0].id());
        if (end != nullptr && solver->DCM_status_g(end) == G_FIXED)
            return DCM_CHECK_NOT_POSSIBLE;
    }
    return TsFwMirrorConstraint::check(solver, geometry);
}
