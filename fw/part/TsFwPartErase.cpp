// Erasing a part takes its model with it: the nodes its features reach, its
// parameter scope, display manager and body-id node; the model state leaves
// an update or unsuppress state that no longer has anything to do.
#include "part/TsFwPart.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnCommandRunner.h>

namespace {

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
    if (!blockToEraseId().isNull()) {
        // A block made of a part in single-part mode: its record goes instead.
        const TsDbObjectId block = blockToEraseId();
        blockToEraseId() = TsDbObjectId();
        eraseObject(block);
        return Tsrn::eOk;
    }
    TsDbDatabase* db = database();
    const bool undoing = db != nullptr && (db->isUndoing() || db->isTransactionAborting());
    if (!erasing) {
        // OOPS brings back host entities; a part's model went with its erase.
        if (!undoing && TsRnCommandRunner::current() == "OOPS")
            return Tsrn::eNotApplicable;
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
    unsetCommandState(kErase);
    if (isTableDriven())
        eraseObject(mTable.id());
    return TsDbBody::subErase(erasing);
}
