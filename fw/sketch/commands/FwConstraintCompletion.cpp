/*
 * Carries a new constraint node through its last steps: lock what should stay, check that the
 * other item can move, offer the constraint to the solver, then solve and report. A refusal at the
 * fixed test or in the solver's check is told, and the node is erased. The locks belong to one
 * particular solver instance, so the code compares the group's solver with the one it started with
 * before it relies on them again.
 */
#include "sketch/commands/FwConstraintCompletion.h"

#include "sketch/SketchSolve.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/commands/FwConstraintAddErrors.h"
#include "sketch/commands/GeometryLock.h"
#include "sketch/SolvedMoves.h"

namespace {

bool refusedBySolver(Fw::Status s) { return s == Fw::eOverConstrained || s == Fw::eInconsistent; }

// A lock on the node, taken back when the sketch then reads over-constrained
// or inconsistent.
void lockChecked(GeometryLock& lock, const DbRef<TsFwConstrainedGeometry>& node,
                 const DbRef<TsFwConstraintGroup>& group)
{
    // A null node is normal here: the held item and the mirror line are both optional.
    if (node.isNull())
        return;
    lock.addLock(node);
    // Each lock is tested as soon as it is added, so only the one that caused the conflict is
    // taken back and an earlier good lock stays.
    if (refusedBySolver(getSolutionStatus(group, true)))
        lock.removeLock(node);
}

bool isFixed(dimension_system* solver, const DbRef<TsFwConstrainedGeometry>& node)
{
    if (solver == nullptr || node.isNull())
        return false;
    // The handle is copied out and the node closed before the solver is asked. A node without a
    // handle is unknown to the solver and counts as not fixed.
    g_node* h = nullptr;
    {
        DbRef<TsFwConstrainedGeometry> g(node.id(), TsDb::kForRead);
        h = g.isOpen() ? g->dcmHandle() : nullptr;
    }
    if (h == nullptr)
        return false;
    // An unknown status says nothing about the node, so the solver evaluates first and is then
    // asked again.
    if (solver->DCM_status_g(h) == G_UNKNOWN)
        solver->DCM_re_evaluate(0, nullptr, 1, 1);
    return solver->DCM_status_g(h) == G_FIXED;
}

dimension_system* solverOf(const DbRef<TsFwConstraintGroup>& groupRef)
{
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    return group.isOpen() ? group->getDimensionSystem() : nullptr;
}

} // namespace

void eraseRefusedConstraint(const TsDbObjectId& constraint, const DbRef<TsFwConstraintGroup>& groupRef)
{
    bool connected = false;
    {
        DbRef<TsFwGeomConstraint> c(constraint, TsDb::kForRead);
        if (!c.isOpen())
            return; // erased already (the solver's check erases what it refuses)
        // The read reference must be closed before the node is opened for write below, hence the
        // flag and the inner scope.
        connected = !c->adjacentNodes().isEmpty();
    }
    if (connected) {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForWrite);
        if (group.isOpen() && group->eraseConstraintNode(DbRef<TsFwGeomConstraint>(constraint), 1) == Fw::eOk)
            return;
    }
    // Reached for a node that was never connected, and also when the group could not be opened or
    // did not erase it.
    DbRef<TsFwGeomConstraint> c(constraint, TsDb::kForWrite);
    if (c.isOpen())
        c->erase();
}

Fw::Status completeAddedConstraint(const ConstraintCompletion& in)
{
    if (in.constraint.isNull())
        return Fw::eGenericError;
    if (in.group.isNull() || in.moved.isNull()) {
        eraseRefusedConstraint(in.constraint, in.group);
        return Fw::eOk;
    }
    // The pass writes back what its solve moved and the constraint it joined,
    // not the whole sketch again.
    sketchDcm::ChangedOnlyWriteBack changedOnly;
    dimension_system* solver = solverOf(in.group);
    GeometryLock lock(solver);
    Fw::Status st = Fw::eOk;
    if (in.lock) {
        // Only the locking and the fixed test swap roles. With secondMoves set, in.moved is locked
        // and in.held tested, while the check below still receives them in their stored order.
        const DbRef<TsFwConstrainedGeometry>& held = in.secondMoves ? in.moved : in.held;
        const DbRef<TsFwConstrainedGeometry>& moved = in.secondMoves ? in.held : in.moved;
        lockChecked(lock, held, in.group);
        lockChecked(lock, in.mirrorLine, in.group);
        if (isFixed(solver, moved) || isFixed(solver, in.movedEnd))
            st = Fw::eInconsistent;
    }
    // The same object goes into the check and then into the solve, so it has to live until both
    // are done.
    KeptTrial kept;
    if (st == Fw::eOk)
        st = checkAndAddConstraint(DbRef<TsFwGeomConstraint>(in.constraint), in.moved, in.held, in.group, 1, 1,
                                   in.trialFirst ? 1 : 0, in.mirrorLine.isNull() ? nullptr : &in.mirrorLine, &kept);
    if (st != Fw::eOk) {
        reportConstraintAddError(st, 0);
        eraseRefusedConstraint(in.constraint, in.group);
        // The refused check may also have left the group with another solver, in which case the
        // locks must not be taken back from the old one.
        if (solverOf(in.group) != solver)
            lock.abandon();
        return st;
    }
    DbRef<TsFwConstrainedSketch> sketch;
    TsFwConstraintGroup::getAssociatedSketch(in.group, sketch);
    solveConstraintGroups(DbRef<TsFwConstrainedSketch>(sketch.id()), 0, &kept);
    // A solver rebuilt meanwhile took the lock's fixes with it.
    if (solverOf(in.group) != solver)
        lock.abandon();
    lock.purgeLocks();
    reportSolutionStatus(in.group);
    return Fw::eOk;
}
