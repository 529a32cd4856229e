// The surface cut's host surface: its reactor, its visibility and its moves between the
// part's block and model space, its state after a drawing is read, and its release.
#include "feature/toolbody/TsFwSurfCut.h"
#include "feature/toolbody/TsFwSurfCutReactor.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateSurfCutEdited.h"
#include "sketch/TsFwHostBound.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbBody.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdSelection.h>
#include <tsme/TsImAppReactor.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

namespace {

constexpr int kMessageModule = 43;
const char* const kNoSurfaceBody =
    "\nYou cannot alter visibility for an KVSURFCUT feature unless serravane was present when you opened the model.";

// A selection that cannot be read counts as not holding the id, so makeActive then goes on to
// transform the surface.
bool inCurrentSelection(const TsDbObjectId& id)
{
    std::vector<TsDbObjectId> selected;
    return tsedGetCurrentSelectionSet(selected) == Tsrn::eOk &&
           std::find(selected.begin(), selected.end(), id) != selected.end();
}

void removeKvVisibleXdata(TsDbEntity* entity)
{
    if (entity == nullptr || entity->xData("VMEK_NO_VIS").isEmpty())
        return;
    // The application name with no values after it removes that application's extended data and
    // leaves the data of other applications in place.
    ResBufList data;
    data.append(TsResBufItem(1001, std::string("VMEK_NO_VIS")));
    entity->setXData(data);
}

} // namespace

// Creates a reactor carrying this feature's id, adds it to the drawing and attaches it to the
// surface mSurface names at that moment, so mSurface must be set first. When the surface is not
// available as a body, or the reactor cannot be added, mReactor keeps its old value.
void TsFwSurfCut::plantReactor()
{
    if (!surfaceIsBody())
        return;
    auto* reactor = new TsFwSurfCutReactor(objectId());
    TsDbObjectId id;
    TsDbDatabase* db = database() ? database() : tsdbWorkingDatabase();
    // Until the database accepts the reactor it belongs to this method and has to be deleted here;
    // afterwards the database owns it and it is only closed.
    if (db == nullptr || db->addTsDbObject(id, reactor) != Tsrn::eOk) {
        delete reactor;
        return;
    }
    reactor->attach(mSurface);
    reactor->close();
    assertWriteEnabled();
    mReactor = id;
}

// Detaching needs mSurface to name the surface the reactor was attached to, so this has to run
// before mSurface is changed or cleared. mReactor is reset even when the reactor cannot be opened.
void TsFwSurfCut::uprootReactor()
{
    if (mReactor.isNull())
        return;
    TsFwSurfCutReactor* reactor = nullptr;
    if (tsdbOpenObject(reactor, mReactor, TsDb::kForWrite) == Tsrn::eOk) {
        if (!mSurface.isNull())
            reactor->detach(mSurface);
        reactor->erase();
        reactor->close();
    }
    assertWriteEnabled();
    mReactor = TsDbObjectId();
}

bool TsFwSurfCut::setSurfaceVisible(bool visible) const
{
    if (mSurface.isNull())
        return false;
    TsMeWriteAccess access(mSurface);
    auto* surface = TsDbBody::cast(access.object());
    if (surface == nullptr)
        return false;
    const TsDb::Visibility want = visible ? TsDb::kVisible : TsDb::kInvisible;
    if (surface->visibility() != want)
        surface->setVisibility(want, true);
    surface->draw();
    return true;
}

// Moves by copying: a clone goes into the new block, the old surface is erased and mSurface takes
// the clone's id. Each failure returns before the old surface or its reactor is touched, so false
// means the feature is unchanged.
bool TsFwSurfCut::moveSurfaceTo(const TsDbObjectId& ownerId)
{
    TsDbBody* copy = nullptr;
    {
        DbRef<TsDbBody> source(mSurface, TsDb::kForRead);
        if (!source.isOpen())
            return false;
        copy = TsDbBody::cast(source->clone());
    }
    if (copy == nullptr)
        return false;
    DbRef<TsDbBlockTableRecord> owner(ownerId, TsDb::kForWrite);
    TsDbObjectId id;
    if (!owner.isOpen() || owner->appendTsDbEntity(id, copy) != Tsrn::eOk) {
        delete copy;
        return false;
    }
    copy->close();
    owner.release();
    // The reactor has to go before the erasure below, which it would otherwise hear and take for
    // the loss of the feature's surface.
    uprootReactor();
    {
        TsMeWriteAccess old(mSurface);
        if (TsDbObject* o = old.object())
            o->erase(true);
    }
    assertWriteEnabled();
    mSurface = id;
    plantReactor();
    return true;
}

void TsFwSurfCut::blank()
{
    // The work point is hidden before the surface is checked, so it disappears even when the
    // surface cannot be handled.
    if (!mPoint.isNull()) {
        TsMeWriteAccess access(mPoint.id());
        if (auto* point = TsFwWorkPointSketch::cast(access.object()))
            point->blank();
    }
    if (!surfaceIsBody()) {
        tsutPrintf("%s", messageOrDefault(kNoSurfaceBody, kMessageModule, 3));
        return;
    }
    const TsDbObjectId owner = partOwner();
    if (tsmePeekObject(mSurface)->ownerId() != owner && !owner.isNull()) {
        // Shown for editing in model space: back into part coordinates in the part's block.
        assertWriteEnabled();
        // The inverse is applied while mPlacement still holds the placement. The identity set next
        // records that the surface is back in part coordinates, and the clone made by the move
        // carries the transformed shape.
        transformSurface(mPlacement.inverse());
        mPlacement = TsGeMatrix3d();
        moveSurfaceTo(owner);
    }
    setSurfaceVisible(false);
}

void TsFwSurfCut::unblank(const TsGeMatrix3d& xform)
{
    if (!surfaceIsBody()) {
        tsutPrintf("%s", messageOrDefault(kNoSurfaceBody, kMessageModule, 4));
        return;
    }
    if (!mPoint.isNull()) {
        TsMeWriteAccess access(mPoint.id());
        // The qualified call runs TsFwFeature's own unblank and bypasses an override in the work
        // point's class.
        if (auto* point = TsFwWorkPointSketch::cast(access.object()))
            point->TsFwFeature::unblank(xform);
    }
    const TsDbObjectId owner = partOwner();
    // The owner test keeps a repeated unblank from applying the transform twice: once the surface
    // has left the part's block, only its visibility is set.
    if (!DbUtil::inMSpace(partId()) && tsmePeekObject(mSurface)->ownerId() == owner) {
        // A part in a block: the surface is edited in model space under the occurrence.
        assertWriteEnabled();
        mPlacement = xform;
        transformSurface(xform);
        moveSurfaceTo(DbUtil::getMSpace(tsdbWorkingDatabase()));
    }
    setSurfaceVisible(true);
}

void TsFwSurfCut::unblank() { unblank(activeInstanceTransform()); }

int TsFwSurfCut::makeActive(const TsGeMatrix3d& xform, const TsDbObjectId&, int flagA, int)
{
    if (flagA == 0 || DbUtil::inMSpace(partId()) || !surfaceIsBody())
        return 0;
    const auto* surface = TsDbEntity::cast(tsmePeekObject(mSurface));
    if (surface == nullptr || surface->visibility() != TsDb::kVisible)
        return 0;
    assertWriteEnabled();
    // For a selected surface only the recorded placement changes; its geometry is left alone.
    if (inCurrentSelection(mSurface)) {
        mPlacement = activeInstanceTransform();
        return 0;
    }
    transformSurface(mPlacement.inverse() * xform);
    mPlacement = xform;
    return 0;
}

void TsFwSurfCut::postRestore()
{
    TsFwConstructionFeat::postRestore();
    if (!surfaceIsBody())
        return;
    {
        TsMeWriteAccess access(mSurface);
        addKvVisibleXdata(TsDbBody::cast(access.object()));
    }
    if (database() == tsdbWorkingDatabase()) {
        TsFwDbInfo* info = TsFwDbInfo::getDbInfo(database());
        const auto* mgr = info != nullptr ? TsFwDepMgr::cast(tsmePeekObject(info->getDepMgr())) : nullptr;
        const auto* state =
            mgr != nullptr ? dynamic_cast<const TsFwDepMgrStateSurfCutEdited*>(mgr->currentState()) : nullptr;
        // The surface is shown again only if the dependency manager is still in the edit state for
        // this very feature and its part is the active one.
        if (state != nullptr && state->editedFeatureId() == objectId() && activePartId() == partId()) {
            unblank();
            const TsGeMatrix3d t = activeInstanceTransform();
            // If unblank has just moved the surface out of the block, mPlacement already equals t
            // and this product is the identity. It has an effect when unblank left the surface in
            // place with a different placement.
            transformSurface(mPlacement.inverse() * t);
            assertWriteEnabled();
            mPlacement = t;
        }
    }
    plantReactor();
}

// Gives the surface back as an independent, visible entity. The visibility, reactor and extended
// data steps all reach it through mSurface, so the id is cleared last. If the surface is not
// available as a body, the feature keeps the id and only a message is printed.
void TsFwSurfCut::releaseSurface()
{
    assertWriteEnabled();
    if (mSurface.isNull())
        return;
    if (!surfaceIsBody()) {
        tsutPrintf("%s", messageOrDefault("\nCannot let go of serravane surface when serravane is not loaded. It will "
                                          "be erased.",
                                          kMessageModule, 6));
        return;
    }
    setSurfaceVisible(true);
    uprootReactor();
    {
        TsMeWriteAccess access(mSurface);
        removeKvVisibleXdata(TsDbEntity::cast(access.object()));
    }
    // Listeners are called after the reactor is gone but while the feature still holds the
    // surface's id.
    for (TsImAppReactor* r : TsFwAppl::notify_begin(database()))
        r->onSurfCutSurfaceReleased(objectId(), 0);
    mSurface = TsDbObjectId();
}
