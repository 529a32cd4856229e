/*
 * Each notification finds its document, from the part, the database or the current document, and
 * then changes that document's menu state through withMenuState. The model state is read
 * separately, either from the host's dependency manager or as the effective state. External
 * reference editing outranks the other edit states: handlers that reset or refresh the menu set
 * XrefEdit again as their last step.
 */
#include "TsFwDocImReactor.h"

#include "KlvxFwMenuState.h"
#include "TsFwDocInfo.h"
#include "TsFwService.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <functional>

namespace {

// Runs `change` on the document's menu state, open for write.
void withMenuState(const TsMeDoc& doc, const std::function<void(KlvxFwMenuState&)>& change)
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc);
    if (!info || info->menuState().isNull())
        return;
    DbRef<KlvxFwMenuState> state(info->menuState(), TsDb::kForWrite);
    // A state that does not open drops the change without telling the caller. The change runs
    // before this function returns, so callers may capture their locals by reference.
    if (state.isOpen())
        change(*state.get());
}

// The document an object's drawing belongs to.
TsMeDoc docOf(const TsDbObjectId& id)
{
    const TsDbObject* obj = tsmePeekObject(id);
    return TsMeService::getTsMeDoc(obj ? obj->database() : nullptr);
}

FwModelState::Value hostState(const TsMeDoc& doc)
{
    // A document without information asks for the model state of a null manager id.
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc);
    return KlvxFwMenuState::modelStateOf(info ? info->getHostDepMgr().id() : TsDbObjectId());
}

} // namespace

TsImService* TsFwDocImReactor::service() const { return TsFwService::service(); }

void TsFwDocImReactor::onActivatePart(const Id& part, ImReactorContext)
{
    // A null part means that no part is active now; it leads to no drawing, so the working
    // database gives the document.
    const TsMeDoc doc = part.isNull() ? TsMeService::getTsMeDoc(tsdbWorkingDatabase()) : docOf(part);
    const bool xrefEdit = hostState(doc) == FwModelState::XrefEdit;
    withMenuState(doc, [&](KlvxFwMenuState& m) {
        m.OnActivePartChange(!part.isNull());
        m.OnActiveSkPlane(KlvxFwMenuState::hasSketchPlane(part));
        if (xrefEdit)
            m.OnPartEditState(FwModelState::XrefEdit);
    });
}

void TsFwDocImReactor::onFeatureAdded(const Id& part, const Id& feature, ImReactorContext)
{
    if (part.isNull())
        return;
    const TsDbObject* obj = tsmePeekObject(feature);
    TsRxClass* plane = tsrxClassByName("TsFwDatumOrientedPlane");
    // Only a feature of this class or one derived from it goes on. Others leave the sketch plane
    // condition as it was, and so does a class name that is not registered.
    if (!obj || !plane || !obj->isA() || !obj->isA()->isDerivedFrom(plane))
        return;
    withMenuState(docOf(part), [](KlvxFwMenuState& m) { m.OnActiveSkPlane(true); });
}

void TsFwDocImReactor::onUpdatePart(TsDbDatabase* db, const Id& part, ImReactorContext)
{
    if (part.isNull())
        return;
    // Stable runs the same reset as leaving the edit state, which also clears an earlier update
    // failure. Other states, such as an edit still waiting for its update, leave the menu alone.
    switch (KlvxFwMenuState::effectiveModelState()) {
    case FwModelState::Stable: onStateChangeEditedToStable(0); break;
    case FwModelState::UpdateFailure:
        withMenuState(TsMeService::getTsMeDoc(db), [](KlvxFwMenuState& m) { m.OnUpdateFailure(true); });
        break;
    default: break;
    }
}

void TsFwDocImReactor::onStateChangeStableToEdited(ImReactorContext)
{
    // The menu gets the state in effect at this moment, not a fixed edited value.
    const FwModelState::Value state = KlvxFwMenuState::effectiveModelState();
    withMenuState(TsMeService::currentDoc(), [&](KlvxFwMenuState& m) { m.OnPartEditState(state); });
}

void TsFwDocImReactor::onStateChangeEditedToStable(ImReactorContext)
{
    const TsMeDoc doc = TsMeService::currentDoc();
    const bool xrefEdit = hostState(doc) == FwModelState::XrefEdit;
    withMenuState(doc, [&](KlvxFwMenuState& m) {
        m.OnPartEditState(FwModelState::Stable);
        m.OnUpdateFailure(false);
        // Has to follow the Stable call above, which would otherwise end the menu's XrefEdit state
        // while the reference is still being edited.
        if (xrefEdit)
            m.OnPartEditState(FwModelState::XrefEdit);
    });
}

void TsFwDocImReactor::onSpaceSwitched()
{
    // The switch names neither a part nor a database, so the current document is taken.
    withMenuState(TsMeService::currentDoc(), [](KlvxFwMenuState& m) { m.OnMSpaceSwitch(); });
}
