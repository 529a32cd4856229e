#pragma once
// Solving a sketch's constraint group, reading the solver's verdict and adding
// constraints through a trial solve that keeps the sketch solvable. Statuses:
// 0 well defined, 5037 under-constrained (the solve succeeded), 5036
// over-constrained, 5038 inconsistent, 5063 duplicate constraint, 5000 no
// solver model, 5032 geometry that cannot be solved (not finite, out of range).
#include "depmgr/FwStatus.h"
#include "sketch/TsFwConstraintGroup.h"

#include <functional>
#include <vector>

// Solves the group and writes the solved geometry back when the verdict is 0
// or 5037; otherwise the geometry stays where it was.
Fw::Status solveConstraintGroup(const DbRef<TsFwConstraintGroup>& group, bool checkDimensions);
Fw::Status getSolutionStatus(const DbRef<TsFwConstraintGroup>& group, bool checkDimensions);
// Solves with the solver's moves suspended, reads the verdict and (with undo)
// puts the solver back as it was.
Fw::Status trySolveConstraintGroup(const DbRef<TsFwConstraintGroup>& group, bool undo);
void suspendSolverUpdates();
void resumeSolverUpdates();
// The solve that took a constraint in, left standing for the sketch's solve
// that follows at once: the group solved with the solver's moves in its
// working copies, not yet written back. Null group when there is none.
struct KeptTrial {
    TsDbObjectId group;
    Fw::Status verdict = Fw::eOk; // the standing trial's verdict
};
// Adds c between g1, g2 (may be null) and *g3 (optional) unless it repeats a
// constraint already there or leaves the sketch over-constrained or
// inconsistent; with eraseOnFailure a refused constraint is erased and the
// group is as before. With `keep`, a constraint taken in leaves its trial
// solve standing there (the caller solves the sketch next, with nothing
// changed between); otherwise the solver is put back as it was.
Fw::Status checkAndAddConstraint(const DbRef<TsFwGeomConstraint>& c, const DbRef<TsFwConstrainedGeometry>& g1,
                                 const DbRef<TsFwConstrainedGeometry>& g2, const DbRef<TsFwConstraintGroup>& group,
                                 int eraseOnFailure, int checkDuplicates, int checkFirst,
                                 const DbRef<TsFwConstrainedGeometry>* g3 = nullptr, KeptTrial* keep = nullptr);

// A constraint to offer a group: `make` makes it (as a new object of the
// group's drawing), between g1 and g2 (may be null).
struct ConstraintOffer {
    TsDbObjectId (*make)(const DbRef<TsFwConstraintGroup>& group) = nullptr;
    TsDbObjectId g1, g2;
    bool added = false;
};
// Offers each constraint in turn as checkAndAddConstraint(c, g1, g2, group, 1,
// 0, 1) does, with the same outcome: a constraint is kept unless it repeats or
// contradicts the group with those kept before it. Each must be one equation
// of the solver, so that its verdict is its equation's. They are added together
// and the group is solved once for all. A group that takes them all cleanly
// (every one solved, the group well or under-constrained) took each cleanly
// too, so that one solve decides; otherwise `settle` (when given) runs, and a
// group that was not solved cleanly before, or one the solve leaves in any
// other doubt, takes them one at a time.
void checkAndAddConstraints(std::vector<ConstraintOffer>& offers, const DbRef<TsFwConstraintGroup>& group,
                            const std::function<void()>& settle = {});
// The made constraints (plain ones, each between its offer's g1 and g2) taken
// together when the group takes every one of them cleanly, which it then did
// one at a time too; true then. Otherwise none is taken (each is detached
// again, left for the caller to erase) and false.
bool addConstraintsIfAllTaken(const std::vector<ConstraintOffer>& offers, const std::vector<TsDbObjectId>& made,
                              const DbRef<TsFwConstraintGroup>& group);
