// The surface cut's edit: the part goes back to just before the cut, in the model state
// that edits this cut (its surface stays shown and moving it does not mark the cut
// modified), and the user-interface module's answer sets the operation and the side.
#include "feature/toolbody/TsFwSurfCut.h"

#include "app/TrxApi.h"
#include "depmgr/TsFwDepMgrStateSurfCutEdited.h"
#include "feature/FwEditRollback.h"

Fw::Status TsFwSurfCut::edit(TsFwFeatureId&)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return kFailed;
    const TsDbObjectId self = objectId();
    const auto surfCutEdited = [&](const DbRef<TsFwDepMgr>& mgr) {
        auto* state = new TsFwDepMgrStateSurfCutEdited(DbRef__TsFwDepMgr(mgr.id()));
        state->setEditedFeature(self);
        return state;
    };
    if (const Fw::Status st = FwFeatureRollback::rollBackForEdit(self, DbRef__TsFwFeature(self), surfCutEdited, partId());
        st != Fw::eOk)
        return st;
    unblank();
    int operation = mOperation;
    int reversed = reversedFlag();
    if (const int answer = api->editSurfCut(operation, reversed); answer != 0)
        return static_cast<Fw::Status>(answer);
    if (operation != kCut && operation != kUnite)
        return kFailed;
    if (operation != mOperation)
        setOperationType(static_cast<OperationType>(operation));
    if ((reversed != 0) != (reversedFlag() != 0))
        toggleReverse();
    return Fw::eOk;
}
