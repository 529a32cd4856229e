/*
 * Gives each affected part an entry in two parallel vectors, its id and a body copy, which body()
 * and setBody() then use in place of the part's own body. The entries are made in
 * rollbackAffectedParts(), which ends by widening the changed-node list to all it affects. Kernel
 * history is dropped after each copy and at cleanup, so that trial changes do not reach the parts'
 * history. Failed nodes are collected and unmarked by the destructor.
 */
#include "TsFwDepMgrTrialState.h"

#include "TsFwDepMgr.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"
#include "part/TsFwPart.h"
#include "src/FwPartAccess.h"

#include <tsme/TsMeWriteAccess.h>

#include <gkr/api.h>

TsFwDepMgrTrialState::TsFwDepMgrTrialState(const DbRef__TsFwDepMgr& mgr, const TsMeDGrNodeTsMeDbRefArray& seeds)
    : TsFwDepMgrDecoratorState(mgr, Wrapping::Opaque), mSeeds(seeds)
{
    mBodies.reserve(32);
}

TsFwDepMgrTrialState::~TsFwDepMgrTrialState()
{
    // The entries are owned here; a null one stands for a part that takes part without a body.
    for (BODY* b : mBodies)
        if (b != nullptr)
            api_del_entity(b);
    // Without a saved list this must be skipped, or the empty mSavedList would wipe the manager's
    // changed nodes.
    if (TsFwDepMgr* mgr = manager(); mgr != nullptr && mSaved)
        mgr->setChangedNodes(mSavedList);
    for (int i = 0; i < mFailures.length(); ++i)
        setFlag(mFailures[i].id(), TsFwDepNode::kMarked, false);
}

void TsFwDepMgrTrialState::setFlag(const TsDbObjectId& node, std::uint32_t bit, bool on)
{
    TsDbObject* obj = nullptr;
    if (node.isNull() || tsdbOpenObject(obj, node, TsDb::kForWrite) != Tsrn::eOk)
        return;
    if (auto* n = TsMeDGrNode::cast(obj))
        on ? n->setFlagBitOn(bit) : n->setFlagBitOff(bit);
    obj->close();
}

Fw::Status TsFwDepMgrTrialState::setup()
{
    TsFwDepMgrState::setup();
    // Must come before the first copy, because keepCopy() clears the current delta and would
    // discard history still pending for the parts.
    checkDistributeHistory();
    return Fw::eOk;
}

Fw::Status TsFwDepMgrTrialState::cleanDepNode(const DbRef__TsFwDepNode& node)
{
    // The update loop computes the first changed node each time, so this removal is what moves it
    // on to the next.
    if (TsFwDepMgr* mgr = manager())
        mgr->removeChangedNode(node.id());
    return Fw::eOk;
}

Fw::Status TsFwDepMgrTrialState::cleanup()
{
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    return Fw::eOk;
}

Fw::Status TsFwDepMgrTrialState::computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status)
{
    setFlag(node.id(), TsFwDepNode::kMarked, true);
    if (!mFailures.contains(node.id()))
        mFailures.append(node.id());
    // Success here makes computeFragment() report success too, which keeps the update loop running
    // past the failed node.
    return Fw::eOk;
}

Fw::Status TsFwDepMgrTrialState::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    TsFwPartTsMeDbRefSet rolled;
    TsFwFeatureTsMeDbRefArray rolledTo;
    if (const Fw::Status st = listOfRolledBackParts(rolled, rolledTo); st != Fw::eOk)
        return st;
    TsFwDepMgr* mgr = manager();
    for (int i = 0; i < parts.length(); ++i) {
        const DbRef__TsFwDepNode feature = earliestAffectedFeature(parts[i]);
        if (feature.isNull()) {
            // The qualified call bypasses the override, so the copy is taken from the decorated
            // state's body and not from a trial entry.
            keepCopy(parts[i], TsFwDepMgrState::body(parts[i]));
            continue;
        }
        if (rolled.isEmpty()) {
            keepRolledBackCopy(parts[i], feature, true);
            continue;
        }
        const int k = rolled.find(parts[i].id());
        const int at = k < 0 ? -1 : featurePosition(parts[i], feature.id());
        const int rolledAt = k < 0 ? -1 : featurePosition(parts[i], rolledTo[k].id());
        // An affected feature at 3 in a part rolled back to 5 lies earlier, so the part goes back
        // further. At 7 the body is used as it stands and the feature at 5 joins the changed
        // nodes. The index k serves both rolled and rolledTo, hence the test for k < 0 first.
        if (k < 0 || at < rolledAt) {
            keepRolledBackCopy(parts[i], feature, false);
        } else {
            // The part stands at its rolled-back feature: the trial starts there,
            // and recomputes that feature when the affected one comes later.
            keepCopy(parts[i], TsFwDepMgrState::body(parts[i]));
            if (feature.id() != rolledTo[k].id() && mgr != nullptr)
                mgr->addChangedNode(DbRef__TsFwDepNode(rolledTo[k].id()));
        }
    }
    // Comes last so that the closure includes the roots and rolled-back features added in the
    // loop.
    return changedToAffected();
}

int TsFwDepMgrTrialState::featurePosition(const DbRef__TsFwPart& part, const TsDbObjectId& feature)
{
    int at = -1;
    FwPartAccess::read(part.id(), [&](const TsFwPart& p) { at = p.featureIndex(feature); });
    return at;
}

void TsFwDepMgrTrialState::keepCopy(const DbRef__TsFwPart& part, BODY* body)
{
    BODY* copy = nullptr;
    if (body != nullptr && !api_copy_body(body, copy).ok())
        copy = nullptr;
    // Both vectors grow together, even when the copy failed, because body() and setBody() pair
    // them by index.
    mParts.push_back(part.id());
    mBodies.push_back(copy);
    FwHistory::currentHistoryMgr().clearCurrentDelta();
}

void TsFwDepMgrTrialState::keepRolledBackCopy(const DbRef__TsFwPart& part, const DbRef__TsFwDepNode& feature,
                                              bool onlyPastFirstSolid)
{
    TsMeWriteAccess access(part.id());
    TsFwPart* p = TsFwPart::cast(access.object());
    if (p == nullptr || p->historyStream() == nullptr) {
        // Without history the trial builds the part from its roots.
        keepCopy(part, nullptr);
        TsMeDGrNodeTsMeDbRefArray roots;
        if (p != nullptr)
            p->getAllRootNodes(roots);
        if (TsFwDepMgr* mgr = manager())
            for (int i = 0; i < roots.length(); ++i)
                mgr->addChangedNode(DbRef__TsFwDepNode(roots[i].id()));
        return;
    }
    // The part goes back without losing what follows, lends the trial a copy
    // of the body as it was there, and returns to where it stood.
    p->rollbackWithoutPrune(DbRef__TsFwFeature(feature.id()));
    // With the first volume feature at 2, an affected feature at 5 gets the body copied, while one
    // at 2 starts without a body if onlyPastFirstSolid is set.
    const bool pastFirstSolid = p->firstVolumeFeatureIndex() < p->featureIndex(feature.id());
    keepCopy(part, !onlyPastFirstSolid || pastFirstSolid ? p->physicalBody() : nullptr);
    p->historyStream()->rollAllTheWayForward();
    // keepCopy() cleared the delta before the part rolled forward, so what that step recorded has
    // to be dropped as well.
    FwHistory::currentHistoryMgr().clearCurrentDelta();
}

void TsFwDepMgrTrialState::saveChangedList()
{
    TsFwDepMgr* mgr = manager();
    // A second call would append the trial's own list to the saved one.
    if (mgr == nullptr || mSaved)
        return;
    for (int i = 0; i < mgr->nbrChangedNodes(); ++i)
        mSavedList.append(mgr->changedNodes()[i].id());
    mSaved = true;
}

Fw::Status TsFwDepMgrTrialState::changedToAffected()
{
    TsMeDGrNodeTsMeDbRefArray affected;
    if (affectedByChanged(affected) != Fw::eOk)
        return Fw::eGenericError;
    manager()->setChangedNodes(affected);
    return Fw::eOk;
}

BODY* TsFwDepMgrTrialState::body(const DbRef__TsFwPart& part) const
{
    for (std::size_t i = 0; i < mParts.size(); ++i)
        if (mParts[i] == part.id())
            return mBodies[i];
    return TsFwDepMgrState::body(part);
}

void TsFwDepMgrTrialState::setBody(const DbRef__TsFwPart& part, BODY* body)
{
    for (std::size_t i = 0; i < mParts.size(); ++i)
        if (mParts[i] == part.id()) {
            // Takes over the new body and deletes the old copy, except when both are the same
            // pointer, which would leave a deleted body in the entry.
            if (mBodies[i] != nullptr && mBodies[i] != body)
                api_del_entity(mBodies[i]);
            mBodies[i] = body;
        }
}
