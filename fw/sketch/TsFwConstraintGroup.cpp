/*
 * Keeps a sketch's constraint graph in step with a solver system built from it. Nodes hold handles
 * into the current mSolver, which is built when first needed and dropped after undo or id
 * translation. Adding a node enters it in the solver and then in the graph; solve() loads the
 * working values and evaluates, and commitUpdate() writes results to records and host entities.
 * mWriteBack remembers the last write-back so that a later one can visit changed nodes and their
 * neighbours; a members count of -1 there forces a walk over the whole graph.
 */
#include "sketch/TsFwConstraintGroup.h"

#include "sketch/TsFwCompositeConstraint.h"
#include "sketch/TsFwRadiusConstr.h"

#include "app/TsFwAppl.h"
#include "feature/TsFwFeature.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/src/DcmBinding.h"
#include "sketch/GroupMembers.h"
#include "sketch/SolvedMoves.h"
#include "sketch/TsFwExplicitConstr.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbHandleSeed.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMePardimService.h>
#include <tsme/TsMeStatus.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <strings.h>

FW_DEFINE_DATABASE(TsFwConstraintGroup, TsMeUGraph, "TSRNCONSGROUP")

namespace {
// Containers are filed from this modeller database version on, the
// part-instance matrix only above the second.
const TsFwVersion kContainersVersion(1, 2, 0, 15);
const TsFwVersion kPartInstanceAbove(1, 2, 0, 17);

void writeMatrix(TsDbDwgFiler* filer, const TsGeMatrix3d& m)
{
    // Sixteen values row by row; readMatrix relies on the same order.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->writeDouble(m.entry[r][c]);
}

Tsrn::ErrorStatus readMatrix(TsDbDwgFiler* filer, TsGeMatrix3d& m)
{
    // Read into a local, so the caller's matrix changes only after the whole read succeeded and
    // the result passed the test.
    TsGeMatrix3d read;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->readDouble(&read.entry[r][c]);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A filed matrix with scale or shear fails the read.
    if (!isRigidPlacement(read))
        return Tsrn::eInvalidInput;
    m = read;
    return Tsrn::eOk;
}

g_node* handleOf(const DbRef<TsFwConstrainedGeometry>& ref)
{
    DbRef<TsFwConstrainedGeometry> g(ref.id(), TsDb::kForRead);
    // Null means that the node could not be opened or has no counterpart in the solver.
    return g.isOpen() ? g->dcmHandle() : nullptr;
}
} // namespace

// Accepts a matrix whose last row is exactly (0, 0, 0, 1) and whose three axis columns are unit
// length and perpendicular within a tolerance. The determinant is not looked at, so a mirrored
// placement passes as well.
bool isRigidPlacement(const TsGeMatrix3d& m)
{
    // The finite test is needed beside the limit because a NaN compares false with 1e12 and would
    // get through.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.entry[r][c]) || std::fabs(m.entry[r][c]) > 1e12)
                return false;
    if (m.entry[3][0] != 0.0 || m.entry[3][1] != 0.0 || m.entry[3][2] != 0.0 || m.entry[3][3] != 1.0)
        return false;
    // Dot products of the columns must be 1 with themselves and 0 with each other. A column (0.6,
    // 0.8, 0) gives 0.36 + 0.64 = 1 and passes; a scale of 2 along x gives 4 and fails.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const double dot =
                m.entry[0][a] * m.entry[0][b] + m.entry[1][a] * m.entry[1][b] + m.entry[2][a] * m.entry[2][b];
            if (std::fabs(dot - (a == b ? 1.0 : 0.0)) > 1e-9)
                return false;
        }
    return true;
}

// Leaves mSolver empty; addToDatabaseWithDatums makes one, or getDimensionSystem does once both
// datums are known.
TsFwConstraintGroup::TsFwConstraintGroup() = default;

TsFwConstraintGroup::TsFwConstraintGroup(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance)
    : mSolver(std::make_unique<dimension_system>()), mLocalToWorld(localToWorld), mPartInstance(partInstance)
{
    sketchDcm::ensureCallbacks();
    mSolver->DCM_set_non_algebraic(1);
}

TsFwConstraintGroup::~TsFwConstraintGroup() = default;

// Adds the group and its two datum lines, x first and then y, and fixes both in the solver. The
// order matters within each step: record, node, membership, and the fixing last.
Tsrn::ErrorStatus TsFwConstraintGroup::addToDatabaseWithDatums(TsDbDatabase* db, TsDbObjectId& id)
{
    if (db == nullptr)
        return Tsrn::eInvalidInput;
    // Checked before anything is added, so a refused placement leaves the database as it was.
    if (!isRigidPlacement(mLocalToWorld) || !isRigidPlacement(mPartInstance))
        return Tsrn::eInvalidInput;
    if (!mSolver) {
        sketchDcm::ensureCallbacks();
        mSolver = std::make_unique<dimension_system>();
        mSolver->DCM_set_non_algebraic(1);
    }
    // From here the database owns the group, so the error returns below do not delete it.
    Tsrn::ErrorStatus es = db->addTsDbObject(id, this);
    if (es != Tsrn::eOk)
        return es;
    const TsGeVector3d axes[2] = {TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0)};
    for (int i = 0; i < 2; ++i) {
        auto* line = new TsFwVirtualReferenceLine(TsGeLine3d(TsGePoint3d(0, 0, 0), axes[i]));
        TsDbObjectId lineId;
        if ((es = db->addTsDbObject(lineId, line)) != Tsrn::eOk) {
            // An object the database refused still belongs to this method.
            delete line;
            return es;
        }
        // A newly added object stays open for write until closed; the node refers to it by id and
        // has to be able to open it.
        line->close();
        auto* node = new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(lineId));
        TsDbObjectId nodeId;
        if ((es = db->addTsDbObject(nodeId, node)) != Tsrn::eOk) {
            delete node;
            return es;
        }
        // Closed for the same reason: addGeometryNode opens the node for read.
        node->close();
        (i == 0 ? mHorizontalDatum : mVerticalDatum).setId(nodeId);
        addGeometryNode(DbRef<TsFwConstrainedGeometry>(nodeId));
    }
    // Possible only now, as addGeometryNode is what gave the lines their handles. The fixed axes
    // are the frame the rest of the sketch is solved against.
    mSolver->DCM_fix(handleOf(DbRef<TsFwConstrainedGeometry>(mHorizontalDatum.id())));
    mSolver->DCM_fix(handleOf(DbRef<TsFwConstrainedGeometry>(mVerticalDatum.id())));
    return Tsrn::eOk;
}

// May still answer null, when no solver exists and a datum is missing; callers have to test for
// it.
dimension_system* TsFwConstraintGroup::getDimensionSystem()
{
    if (!mSolver)
        regenDimensionSystem();
    return mSolver.get();
}

void TsFwConstraintGroup::regenDimensionSystem()
{
    // Without both datums nothing is rebuilt, and a group that had no solver stays without one.
    if (mHorizontalDatum.isNull() || mVerticalDatum.isNull())
        return;
    sketchDcm::ensureCallbacks();
    // Replaces any earlier system, so the handles the nodes still hold are stale until the loops
    // below overwrite them.
    mSolver = std::make_unique<dimension_system>();
    mSolver->DCM_set_non_algebraic(1);
    // Geometry goes in before the constraints, because a constraint is added by the handles of the
    // geometry it joins.
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        g->loadWorkingCopy();
        g->setDcmHandle(mSolver->DCM_add_g(g.get()));
        if (g->isReadOnly() || g->holdInSolver())
            mSolver->DCM_fix(g->dcmHandle());
    }
    mSolver->DCM_fix(handleOf(DbRef<TsFwConstrainedGeometry>(mHorizontalDatum.id())));
    mSolver->DCM_fix(handleOf(DbRef<TsFwConstrainedGeometry>(mVerticalDatum.id())));
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getConstraintNodes(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (!c.isOpen())
            continue;
        // Cleared first because setDCMNodes can return without setting a handle, and the old one
        // would then point into the replaced system.
        c->SetDCMDimensionNode(nullptr);
        // A composite adds its own solver dimensions from its connected geometry, so it takes no
        // part in the handle array below.
        if (auto* composite = TsFwCompositeConstraint::cast(c.get())) {
            TsFwConstrainedGeometryTsMeDbRefArray connected;
            c->getConnectedGeometry(connected);
            composite->addDNode(mSolver.get(), connected);
            continue;
        }
        g_node* handles[4] = {};
        const int n = c->getAssociatedDCMGeometryNode(*this, nullptr, handles);
        setDCMNodes(n, constraints[i], handles);
    }
    // The flag lasts until subClose clears it.
    mFlags |= kCommitting;
}

// Answers 0 without a solver, -1 when a working copy would not load or a value is not valid, and 1
// when the solver ran. A 1 does not say that the sketch is consistent; balance() and the status
// queries tell that.
int TsFwConstraintGroup::solve()
{
    if (getDimensionSystem() == nullptr)
        return 0;
    bool loaded = true;
    sketchGroup::forMembers<TsFwConstrainedGeometry>(
        getGraphNodes(),
        [&](const TsDbObjectId&, TsFwConstrainedGeometry& g) { loaded = loaded && g.loadWorkingCopy(); });
    if (!loaded)
        return -1;
    // Only constraints with a solver counterpart can spoil the solve; one without a handle is
    // passed over whatever its value.
    bool valid = true;
    sketchGroup::forMembers<TsFwGeomConstraint>(getGraphNodes(), [&](const TsDbObjectId&, TsFwGeomConstraint& c) {
        // A value the solver must not see.
        valid = valid && (c.pDCMDimensionNode() == nullptr || c.hasValidValue());
    });
    if (!valid)
        return -1;
    mSolver->DCM_re_evaluate(0, nullptr, 1, 1);
    return 1;
}

g_node_status TsFwConstraintGroup::geometryNodeStatus(const DbRef<TsFwConstrainedGeometry>& node) const
{
    g_node* h = handleOf(node);
    // Geometry unknown to the solver counts as frozen, a status that balance() passes over.
    return h == nullptr || !mSolver ? G_FROZEN : mSolver->DCM_status_g(h);
}

g_node_status TsFwConstraintGroup::geometryNodeStatus(const TsFwConstrainedGeometry& node) const
{
    g_node* h = node.dcmHandle();
    return h == nullptr || !mSolver ? G_FROZEN : mSolver->DCM_status_g(h);
}

d_node_status TsFwConstraintGroup::constraintNodeStatus(const DbRef<TsFwGeomConstraint>& constraint) const
{
    // A constraint that cannot be opened, one without a handle and a group without a solver all
    // end as D_UNKNOWN.
    DbRef<TsFwGeomConstraint> c(constraint.id(), TsDb::kForRead);
    d_node* d = c.isOpen() ? c->pDCMDimensionNode() : nullptr;
    if (d == nullptr || !mSolver)
        return D_UNKNOWN;
    // A radius kind holds the solver's one-node dimension in the same handle.
    return TsFwRadiusConstr::cast(c.get()) != nullptr ? mSolver->DCM_status_r(reinterpret_cast<r_node*>(d))
                                                      : mSolver->DCM_status_d(d);
}

Fw::Status TsFwConstraintGroup::addGeometryNode(const DbRef<TsFwConstrainedGeometry>& node)
{
    assertWriteEnabled();
    DbRef<TsFwConstrainedGeometry> g(node.id(), TsDb::kForRead);
    if (!g.isOpen())
        return Fw::eBadInput;
    // The solver is fetched before the node joins the graph. A rebuild adds the graph's members,
    // so a node already in the graph would be added there and then a second time here.
    if (dimension_system* solver = mSolver ? mSolver.get() : getDimensionSystem()) {
        g->setDcmHandle(solver->DCM_add_g(g.get()));
        if (g->isReadOnly() || g->holdInSolver())
            solver->DCM_fix(g->dcmHandle());
    }
    if (addGraphNode(node.id()) != TsMe::eOk)
        return Fw::eGenericError;
    // Noted only after joining succeeded, so the remembered count stays equal to the number of
    // members.
    noteJoinedNode(node.id());
    return Fw::eOk;
}

Fw::Status TsFwConstraintGroup::addConstraintNode(const DbRef<TsFwGeomConstraint>& c,
                                                  const DbRef<TsFwConstrainedGeometry>& g1,
                                                  const DbRef<TsFwConstrainedGeometry>& g2,
                                                  const DbRef<TsFwConstrainedGeometry>* g3, bool)
{
    assertWriteEnabled();
    // Builds a missing solver while the constraint is still outside the graph, so the rebuild does
    // not add it as well.
    getDimensionSystem();
    TsFwConstrainedGeometryTsMeDbRefArray list;
    list.append(g1.id());
    // A null second or third reference is left out, so a constraint on one geometry gives a list
    // of one.
    if (!g2.isNull())
        list.append(g2.id());
    if (g3 != nullptr && !g3->isNull())
        list.append(g3->id());
    {
        // This opening for read has to end before the constraint is opened for write further down,
        // hence the block and the releases.
        DbRef<TsFwGeomConstraint> cc(c.id(), TsDb::kForRead);
        if (!cc.isOpen())
            return Fw::eBadInput;
        if (auto* composite = TsFwCompositeConstraint::cast(cc.get())) {
            if (mSolver)
                composite->addDNode(mSolver.get(), list);
            cc.release();
        } else {
            g_node* handles[4] = {};
            // The geometry is handed over as a list because the constraint is not yet connected to
            // it in the graph; a rebuild passes null there instead.
            const int n = cc->getAssociatedDCMGeometryNode(*this, &list, handles);
            cc.release();
            setDCMNodes(n, c, handles);
        }
    }
    if (addGraphNode(c.id()) != TsMe::eOk)
        return Fw::eGenericError;
    noteJoinedNode(c.id());
    DbRef<TsFwGeomConstraint> cw(c.id(), TsDb::kForWrite);
    if (!cw.isOpen())
        return Fw::eGenericError;
    // The edges come last; a failure here leaves the constraint a member with the connections made
    // so far.
    for (int i = 0; i < list.length(); ++i)
        if (cw->connectNode(DbRef<TsMeUGrNode>(list[i].id())) != TsMe::eOk)
            return Fw::eGenericError;
    return Fw::eOk;
}

// Enters one constraint in the solver, choosing the kind of dimension by the number of geometry
// handles. Handles are checked first, so a constraint on two nodes of which one has no handle adds
// nothing.
void TsFwConstraintGroup::setDCMNodes(int count, const DbRef<TsFwGeomConstraint>& c, g_node** h)
{
    DbRef<TsFwGeomConstraint> cc(c.id(), TsDb::kForRead);
    if (!cc.isOpen() || !mSolver)
        return;
    for (int i = 0; i < count && i < 4; ++i)
        if (h[i] == nullptr)
            return; // geometry outside the solver: no counterpart
    switch (count) {
    case 1:
        // A fixed constraint becomes a property of the geometry and stores no handle, so
        // constraintNodeStatus has no dimension to ask about.
        if (TsFwFixedConstraint::cast(cc.get()) != nullptr)
            mSolver->DCM_fix(h[0]);
        else if (TsFwRadiusConstr::cast(cc.get()) != nullptr) // kept as the opaque handle
            cc->SetDCMDimensionNode(reinterpret_cast<d_node*>(mSolver->DCM_add_r(cc.get(), h[0])));
        break;
    case 2:
        cc->SetDCMDimensionNode(mSolver->DCM_add_d(cc.get(), h[0], h[1]));
        break;
    case 3:
        cc->SetDCMDimensionNode(mSolver->DCM_add_d3(cc.get(), h[0], h[1], h[2]));
        break;
    case 4:
        cc->SetDCMDimensionNode(mSolver->DCM_add_d4(cc.get(), h[0], h[1], h[2], h[3]));
        break;
    default:
        break;
    }
}

int TsFwConstraintGroup::getGeometryNodes(TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    sketchGroup::membersOf(getGraphNodes(), out);
    return 0;
}

int TsFwConstraintGroup::getConstraintNodes(TsFwGeomConstraintTsMeDbRefArray& out) const
{
    sketchGroup::membersOf(getGraphNodes(), out);
    return 0;
}

DbRef<TsFwConstrainedGeometry> TsFwConstraintGroup::refFindGeometry(const DbRef<TsFwVirtualGeometry>& v) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        // The first match wins. The answer is a new reference made from the id, so the caller does
        // not receive the opening held by g.
        if (g.isOpen() && g->refTsFwVirtualGeometry().id() == v.id())
            return DbRef<TsFwConstrainedGeometry>(geometry[i].id());
    }
    return {};
}

DbRef<TsFwConstrainedPoint> TsFwConstraintGroup::refFindPoint(const TsGePoint3d& p, double tol) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedPoint> pt(geometry[i].id(), TsDb::kForRead);
        // Other geometry does not open as a point and drops out. The first point found wins, not
        // the nearest, and a distance equal to tol is no match, so a tol of 0 finds nothing.
        if (pt.isOpen() && pt->thePoint().distanceTo(p) < tol)
            return DbRef<TsFwConstrainedPoint>(geometry[i].id());
    }
    return {};
}

Tsrn::ErrorStatus TsFwConstraintGroup::setLocalToWorldTrans(const TsGeMatrix3d& m)
{
    // Refused before the write check and before any change, so a bad matrix leaves the placement
    // and the write-back record alone.
    if (!isRigidPlacement(m))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mLocalToWorld = m;
    mWriteBack.members = -1; // every host entity moves with the placement
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwConstraintGroup::setPartInstanceTrans(const TsGeMatrix3d& m)
{
    if (!isRigidPlacement(m))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mPartInstance = m;
    mWriteBack.members = -1; // every host entity moves with the placement
    return Tsrn::eOk;
}

Fw::Status TsFwConstraintGroup::balance(int& first, int& missing, int& second,
                                        TsFwConstrainedGeometryTsMeDbRefArray* problems)
{
    // Both counts stay 0 when there is no solver.
    first = second = 0;
    int redundant = 0;
    if (dimension_system* solver = getDimensionSystem())
        solver->DCM_constraint_balance(&first, &second, &redundant);
    Fw::Status r = Fw::eOk;
    // Over-defined outranks the other results. Nodes that are under-defined, over-defined and
    // under-defined in that order give eOverConstrained with one entry in problems.
    sketchGroup::forMembers<TsFwConstrainedGeometry>(getGraphNodes(),
                                                     [&](const TsDbObjectId& id, const TsFwConstrainedGeometry& g) {
                                                         switch (geometryNodeStatus(g)) {
                                                         case G_OVER_DEFINED:
                                                             // Replaces whatever was found before, and each
                                                             // over-defined node is listed.
                                                             r = Fw::eOverConstrained;
                                                             if (problems != nullptr)
                                                                 problems->append(id);
                                                             break;
                                                         case G_NOT_CONSISTENT:
                                                         case G_NOT_CHANGED:
                                                             // Counts just while the result is still eOk, so at
                                                             // most one such node is listed, and a later
                                                             // over-defined node still replaces the result.
                                                             if (r == Fw::eOk) {
                                                                 r = Fw::eInconsistent;
                                                                 if (problems != nullptr)
                                                                     problems->append(id);
                                                             }
                                                             break;
                                                         case G_UNDER_DEFINED:
                                                             if (r == Fw::eOk)
                                                                 r = Fw::eUnderConstrained;
                                                             break;
                                                         default:
                                                             break;
                                                         }
                                                     });
    // Counts of 8 and 5 leave 3 missing.
    missing = first - second;
    return r;
}

int TsFwConstraintGroup::commitUpdate()
{
    mFlags |= kCommitting;
    int r = 0;
    // The short walk needs both an active scope and a record that still matches the graph;
    // otherwise the whole graph is written and the record is made anew.
    if (sketchDcm::ChangedOnlyWriteBack::active() && writeBackInStep()) {
        r = commitChanged();
    } else {
        const auto& nodes = getGraphNodes();
        std::vector<TsDbObjectId> all;
        all.reserve(static_cast<std::size_t>(nodes.length()));
        for (int i = 0; i < nodes.length(); ++i)
            all.push_back(nodes[i].id());
        // A whole walk hands on every move the solver noted for the group.
        const std::uint64_t lost = sketchDcm::lostSolvedMoves();
        sketchDcm::dropSolvedMoves([&](const TsDbObjectId& id) { return nodes.contains(id); });
        std::vector<TsDbObjectId> dimensions;
        const std::uint64_t scope = sketchDcm::ChangedDimensionsOnly::scope();
        std::map<TsDbObjectId, KeptDimension> noted;
        r = writeBack(all, &dimensions, nullptr, scope != 0 ? &noted : nullptr);
        // A failed walk is not remembered, so the next one visits the whole graph again.
        mWriteBack.members = r == 1 ? nodes.length() : -1;
        // The count taken before the walk is kept, so moves lost while writing make
        // writeBackInStep fail the next time.
        mWriteBack.lost = lost;
        mWriteBack.joined.clear();
        mWriteBack.dimensions = std::move(dimensions);
        mWriteBack.kept.clear();
        // Has to follow the assignment of dimensions, whose length and order it uses.
        keepNoted(noted, 0);
        mWriteBack.dimensionScope = scope;
    }
    // The profile command (under either name) shows what is left to constrain.
    const std::string cmd = currentCommandName();
    if (strcasecmp(cmd.c_str(), "KVPROFILE") == 0 || strcasecmp(cmd.c_str(), "KVSKETCH") == 0) {
        rehighlightUnderDefinedGeometry(*this);
    }
    return r;
}

void TsFwConstraintGroup::noteJoinedNode(const TsDbObjectId& node)
{
    // A whole walk is due anyway and will meet the node.
    if (mWriteBack.members < 0)
        return;
    mWriteBack.joined.push_back(node);
    ++mWriteBack.members;
}

bool TsFwConstraintGroup::writeBackInStep() const
{
    // With 10 members written and one joined, both counts are 11 and the record holds. A member
    // removed since is not counted in the record, so the numbers differ and the whole graph is
    // walked.
    return mWriteBack.members >= 0 && mWriteBack.members == getGraphNodes().length() &&
           mWriteBack.lost == sketchDcm::lostSolvedMoves();
}

bool TsFwConstraintGroup::dimensionsKept() const
{
    // The kept blocks are good only within the scope they were noted in, and 0 stands for no
    // scope.
    const std::uint64_t scope = sketchDcm::ChangedDimensionsOnly::scope();
    // The service, when loaded, owns the dimensions' texts: each is written every time.
    if (scope == 0 || mWriteBack.dimensionScope != scope || ptrPardimService != nullptr)
        return false;
    // A host erased since (blanked, or erased by hand) is not written by the
    // whole walk either: that walk says so, and this one would not.
    if (mWriteBack.kept.size() != mWriteBack.dimensions.size())
        return false;
    // A dimension whose block could not be noted has a null host, so a single one of them brings
    // all dimensions back into the walk.
    for (const KeptDimension& k : mWriteBack.kept)
        if (k.host.isNull() || k.host.isErased())
            return false;
    return true;
}

void TsFwConstraintGroup::keepNoted(const std::map<TsDbObjectId, KeptDimension>& noted, std::size_t from)
{
    // Keeps one entry per dimension at the same index. With five dimensions and from = 3, entries
    // 3 and 4 are set and the first three stay as they are.
    mWriteBack.kept.resize(mWriteBack.dimensions.size());
    for (std::size_t i = from; i < mWriteBack.dimensions.size(); ++i) {
        const auto k = noted.find(mWriteBack.dimensions[i]);
        mWriteBack.kept[i] = k != noted.end() ? k->second : KeptDimension();
    }
}

// Writes what changed since the last write-back: the moved and joined nodes, the geometry one
// constraint away and the dimensions that need it. The set is put in member order, written, and
// then the record is brought up to date. Called only while writeBackInStep() holds.
int TsFwConstraintGroup::commitChanged()
{
    const auto& nodes = getGraphNodes();
    const std::uint64_t scope = sketchDcm::ChangedDimensionsOnly::scope();
    // Decided once, before writing, because the choice of nodes and the later update of the record
    // must agree on it.
    const bool keepDimensions = dimensionsKept();
    std::vector<TsDbObjectId> seeds;
    // Takes the noted moves of this group's members; those of other groups stay noted.
    sketchDcm::takeSolvedMoves([&](const TsDbObjectId& id) { return nodes.contains(id); }, seeds);
    seeds.insert(seeds.end(), mWriteBack.joined.begin(), mWriteBack.joined.end());
    std::vector<TsDbObjectId> visit = seeds;
    if (!keepDimensions)
        visit.insert(visit.end(), mWriteBack.dimensions.begin(), mWriteBack.dimensions.end());
    // A moved point carries the ends of the curves it joins, which a curve's
    // own move need not show (an end sliding along its line): the geometry
    // one constraint away is written too.
    const auto adjacent = [](const TsDbObjectId& id, std::vector<TsDbObjectId>& out) {
        DbRef<TsMeUGrNode> node(id, TsDb::kForRead);
        if (!node.isOpen())
            return;
        const auto& next = node->adjacentNodes();
        for (int i = 0; i < next.length(); ++i)
            out.push_back(next[i].id());
    };
    // A moved point tied to a line brings in the constraint, the line and the point once more;
    // repeats are removed below.
    for (const TsDbObjectId& seed : seeds) {
        std::vector<TsDbObjectId> near;
        adjacent(seed, near);
        for (const TsDbObjectId& c : near) {
            visit.push_back(c);
            adjacent(c, visit);
        }
    }
    FwRxKind<TsFwConstrainedGeometry> geometry;
    FwRxKind<TsFwExplicitConstr> dimension;
    if (keepDimensions) {
        // A dimension shows the geometry it stands on: every one on geometry
        // written here is written again (a point read from its curve may not
        // have been moved itself).
        std::vector<TsDbObjectId> written;
        for (const TsDbObjectId& id : visit) {
            const TsDbObject* object = tsmePeekObject(id);
            // An object not in memory is taken as geometry, since its class cannot be told without
            // opening it.
            if (object == nullptr || geometry.cast(object) != nullptr)
                written.push_back(id);
        }
        // Each node's neighbours need collecting just once.
        std::sort(written.begin(), written.end());
        written.erase(std::unique(written.begin(), written.end()), written.end());
        std::vector<TsDbObjectId> near;
        for (const TsDbObjectId& id : written)
            adjacent(id, near);
        for (const TsDbObjectId& id : near) {
            const TsDbObject* object = tsmePeekObject(id);
            // Here too an object that cannot be told apart is visited rather than missed.
            if (object == nullptr || dimension.cast(object) != nullptr)
                visit.push_back(id);
        }
    }
    // In member order, as the whole walk writes them.
    std::vector<std::pair<int, TsDbObjectId>> ordered;
    ordered.reserve(visit.size());
    // An id that is no longer a member has no position and drops out.
    for (const TsDbObjectId& id : visit)
        if (const int at = nodes.lookup(id); at >= 0)
            ordered.emplace_back(at, id);
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Equal positions mean the same node, and sorting has put them side by side: 7, 2, 7 becomes
    // 2, 7.
    ordered.erase(std::unique(ordered.begin(), ordered.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  ordered.end());
    visit.clear();
    for (const auto& entry : ordered)
        visit.push_back(entry.second);
    // The dimensions left alone, where the whole walk would have met them.
    std::vector<std::pair<int, std::uint64_t>> skipped;
    std::vector<std::size_t> written; // of the dimensions, those met
    if (keepDimensions) {
        // A sorted copy for the search, as visit itself must stay in member order.
        std::vector<TsDbObjectId> met = visit;
        std::sort(met.begin(), met.end());
        // Each remembered dimension is either met by this walk, noted by its index, or skipped,
        // noted with its position and the handles its block would take.
        for (std::size_t i = 0; i < mWriteBack.dimensions.size(); ++i) {
            const TsDbObjectId& id = mWriteBack.dimensions[i];
            if (std::binary_search(met.begin(), met.end(), id))
                written.push_back(i);
            else if (const int at = nodes.lookup(id); at >= 0)
                skipped.emplace_back(at, mWriteBack.kept[i].handles);
        }
        // Joined dimensions were appended to the list, so it need not be in member order, while
        // writeBack consumes the skipped ones by rising position.
        std::sort(skipped.begin(), skipped.end());
    }
    std::vector<TsDbObjectId> dimensions;
    std::map<TsDbObjectId, KeptDimension> noted;
    const int r = writeBack(visit, &dimensions, keepDimensions ? &skipped : nullptr, scope != 0 ? &noted : nullptr);
    if (r != 1) {
        // The noted moves have already been taken, so another short walk would not find them; the
        // next one has to be whole.
        mWriteBack.members = -1;
        return r;
    }
    if (keepDimensions) {
        // Only the dimensions met are noted anew; the skipped ones keep their host and handle
        // count.
        for (const std::size_t i : written) {
            const auto k = noted.find(mWriteBack.dimensions[i]);
            mWriteBack.kept[i] = k != noted.end() ? k->second : KeptDimension();
        }
    } else {
        keepNoted(noted, 0);
    }
    // The dimensions joined since are written by every later write-back.
    const std::size_t before = mWriteBack.dimensions.size();
    // Of the joined nodes, just those the walk recognised as dimensions are remembered.
    for (const TsDbObjectId& id : mWriteBack.joined)
        if (std::find(dimensions.begin(), dimensions.end(), id) != dimensions.end())
            mWriteBack.dimensions.push_back(id);
    // Fills the entries of the dimensions just appended and leaves the earlier ones alone.
    keepNoted(noted, before);
    mWriteBack.joined.clear();
    // With kept dimensions the scope already matches, as dimensionsKept() checked.
    if (!keepDimensions)
        mWriteBack.dimensionScope = scope;
    return r;
}

namespace {
// What a host dimension's kept block takes at a write-back: a handle for each
// entity it holds. False without a host dimension or its block.
bool keptBlockOf(const TsFwExplicitConstr& c, TsDbObjectId& host, std::uint64_t& handles)
{
    TdsName name = {0, 0};
    // The host may be set even when a later step answers false, so the outputs count only on true.
    if (c.getTdsName(name) == 0 || tdsNameNull(name) || tsdbGetObjectId(host, name) != Tsrn::eOk)
        return false;
    DbRef<TsDbDimension> entity(host, TsDb::kForRead);
    if (!entity.isOpen())
        return false;
    DbRef<TsDbBlockTableRecord> block(entity->dimBlockId(), TsDb::kForRead);
    if (!block.isOpen())
        return false;
    handles = block->entityIds().size();
    return true;
}
} // namespace

// Writes the given nodes in two passes, moves first and then records and host entities, and
// answers 1 only if none failed. The ids must come in member order when skipped is given. Each of
// the three pointers may be null, which turns that part off.
int TsFwConstraintGroup::writeBack(const std::vector<TsDbObjectId>& nodes, std::vector<TsDbObjectId>* dimensions,
                                   const std::vector<std::pair<int, std::uint64_t>>* skipped,
                                   std::map<TsDbObjectId, KeptDimension>* noted)
{
    mWriteBackVisits = static_cast<int>(nodes.size());
    // Every node is written even when one refuses: a dimension without its
    // host entity must not hold the geometry after it back.
    int all = 1;
    // Solved moves first: a point node's move reaches the curves whose ends
    // it holds, which write those ends afterwards.
    bool written = true;
    FwRxKind<TsFwConstrainedGeometry> geometry;
    FwRxKind<TsFwGeomConstraint> constraint;
    FwRxKind<TsFwExplicitConstr> dimension;
    // A constraint is never opened for write here; an object not at hand
    // yet is opened to tell.
    const auto notGeometry = [&](const TsDbObjectId& id) {
        const TsDbObject* object = tsmePeekObject(id);
        return object != nullptr && geometry.cast(object) == nullptr;
    };
    // A node at hand that the solve left alone has no move to hand on and is
    // not opened for write.
    const auto unmoved = [&](const TsDbObjectId& id) {
        const TsDbObject* object = tsmePeekObject(id);
        const TsFwConstrainedGeometry* g = object != nullptr ? geometry.cast(object) : nullptr;
        return g != nullptr && !g->hasSolvedMove();
    };
    for (const TsDbObjectId& id : nodes) {
        if (notGeometry(id) || unmoved(id))
            continue;
        sketchGroup::OpenMember<TsFwConstrainedGeometry> g(id, TsDb::kForWrite, geometry);
        // A node that is not geometry does not open here and is no failure.
        if (g.isOpen() && !g->applySolvedMove())
            written = false;
    }
    // The handles of the dimensions left alone before member `at`, taken as
    // their kept blocks would have taken them.
    std::size_t next = 0;
    // Each entry is consumed once, as next carries on from call to call. With (2, 5), (4, 3) and
    // (9, 1) skipped, reaching member 6 passes over 5 + 3 = 8 handles, and the last one is left
    // for a later call.
    const auto skipTo = [&](int at) {
        if (skipped == nullptr)
            return;
        std::uint64_t count = 0;
        for (; next < skipped->size() && (*skipped)[next].first < at; ++next)
            count += (*skipped)[next].second;
        if (count != 0)
            tsdbSkipHandles(database(), count);
    };
    for (const TsDbObjectId& id : nodes) {
        // Done before this node is written, so whatever it creates gets its handles after those of
        // the skipped dimensions.
        if (skipped != nullptr)
            skipTo(getGraphNodes().lookup(id));
        sketchGroup::OpenMember<TsFwConstrainedGeometry> g(id, TsDb::kForRead, geometry);
        if (g.isOpen()) {
            // The group goes on whatever a node answers, but says a node failed;
            // geometry read from the model writes nothing and answers 0 for it.
            if (g->commitUpdate(mLocalToWorld, mPartInstance) != 1 && !g->isReadOnly())
                written = false;
            continue;
        }
        sketchGroup::OpenMember<TsFwGeomConstraint> c(id, TsDb::kForRead, constraint);
        if (!c.isOpen())
            continue;
        const auto* explicitOne = dimension.cast(c.get());
        // Listed before its commit and whatever that answers, so a dimension that fails is still
        // remembered as one.
        if (dimensions != nullptr && explicitOne != nullptr)
            dimensions->push_back(id);
        // A constraint fails only by answering 0, while geometry has to answer exactly 1 unless it
        // is read-only.
        if (c->commitUpdate(mLocalToWorld, mPartInstance) == 0)
            all = 0;
        // Looked up after the commit, so the count is that of the block as just written.
        if (noted != nullptr && explicitOne != nullptr) {
            KeptDimension kept;
            if (keptBlockOf(*explicitOne, kept.host, kept.handles))
                (*noted)[id] = kept;
        }
    }
    // Accounts for the skipped dimensions that lie behind the last node visited.
    skipTo(std::numeric_limits<int>::max());
    return all != 0 && written ? 1 : 0;
}

Tsrn::ErrorStatus TsFwConstraintGroup::subClose()
{
    // What the notifications flagged for the end of the transaction outlives
    // the opening that set it; the end of the transaction consumes it.
    mFlags &= ~(kCommitting | kErasing);
    return TsMeUGraph::subClose();
}

Tsrn::ErrorStatus TsFwConstraintGroup::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeUGraph::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // dwgInFields reads these fields in the same order. The solver and the write-back record are
    // not filed; both are made again after a read.
    filer->writeSoftPointerId(mHorizontalDatum.id());
    filer->writeSoftPointerId(mVerticalDatum.id());
    filer->writeSoftPointerId(mDatumPoint.id());
    writeMatrix(filer, mLocalToWorld);
    filer->writeUInt32(static_cast<std::uint32_t>(mContainers.length()));
    for (int i = 0; i < mContainers.length(); ++i)
        filer->writeSoftPointerId(mContainers[i].id());
    // Written whatever the version; the reader decides by the database version whether to expect
    // it.
    writeMatrix(filer, mPartInstance);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstraintGroup::dwgInFields(TsDbDwgFiler* filer)
{
    // Members and records read again: the next write-back visits them all.
    mWriteBack.members = -1;
    Tsrn::ErrorStatus es = TsMeUGraph::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Nodes read with the group (a clone's id translation reads them back in
    // place) drop their solver handles: the next use rebuilds the solver.
    if (kind == TsDb::kIdXlateFiler)
        mSolver.reset();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // An undone or aborted transaction leaves nothing for a later one to end.
    mFlags &= ~(kObjectModified | kRecoverModification | kRecoverErasure);
    // An undo record comes from dwgOutFields as it stands here and holds every field, so the
    // version matters only for files.
    const TsFwVersion version =
        kind == TsDb::kFileFiler ? TsFwAppl::getDatabaseVersion(filer->database()) : TsFwVersion();
    const bool containers = kind == TsDb::kUndoFiler || version >= kContainersVersion;
    const bool partInstance = kind == TsDb::kUndoFiler || version > kPartInstanceAbove;
    // Everything is read into locals, and the members change only once the last check has passed.
    TsDbObjectId h, v, p;
    filer->readObjectId(&h);
    filer->readObjectId(&v);
    filer->readObjectId(&p);
    TsGeMatrix3d localToWorld, instance;
    if ((es = readMatrix(filer, localToWorld)) != Tsrn::eOk)
        return es;
    DbRefTsMeValArray<TsMeObject> read;
    if (containers) {
        std::uint32_t n = 0;
        filer->readUInt32(&n);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        // A container count larger than the filer's size cannot be true, and stopping here keeps a
        // damaged count from driving the loop.
        if (n > filer->size())
            return Tsrn::eEndOfFile;
        for (std::uint32_t i = 0; i < n; ++i) {
            TsDbObjectId id;
            filer->readObjectId(&id);
            read.append(id);
        }
    }
    if (partInstance && (es = readMatrix(filer, instance)) != Tsrn::eOk)
        return es;
    // Covers the ids read in the loop, whose status was not checked one by one.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mHorizontalDatum.setId(h);
    mVerticalDatum.setId(v);
    mDatumPoint.setId(p);
    mLocalToWorld = localToWorld;
    mContainers = read;
    // Holds the default matrix when the file's version has none.
    mPartInstance = instance;
    if (kind == TsDb::kUndoFiler)
        mSolver.reset(); // the next use rebuilds it from the restored graph
    return Tsrn::eOk;
}
