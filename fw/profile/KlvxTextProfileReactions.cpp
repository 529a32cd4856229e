// How a text profile answers the host and the feature states: edits and erasures
// of its box, consumption, activation and restore of the display, and copies.
#include "profile/KlvxTextProfile.h"

#include "app/TrxApi.h"
#include "feature/KlvxTextDisplay.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsme/DbUtil.h>
#include <tsme/KlvxReactor.h>
#include <tsrn/TsEdSelection.h>

#include <algorithm>
#include <strings.h>

namespace {
bool isCommand(const std::string& cmd, const char* name) { return strcasecmp(cmd.c_str(), name) == 0; }

// Commands that reshape a box line beyond a rectangle.
constexpr const char* kRefusedEdits[] = {"FILLET", "TRIM", "CHAMFER", "BREAK"};

// MOVE, ROTATE or SCALE of the part's block reference (or the part itself) as
// a whole, in a part instance nested in block references.
bool movingWholePart(const TsDbObjectId& part)
{
    TsFwPartInstance active;
    if (!TsFwBase::activePartInstance(active) || active.part().id() != part || active.idArray().size() < 2)
        return false;
    std::vector<TsDbObjectId> selected;
    if (tsedGetCurrentSelectionSet(selected) != Tsrn::eOk)
        return false;
    const auto has = [&](const TsDbObjectId& id) {
        return std::find(selected.begin(), selected.end(), id) != selected.end();
    };
    return has(part) || has(active.idArray().back());
}
} // namespace

// --- erasure -------------------------------------------------------------------------

void KlvxTextProfile::eraseDisplayEntity()
{
    if (mDisplay.isNull())
        return;
    DbUtil::removeEntTempGraphic(mDisplay);
    DbRef<KlvxTextDisplay> display(mDisplay, TsDb::kForWrite);
    if (!display.isOpen() || display->isErased())
        return;
    // Our own erase: not the part's question the user's erase of a display asks.
    display->setEraseProgrammatically(1);
    display->erase(true);
}

Tsrn::ErrorStatus KlvxTextProfile::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        backup();
        eraseDisplayEntity();
    }
    return TsFwClosedProfile2d::subErase(erasing);
}

Fw::Status KlvxTextProfile::objectErased(const TsDbObject* object, bool erasing)
{
    if (object == nullptr || isErased())
        return Fw::eOk;
    if (KlvxTextDisplay::cast(object) != nullptr) {
        if (object->objectId() == mDisplay)
            return Fw::eCancelled;   // the text goes with its box, not on its own
    } else {
        DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
        if (!group.isOpen() || group->isInConstGroup(object) == 0)
            return Fw::eOk;
    }
    if (isProtected(object))
        return Fw::eCancelled;
    return TsFwClosedProfile2d::objectErased(object, erasing);
}

// --- edits -----------------------------------------------------------------------------

Fw::Status KlvxTextProfile::objectModified(const TsDbObject* object)
{
    if (object == nullptr || isErased())
        return Fw::eOk;
    {
        DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
        if (!group.isOpen() || group->isInConstGroup(object) == 0)
            return Fw::eOk;
    }
    const std::string cmd = currentCommandName();
    const bool refused = std::any_of(std::begin(kRefusedEdits), std::end(kRefusedEdits),
                                     [&](const char* name) { return isCommand(cmd, name); });
    const bool whole = (isCommand(cmd, "MOVE") || isCommand(cmd, "ROTATE") || isCommand(cmd, "SCALE")) &&
                       movingWholePart(partId());
    // The group's own flags last only while it is open: the mark is kept here
    // until the transaction ends.
    if (!whole)
        mBoxEdited = true;
    return refused ? Fw::eCancelled : TsFwClosedProfile2d::objectModified(object);
}

void KlvxTextProfile::transactionEnding(const TsDbObject* object)
{
    bool dragged = false;
    {
        DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
        dragged = group.isOpen() && group->isBeingDragged();
    }
    const bool redraw = (mBoxEdited || dragged) && !isErased() && !isConsumed();
    mBoxEdited = false;
    TsFwClosedProfile2d::transactionEnding(object);
    if (!redraw)
        return;
    DbRef<KlvxTextDisplay> display(mDisplay, TsDb::kForWrite);
    if (display.isOpen())
        display->refresh();
}

// --- feature states --------------------------------------------------------------------

void KlvxTextProfile::consume()
{
    eraseTextDisplay();
    TsFwClosedProfile2d::consume();
}

void KlvxTextProfile::unconsume()
{
    TsFwClosedProfile2d::unconsume();
    hideSupportNodes();
    showTextDisplay(DbUtil::getMSpace(database()));
}

void KlvxTextProfile::unblank()
{
    TsFwClosedProfile2d::unblank();
    hideSupportNodes();
}

int KlvxTextProfile::makeActive(const TsGeMatrix3d& partInstance, const TsDbObjectId& owner, int show, int flag)
{
    const int r = TsFwClosedProfile2d::makeActive(partInstance, owner, show, flag);
    if (show == 0 || isConsumed())
        return r;
    hideSupportNodes();
    // The display is made anew in the space the part is shown in.
    eraseDisplayEntity();
    backup();
    mDisplay = TsDbObjectId();
    showTextDisplay(owner);
    return r;
}

void KlvxTextProfile::postRestore()
{
    TsFwClosedProfile2d::postRestore();
    if (!isConsumed())
        attachReactorToDisplay();
}

void KlvxTextProfile::attachReactorToDisplay() const
{
    if (mDisplay.isNull() || mDisplay.isErased())
        return;
    TsDbObjectId reactor;
    {
        DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
        if (group.isOpen())
            reactor = group->reactor();
    }
    DbRef<KlvxReactor> r(reactor, TsDb::kForRead);
    if (r.isOpen())
        r->attach(mDisplay);
}

Fw::Status KlvxTextProfile::edit(TsFwFeatureId& id)
{
    if (isConsumed())
        return Fw::eOk;
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return Fw::eGenericError;
    return static_cast<Fw::Status>(api->editFeature(objectId(), id, 1));
}

Fw::Status KlvxTextProfile::edit(TsFwPartInstance& instance, FACE* face, const TsGePoint3d& point,
                                 const TsGeMatrix3d& xform)
{
    if (isConsumed())
        return TsFwClosedProfile2d::edit(instance, face, point, xform);
    return Fw::eNoInput;
}

// --- copies ----------------------------------------------------------------------------

int KlvxTextProfile::replicateSketchNodes(const TsFwConstrainedSketch& source, const SketchResolverDb& map)
{
    const int st = TsFwClosedProfile2d::replicateSketchNodes(source, map);
    const auto* from = KlvxTextProfile::cast(&source);
    if (st != 0 || from == nullptr || from == this)
        return st;
    // The copy shows no display of its own until it is shown or activated.
    mText = from->mText;
    mFont = from->mFont;
    return st;
}
