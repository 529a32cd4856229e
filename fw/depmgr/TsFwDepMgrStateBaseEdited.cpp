/*
 * Switches the active part to the one being edited and back again when the edit ends. The
 * constructor saves the previously active instance, and a non-null saved part is the mark that
 * cleanup has something to restore. Cleanup also runs as the hook before a plain state replaces
 * this one. Meanwhile flagged nodes are queued, and an erase is handed to a feature-deleted state.
 */
#include "TsFwDepMgrStateBaseEdited.h"

#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateFeatureDeleted.h"
#include "app/TsFwAppl.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"
#include "src/FwDrawing.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

const TsFwVersion kFeatureIdFiled(2, 0, 0, 23);
const TsFwVersion kSavedInstanceFiled(2, 0, 0, 32);

TsFwPartInstance activeInstance()
{
    const TsFwAppl* appl = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(FwDrawing::current()).id()));
    return appl != nullptr ? appl->activePartInst() : TsFwPartInstance();
}

void activate(const TsFwPartInstance& instance)
{
    TsMeWriteAccess access(TsFwAppl::getAppl(FwDrawing::current()).id());
    if (auto* appl = TsFwAppl::cast(access.object()))
        appl->setActivePart(instance, 0);
}

void setPartVisible(const DbRef__TsFwPart& part, bool visible)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForWrite);
    if (p.isOpen())
        p->setVisibility(visible ? TsDb::kVisible : TsDb::kInvisible, true);
}

} // namespace

TsFwDepMgrStateBaseEdited::TsFwDepMgrStateBaseEdited(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}

TsFwDepMgrStateBaseEdited::TsFwDepMgrStateBaseEdited(const DbRef__TsFwDepMgr& mgr, const TsFwFeatureId& featureId,
                                                     const DbRef__TsFwFeature& feature,
                                                     const TsFwPartInstance& instance)
    : TsFwDepMgrState(mgr), mFeatureId(featureId), mFeature(feature)
{
    // The edited instance's part is shown as the active part for the edit.
    const TsFwPartInstance active = activeInstance();
    // Leaving here keeps mSavedInstance empty, so cleanup will not touch visibility or the active
    // part.
    if (instance.part().isNull() || instance.part().id() == active.part().id())
        return;
    mSavedInstance = active;
    setPartVisible(active.part(), false);
    setPartVisible(instance.part(), true);
    activate(instance);
}

TsFwDepMgrStateBaseEdited::~TsFwDepMgrStateBaseEdited() = default;

Fw::Status TsFwDepMgrStateBaseEdited::changeState(TsFwDepMgrState* newState)
{
    // A plain newState replaces and destroys this object, so no member may be used after the call.
    return applyRule(Rule::WrapOrReplace, newState);
}

DbRef__TsFwPart TsFwDepMgrStateBaseEdited::partToEdit() const
{
    if (const TsFwFeature* f = TsFwFeature::cast(tsmePeekObject(mFeature.id())))
        return f->part();
    if (!mSavedInstance.part().isNull())
        return mSavedInstance.part();
    return targetActivePart();
}

Fw::Status TsFwDepMgrStateBaseEdited::addDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    return queueWhenFlagged(node, flag);
}

Fw::Status TsFwDepMgrStateBaseEdited::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    // The request runs on the new state once it is accepted. This state may be destroyed by then,
    // so the lambda uses only its argument and node.
    return offerAndPass(new TsFwDepMgrStateFeatureDeleted(DbRef__TsFwDepMgr(depMgrId())),
                        [&](TsFwDepMgrState* s) { return s->eraseDepNode(node); });
}

Fw::Status TsFwDepMgrStateBaseEdited::listOfRolledBackParts(TsFwPartTsMeDbRefSet& parts,
                                                            TsFwFeatureTsMeDbRefArray& features) const
{
    // Parents go in first and the leaf last: parents F1, F2 and leaf F3 are appended in that
    // order.
    for (const TsFwParentFeatureId* l = mFeatureId.parentFeatures().start(); l != nullptr; l = l->next())
        appendRolledBack(l->feature().id(), parts, features);
    if (!mFeatureId.leafFeature().isNull())
        appendRolledBack(mFeatureId.leafFeature().id(), parts, features);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateBaseEdited::cleanup()
{
    if (mSavedInstance.part().isNull())
        return Fw::eOk;
    // Must precede activate, after which activeInstance would return the saved instance instead of
    // the edited one.
    activeInstance().blank();
    setPartVisible(mSavedInstance.part(), true);
    activate(mSavedInstance);
    // Emptying the saved instance makes a second cleanup do nothing.
    mSavedInstance = TsFwPartInstance();
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwDepMgrStateBaseEdited::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepMgrState::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The order of these three writes must match the reads in dwgInFields.
    mFeatureId.dwgOutFields(filer, 0);
    mFeature.dwgOutFields(filer, 0);
    mSavedInstance.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDepMgrStateBaseEdited::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepMgrState::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    // Undo data comes from dwgOutFields, which writes all the fields, so the version tests do not
    // apply to it.
    const bool undo = filer->filerType() == TsDb::kUndoFiler;
    if (undo || !(version < kFeatureIdFiled)) {
        if ((es = mFeatureId.dwgInFields(filer, version, 0)) != Tsrn::eOk)
            return es;
    }
    mFeature.dwgInFields(filer, 0);
    if (undo || !(version < kSavedInstanceFiled)) {
        if ((es = mSavedInstance.dwgInFields(filer, version)) != Tsrn::eOk)
            return es;
    }
    return filer->filerStatus();
}
