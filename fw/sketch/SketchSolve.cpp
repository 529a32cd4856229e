/*
 * Solves a constraint group, condenses the solver's statuses into one verdict and uses that
 * verdict to decide whether new constraints may stay. Adding one means screening it, attaching it
 * to the group, solving as a trial, reading the verdict and then keeping it or taking it out.
 * Batches attach several constraints before a single trial and fall back to one at a time when the
 * answer is not clear. Functions hold the group open in short scopes and release it before calling
 * one another, since the called function opens it again by id, sometimes for write.
 */
#include "sketch/SketchSolve.h"

#include "sketch/TsFwCompositeConstraint.h"
#include "sketch/TsFwRadiusConstr.h"
#include "src/DcmBinding.h"
#include "sketch/GroupMembers.h"

namespace {
// The solve answers with a sign: 0 becomes eGenericError, a negative number eBadInput, a positive
// one eOk. eOk says only that the solve ran; whether the constraints agree is for
// getSolutionStatus to tell.
Fw::Status solveOpen(TsFwConstraintGroup* group)
{
    const int solved = group->solve();
    return solved == 0 ? Fw::eGenericError : solved < 0 ? Fw::eBadInput : Fw::eOk;
}

// Compares the exact runtime class, unlike cast, which also accepts derived classes.
bool sameClass(const TsRxObject* a, const TsRxObject* b) { return a->isA() == b->isA(); }

// Equal x and equal y between the same geometries differ by the points they
// mean: the same pair of point types, in either order, is a duplicate.
bool samePoints(const TsFwGeomConstraint* a, const TsFwGeomConstraint* b)
{
    // An ellipse's major and minor radius are two dimensions of it.
    if (const auto* ra = TsFwRadiusConstr::cast(a))
        if (const auto* rb = TsFwRadiusConstr::cast(b))
            return ra->kind() == rb->kind();
    // Other kinds carry no points to compare here, so being of the same class is enough.
    if (TsFwXEqualConstr::cast(a) == nullptr && TsFwYEqualConstr::cast(a) == nullptr)
        return true;
    // Only a's class was tested above. The cast of b holds because the caller asks sameClass
    // first.
    const auto* x = TsFwImplicitBinaryConstr::cast(a);
    const auto* y = TsFwImplicitBinaryConstr::cast(b);
    // Types (1, 2) match (1, 2) and (2, 1), but not (1, 1).
    return (x->pointType(0) == y->pointType(0) && x->pointType(1) == y->pointType(1)) ||
           (x->pointType(0) == y->pointType(1) && x->pointType(1) == y->pointType(0));
}
} // namespace

// The functions below run from suspend to resume without a return between them; an early return
// there would leave updates off for later solves.
void suspendSolverUpdates() { sketchDcm::setUpdatesSuspended(true); }
void resumeSolverUpdates() { sketchDcm::setUpdatesSuspended(false); }

// Reads the geometry first and, if asked, the dimensions. An over-defined node settles the verdict
// at once; an under-defined one is noted and the walk goes on, so under-defined followed by
// over-defined gives eOverConstrained. An inconsistent node decides only while no under-defined
// one has been seen.
Fw::Status getSolutionStatus(const DbRef<TsFwConstraintGroup>& groupRef, bool checkDimensions)
{
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    if (!group.isOpen())
        return Fw::eBadInput;
    // One walk over the members for each kind, reading the statuses by the
    // members' solver handles: a verdict is read after every trial solve.
    dimension_system* solver = group->hasDimensionSystem() ? group->getDimensionSystem() : nullptr;
    Fw::Status r = Fw::eOk;
    // The callbacks return nothing and so cannot end a walk; once this is set, the remaining
    // members are passed over.
    bool decided = false;
    sketchGroup::forMembers<TsFwConstrainedGeometry>(group->getGraphNodes(),
                                                     [&](const TsDbObjectId&, TsFwConstrainedGeometry& g) {
                                                         // A node without a handle has no status to ask for,
                                                         // and without a solver no node is judged.
                                                         if (decided || g.dcmHandle() == nullptr || solver == nullptr)
                                                             return;
                                                         const g_node_status s = solver->DCM_status_g(g.dcmHandle());
                                                         if (s == G_UNDER_DEFINED) {
                                                             r = Fw::eUnderConstrained;
                                                         } else if (s == G_OVER_DEFINED) {
                                                             r = Fw::eOverConstrained, decided = true;
                                                         } else if (s == G_NOT_CONSISTENT && r == Fw::eOk) {
                                                             r = Fw::eInconsistent, decided = true;
                                                         }
                                                     });
    if (decided)
        return r;
    solver = group->getDimensionSystem();
    // Here r is eOk or eUnderConstrained. Either stands unless a dimension below is at fault.
    if (!checkDimensions || solver == nullptr)
        return r;
    FwRxKind<TsFwRadiusConstr> radius;
    sketchGroup::forMembers<TsFwGeomConstraint>(
        group->getGraphNodes(), [&](const TsDbObjectId&, TsFwGeomConstraint& c) {
            d_node* d = c.pDCMDimensionNode();
            if (decided || d == nullptr)
                return;
            // A radius kind holds the solver's one-node dimension in the same handle.
            const d_node_status s = radius.cast(&c) != nullptr ? solver->DCM_status_r(reinterpret_cast<r_node*>(d))
                                                               : solver->DCM_status_d(d);
            // Both faults lead to eInconsistent below, an over-defined dimension included.
            if (s != D_OVER_DEFINED && s != D_NOT_CONSISTENT)
                return;
            // A constraint among read-only (model) geometry only is tolerated.
            TsFwConstrainedGeometryTsMeDbRefArray connected;
            c.getConnectedGeometry(connected);
            // One connected geometry that is not read-only is enough, and the result replaces an
            // earlier eUnderConstrained.
            for (int k = 0; k < connected.length() && !decided; ++k) {
                DbRef<TsFwConstrainedGeometry> g(connected[k].id(), TsDb::kForRead);
                if (g.isOpen() && !g->isReadOnly())
                    r = Fw::eInconsistent, decided = true;
            }
        });
    return r;
}

// Solves with updates suspended and answers the verdict without committing anything to the group.
// With undo the solver goes back to where it was before the solve; without it the solver keeps the
// solution, which the callers below use when a later check needs an evaluated group.
Fw::Status trySolveConstraintGroup(const DbRef<TsFwConstraintGroup>& groupRef, bool undo)
{
    suspendSolverUpdates();
    Fw::Status r = Fw::eGenericError;
    {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
        if (group.isOpen()) {
            r = solveOpen(group.get());
            if (r == Fw::eOk) {
                // Released because getSolutionStatus opens the group itself. The undo has to wait
                // until the statuses are read, as they belong to the evaluation being taken back.
                group.release();
                r = getSolutionStatus(groupRef, true);
                DbRef<TsFwConstraintGroup> again(groupRef.id(), TsDb::kForRead);
                if (undo && again.isOpen() && again->getDimensionSystem() != nullptr)
                    again->getDimensionSystem()->DCM_undo_evaluation(0);
            }
        }
    }
    resumeSolverUpdates();
    return r;
}

// The solve that counts: updates are not suspended, and an acceptable verdict is committed.
// eUnderConstrained is acceptable because freedom left in the sketch breaks no constraint. With
// any other verdict commitUpdate is not called.
Fw::Status solveConstraintGroup(const DbRef<TsFwConstraintGroup>& groupRef, bool checkDimensions)
{
    {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
        if (!group.isOpen())
            return Fw::eBadInput;
        const Fw::Status solved = solveOpen(group.get());
        if (solved != Fw::eOk)
            return solved;
    }
    const Fw::Status r = getSolutionStatus(groupRef, checkDimensions);
    if (r == Fw::eOk || r == Fw::eUnderConstrained) {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
        if (group.isOpen())
            group->commitUpdate();
    }
    return r;
}

namespace {
// A trial solve whose moves reach the working copies, as the sketch's own
// solve makes them: it stands when the verdict is 0 or 5037; otherwise the
// solver is put back and the working copies are read again from the records.
Fw::Status standingTrialSolve(const DbRef<TsFwConstraintGroup>& groupRef, bool& standing)
{
    // Cleared first, so that each early return below reports that nothing stands.
    standing = false;
    Fw::Status r = Fw::eGenericError;
    {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
        if (!group.isOpen())
            return r;
        r = solveOpen(group.get());
    }
    if (r != Fw::eOk)
        return r; // nothing was solved, so nothing moved
    r = getSolutionStatus(groupRef, true);
    standing = r == Fw::eOk || r == Fw::eUnderConstrained;
    if (standing)
        return r;
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    if (!group.isOpen())
        return r;
    // Only a rejected verdict gets here. The undo itself runs with updates suspended; the working
    // copies are put right by the reload that follows.
    suspendSolverUpdates();
    if (group->getDimensionSystem() != nullptr)
        group->getDimensionSystem()->DCM_undo_evaluation(0);
    resumeSolverUpdates();
    sketchGroup::forMembers<TsFwConstrainedGeometry>(
        group->getGraphNodes(), [](const TsDbObjectId&, TsFwConstrainedGeometry& g) { g.loadWorkingCopy(); });
    return r;
}
} // namespace

// The tests that need no solver come first, and the group is opened for write only once they and
// the optional check have passed. Without keep, a successful trial is rolled back, so c is
// attached but the geometry has not moved to suit it. With keep, a good solution is left standing
// and its group and verdict are noted there for the caller.
Fw::Status checkAndAddConstraint(const DbRef<TsFwGeomConstraint>& c, const DbRef<TsFwConstrainedGeometry>& g1,
                                 const DbRef<TsFwConstrainedGeometry>& g2, const DbRef<TsFwConstraintGroup>& groupRef,
                                 int eraseOnFailure, int checkDuplicates, int checkFirst,
                                 const DbRef<TsFwConstrainedGeometry>* g3, KeptTrial* keep)
{
    // Reset before anything can return, so that the group of an earlier call is not taken for a
    // result of this one.
    if (keep != nullptr)
        keep->group = TsDbObjectId();
    auto eraseC = [&] {
        DbRef<TsFwGeomConstraint> cw(c.id(), TsDb::kForWrite);
        if (cw.isOpen())
            cw->erase();
    };
    // A constraint between a geometry and itself is erased whatever eraseOnFailure says.
    if (g1.id() == g2.id()) {
        eraseC();
        return Fw::eInconsistent;
    }
    if (checkDuplicates != 0) {
        DbRef<TsFwGeomConstraint> cc(c.id(), TsDb::kForRead);
        DbRef<TsFwConstrainedGeometry> first(g1.id(), TsDb::kForRead);
        if (!cc.isOpen() || !first.isOpen())
            return Fw::eBadInput;
        TsFwGeomConstraintTsMeDbRefArray connected;
        // Looking through the constraints of g1 is enough, since a duplicate must be connected to
        // g1 as well.
        first->getConnectedConstraints(connected);
        for (int i = 0; i < connected.length(); ++i) {
            DbRef<TsFwGeomConstraint> other(connected[i].id(), TsDb::kForRead);
            if (!other.isOpen() || !sameClass(other.get(), cc.get()) || !samePoints(cc.get(), other.get()))
                continue;
            // Without a second geometry, the same class and the same points on g1 already make a
            // duplicate.
            if (g2.isNull() || other->adjacentNodes().contains(g2.id())) {
                // c is still open for read through cc. It has to be released before eraseC opens
                // it for write; the destructors would run only after that.
                cc.release();
                other.release();
                first.release();
                if (eraseOnFailure != 0)
                    eraseC();
                return Fw::eDuplicateConstraint;
            }
        }
    }
    bool fixed = false, valid = true;
    {
        DbRef<TsFwGeomConstraint> cc(c.id(), TsDb::kForRead);
        fixed = cc.isOpen() && TsFwFixedConstraint::cast(cc.get()) != nullptr;
        valid = cc.isOpen() && cc->hasValidValue();
    }
    if (!valid) {
        if (eraseOnFailure != 0)
            eraseC();
        return Fw::eBadInput;
    }
    int check = 0;
    // A fixed constraint skips this check and is judged by the trial solve alone.
    if (checkFirst != 0 && !fixed) {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
        DbRef<TsFwGeomConstraint> cc(c.id(), TsDb::kForRead);
        dimension_system* solver = group.isOpen() ? group->getDimensionSystem() : nullptr;
        if (solver != nullptr && cc.isOpen()) {
            TsFwConstrainedGeometryTsMeDbRefArray list;
            list.append(g1.id());
            if (!g2.isNull())
                list.append(g2.id());
            if (g3 != nullptr && !g3->isNull())
                list.append(g3->id());
            // The check takes four nodes; slots that the constraint does not fill stay null.
            g_node* h[4] = {};
            auto* composite = TsFwCompositeConstraint::cast(cc.get());
            if (composite != nullptr)
                check = composite->check(solver, list);
            else
                cc->getAssociatedDCMGeometryNode(*group.get(), &list, h);
            if (composite == nullptr)
                check = solver->DCM_check_dimension(cc.get(), h[0], h[1], h[2], h[3]);
            // The solver has no evaluated state to check against, so the group is solved once and
            // the question is put again. That solve is not undone, because undoing it would take
            // the evaluation away. The group is released first, as the solve opens it by id.
            if (composite == nullptr && check == DCM_CHECK_NOT_EVALUATED) {
                group.release();
                trySolveConstraintGroup(groupRef, false);
                check = solver->DCM_check_dimension(cc.get(), h[0], h[1], h[2], h[3]);
            }
        }
    }
    // A check that is still not evaluated after the second try counts as a refusal. c has not been
    // attached yet, so erasing the object is all there is to clean up.
    if (check == DCM_CHECK_NOT_POSSIBLE || check == DCM_CHECK_NOT_EVALUATED) {
        if (eraseOnFailure != 0)
            eraseC();
        return Fw::eOverConstrained;
    }
    {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForWrite);
        if (!group.isOpen())
            return Fw::eBadInput;
        const Fw::Status added = group->addConstraintNode(c, g1, g2, g3, true);
        if (added != Fw::eOk)
            return added;
    }
    bool standing = false;
    const Fw::Status s = keep != nullptr ? standingTrialSolve(groupRef, standing) : trySolveConstraintGroup(groupRef, true);
    // Only these two verdicts reject c. eUnderConstrained is accepted, and a solve that did not
    // run (eGenericError, eBadInput) also leaves c attached and answers eOk.
    if (s != Fw::eOverConstrained && s != Fw::eInconsistent) {
        // standing can be true only when keep was given, so the pointer needs no test of its own.
        if (standing) {
            keep->group = groupRef.id();
            keep->verdict = s;
        }
        return Fw::eOk;
    }
    // c is in the graph by now and has to be taken out through the group. The solve afterwards is
    // not undone, so the solver ends on a solution of the group without c.
    if (eraseOnFailure != 0) {
        {
            DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForWrite);
            if (group.isOpen())
                group->eraseConstraintNode(c, 1);
        }
        trySolveConstraintGroup(groupRef, false);
    }
    return s;
}

namespace {
bool addOne(ConstraintOffer& o, const TsDbObjectId& c, const DbRef<TsFwConstraintGroup>& group)
{
    // A null id counts as not added. The flags ask for erasure on failure and for the solver's
    // check beforehand, but not for the search for duplicates.
    o.added = !c.isNull() && checkAndAddConstraint(DbRef<TsFwGeomConstraint>(c), DbRef<TsFwConstrainedGeometry>(o.g1),
                                                   DbRef<TsFwConstrainedGeometry>(o.g2), group, 1, 0, 1) == Fw::eOk;
    return o.added;
}

// The group solved as a trial: its verdict and the status of each listed
// constraint, read before the solver is put back.
Fw::Status trialStatuses(const DbRef<TsFwConstraintGroup>& groupRef, const std::vector<TsDbObjectId>& listed,
                         std::vector<d_node_status>& statuses)
{
    // The list has one entry for each listed constraint from the start. If the solve fails, the
    // entries stay D_UNKNOWN, which the callers do not accept as solved.
    statuses.assign(listed.size(), D_UNKNOWN);
    suspendSolverUpdates();
    Fw::Status r = Fw::eGenericError;
    {
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
        if (group.isOpen())
            r = solveOpen(group.get());
    }
    if (r == Fw::eOk) {
        // A bad verdict does not skip the reading below: the callers need the single statuses to
        // tell which constraint is to blame.
        r = getSolutionStatus(groupRef, true);
        DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
        if (group.isOpen()) {
            for (std::size_t i = 0; i < listed.size(); ++i)
                statuses[i] = group->constraintNodeStatus(DbRef<TsFwGeomConstraint>(listed[i]));
            if (group->getDimensionSystem() != nullptr)
                group->getDimensionSystem()->DCM_undo_evaluation(0);
        }
    }
    resumeSolverUpdates();
    return r;
}

// A constraint the batch can take: a plain one between two different nodes with
// a usable value, neither a hold nor made of several solver dimensions.
bool plainOffer(const TsDbObjectId& c, const ConstraintOffer& o)
{
    // A null id does not open, so an offer whose make gave nothing also fails here.
    DbRef<TsFwGeomConstraint> cc(c, TsDb::kForRead);
    return cc.isOpen() && o.g1 != o.g2 && cc->hasValidValue() && TsFwFixedConstraint::cast(cc.get()) == nullptr &&
           TsFwCompositeConstraint::cast(cc.get()) == nullptr && TsFwRadiusConstr::cast(cc.get()) == nullptr;
}

void detach(const DbRef<TsFwConstraintGroup>& groupRef, const TsDbObjectId& c)
{
    // Takes c out of the graph only. Callers that are done with the object erase it themselves
    // through eraseObject.
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForWrite);
    if (group.isOpen())
        group->eraseConstraintNode(DbRef<TsFwGeomConstraint>(c), 0);
}

void eraseObject(const TsDbObjectId& c)
{
    DbRef<TsFwGeomConstraint> cw(c, TsDb::kForWrite);
    if (cw.isOpen())
        cw->erase();
}
} // namespace

namespace {
// Attaches the made constraints to the group, in order; answers how many.
std::size_t attachAll(const std::vector<ConstraintOffer>& offers, const std::vector<TsDbObjectId>& made,
                      const DbRef<TsFwConstraintGroup>& group)
{
    // Stops at the first refusal, so the count also marks the border: if the third of four is
    // refused the answer is 2, and entries 0 and 1 are the ones to detach.
    std::size_t attached = 0;
    for (; attached < offers.size(); ++attached) {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (!g.isOpen() ||
            g->addConstraintNode(DbRef<TsFwGeomConstraint>(made[attached]),
                                 DbRef<TsFwConstrainedGeometry>(offers[attached].g1),
                                 DbRef<TsFwConstrainedGeometry>(offers[attached].g2), nullptr, true) != Fw::eOk)
            break;
    }
    return attached;
}

// Takes the attached constraints out again and makes them afresh, as if they
// had never been offered.
void remake(std::vector<ConstraintOffer>& offers, std::vector<TsDbObjectId>& made, std::size_t attached,
            const DbRef<TsFwConstraintGroup>& group)
{
    // Only the first `attached` entries are in the graph, but all of the objects are replaced. Ids
    // copied from made before this call are stale afterwards.
    for (std::size_t i = 0; i < offers.size(); ++i) {
        if (i < attached)
            detach(group, made[i]);
        eraseObject(made[i]);
        made[i] = offers[i].make(group);
    }
}

bool solvedCleanly(Fw::Status verdict) { return verdict == Fw::eOk || verdict == Fw::eUnderConstrained; }
} // namespace

// All or nothing. On failure the constraints are detached but not erased, so the caller still has
// the objects in made and decides what becomes of them. The added flags of the offers are not set.
bool addConstraintsIfAllTaken(const std::vector<ConstraintOffer>& offers, const std::vector<TsDbObjectId>& made,
                              const DbRef<TsFwConstraintGroup>& group)
{
    // An empty list counts as taken; lists of different length answer false.
    if (offers.empty() || made.size() != offers.size())
        return offers.empty();
    for (std::size_t i = 0; i < offers.size(); ++i)
        if (!plainOffer(made[i], offers[i]))
            return false;
    const std::size_t attached = attachAll(offers, made, group);
    std::vector<d_node_status> statuses;
    // A group that took only some of the constraints is not solved; statuses then stays empty and
    // the verdict is a failure.
    const Fw::Status verdict = attached == offers.size() ? trialStatuses(group, made, statuses) : Fw::eGenericError;
    bool clean = attached == offers.size() && solvedCleanly(verdict);
    // The group's verdict lets faults among read-only geometry pass, so each new constraint must
    // show D_SOLVED itself.
    for (std::size_t i = 0; i < statuses.size() && clean; ++i)
        clean = statuses[i] == D_SOLVED;
    // The trial has been undone: the constraints are attached, but moving the geometry is left to
    // a later solve.
    if (clean)
        return true;
    for (std::size_t i = 0; i < attached; ++i)
        detach(group, made[i]);
    return false;
}

// Tries the cheapest way first: all offers in one trial, then a second trial on a group known to
// be clean without them, then one by one. Before falling back from a trial, remake replaces the
// constraints, so each attempt starts with fresh objects. `added` is set on each of these paths.
void checkAndAddConstraints(std::vector<ConstraintOffer>& offers, const DbRef<TsFwConstraintGroup>& group,
                            const std::function<void()>& settle)
{
    std::vector<TsDbObjectId> made(offers.size());
    for (std::size_t i = 0; i < offers.size(); ++i)
        made[i] = offers[i].make(group);
    // Goes in the order of the offers, so each is checked against those accepted before it.
    const auto oneByOne = [&] {
        for (std::size_t i = 0; i < offers.size(); ++i)
            addOne(offers[i], made[i], group);
    };
    // A single offer gains nothing from a batch, and one offer that is not plain sends the whole
    // list one by one.
    bool batch = offers.size() > 1;
    for (std::size_t i = 0; i < offers.size() && batch; ++i)
        batch = plainOffer(made[i], offers[i]);
    std::vector<d_node_status> statuses;
    if (batch) {
        // All at once first: a group that takes every one of them cleanly had
        // no repeated or contradicted equation before them either (its
        // equations are a part of the same clean set), so the solve of the
        // group without them is not needed.
        const std::size_t attached = attachAll(offers, made, group);
        const Fw::Status verdict =
            attached == offers.size() ? trialStatuses(group, made, statuses) : Fw::eGenericError;
        bool clean = attached == offers.size() && solvedCleanly(verdict);
        for (std::size_t i = 0; i < statuses.size() && clean; ++i)
            clean = statuses[i] == D_SOLVED;
        // Leaves before settle, which is not called when the first trial succeeds.
        if (clean) {
            for (ConstraintOffer& o : offers)
                o.added = true;
            return;
        }
        remake(offers, made, attached, group);
        // The constraints are new objects after remake, so they have to pass the test again.
        for (std::size_t i = 0; i < offers.size() && batch; ++i)
            batch = plainOffer(made[i], offers[i]);
    }
    // Runs before the group is solved without the offers, and also when the list goes one by one.
    // An empty function is skipped.
    if (settle)
        settle();
    // Faults found in the next trial can be put down to the offers only if the group is clean
    // without them.
    if (batch)
        batch = solvedCleanly(trySolveConstraintGroup(group, true));
    if (!batch)
        return oneByOne();
    const std::size_t attached = attachAll(offers, made, group);
    // If not all were attached, statuses may still hold the values of the first trial; the
    // eGenericError verdict keeps them from being used.
    const Fw::Status verdict = attached == offers.size() ? trialStatuses(group, made, statuses) : Fw::eGenericError;
    // Of constraints that repeat each other the solver blames the last added,
    // just as each would have been checked against those before it. Anything
    // else (no convergence, a contradiction) needs the answers one by one.
    bool settled = verdict == Fw::eOk || verdict == Fw::eUnderConstrained || verdict == Fw::eOverConstrained ||
                   verdict == Fw::eInconsistent;
    for (std::size_t i = 0; i < statuses.size() && settled; ++i)
        settled = statuses[i] == D_SOLVED || statuses[i] == D_OVER_DEFINED;
    if (!settled) {
        remake(offers, made, attached, group);
        return oneByOne();
    }
    // Statuses solved, over-defined, solved keep the first and third offers; the second is
    // detached from the graph and then erased. The trial was undone, so the geometry moves only
    // with a later solve.
    for (std::size_t i = 0; i < offers.size(); ++i) {
        offers[i].added = statuses[i] == D_SOLVED;
        if (offers[i].added)
            continue;
        detach(group, made[i]);
        eraseObject(made[i]);
    }
}
