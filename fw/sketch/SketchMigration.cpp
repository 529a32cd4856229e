/*
 * Carries an old constraint group over to the new group that replaces it, so that constraints,
 * loop numbers and node identities survive. Pairs of old and new nodes run through the steps as
 * two parallel arrays, where index k of one belongs to index k of the other.
 * migrateConstraintGroup drives the order: pair the nodes, number the loops, set the datum point,
 * drop surplus new constraints, move the old constraints, then let the old nodes take the place of
 * their new partners. Constraints move before that swap, because they are attached to the new
 * nodes, which the swap erases.
 */
#include "sketch/SketchMigration.h"

#include "sketch/FwNewConstraint.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintMgr.h"
#include "sketch/TsFwDimensionHelperPoint.h"
#include "sketch/TsFwExplicitConstr.h"
#include "sketch/TsFwOrdinateDistanceConstr.h"
#include "sketch/TsFwSketchReactor.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualDatumId.h"
#include "sketch/TsFwVirtualDepId.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depid/TsFwGeometryID.h"
#include "params/TsFwDefServices.h"
#include "params/TsFwParam.h"

#include <qit/CI_Command.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsUtil.h>

#include <gkr/tolerances.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
using Nodes = TsFwConstrainedGeometryTsMeDbRefArray;
using Constraints = TsFwGeomConstraintTsMeDbRefArray;

// The entries of a reference array, for range loops.
template <class A>
auto items(const A& a)
{
    // The entries are copied out first, so a loop body may attach, detach or erase constraints and
    // nodes without disturbing the walk.
    std::vector<std::decay_t<decltype(a[0])>> out;
    for (int i = 0; i < a.length(); ++i)
        out.push_back(a[i]);
    return out;
}

// Reopens the group for read by its id and closes it on return; a group that cannot be opened
// gives an empty array, so callers simply have nothing to walk.
Nodes geometryOf(const DbRef<TsFwConstraintGroup>& group)
{
    Nodes out;
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (g.isOpen())
        g->getGeometryNodes(out);
    return out;
}

Constraints constraintsOf(const DbRef<TsFwConstraintGroup>& group)
{
    Constraints out;
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (g.isOpen())
        g->getConstraintNodes(out);
    return out;
}

// A null id stands for a node that cannot be opened as well as for a node without a record.
TsDbObjectId recordOf(const TsDbObjectId& node)
{
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    return g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId();
}

// The kind is peeked without opening the node, so the test adds no open to those its callers
// already hold.
bool isPointNode(const TsDbObjectId& node) { return TsFwConstrainedPoint::cast(tsmePeekObject(node)) != nullptr; }

bool isNullOrigin(const TsFwGeometryID& id)
{
    // The address test settles the shared null id at once; an equal copy of it is caught by the
    // comparison.
    return &id == &TsFwGeometryID::nullID() || id.isEqual(TsFwGeometryID::nullID()) != 0;
}

// Whether the node's record has an origin other than the null id.
bool hasOrigin(const TsDbObjectId& node)
{
    DbRef<TsFwVirtualGeometry> r(recordOf(node), TsDb::kForRead);
    return r.isOpen() && !isNullOrigin(r->getGeometryID());
}

// Two nodes stand for the same thing: equal origins that are not null.
bool doGeomsMatch(const TsDbObjectId& a, const TsDbObjectId& b)
{
    DbRef<TsFwVirtualGeometry> ra(recordOf(a), TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> rb(recordOf(b), TsDb::kForRead);
    if (!ra.isOpen() || !rb.isOpen())
        return false;
    const TsFwGeometryID& ia = ra->getGeometryID();
    // Only the first origin is tested for null, as an equal second one is then not null either.
    // Without that test, nodes that lack an origin would match each other.
    return !isNullOrigin(ia) && ia.isEqual(rb->getGeometryID()) != 0;
}

Constraints constraintsOn(const TsDbObjectId& node)
{
    Constraints out;
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    if (g.isOpen())
        g->getConnectedConstraints(out);
    return out;
}

Nodes geometryOn(const TsDbObjectId& constraint)
{
    Nodes out;
    DbRef<TsFwGeomConstraint> c(constraint, TsDb::kForRead);
    if (c.isOpen())
        c->getConnectedGeometry(out);
    return out;
}

// The partner of an old node: the new node of its first pair; null when none.
TsDbObjectId partnerOf(const TsDbObjectId& old, const FwGeometryPairs& oldMatched, const FwGeometryPairs& newMatched)
{
    // An old node may stand in several pairs. With old A, B, A against new X, Y, Z the partner of
    // A is X, while findAllIndices gives 0 and 2 to the callers that must choose between X and Z.
    const int k = oldMatched.find(old);
    return k >= 0 && k < newMatched.length() ? newMatched[k].id() : TsDbObjectId();
}

bool hasHostDimension(const TsDbObjectId& constraint)
{
    // A host dimension counts only when the call succeeds and the name is not the zero pair. The
    // answer decides what becomes of a constraint that cannot be attached: with a host dimension
    // the user is asked, without one it is erased.
    DbRef<TsFwGeomConstraint> c(constraint, TsDb::kForRead);
    TdsName name{0, 0};
    return c.isOpen() && c->getTdsName(name) != 0 && (name[0] != 0 || name[1] != 0);
}

void eraseObject(const TsDbObjectId& id)
{
    DbRef<TsDbObject> o(id, TsDb::kForWrite);
    if (o.isOpen())
        o->erase();
}

bool graphHas(const DbRef<TsFwConstraintGroup>& group, const TsDbObjectId& node)
{
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    return g.isOpen() && g->getGraphNodes().contains(node);
}

// Takes the node out of `from` (graph and solver) and adds it to `to`.
void transferGeometryNode(const TsDbObjectId& node, const DbRef<TsFwConstraintGroup>& from,
                          const DbRef<TsFwConstraintGroup>& to)
{
    {
        // Disconnecting comes first and in a scope of its own, so the node is closed again before
        // it is opened together with the group.
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForWrite);
        if (!g.isOpen())
            return;
        g->disconnectAll();
    }
    {
        DbRef<TsFwConstraintGroup> f(from.id(), TsDb::kForWrite);
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForWrite);
        if (f.isOpen()) {
            f->deleteGraphNode(node);
            // The solver's geometry is erased while the node still holds its handle. The handle is
            // cleared afterwards, because it means nothing to the solver of the other group.
            if (f->hasDimensionSystem() && g.isOpen() && g->dcmHandle() != nullptr)
                f->getDimensionSystem()->DCM_erase_g(g->dcmHandle());
        }
        if (g.isOpen())
            g->setDcmHandle(nullptr);
    }
    DbRef<TsFwConstraintGroup> t(to.id(), TsDb::kForWrite);
    if (t.isOpen())
        t->addGeometryNode(DbRef<TsFwConstrainedGeometry>(node));
}

// The point held on the curve by a point-on-curve constraint at p.
bool findPointOnCurveAt(const TsDbObjectId& curve, TsDbObjectId& point, const TsGePoint3d& p)
{
    // Walks from the curve over its point-on-curve constraints to their other geometry and stops
    // at the first point equal to p; the output is left untouched when there is none.
    for (const auto& c : items(constraintsOn(curve)))
        if (TsFwPointCurveConstr::cast(tsmePeekObject(c.id())) != nullptr)
            for (const auto& g : items(geometryOn(c.id()))) {
                DbRef<TsFwConstrainedPoint> pt(g.id(), TsDb::kForRead);
                if (g.id() != curve && pt.isOpen() && pt->thePoint().isEqualTo(p)) {
                    point = g.id();
                    return true;
                }
            }
    return false;
}

// The other geometry of the first constraint of kind K on the node.
template <class K>
bool findPartnerThrough(const TsDbObjectId& node, TsDbObjectId& other)
{
    // The output is written only on success, so a caller that passes in a null id may test that id
    // instead of the result.
    for (const auto& c : items(constraintsOn(node)))
        if (K::cast(tsmePeekObject(c.id())) != nullptr)
            for (const auto& g : items(geometryOn(c.id())))
                if (g.id() != node) {
                    other = g.id();
                    return true;
                }
    return false;
}

// Pairs an unpaired old point with the first new point at its place.
int matchPointByPosition(const TsDbObjectId& old, const DbRef<TsFwConstraintGroup>& newGroup,
                         FwGeometryPairs& oldMatched, FwGeometryPairs& newMatched)
{
    DbRef<TsFwConstrainedPoint> o(old, TsDb::kForRead);
    if (!o.isOpen())
        return 0;
    const TsGePoint3d at = o->thePoint();
    o.release();
    for (const auto& n : items(geometryOf(newGroup))) {
        DbRef<TsFwConstrainedPoint> p(n.id(), TsDb::kForRead);
        // Points that already have a partner are passed over, so two old points at one place take
        // two different new points. The pair is recorded, and later constraints on the old point
        // use it too.
        if (p.isOpen() && p->thePoint().distanceTo(at) < resabs && newMatched.find(n.id()) < 0) {
            oldMatched.append(old);
            newMatched.append(n.id());
            return 1;
        }
    }
    return 0;
}

// The centre point of a circle or ellipse node of the group (made when missing).
TsDbObjectId centrePointOf(const TsDbObjectId& curve, const DbRef<TsFwConstraintGroup>& group)
{
    DbRef<TsFwConstrainedPoint> centre;
    return TsFwConstraintMgr::ensureCenterPoint(DbRef<TsFwConstrainedGeometry>(curve), group, centre)
               ? centre.id()
               : TsDbObjectId();
}

// Every index at which g occurs in the array, in increasing order.
std::vector<int> findAllIndices(const FwGeometryPairs& nodes, const TsDbObjectId& g)
{
    std::vector<int> out;
    for (int i = 0; i < nodes.length(); ++i)
        if (nodes[i].id() == g)
            out.push_back(i);
    return out;
}

// The dimension's value and the unit direction it measures along; false
// when it measures along no fixed direction or has no value.
bool dimensionAlong(const TsDbObjectId& c, double& value, TsGeVector3d& d)
{
    DbRef<TsFwExplicitConstr> dim(c, TsDb::kForRead);
    if (!dim.isOpen() || dim->DCM_dimension_direction(d) == 0)
        return false;
    DbRef<TsFwParam> param(dim->refparamConstraintValue().id(), TsDb::kForRead);
    // The value comes from the parameter's evaluated result, so a dimension whose parameter gives
    // no result counts as having no value.
    return param.isOpen() && param->getResult(value) == Fw::eOk;
}

bool positionOf(const TsDbObjectId& node, TsGePoint3d& p)
{
    DbRef<TsFwConstrainedPoint> pt(node, TsDb::kForRead);
    if (!pt.isOpen())
        return false;
    p = pt->thePoint();
    return true;
}

double measured(const TsGePoint3d& a, const TsGePoint3d& b, const TsGeVector3d& d)
{
    // The length of a - b along d with the sign dropped: a (10, 4, 0) and b (3, 1, 0) with d (1,
    // 0, 0) give 7. d has to be a unit vector for this to be a distance.
    const TsGeVector3d v = a - b;
    return std::fabs(v.x * d.x + v.y * d.y + v.z * d.z);
}

// Of the partners a geometry of a two-geometry dimension has, the pair of
// points whose distance along the dimension comes nearest its value.
void pickDimensionPairByValue(const TsDbObjectId& c, const std::vector<int>& first, const std::vector<int>& second,
                              const FwGeometryPairs& newMatched, Nodes& w)
{
    // Without a value or a direction w keeps the first partners that were put in it.
    double value = 0;
    TsGeVector3d d;
    if (!dimensionAlong(c, value, d))
        return;
    double best = 1e9;
    TsDbObjectId a, b;
    for (int i : first)
        for (int j : second) {
            TsGePoint3d pa, pb;
            if (!positionOf(newMatched[i].id(), pa) || !positionOf(newMatched[j].id(), pb))
                continue;
            // For a value of 50, with first partners at 0 and 20 and a second one at 70 along d,
            // the differences are 20 and 0, so the pair at 20 and 70 wins. On a tie the earlier
            // pair stays.
            const double diff = std::fabs(value - measured(pa, pb, d));
            if (diff < best) {
                best = diff;
                a = newMatched[i].id();
                b = newMatched[j].id();
            }
        }
    // The id a stays null when no candidate pair consisted of two points, and w is then left as it
    // was.
    if (!a.isNull() && w.length() >= 2) {
        w[0] = DbRef<TsFwConstrainedGeometry>(a);
        w[1] = DbRef<TsFwConstrainedGeometry>(b);
    }
}

// The same for a dimension whose other geometry was moved over: the partner
// nearest its value from the moved point.
void pickDimensionGeometryByValue(const TsDbObjectId& c, const std::vector<int>& candidates,
                                  const FwGeometryPairs& newMatched, const TsDbObjectId& moved, Nodes& w)
{
    double value = 0;
    TsGeVector3d d;
    TsGePoint3d p;
    // One end is fixed here, the point that came over from the old group, so only the partners of
    // the other side are searched.
    if (moved.isNull() || !positionOf(moved, p) || !dimensionAlong(c, value, d) || w.length() < 2)
        return;
    double best = 1e9;
    TsDbObjectId pick;
    for (int i : candidates) {
        TsGePoint3d q;
        if (!positionOf(newMatched[i].id(), q))
            continue;
        const double diff = std::fabs(value - measured(p, q, d));
        if (diff < best) {
            best = diff;
            pick = newMatched[i].id();
        }
    }
    // The moved point marks which slot is taken, and the pick goes into the other one. With w
    // holding a partner and then the moved point, entry 0 is replaced.
    if (!pick.isNull())
        w[w[0].id() == moved ? 1 : 0] = DbRef<TsFwConstrainedGeometry>(pick);
}

// A diameter symmetry point of the old sketch gets a copy in the new group.
TsDbObjectId copySymmetryPointToGroup(const TsDbObjectId& g, const DbRef<TsFwConstraintGroup>& newGroup)
{
    TsGePoint3d at;
    {
        DbRef<TsFwConstrainedPoint> pt(g, TsDb::kForRead);
        // A node of another kind gives a null id, which tells the caller to make no pair.
        if (!pt.isOpen() ||
            TsFwLinearDiaSymmetryPoint::cast(tsmePeekObject(pt->refTsFwVirtualGeometry().id())) == nullptr)
            return {};
        at = pt->thePoint();
    }
    // The copy gets a record of its own at the same place, so the two groups do not share one.
    const TsDbObjectId nodeId = FwSketch::newPointNode(g.database(), new TsFwLinearDiaSymmetryPoint(at), newGroup);
    return nodeId;
}

bool askToDeleteUnattached(const Constraints& unattached)
{
    for (const auto& d : items(unattached)) {
        DbRef<TsFwGeomConstraint> c(d.id(), TsDb::kForRead);
        TdsName name{0, 0};
        // Redraw mode 3 highlights the entity, so the user can see which dimensions the question
        // is about.
        if (c.isOpen() && c->getTdsName(name) != 0 && (name[0] != 0 || name[1] != 0))
            tsedRedraw(name, 3);
    }
    CI_Command cmd("CONFIRMCMD", TsFwDefServices);
    CI_Logical field(messageOrDefault("Highlighted dimensions could not be attached, delete?", 145, 6), "CONFIRM", 2,
                     1);
    cmd.add(&field);
    // An outcome other than a completed command with the field set counts as no, and the caller
    // then gives up the migration.
    return cmd.getUserInput() == 1 && field.value();
}
} // namespace

int findCenterPointIndex(const DbRef<TsFwVirtualGeometry>& record, const TsFwConstrainedGeometryTsMeDbRefArray& nodes)
{
    // A record that is no circle gives the same -1 as a circle whose centre is not among the
    // nodes, so callers need only one test.
    if (TsFwVirtualCircle::cast(tsmePeekObject(record.id())) == nullptr)
        return -1;
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedPoint> p(nodes[i].id(), TsDb::kForRead);
        if (!p.isOpen())
            continue;
        DbRefTsMeValArray<TsFwVirtualPoint> points;
        // One point node can hold several records, so its whole list is searched for the centre
        // record of this very curve.
        p->getPointList(points);
        for (int k = 0; k < points.length(); ++k) {
            DbRef<TsFwVirtualImplicitPoint> ip(points[k].id(), TsDb::kForRead);
            if (ip.isOpen() && ip->type() == kCenterPoint && ip->refTsFwVirtualCurve().id() == record.id())
                return i;
        }
    }
    return -1;
}

void findMatchingConstrainedGeometry(const DbRef<TsFwConstraintGroup>& oldGroup,
                                     const DbRef<TsFwConstraintGroup>& newGroup, FwGeometryPairs& oldMatched,
                                     FwGeometryPairs& newMatched)
{
    const Nodes oldNodes = geometryOf(oldGroup);
    const Nodes newNodes = geometryOf(newGroup);
    for (int i = 0; i < oldNodes.length(); ++i) {
        const TsDbObjectId o = oldNodes[i].id();
        if (!hasOrigin(o))
            continue; // implicit points and other derived geometry never pair
        bool paired = false;
        // The first new node with an equal origin is taken, in the order of the new group's list.
        for (int j = 0; j < newNodes.length() && !paired; ++j)
            if (doGeomsMatch(o, newNodes[j].id())) {
                oldMatched.append(o);
                newMatched.append(newNodes[j].id());
                paired = true;
            }
        if (paired || !isPointNode(o))
            continue;
        // A point without a partner: the centre of a paired circle pairs with
        // the centre of that circle's partner.
        const int found = oldMatched.length();
        // Only circles paired earlier in this walk are considered; the count is fixed beforehand,
        // so a pair added inside is not visited.
        for (int k = 0; k < found; ++k) {
            if (isPointNode(oldMatched[k].id()))
                continue;
            const DbRef<TsFwVirtualGeometry> oldRecord(recordOf(oldMatched[k].id()));
            if (TsFwVirtualCircle::cast(tsmePeekObject(oldRecord.id())) == nullptr)
                continue;
            const int c = findCenterPointIndex(oldRecord, oldNodes);
            // The circle counts only when its centre is this very point; otherwise the point would
            // be tied to the centre of an unrelated circle.
            if (c < 0 || oldNodes[c].id() != o)
                continue;
            const int nc = findCenterPointIndex(DbRef<TsFwVirtualGeometry>(recordOf(newMatched[k].id())), newNodes);
            if (nc < 0)
                continue;
            oldMatched.append(o);
            newMatched.append(newNodes[nc].id());
            break;
        }
    }
}

// Erases constraints of the new group that tie paired nodes or datum lines together although the
// old node had no constraint of that class. A new line held parallel to a datum, for example,
// loses that constraint when its old partner carried none of the class, so the migrated sketch
// keeps the freedom it had.
void removeConstraintToMatch(const DbRef<TsFwConstraintGroup>& newGroup, const FwGeometryPairs& newMatched,
                             const FwGeometryPairs& oldMatched)
{
    // The datum ids are read up front and the group is closed again, because it is opened for
    // write inside the loop.
    TsDbObjectId datums[2];
    {
        DbRef<TsFwConstraintGroup> g(newGroup.id(), TsDb::kForRead);
        if (!g.isOpen())
            return;
        datums[0] = g->refHorizontalDatum().id();
        datums[1] = g->refVerticalDatum().id();
    }
    for (int i = 0; i < oldMatched.length() && i < newMatched.length(); ++i) {
        const Constraints theirs = constraintsOn(oldMatched[i].id());
        for (const auto& c : items(constraintsOn(newMatched[i].id()))) {
            const TsDbObject* obj = tsmePeekObject(c.id());
            // Point-on-curve constraints stay, as migrateConstraintTo leaves those to the new
            // group. The graph test skips constraints that are not, or no longer, members, such as
            // one erased a moment ago from its other node.
            if (obj == nullptr || TsFwPointCurveConstr::cast(obj) != nullptr || !graphHas(newGroup, c.id()))
                continue;
            // A datum line needs no pair here, so a constraint between a paired line and a datum
            // is judged too, while one that touches unpaired new geometry is left alone.
            bool allPaired = true;
            for (const auto& g : items(geometryOn(c.id())))
                allPaired = allPaired && (g.id() == datums[0] || g.id() == datums[1] || newMatched.find(g.id()) >= 0);
            if (!allPaired)
                continue;
            bool oldHadIt = false;
            for (const auto& b : items(theirs)) {
                const TsDbObject* other = tsmePeekObject(b.id());
                // Exact classes are compared; which other geometry the old constraint connects to
                // plays no part.
                oldHadIt = oldHadIt || (other != nullptr && other->isA() == obj->isA());
            }
            if (!oldHadIt) {
                DbRef<TsFwConstraintGroup> g(newGroup.id(), TsDb::kForWrite);
                if (g.isOpen())
                    g->eraseConstraintNode(DbRef<TsFwGeomConstraint>(c.id()), 1);
            }
        }
    }
}

// Takes old constraints out of their group and adds them to the new one on the partners of their
// geometry. Geometry without a partner is paired by place, moved over or makes the constraint
// fail; a failed one lands in the unattached list when it has a host dimension and is erased
// otherwise. New pairs are appended as they arise, so earlier constraints influence later ones.
void migrateConstraintTo(const DbRef<TsFwConstraintGroup>& oldGroup, const DbRef<TsFwConstraintGroup>& newGroup,
                         FwGeometryPairs& oldMatched, FwGeometryPairs& newMatched, Constraints& unattached)
{
    struct Candidate {
        TsDbObjectId constraint;
        Nodes geometry;
    };
    // The constraints and their geometry are collected before any is moved, because moving takes
    // nodes and constraints out of the graph being read.
    std::vector<Candidate> candidates;
    for (const auto& c : items(constraintsOf(oldGroup))) {
        DbRef<TsFwGeomConstraint> cc(c.id(), TsDb::kForRead);
        if (!cc.isOpen() || TsFwPointCurveConstr::cast(cc.get()) != nullptr)
            continue; // the new group infers where points lie on curves
        Nodes j;
        cc->getConnectedGeometry(j);
        // With a count below 1 any number of geometries is accepted. A constraint that wants two
        // but is connected to one does not become a candidate and stays in the old group.
        const int wanted = cc->numOfAssociatedConstrainedGeom();
        if (wanted < 1 || wanted == j.length())
            candidates.push_back(Candidate{c.id(), j});
    }
    std::vector<TsDbObjectId> centrePoints, centreCurves; // centre-point constraints not attached
    for (const Candidate& cand : candidates) {
        const TsDbObjectId c = cand.constraint;
        const Nodes& j = cand.geometry;
        const TsDbObject* kind = tsmePeekObject(c);
        if (kind == nullptr)
            continue;
        const bool isDimension = TsFwExplicitConstr::cast(kind) != nullptr;
        // Equal lengths whose line ends pair more than once would be ambiguous.
        if (TsFwEqualLengthConstr::cast(kind) != nullptr) {
            // An end point that stands in oldMatched twice, at index 2 and 5 say, gives n = 2 and
            // the constraint is passed over. It is not yet detached at this point, so it stays in
            // the old group.
            bool ambiguous = false;
            for (const auto& g : items(j)) {
                DbRef<TsFwConstrainedLine> line(g.id(), TsDb::kForRead);
                Nodes ends;
                if (line.isOpen())
                    line->getEndPoints(ends);
                for (const auto& e : items(ends)) {
                    int n = 0;
                    for (int k = 0; k < oldMatched.length(); ++k)
                        n += oldMatched[k].id() == e.id() ? 1 : 0;
                    ambiguous = ambiguous || n >= 2;
                }
            }
            if (ambiguous)
                continue;
        }
        // The pair is made before the partners are looked up below, so the loop finds the copy
        // like any other partner, and so do later constraints on the same point.
        if (TsFwSymmetricConstr::cast(kind) != nullptr && j.length() > 0 && oldMatched.find(j[0].id()) < 0) {
            const TsDbObjectId copy = copySymmetryPointToGroup(j[0].id(), newGroup);
            if (!copy.isNull()) {
                oldMatched.append(j[0].id());
                newMatched.append(copy);
            }
        }
        // This turns 0 when some geometry can be neither paired nor moved. The partners gather in
        // w in the order of j; a w shorter than j with attach still 1 means that the missing
        // geometry is to be moved over.
        int attach = 1;
        Nodes w;
        const bool ordinateBase = TsFwOrdinateBaseConstr::cast(kind) != nullptr;
        for (const auto& g : items(j)) {
            const TsDbObjectId partner = partnerOf(g.id(), oldMatched, newMatched);
            if (!partner.isNull()) {
                w.append(partner);
                continue;
            }
            if (ordinateBase) {
                // The origin comes along when the point it stands on has a partner.
                DbRef<TsFwOrdinateOriginPoint> origin(recordOf(g.id()), TsDb::kForRead);
                // Nothing is put in w for the origin, so it counts as missing geometry and moves
                // over below, provided another geometry of the constraint has a partner.
                if (!origin.isOpen() || oldMatched.find(origin->refConstrainedPoint().id()) < 0)
                    attach = 0;
                continue;
            }
            DbRef<TsFwConstrainedGeometry> gg(g.id(), TsDb::kForRead);
            const bool readOnly = gg.isOpen() && gg->isReadOnly();
            gg.release();
            // A projection constraint is the exception: its read-only geometry is not left to be
            // moved over but has to pass the tests that follow.
            if (readOnly && TsFwProjectionConstr::cast(kind) == nullptr)
                continue; // model geometry moves over with the constraint below
            // Matching by place is tried only for dimensions between two geometries and succeeds
            // only for points; it adds the pair that partnerOf then finds.
            if (isDimension && j.length() == 2 && matchPointByPosition(g.id(), newGroup, oldMatched, newMatched) != 0) {
                w.append(partnerOf(g.id(), oldMatched, newMatched));
                continue;
            }
            attach = 0;
            break;
        }
        // Remembers which point was the centre of which curve, since the constraint that tells it
        // is taken out of the old group below. A fixed constraint later in the list still needs
        // the curve to find its point.
        if (attach == 0 && TsFwCenterPointConstr::cast(kind) != nullptr && j.length() == 2) {
            const bool firstIsPoint = isPointNode(j[0].id());
            centrePoints.push_back(j[firstIsPoint ? 0 : 1].id());
            centreCurves.push_back(j[firstIsPoint ? 1 : 0].id());
        }
        // A fixed point without a partner is traced through the curve it belongs to: as a centre
        // it goes to the centre of the curve's partner, as a point on the curve to the point at
        // the same place on that partner.
        if (attach == 0 && TsFwFixedConstraint::cast(kind) != nullptr && j.length() >= 1 && isPointNode(j[0].id())) {
            const TsDbObjectId p = j[0].id();
            TsDbObjectId curve;
            const auto it = std::find(centrePoints.begin(), centrePoints.end(), p);
            if (it != centrePoints.end())
                curve = centreCurves[static_cast<std::size_t>(it - centrePoints.begin())];
            else
                findPartnerThrough<TsFwCenterPointConstr>(p, curve);
            if (!curve.isNull()) {
                const TsDbObjectId partner = partnerOf(curve, oldMatched, newMatched);
                const TsDbObjectId centre = partner.isNull() ? TsDbObjectId() : centrePointOf(partner, newGroup);
                if (!centre.isNull()) {
                    w.append(centre);
                    attach = 1;
                }
            } else if (findPartnerThrough<TsFwPointCurveConstr>(p, curve)) {
                const TsDbObjectId partner = partnerOf(curve, oldMatched, newMatched);
                DbRef<TsFwConstrainedGeometry> pg(p, TsDb::kForRead);
                double at[2] = {0, 0};
                if (pg.isOpen())
                    pg->DCM_point(at);
                pg.release();
                TsDbObjectId point;
                // The place comes as two sketch coordinates, so z is set to 0 for the comparison.
                if (!partner.isNull() && findPointOnCurveAt(partner, point, TsGePoint3d(at[0], at[1], 0))) {
                    w.append(point);
                    attach = 1;
                }
            }
        }
        {
            // From here on the constraint has left the old group while the object itself lives on.
            // The paths below either add it to the new group, list it as unattached or erase it.
            DbRef<TsFwConstraintGroup> og(oldGroup.id(), TsDb::kForWrite);
            if (og.isOpen())
                og->deleteConstraintNode(DbRef<TsFwGeomConstraint>(c), 0);
        }
        if (w.length() == j.length()) {
            if (isDimension && j.length() == 2) {
                const std::vector<int> first = findAllIndices(oldMatched, j[0].id());
                const std::vector<int> second = findAllIndices(oldMatched, j[1].id());
                // One pair for each side leaves no choice. With more, the first partners in w need
                // not be the ones this dimension measured between, so its value decides.
                if (first.size() > 1 || second.size() > 1)
                    pickDimensionPairByValue(c, first, second, newMatched, w);
            }
        } else {
            // An empty w fails even with attach still 1, because at least one geometry must have a
            // partner to tie the constraint to the new sketch.
            if (attach == 0 || w.isEmpty()) {
                if (hasHostDimension(c))
                    unattached.append(c);
                else
                    eraseObject(c);
                continue;
            }
            // Geometry without a partner (model geometry) comes along.
            w = Nodes();
            // With j of A and M, where A is paired with X and M is model geometry, w was X alone.
            // It is built again in the order of j as X, M, and M changes groups on the way.
            TsDbObjectId moved;
            std::vector<int> recorded;
            for (const auto& g : items(j)) {
                const TsDbObjectId partner = partnerOf(g.id(), oldMatched, newMatched);
                if (!partner.isNull()) {
                    w.append(partner);
                    recorded = findAllIndices(oldMatched, g.id());
                    continue;
                }
                transferGeometryNode(g.id(), oldGroup, newGroup);
                w.append(g.id());
                // Paired with itself, the node is found as its own partner by later constraints
                // and is not moved again. migrateConstraintGroup drops such pairs before it swaps
                // nodes.
                oldMatched.append(g.id());
                newMatched.append(g.id());
                moved = g.id();
            }
            // The indices are those of the last geometry that had a partner, which is the one to
            // choose for when the other side of the dimension was moved.
            if (isDimension && recorded.size() > 1)
                pickDimensionGeometryByValue(c, recorded, newMatched, moved, w);
        }
        // The second and third geometry are optional and stay null when the constraint has fewer.
        const DbRef<TsFwConstrainedGeometry> g2 = w.length() >= 2 ? DbRef<TsFwConstrainedGeometry>(w[1].id())
                                                                  : DbRef<TsFwConstrainedGeometry>();
        const DbRef<TsFwConstrainedGeometry> g3 = w.length() >= 3 ? DbRef<TsFwConstrainedGeometry>(w[2].id())
                                                                  : DbRef<TsFwConstrainedGeometry>();
        const Fw::Status added = checkAndAddConstraint(DbRef<TsFwGeomConstraint>(c),
                                                       DbRef<TsFwConstrainedGeometry>(w[0].id()), g2, newGroup, 0, 1,
                                                       1, w.length() >= 3 ? &g3 : nullptr);
        if (added == Fw::eOk)
            continue;
        // Refused: never left half attached.
        if (graphHas(newGroup, c)) {
            // The constraint is only taken out of the graph here, since the host dimension test
            // below still reads the object.
            DbRef<TsFwConstraintGroup> ng(newGroup.id(), TsDb::kForWrite);
            if (ng.isOpen())
                ng->deleteConstraintNode(DbRef<TsFwGeomConstraint>(c), 0);
        }
        if (hasHostDimension(c))
            unattached.append(c);
        else
            eraseObject(c);
    }
}

// Puts the old nodes into the new group in place of their partners, so that ids held elsewhere
// still name the same node. An old node is cut from its group, loses its own records and takes the
// partner's records and connections; the partners are erased at the end. An old node may occur
// only once and not paired with itself, or the node that should survive would be erased with the
// partners.
void migrateConstrainedGeomTo(const DbRef<TsFwConstraintGroup>& oldGroup, const DbRef<TsFwConstraintGroup>& newGroup,
                              FwGeometryPairs& oldMatched, FwGeometryPairs& newMatched)
{
    {
        DbRef<TsFwConstraintGroup> og(oldGroup.id(), TsDb::kForRead);
        const TsDbObjectId reactor = og.isOpen() ? og->reactor() : TsDbObjectId();
        og.release();
        DbRef<TsFwConstraintGroup> ng(newGroup.id(), TsDb::kForWrite);
        // The reactor is passed on only when the new group has none of its own.
        if (!reactor.isNull() && ng.isOpen() && ng->reactor().isNull())
            ng->setReactor(reactor);
    }
    for (int i = 0; i < oldMatched.length() && i < newMatched.length(); ++i) {
        const TsDbObjectId o = oldMatched[i].id();
        const TsDbObjectId n = newMatched[i].id();
        {
            DbRef<TsFwConstrainedGeometry> og(o, TsDb::kForWrite);
            if (!og.isOpen())
                continue;
            // The connections within the old group go first; otherwise they would mix with those
            // taken over from the partner.
            og->disconnectAll();
        }
        {
            DbRef<TsFwConstraintGroup> g(oldGroup.id(), TsDb::kForWrite);
            DbRef<TsFwConstrainedGeometry> og(o, TsDb::kForWrite);
            if (g.isOpen()) {
                g->deleteGraphNode(o);
                if (g->hasDimensionSystem() && og->dcmHandle() != nullptr)
                    g->getDimensionSystem()->DCM_erase_g(og->dcmHandle());
                // The old group must not go on naming as its datum a node that now belongs to the
                // new group.
                if (g->refDatumPoint().id() == o)
                    g->setStoredDatumPoint(TsDbObjectId());
            }
            // The handle belonged to the old group's solver, so it must not go along into the new
            // group.
            og->setDcmHandle(nullptr);
        }
        // The old node's records go; it takes its partner's.
        std::vector<TsDbObjectId> records;
        {
            DbRef<TsFwConstrainedPoint> p(o, TsDb::kForRead);
            if (p.isOpen()) {
                // A point may hold several records, other geometry has one. The ids are collected
                // while the node is open and the records erased once it is closed.
                DbRefTsMeValArray<TsFwVirtualPoint> points;
                p->getPointList(points);
                for (int k = 0; k < points.length(); ++k)
                    records.push_back(points[k].id());
            } else if (!recordOf(o).isNull()) {
                records.push_back(recordOf(o));
            }
        }
        for (const TsDbObjectId& r : records)
            eraseObject(r);
        {
            DbRef<TsFwConstrainedGeometry> og(o, TsDb::kForWrite);
            DbRef<TsFwConstrainedGeometry> ng(n, TsDb::kForWrite);
            if (!og.isOpen() || !ng.isOpen())
                continue;
            auto* op = TsFwConstrainedPoint::cast(og.get());
            auto* np = TsFwConstrainedPoint::cast(ng.get());
            // The records change hands: the partner's are set on the old node and the partner is
            // emptied, so it no longer refers to them when it is erased later.
            if (op != nullptr && np != nullptr) {
                DbRefTsMeValArray<TsFwVirtualPoint> points;
                np->getPointList(points);
                op->setPoints(points);
                np->setPoints(DbRefTsMeValArray<TsFwVirtualPoint>());
            } else {
                og->setTsFwVirtualGeometry(ng->refTsFwVirtualGeometry());
                ng->setTsFwVirtualGeometry(DbRef<TsFwVirtualGeometry>());
            }
        }
        TsMeUGrNodeTsMeDbRefArray adjacent;
        {
            DbRef<TsFwConstrainedGeometry> ng(n, TsDb::kForRead);
            // The neighbours are copied by id into a separate list, since the node's own list
            // belongs to the connections that replaceNode is about to change.
            for (int k = 0; ng.isOpen() && k < ng->adjacentNodes().length(); ++k)
                adjacent.append(ng->adjacentNodes()[k].id());
        }
        {
            DbRef<TsFwConstrainedGeometry> ng(n, TsDb::kForWrite);
            if (ng.isOpen())
                ng->replaceNode(adjacent, DbRef<TsMeUGrNode>(o));
        }
        DbRef<TsFwConstraintGroup> g(newGroup.id(), TsDb::kForWrite);
        if (g.isOpen()) {
            // The partner leaves the graph only after its connections have passed to the old node,
            // which then joins in its stead.
            g->deleteGraphNode(n);
            g->addGraphNode(o);
        }
    }
    {
        DbRef<TsFwConstraintGroup> g(newGroup.id(), TsDb::kForWrite);
        if (g.isOpen()) {
            // A datum set before the swap may name a new node that is about to be erased; it is
            // turned to the old node at the same index.
            const int k = newMatched.find(g->refDatumPoint().id());
            if (!g->refDatumPoint().isNull() && k >= 0 && k < oldMatched.length())
                g->setStoredDatumPoint(oldMatched[k].id());
        }
    }
    // Left to the end, when no pair needs a partner's records or connections any more and the
    // datum has been turned away from them.
    for (int i = 0; i < newMatched.length(); ++i)
        eraseObject(newMatched[i].id());
    DbRef<TsFwConstraintGroup> g(newGroup.id(), TsDb::kForWrite);
    // The old nodes arrived with their solver handles cleared, so the new group's solver data has
    // to be built again.
    if (g.isOpen())
        g->regenDimensionSystem();
}

// Holds the point in place by adding a new fixed constraint on it. A null point is no error and
// changes nothing.
Fw::Status setDatumPoint(const DbRef<TsFwConstraintGroup>& group, const DbRef<TsFwConstrainedPoint>& point)
{
    if (point.isNull())
        return Fw::eOk;
    DbRef<TsDbObject> gg(group.id(), TsDb::kForRead);
    TsDbDatabase* db = gg.isOpen() ? gg->database() : nullptr;
    gg.release();
    if (db == nullptr)
        return Fw::eBadInput;
    auto* fix = new TsFwFixedConstraint;
    TsDbObjectId id;
    if (db->addTsDbObject(id, fix) != Tsrn::eOk) {
        // Until the database has taken the constraint it belongs to this function, hence the
        // delete. Once added it is closed, so that it can be opened again by its id.
        delete fix;
        return Fw::eGenericError;
    }
    fix->close();
    return checkAndAddConstraint(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(point.id()),
                                 DbRef<TsFwConstrainedGeometry>(), group, 1, 1, 0);
}

// Chooses a point to hold the sketch by: the start of the first suitable line that is bounded and
// neither construction nor datum, else the first point node, else the centre of the first circle.
// It gives eGenericError when the group has none of these or cannot be opened.
Fw::Status getFixedPoint(const DbRef<TsFwConstraintGroup>& group, DbRef<TsFwConstrainedPoint>& out,
                         const DbRef<TsFwConstrainedSketch>& sketch)
{
    const Nodes nodes = geometryOf(group);
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        for (const auto& n : items(nodes)) {
            if (n.id() == g->refHorizontalDatum().id() || n.id() == g->refVerticalDatum().id())
                continue;
            DbRef<TsFwConstrainedLine> line(n.id(), TsDb::kForRead);
            if (!line.isOpen())
                continue;
            DbRef<TsFwVirtualCurve> rec(line->refTsFwVirtualGeometry().id(), TsDb::kForRead);
            if (!rec.isOpen() || rec->isConstruction() != 0 || rec->isBounded() == 0)
                continue;
            // A line is suitable only when the group finds a point node within 1e-6 of its start;
            // otherwise the next line is tried.
            const DbRef<TsFwConstrainedPoint> at = g->refFindPoint(rec->startPoint(), 1e-6);
            if (!at.isNull()) {
                out = DbRef<TsFwConstrainedPoint>(at.id());
                return Fw::eOk;
            }
        }
    }
    for (const auto& n : items(nodes))
        if (isPointNode(n.id())) {
            out = DbRef<TsFwConstrainedPoint>(n.id());
            return Fw::eOk;
        }
    // The sketch's centre of a circle node (getCenterForConstraint) is the
    // group's own: the caller may hold the sketch open.
    (void)sketch;
    for (const auto& n : items(nodes))
        if (TsFwConstrainedCircle::cast(tsmePeekObject(n.id())) != nullptr) {
            const TsDbObjectId centre = centrePointOf(n.id(), group);
            // The result is eOk even when no centre could be made, with the output as the caller
            // passed it, so a caller has to test the id as well.
            if (!centre.isNull())
                out = DbRef<TsFwConstrainedPoint>(centre);
            return Fw::eOk;
        }
    return Fw::eGenericError;
}

// Runs the whole migration and returns 1, or 0 when the user declines to delete the dimensions
// that found no place. By then constraints have already changed groups, so a 0 does not mean that
// the groups are unchanged.
int migrateConstraintGroup(const DbRef<TsFwConstraintGroup>& newGroup, const DbRef<TsFwConstraintGroup>& oldGroup,
                           FwSketchLoopList& newLoops, const FwSketchLoopList& oldLoops)
{
    FwGeometryPairs oldMatched, newMatched;
    findMatchingConstrainedGeometry(oldGroup, newGroup, oldMatched, newMatched);

    // Loops keep their numbers.
    if (oldLoops.size() == 1 && newLoops.size() == 1) {
        // A single loop on both sides is taken to be the same loop without comparing the two.
        oldLoops[0]->carryIndicesTo(*newLoops[0], oldMatched, newMatched);
        newLoops[0]->assignLoopIndex(oldLoops[0]->loopIndex());
    } else {
        // The -1 marks a loop without a number, so the last pass can tell which ones still need
        // one.
        for (FwSketchLoop* n : newLoops)
            n->assignLoopIndex(-1);
        const int same = oldLoops.size() == newLoops.size() ? 1 : 0;
        std::vector<bool> taken(newLoops.size(), false);
        std::vector<FwSketchLoop*> partners(oldLoops.size(), nullptr);
        // An old loop takes the first new loop that matches and is still free, so no new loop
        // serves two old ones.
        for (std::size_t o = 0; o < oldLoops.size(); ++o)
            for (std::size_t n = 0; n < newLoops.size(); ++n)
                if (!taken[n] && newLoops[n]->matchesLoop(*oldLoops[o], same) != 0) {
                    taken[n] = true;
                    partners[o] = newLoops[n];
                    break;
                }
        int highest = 0;
        for (std::size_t o = 0; o < oldLoops.size(); ++o) {
            // Numbers of old loops without a partner count too, so they are not given to a
            // different loop. When old loops 0 and 3 both find partners and there is a third new
            // loop, the partners keep 0 and 3 and the third gets 4.
            highest = std::max(highest, oldLoops[o]->loopIndex());
            if (partners[o] != nullptr) {
                oldLoops[o]->carryIndicesTo(*partners[o], oldMatched, newMatched);
                partners[o]->assignLoopIndex(oldLoops[o]->loopIndex());
            }
        }
        highest = std::max(highest, static_cast<int>(oldLoops.size()) - 1);
        for (FwSketchLoop* n : newLoops)
            if (n->loopIndex() == -1)
                n->assignLoopIndex(++highest);
    }

    // The datum point.
    TsDbObjectId oldDatum;
    {
        DbRef<TsFwConstraintGroup> og(oldGroup.id(), TsDb::kForRead);
        if (og.isOpen())
            oldDatum = og->refDatumPoint().id();
    }
    // Without an old datum the new group keeps what it has. Otherwise the old datum's partner is
    // preferred, and getFixedPoint chooses a point only when there is none.
    if (!oldDatum.isNull()) {
        TsDbObjectId datum = partnerOf(oldDatum, oldMatched, newMatched);
        if (datum.isNull()) {
            DbRef<TsFwConstrainedPoint> fixed;
            DbRef<TsFwConstrainedSketch> sketch;
            if (getFixedPoint(newGroup, fixed, sketch) == Fw::eOk)
                datum = fixed.id();
        }
        if (!datum.isNull() && isPointNode(datum)) {
            {
                DbRef<TsFwConstraintGroup> ng(newGroup.id(), TsDb::kForWrite);
                if (ng.isOpen())
                    ng->setStoredDatumPoint(datum);
            }
            setDatumPoint(newGroup, DbRef<TsFwConstrainedPoint>(datum));
        }
    }

    // This has to run before migrateConstraintTo: it compares with the constraints still on the
    // old nodes, and once those have moved, the migrated ones would look like surplus themselves.
    removeConstraintToMatch(newGroup, newMatched, oldMatched);
    Constraints unattached;
    migrateConstraintTo(oldGroup, newGroup, oldMatched, newMatched, unattached);
    if (!unattached.isEmpty()) {
        if (!askToDeleteUnattached(unattached))
            return 0; // the command aborts once it has closed what it holds
        // The user deletes them: their host dimensions go as well.
        for (const auto& d : items(unattached)) {
            DbRef<TsFwExplicitConstr> dim(d.id(), TsDb::kForWrite);
            if (dim.isOpen())
                dim->dimErase();
            // Released before eraseObject opens the same object for write again.
            dim.release();
            eraseObject(d.id());
        }
    }

    // Each old node once, and not with itself.
    FwGeometryPairs keptOld, keptNew;
    // The first pair of a node wins, in line with partnerOf. Self-pairs come from geometry that
    // was moved over; it is already in the new group and must not be erased as a partner.
    for (int i = 0; i < oldMatched.length() && i < newMatched.length(); ++i)
        if (keptOld.find(oldMatched[i].id()) < 0 && oldMatched[i].id() != newMatched[i].id()) {
            keptOld.append(oldMatched[i].id());
            keptNew.append(newMatched[i].id());
        }
    oldMatched = keptOld;
    newMatched = keptNew;
    // Loops are switched to the old nodes while both nodes of a pair still exist, since the swap
    // below erases the new ones. The search for a node stops at the first loop that held it.
    for (int i = 0; i < oldMatched.length(); ++i)
        for (FwSketchLoop* n : newLoops)
            if (n->replaceLoopGeometry(DbRef<TsFwConstrainedGeometry>(newMatched[i].id()),
                                       DbRef<TsFwConstrainedGeometry>(oldMatched[i].id())) != 0)
                break;

    // Automatic erasing stays blocked for the whole swap, which erases the old records while their
    // nodes live on, and is enabled again right after it.
    blockSketchGeomAutoErase();
    migrateConstrainedGeomTo(oldGroup, newGroup, oldMatched, newMatched);
    enableSketchGeomAutoErase();

    // Model-bound geometry the new selection did not hold comes along.
    for (const auto& n : items(geometryOf(oldGroup))) {
        // Nodes still in the old group at this point were neither swapped nor moved with a
        // constraint. The ones to bring along are recognised by the kind of their record and
        // arrive without connections.
        const TsDbObject* rec = tsmePeekObject(recordOf(n.id()));
        if (TsFwVirtualBoundedLineDatumId::cast(rec) != nullptr || TsFwVirtualCircleDepId::cast(rec) != nullptr ||
            TsFwVirtualEllipseDepId::cast(rec) != nullptr)
            transferGeometryNode(n.id(), oldGroup, newGroup);
    }
    // Centre points of model-bound curves get their centre-point constraint.
    const Nodes newNodes = geometryOf(newGroup);
    // The list was read after the transfers, so it includes what has just come over; the last loop
    // below relies on the same list.
    for (const auto& n : items(newNodes)) {
        DbRef<TsFwVirtualImplicitPoint> ip(recordOf(n.id()), TsDb::kForRead);
        if (!isPointNode(n.id()) || !ip.isOpen() || ip->type() != kCenterPoint)
            continue;
        const TsDbObjectId curveRecord = ip->refTsFwVirtualCurve().id();
        ip.release();
        const TsDbObject* crec = tsmePeekObject(curveRecord);
        if (TsFwVirtualCircleDepId::cast(crec) == nullptr && TsFwVirtualEllipseDepId::cast(crec) == nullptr)
            continue;
        TsDbObjectId unused;
        // A point that already has a centre-point constraint gets no second one.
        if (findPartnerThrough<TsFwCenterPointConstr>(n.id(), unused))
            continue;
        // The curve node is the one whose record is the very record the centre point derives from.
        for (const auto& curve : items(newNodes))
            if (recordOf(curve.id()) == curveRecord) {
                DbRef<TsFwConstraintGroup> g(newGroup.id(), TsDb::kForWrite);
                if (!g.isOpen())
                    break;
                auto* cp = new TsFwCenterPointConstr;
                TsDbObjectId id;
                // As in setDatumPoint, the new object is deleted by hand only when the database
                // has not taken it.
                if (g->database()->addTsDbObject(id, cp) != Tsrn::eOk) {
                    delete cp;
                    break;
                }
                cp->close();
                g->addConstraintNode(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(curve.id()),
                                     DbRef<TsFwConstrainedGeometry>(n.id()), nullptr, false);
                break;
            }
    }
    // Implicit points left in the old group let go of curves now in the new one.
    for (const auto& n : items(geometryOf(oldGroup))) {
        if (!isPointNode(n.id()))
            continue;
        const TsDbObjectId r = recordOf(n.id());
        TsDbObjectId curveRecord;
        {
            DbRef<TsFwVirtualImplicitPoint> ip(r, TsDb::kForRead);
            if (!ip.isOpen())
                continue;
            curveRecord = ip->refTsFwVirtualCurve().id();
        }
        bool moved = false;
        // A null curve record is ruled out, as it would equal the null id that recordOf gives for
        // a node without a record.
        for (const auto& m : items(newNodes))
            moved = moved || (!curveRecord.isNull() && recordOf(m.id()) == curveRecord);
        if (moved) {
            // The read open above ended with its block, so the record can now be opened for write.
            DbRef<TsFwVirtualImplicitPoint> ip(r, TsDb::kForWrite);
            if (ip.isOpen())
                ip->setTsFwVirtualCurve(DbRef<TsFwVirtualCurve>());
        }
    }
    return 1;
}
