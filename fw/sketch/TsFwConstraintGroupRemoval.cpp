// Nodes leaving a constraint group: deletion and erasure of constraints and
// geometry with the clean-up of model geometry left behind, and the temporary
// suppression of model geometry.
#include "sketch/TsFwCompositeConstraint.h"
#include "sketch/TsFwRadiusConstr.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsme/TsMeStatus.h>

namespace {
// Tells whether the solver still lists a dimension before it is erased. The handle is only
// compared as an address and not dereferenced, so a handle the solver has already dropped does no
// harm here. The parameter n is the size of the buffer offered to the solver.
bool dimensionSystemHasNode(dimension_system* solver, d_node* handle, int n)
{
    if (solver == nullptr || handle == nullptr || n <= 0)
        return false;
    std::vector<d_node*> listed(static_cast<std::size_t>(n));
    const int got = solver->DCM_list_d_nodes(listed.data(), n, 0, 0);
    // Bounded by both counts, so the loop stays inside the buffer even if the solver reports more
    // than n nodes.
    for (int i = 0; i < got && i < n; ++i)
        if (listed[static_cast<std::size_t>(i)] == handle)
            return true;
    return false;
}

// The same for a one-node (radius) dimension, kept as an opaque d_node handle.
bool radiusSystemHasNode(dimension_system* solver, d_node* handle, int n)
{
    if (solver == nullptr || handle == nullptr || n <= 0)
        return false;
    std::vector<r_node*> listed(static_cast<std::size_t>(n));
    const int got = solver->DCM_list_r_nodes(listed.data(), n, 0, 0);
    for (int i = 0; i < got && i < n; ++i)
        if (reinterpret_cast<d_node*>(listed[static_cast<std::size_t>(i)]) == handle)
            return true;
    return false;
}
} // namespace

// Takes a constraint out of the solver, then off its geometry, then out of the graph, and with a
// nonzero erase out of the database as well. Geometry left without constraints is not touched;
// eraseConstraintNode does that.
Fw::Status TsFwConstraintGroup::deleteConstraintNode(const DbRef<TsFwGeomConstraint>& c, int erase)
{
    assertWriteEnabled();
    TsFwGeomConstraintTsMeDbRefArray all; // counted before c is opened for write
    getConstraintNodes(all);
    DbRef<TsFwGeomConstraint> cw(c.id(), TsDb::kForWrite);
    if (!cw.isOpen())
        return Fw::eBadInput;
    backup();
    // During an audit the solver is left alone, and only the handle, the links and the graph node
    // go.
    dimension_system* solver = mAudit != 0 ? nullptr : getDimensionSystem();
    if (solver != nullptr) {
        // Composite and fixed constraints undo their own solver side. The others own one node,
        // which must be erased by the call for its kind: radius nodes and ordinary dimensions are
        // listed and erased separately.
        if (auto* composite = TsFwCompositeConstraint::cast(cw.get())) {
            composite->disconnect(this);
        } else if (auto* fixed = TsFwFixedConstraint::cast(cw.get())) {
            fixed->disconnect(this); // read-only geometry stays fixed
        } else if (TsFwRadiusConstr::cast(cw.get()) != nullptr) {
            if (radiusSystemHasNode(solver, cw->pDCMDimensionNode(), all.length()))
                solver->DCM_erase_r(reinterpret_cast<r_node*>(cw->pDCMDimensionNode()));
        } else {
            if (dimensionSystemHasNode(solver, cw->pDCMDimensionNode(), all.length()))
                solver->DCM_erase_d(cw->pDCMDimensionNode());
        }
    }
    // Cleared even when the solver did not list the node, so that no later call can pass the old
    // handle on.
    cw->SetDCMDimensionNode(nullptr);
    cw->disconnectAll();
    if (deleteGraphNode(c.id()) != TsMe::eOk)
        return Fw::eGenericError;
    if (erase != 0 && cw->erase() != Tsrn::eOk)
        return Fw::eGenericError;
    return Fw::eOk;
}

// Deletes the constraint and then the model geometry that was held only by it. With erase 0 the
// clean-up is skipped.
Fw::Status TsFwConstraintGroup::eraseConstraintNode(const DbRef<TsFwGeomConstraint>& c, int erase)
{
    // Read before the deletion, because deleteConstraintNode disconnects the constraint and the
    // list could not be had afterwards.
    TsFwConstrainedGeometryTsMeDbRefArray connected;
    {
        DbRef<TsFwGeomConstraint> cc(c.id(), TsDb::kForRead);
        if (cc.isOpen())
            cc->getConnectedGeometry(connected);
    }
    const Fw::Status r = deleteConstraintNode(c, erase);
    if (r != Fw::eOk || erase == 0)
        return r;
    // Model geometry exists for its constraints: without any it goes. (No
    // sketch loop holds geometry yet, so none is kept for a profile.)
    TsFwConstrainedGeometryTsMeDbRefArray orphans;
    for (int i = 0; i < connected.length(); ++i) {
        const TsDbObjectId id = connected[i].id();
        // The two datums stay in the group even when nothing is constrained to them.
        if (id == mHorizontalDatum.id() || id == mVerticalDatum.id())
            continue;
        DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
        if (!g.isOpen() || !g->isReadOnly())
            continue;
        TsFwGeomConstraintTsMeDbRefArray left;
        g->getConnectedConstraints(left);
        if (left.isEmpty())
            orphans.append(id);
    }
    // Runs as a second pass, after the read opens of the loop above have ended, since
    // deleteGeometryNode opens its node for write. These nodes have no constraints left, and a
    // failure here does not change the result.
    for (int i = 0; i < orphans.length(); ++i)
        deleteGeometryNode(DbRef<TsFwConstrainedGeometry>(orphans[i].id()), 1);
    return Fw::eOk;
}

// Removes the node's constraints first, then its solver geometry, then the node itself. It calls
// deleteConstraintNode rather than eraseConstraintNode, so model geometry at the other end of
// those constraints stays even if it loses its last one.
Fw::Status TsFwConstraintGroup::deleteGeometryNode(const DbRef<TsFwConstrainedGeometry>& g, int erase)
{
    assertWriteEnabled();
    backup();
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstrainedGeometry> gr(g.id(), TsDb::kForRead);
        if (!gr.isOpen())
            return Fw::eBadInput;
        gr->getConnectedConstraints(constraints);
    }
    for (int i = 0; i < constraints.length(); ++i) {
        // The constraints are erased for good even when the caller passes erase 0 for the
        // geometry.
        const Fw::Status r = deleteConstraintNode(DbRef<TsFwGeomConstraint>(constraints[i].id()), 1);
        if (r != Fw::eOk)
            return r;
    }
    DbRef<TsFwConstrainedGeometry> gw(g.id(), TsDb::kForWrite);
    if (!gw.isOpen())
        return Fw::eBadInput;
    if (mAudit == 0 && mSolver && gw->dcmHandle() != nullptr)
        mSolver->DCM_erase_g(gw->dcmHandle());
    gw->setDcmHandle(nullptr);
    // With erase 0 the node stays in the graph, without a solver handle and without its
    // constraints.
    if (erase == 0)
        return Fw::eOk;
    if (deleteGraphNode(g.id()) != TsMe::eOk)
        return Fw::eGenericError;
    return gw->erase() == Tsrn::eOk ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwConstraintGroup::eraseGeometryNode(const DbRef<TsFwConstrainedGeometry>& g)
{
    // The auxiliary geometry goes first; if that fails, the node itself is left as it was.
    const Fw::Status r = deleteAuxiliaryGeometry(g);
    return r != Fw::eOk ? r : deleteGeometryNode(g, 1);
}

// Takes the constraint out of the solver only. The node keeps its place in the graph and its links
// to geometry, which is what lets unsuppressConstraint build the dimension again.
void TsFwConstraintGroup::suppressConstraint(const DbRef<TsFwGeomConstraint>& c)
{
    DbRef<TsFwGeomConstraint> cw(c.id(), TsDb::kForWrite);
    if (!cw.isOpen())
        return;
    if (cw->pDCMDimensionNode() != nullptr && mSolver)
        mSolver->DCM_erase_d(cw->pDCMDimensionNode());
    cw->SetDCMDimensionNode(nullptr);
}

void TsFwConstraintGroup::unsuppressConstraint(const DbRef<TsFwGeomConstraint>& c)
{
    DbRef<TsFwGeomConstraint> cc(c.id(), TsDb::kForRead);
    // A null handle is the mark of a suppressed constraint; one that still has its dimension must
    // not get a second.
    if (!cc.isOpen() || cc->pDCMDimensionNode() != nullptr)
        return;
    g_node* handles[4] = {};
    const int n = cc->getAssociatedDCMGeometryNode(*this, nullptr, handles);
    cc.release();
    setDCMNodes(n, c, handles);
}

// Takes read-only model geometry out of the solver while its node and constraints stay in the
// group. The dimensions go before the geometry they refer to, and unsuppressGeometryNode works in
// the opposite order.
Fw::Status TsFwConstraintGroup::suppressGeometryNode(const DbRef<TsFwConstrainedGeometry>& g)
{
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstrainedGeometry> gr(g.id(), TsDb::kForRead);
        if (!gr.isOpen() || !gr->isReadOnly())
            return Fw::eGenericError;
        gr->getConnectedConstraints(constraints);
    }
    assertWriteEnabled();
    backup();
    getDimensionSystem();
    for (int i = 0; i < constraints.length(); ++i)
        suppressConstraint(DbRef<TsFwGeomConstraint>(constraints[i].id()));
    DbRef<TsFwConstrainedGeometry> gw(g.id(), TsDb::kForWrite);
    if (gw.isOpen() && gw->dcmHandle() != nullptr) {
        if (mSolver)
            mSolver->DCM_erase_g(gw->dcmHandle());
        gw->setDcmHandle(nullptr);
    }
    return Fw::eOk;
}

Fw::Status TsFwConstraintGroup::unsuppressGeometryNode(const DbRef<TsFwConstrainedGeometry>& g)
{
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstrainedGeometry> gr(g.id(), TsDb::kForRead);
        if (!gr.isOpen() || !gr->isReadOnly())
            return Fw::eGenericError;
        gr->getConnectedConstraints(constraints);
    }
    assertWriteEnabled();
    backup();
    dimension_system* solver = getDimensionSystem();
    {
        DbRef<TsFwConstrainedGeometry> gw(g.id(), TsDb::kForWrite);
        // The null test makes a repeated call harmless: geometry already in the solver is not
        // added twice.
        if (solver != nullptr && gw.isOpen() && gw->dcmHandle() == nullptr) {
            // The working copy is loaded before the solver is handed the object, and the geometry
            // is then fixed because the sketch may not move model geometry.
            gw->loadWorkingCopy();
            gw->setDcmHandle(solver->DCM_add_g(gw.get()));
            solver->DCM_fix(gw->dcmHandle());
        }
    }
    // The constraints come last, since each one collects the solver handles of its geometry, and
    // the write open above has ended by then.
    for (int i = 0; i < constraints.length(); ++i)
        unsuppressConstraint(DbRef<TsFwGeomConstraint>(constraints[i].id()));
    return Fw::eOk;
}

Fw::Status TsFwConstraintGroup::addContainer(const DbRef<TsMeObject>& container)
{
    assertWriteEnabled();
    // No check for duplicates: a container added twice is listed twice, and removeContainer takes
    // out one entry per call.
    mContainers.append(container.id());
    return Fw::eOk;
}

Fw::Status TsFwConstraintGroup::removeContainer(const DbRef<TsMeObject>& container)
{
    assertWriteEnabled();
    for (int i = 0; i < mContainers.length(); ++i)
        if (mContainers[i].id() == container.id()) {
            mContainers.removeAt(i);
            // Stops at once, because the removal shifts the later entries. A container that is not
            // listed still gives eOk.
            break;
        }
    return Fw::eOk;
}
