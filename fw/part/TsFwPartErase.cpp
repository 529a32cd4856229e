// Erasing a part takes its model with it: the nodes its features reach, its
// parameter scope, display manager and body-id node; the model state leaves
// an update or unsuppress state that no longer has anything to do.
#include "part/TsFwPart.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
#include "part/TsFwStaticData.h"

#include <gkr/api.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeService.h>

#include <algorithm>

namespace {

TsFwStaticData* staticData()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return info ? &info->staticData() : nullptr;
}

void eraseObject(const TsDbObjectId& id)
{
    if (id.isNull() || id.isErased())
        return;
    TsMeWriteAccess access(id);
    if (access.object() != nullptr)
        access.object()->erase();
}

// The update states that are left once the erased part's nodes are gone.
void settleModelState(TsFwDepMgr* mgr)
{
    TsMeDGrNodeTsMeDbRefArray suppressed, failed;
    mgr->suppressedNodes(suppressed);
    mgr->computeFailedNodes(failed);
    int next = -1;
    switch (mgr->modelState()) {
    case FwModelState::UnsuppressOnly:
        if (suppressed.length() == 0)
            next = FwModelState::UpdateOnly;
        break;
    case FwModelState::UpdateFailure:
        if (failed.length() == 0)
            next = suppressed.length() > 0 ? FwModelState::UnsuppressOnly : FwModelState::UpdateOnly;
        break;
    default:
        break;
    }
    if (next >= 0)
        mgr->changeState(TsFwDepMgr::makeStateObject(next));
}

} // namespace

Tsrn::ErrorStatus TsFwPart::subErase(bool erasing)
{
    TsMeDbAccess scope(1, 2);
    if (!blockToEraseId().isNull()) {
        // A block made of a part in single-part mode: its record goes instead.
        const TsDbObjectId block = blockToEraseId();
        blockToEraseId() = TsDbObjectId();
        eraseObject(block);
        return Tsrn::eOk;
    }
    TsDbDatabase* db = database();
    const bool aborting = db != nullptr && db->isTransactionAborting();
    if (aborting) {
        // A copy made by the aborted command is no copy to activate at its end.
        if (TsFwStaticData* data = staticData()) {
            auto& parts = data->listOfPartsDeepClonedWithinThisCommand();
            parts.erase(std::remove(parts.begin(), parts.end(), objectId()), parts.end());
        }
    }
    const bool undoing = db != nullptr && (db->isUndoing() || aborting);
    if (!erasing) {
        // OOPS brings back host entities; a part's model went with its erase,
        // so the part stays erased.
        if (!undoing && TsMeInternalEditorReactor::isOOPScommand())
            TsMeInternalEditorReactor::keepObjectErased(objectId());
        return TsDbBody::subErase(erasing);
    }
    if (undoing)
        return TsDbBody::subErase(erasing);
    assertWriteEnabled();
    setCommandState(kErase);
    if (historyStream() != nullptr)
        discardHistory();
    const TsDbObjectId mgrId = depMgr().id();
    if (!mBase.isNull() && mFeatures.length() > 0) {
        TsMeDGrNodeTsMeDbRefArray features, affected;
        for (int i = 0; i < mFeatures.length(); ++i)
            if (!mFeatures[i].isNull())
                features.append(DbRef<TsMeDGrNode>(mFeatures[i].id()));
        TsMeWriteAccess access(mgrId);
        if (auto* mgr = TsFwDepMgr::cast(access.object()))
            if (mgr->findDeleteAffectedNodes(features, affected, true, false, true, true, false) == Fw::eOk)
                mgr->eraseAffected(affected, 1);
    }
    eraseObject(mParamScope.id());
    eraseObject(mDisplayMgr.id());
    eraseObject(mBodyId.id());
    {
        TsMeWriteAccess access(mgrId);
        if (auto* mgr = TsFwDepMgr::cast(access.object())) {
            settleModelState(mgr);
            mgr->removeLocalPart(DbRef__TsFwPart(objectId()));
        }
    }
    if (db != nullptr) {
        TsMeWriteAccess access(TsFwAppl::getAppl(db).id());
        if (auto* appl = TsFwAppl::cast(access.object()))
            appl->partIsBeingErased(DbRef__TsFwPart(objectId()));
    }
    // A mirrored part keeps its model body apart from the copy the entity
    // shows; the host's erase sees only the copy (undo files the model body).
    auto* shown = static_cast<BODY*>(TsDbBody::body());
    if (mPhysicalBody != nullptr && mPhysicalBody != shown) {
        api_delent(mPhysicalBody);
        mPhysicalBody = nullptr;
    }
    unsetCommandState(kErase);
    if (isTableDriven())
        eraseObject(mTable.id());
    return TsDbBody::subErase(erasing);
}
