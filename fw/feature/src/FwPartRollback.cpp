/*
 * Rolls a part back to just before a feature, either alone or as one step of starting an edit. The
 * edit path first finds the parts of both features, then changes the dependency manager's state,
 * rolls the part back, resets the shown part's body and marks the edited feature. It leaves at the
 * first failing step and does not undo the steps already done.
 */
#include "FwPartRollback.h"

#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPart.h"

#include <tsme/TsMeWriteAccess.h>

namespace FwFeatureRollback {

Fw::Status rollPartBackBefore(const DbRef__TsFwFeature& feature, int suppress)
{
    TsDbObjectId partId;
    {
        // Only the part id outlives this block, so the feature's read access ends before its part
        // is opened for write.
        DbRef__TsFwFeature f(feature.id(), TsDb::kForRead);
        if (!f.isOpen())
            return Fw::eGenericError;
        partId = f->partId();
    }
    DbRef<TsFwPart> part(partId, TsDb::kForWrite);
    return part.isOpen() ? part->rollback(feature, suppress) : Fw::eGenericError;
}

Fw::Status rollPartBackBefore(const TsFwFeatureId& id, int suppress)
{
    return rollPartBackBefore(id.ownerFeature(), suppress);
}

Fw::Status rollBackForEdit(const TsDbObjectId& edited, const DbRef__TsFwFeature& before, const StateMaker& makeState,
                           const TsDbObjectId& shownPart)
{
    const auto partOf = [](const TsDbObjectId& id, TsDbObjectId& part, TsDbObjectId* mgr) {
        TsMeWriteAccess f(id);
        auto* feature = TsFwFeature::cast(f.object());
        if (feature == nullptr)
            return false;
        part = feature->partId();
        if (mgr != nullptr)
            *mgr = feature->getDepMgr().id();
        return true;
    };
    TsDbObjectId editedPart, mgrId, beforePart;
    if (!partOf(edited, editedPart, &mgrId) || !partOf(before.id(), beforePart, nullptr))
        return Fw::eGenericError;
    {
        DbRef<TsFwDepMgr> mgr(mgrId, TsDb::kForWrite);
        if (!mgr.isOpen())
            return Fw::eGenericError;
        TsFwDepMgrState* state = makeState(DbRef<TsFwDepMgr>(mgrId));
        if (state == nullptr)
            return Fw::eGenericError;
        if (const Fw::Status st = mgr->changeState(state); st != Fw::eOk) {
            // A refused state is still owned here and has to be freed; after a successful change
            // it must not be deleted.
            delete state;
            return st;
        }
    }
    {
        DbRef<TsFwPart> part(beforePart, TsDb::kForWrite);
        if (!part.isOpen())
            return Fw::eGenericError;
        if (const Fw::Status st = part->rollback(before, 1); st != Fw::eOk)
            return st;
    }
    // A shown part that does not open is passed over and does not fail the edit.
    if (DbRef<TsFwPart> p(shownPart, TsDb::kForWrite); p.isOpen())
        p->resetBody(true);
    TsMeWriteAccess f(edited);
    if (auto* feature = TsFwFeature::cast(f.object()))
        feature->setFeatureEdited(true);
    return Fw::eOk;
}

} // namespace FwFeatureRollback
