/*
 * Greys and enables menu items from a set of stored conditions, and files those conditions with
 * the drawing. A setter ignores an unchanged value; otherwise it calls backup, stores the value
 * and runs the matching rule, which switches its item list through setItems. A rule that enables
 * calls only rules that currently disable, and those return without calling further, so the mutual
 * calls end after one level. InitializeUI derives the conditions from the current document without
 * touching the menus; disableItems then applies them.
 */
#include "KlvxFwMenuState.h"

#include "TsFwAppl.h"
#include "TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "src/FwMenuItemLists.h"

#include <qit/KlvxMenuGroup.h>
#include <qit/KlvxPopItem.h>
#include <qit/KlvxPopup.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <vmekcom/KlvxMenuStateMgr.h>

#include <memory>

FW_DEFINE_DATABASE(KlvxFwMenuState, KlvxMenuState, "KLVXFWMENUSTATE")

namespace {

using FwMenuItemLists::Rule;
// Highest state dwgInFields accepts. A state added beyond it must move this bound, or drawings
// filed in that state fail to read.
constexpr FwModelState::Value kLastState = FwModelState::BaseEdited;

// Sets every item of the rule's list that the product's menus have.
void setItems(Rule rule, bool enable)
{
    KlvxMenuGroup group;
    if (!group.menuHandle() || !group.groupHandle() || !group.IsKLVName())
        return;
    for (const FwMenuItemLists::Line& line : FwMenuItemLists::lines(rule)) {
        std::unique_ptr<KlvxPopup> popup(group.Popup(line.popup.c_str(), true));
        if (!popup)
            continue;
        std::unique_ptr<KlvxPopup> sub;
        KlvxPopup* under = popup.get();
        // An empty item name means the listed items sit directly in the popup; otherwise they sit
        // in that item's submenu. A missing popup or submenu skips this line only.
        if (!line.item.empty()) {
            KlvxPopItem* head = popup->PopItem(line.item.c_str(), true);
            sub.reset(head ? head->SubMenu() : nullptr);
            if (!sub)
                continue;
            // This only borrows: popup and sub own the menus and last until the end of the
            // iteration.
            under = sub.get();
        }
        for (const std::string& name : line.items)
            if (KlvxPopItem* item = under->PopItem(name.c_str(), true))
                item->setEnable(enable);
    }
}

} // namespace

bool KlvxFwMenuState::hasSketchPlane(const TsDbObjectId& part)
{
    // Without a part there is no sketch plane; the part's own lookup of its
    // current plane (never making one) answers once parts are in the drawing.
    (void)part;
    return false;
}

KlvxFwMenuState::KlvxFwMenuState() = default;
KlvxFwMenuState::~KlvxFwMenuState() = default;

KlvxFwMenuState::KlvxFwMenuState(const KlvxFwMenuState& other)
    : KlvxMenuState(other), mHasActivePart(other.mHasActivePart), mModelState(other.mModelState),
      mPrevModelState(other.mPrevModelState), mUpdateFailure(other.mUpdateFailure), mSketchPlane(other.mSketchPlane)
{
}

KlvxFwMenuState& KlvxFwMenuState::operator=(const KlvxFwMenuState& other)
{
    KlvxMenuState::operator=(other);
    mHasActivePart = other.mHasActivePart;
    mModelState = other.mModelState;
    mPrevModelState = other.mPrevModelState;
    mUpdateFailure = other.mUpdateFailure;
    mSketchPlane = other.mSketchPlane;
    return *this;
}

// --- conditions -------------------------------------------------------------------

void KlvxFwMenuState::setCondition(bool& condition, bool value, void (KlvxFwMenuState::*rule)())
{
    if (value == condition)
        return;
    // The backup has to precede the store, or undo would record the new value. The condition is a
    // reference to the member itself, so the rule run afterwards already sees the change.
    backup();
    condition = value;
    (this->*rule)();
}

void KlvxFwMenuState::OnActivePartChange(bool value)
{
    // The parameter type of setCondition picks the overload without arguments here, so this passes
    // the rule and not the setter itself.
    setCondition(mHasActivePart, value, &KlvxFwMenuState::OnActivePartChange);
}

void KlvxFwMenuState::OnActiveSkPlane(bool value)
{
    setCondition(mSketchPlane, value, &KlvxFwMenuState::OnActiveSkPlane);
}

void KlvxFwMenuState::OnUpdateFailure(bool value)
{
    setCondition(mUpdateFailure, value, &KlvxFwMenuState::OnUpdateFailure);
}

void KlvxFwMenuState::OnPartEditState(ModelState value)
{
    if (value == mModelState)
        return;
    backup();
    // The state being left must be saved before it is overwritten, because on a return to Stable
    // it alone tells which item list to enable.
    mPrevModelState = mModelState;
    mModelState = value;
    OnPartEditState();
}

void KlvxFwMenuState::OnMSpaceSwitch()
{
    // No condition changes here, so there is no backup.
    OnActivePartChange();
    OnPartEditState();
    OnUpdateFailure();
    OnActiveSkPlane();
}

// --- rules --------------------------------------------------------------------------
// A rule that enables its items re-applies the rules that still disable some,
// so an item several rules govern stays greyed while any of them forbids it.

bool KlvxFwMenuState::runEditRule(ModelState state)
{
    switch (state) {
    case FwModelState::Edited: OnFtEditState(); return true;
    case FwModelState::SketchEdited: OnSkEditState(); return true;
    case FwModelState::XrefEdit: OnXrefEditState(); return true;
    // Other states, Stable among them, have no item list of their own, so reapplyEditRule does
    // nothing in them.
    default: return false;
    }
}

void KlvxFwMenuState::OnActivePartChange()
{
    setItems(Rule::ActivePart, mHasActivePart);
    if (!mHasActivePart)
        return;
    // With a part active, the model Stable, a failed update and no sketch plane, the list is
    // enabled, this call does nothing, and the two rules below grey their items again.
    reapplyEditRule();
    if (mUpdateFailure)
        OnUpdateFailure();
    if (!mSketchPlane)
        OnActiveSkPlane();
}

void KlvxFwMenuState::OnActiveSkPlane()
{
    setItems(Rule::SketchPlane, mSketchPlane);
    if (!mSketchPlane)
        return;
    if (!mHasActivePart)
        OnActivePartChange();
    reapplyEditRule();
    if (mUpdateFailure)
        OnUpdateFailure();
}

void KlvxFwMenuState::reapplyAfterEdit()
{
    // No edit rule is needed here: applyEditRule calls this only in the stable state, where no
    // edit rule disables anything.
    if (!mHasActivePart)
        OnActivePartChange();
    if (mUpdateFailure)
        OnUpdateFailure();
    if (!mSketchPlane)
        OnActiveSkPlane();
}

void KlvxFwMenuState::applyEditRule(int rule)
{
    // The list follows the current state, not the rule's own: OnFtEditState enables its items only
    // once the model is Stable.
    const bool stable = mModelState == FwModelState::Stable;
    setItems(static_cast<Rule>(rule), stable);
    if (stable)
        reapplyAfterEdit();
}

void KlvxFwMenuState::OnFtEditState() { applyEditRule(Rule::FeatureEdit); }
void KlvxFwMenuState::OnSkEditState() { applyEditRule(Rule::SketchEdit); }
void KlvxFwMenuState::OnXrefEditState() { applyEditRule(Rule::XrefEdit); }

void KlvxFwMenuState::OnUpdateFailure()
{
    // The sense is inverted against the other conditions: these items are available while there is
    // no failure.
    setItems(Rule::UpdateFailure, !mUpdateFailure);
    if (mUpdateFailure)
        return;
    if (!mHasActivePart)
        OnActivePartChange();
    reapplyEditRule();
    if (!mSketchPlane)
        OnActiveSkPlane();
}

void KlvxFwMenuState::OnPartEditState()
{
    // On a change from Edited to Stable, runEditRule(Edited) reaches OnFtEditState, which finds
    // the model Stable and enables the feature-edit items that Edited had greyed.
    if (mModelState == FwModelState::Stable)
        runEditRule(mPrevModelState);
    else
        runEditRule(mModelState);
}

void KlvxFwMenuState::disableItems()
{
    // Each call is guarded by the condition under which its rule disables, so this only greys
    // items. Items greyed earlier that nothing forbids any more stay as they are.
    if (!mHasActivePart)
        OnActivePartChange();
    reapplyEditRule();
    if (mUpdateFailure)
        OnUpdateFailure();
    if (!mSketchPlane)
        OnActiveSkPlane();
}

void KlvxFwMenuState::InitializeUI()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (!info)
        return;
    // The members are assigned directly below, without the setters, so the object must already be
    // open for write.
    assertWriteEnabled();
    DbRef<TsFwPart> part;
    {
        // The inner block ends this reference as soon as the active part is taken; part is
        // declared outside because it is used further down.
        DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
        if (appl.isOpen())
            part = appl->activePart();
    }
    mHasActivePart = !part.isNull();
    mPrevModelState = mModelState;
    mModelState = modelStateOf(info->getHostDepMgr().id());
    // Here the failure flag follows from the model state, while OnUpdateFailure sets it
    // independently.
    mUpdateFailure = mModelState == FwModelState::UpdateFailure;
    mSketchPlane = hasSketchPlane(part.id());
}

void KlvxFwMenuState::DocumentActivated() { disableItems(); }

KlvxFwMenuState::ModelState KlvxFwMenuState::modelStateOf(const TsDbObjectId& depMgr)
{
    // Peeked: the manager may be open for write by the change being announced.
    const auto* dm = TsFwDepMgr::cast(tsmePeekObject(depMgr));
    return dm ? dm->modelState() : FwModelState::Stable;
}

KlvxFwMenuState::ModelState KlvxFwMenuState::effectiveModelState()
{
    const TsMeDoc& doc = TsMeService::currentDoc();
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc);
    if (!info)
        return FwModelState::Stable;
    const ModelState host = modelStateOf(info->getHostDepMgr().id());
    // XrefEdit in the host only says that a reference is being edited, so the manager of the
    // working database is asked for the actual state.
    if (host != FwModelState::XrefEdit)
        return host;
    return modelStateOf(TsFwAppl::getDepMgr(doc.workingDatabase()).id());
}

// --- filing -------------------------------------------------------------------------

Tsrn::ErrorStatus KlvxFwMenuState::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = KlvxMenuState::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    // The order and widths must match dwgInFields: bool, two 16-bit integers, then two bools. A
    // change on one side alone shifts every later field.
    filer->writeBool(mHasActivePart);
    filer->writeInt16(static_cast<std::int16_t>(mModelState));
    filer->writeInt16(static_cast<std::int16_t>(mPrevModelState));
    filer->writeBool(mUpdateFailure);
    filer->writeBool(mSketchPlane);
    return filer->filerStatus();
}

Tsrn::ErrorStatus KlvxFwMenuState::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = KlvxMenuState::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Values are read into locals and reach the members only after all checks, so a failed read
    // leaves no mixture of old and new conditions.
    bool active = false, failure = false, plane = false;
    std::int16_t state = 0, previous = 0;
    filer->readBool(&active);
    filer->readInt16(&state);
    filer->readInt16(&previous);
    filer->readBool(&failure);
    filer->readBool(&plane);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A state no model can be in comes from a damaged drawing: the object
    // keeps what it had and the read fails.
    if (state < 0 || state > kLastState || previous < 0 || previous > kLastState) {
        // The filer is marked as well, so code that checks its status later also sees the failure.
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    mHasActivePart = active;
    mModelState = static_cast<ModelState>(state);
    mPrevModelState = static_cast<ModelState>(previous);
    mUpdateFailure = failure;
    mSketchPlane = plane;
    // Raised only once an undo read has fully succeeded; reads through other filers leave the flag
    // alone.
    if (filer->filerType() == TsDb::kUndoFiler)
        KlvxMenuStateMgr::undoFlag = true;
    return es;
}
