#include "TsFwDepMgrTrialState.h"

#include "TsFwDepMgr.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <gkr/api.h>

TsFwDepMgrTrialState::TsFwDepMgrTrialState(const DbRef__TsFwDepMgr& mgr, const TsMeDGrNodeTsMeDbRefArray& seeds)
    : TsFwDepMgrDecoratorState(mgr, Wrapping::Opaque), mSeeds(seeds)
{
    mBodies.reserve(32);
}

TsFwDepMgrTrialState::~TsFwDepMgrTrialState()
{
    for (BODY* b : mBodies)
        if (b != nullptr)
            api_del_entity(b);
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

Fw::Status TsFwDepMgrTrialState::cleanDepNode(const DbRef__TsFwDepNode& node)
{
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
    return Fw::eOk;
}

Fw::Status TsFwDepMgrTrialState::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    // Rolling a part back to its earliest affected feature without pruning
    // comes with the part's history; until then each part computes on a copy
    // of its current body.
    for (int i = 0; i < parts.length(); ++i) {
        BODY* current = TsFwDepMgrState::body(parts[i]);
        BODY* copy = nullptr;
        if (current != nullptr && !api_copy_body(current, copy).ok())
            copy = nullptr;
        mParts.push_back(parts[i].id());
        mBodies.push_back(copy);
        FwHistory::currentHistoryMgr().clearCurrentDelta();
    }
    return changedToAffected();
}

void TsFwDepMgrTrialState::saveChangedList()
{
    TsFwDepMgr* mgr = manager();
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
            if (mBodies[i] != nullptr && mBodies[i] != body)
                api_del_entity(mBodies[i]);
            mBodies[i] = body;
        }
}
