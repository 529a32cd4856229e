// Hiding and showing a part.
#include "part/TsFwPart.h"

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <gkr/bulletin.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnSysVars.h>

namespace {
// The part's entity goes with its work points, axes and planes; cosmetic
// threads keep their own visibility.
void setShown(TsFwPart* part, bool shown)
{
    part->assertWriteEnabled();
    const TsDb::Visibility v = shown ? TsDb::kVisible : TsDb::kInvisible;
    part->setVisibility(v, true);
    // Frozen layers are the caller's to report: the entity shows what it can.
    part->setWorkPointVisibility(v);
    part->setWorkAxisVisibility(v);
    part->setWorkPlaneVisibility(v);
    part->draw();
}
} // namespace

void TsFwPart::blank() { setShown(this, false); }
void TsFwPart::unblank() { setShown(this, true); }

Fw::Status TsFwPart::getAssociatedEntities(TsDbObjectIdArray& out) const
{
    assertReadEnabled();
    for (int i = 0; i < mFeatures.length(); ++i) {
        DbRef__TsFwFeature feature(mFeatures[i].id(), TsDb::kForRead);
        if (feature.isOpen())
            feature->getAssociatedEntities(out);
    }
    return Fw::eOk;
}

bool TsFwPart::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    const bool shallow = isShallowCopy();
    if ((TsDbBody::body() == nullptr && !shallow) || visibility() == TsDb::kInvisible || wd == nullptr)
        return true;
    TsMeDbAccess access(1, 2);
    if (shallow)
        return TsDbBody::worldDraw(wd);
    resbuf rb{};
    const bool silhouettes =
        tsedGetVar("DISPSILH", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 1;
    const TsGiRegenType regen = wd->regenType();
    const bool keep = regen == kTsGiHideOrShadeCommand || regen == kTsGiShadedDisplay || silhouettes;
    const bool board = !wd->isDragging();
    if (board)
        api_bb_begin();
    // A break asked for mid-draw would leave the board half rolled back; it
    // waits for the draw to end.
    tsedDisableUsrbrk();
    const bool drawn = TsDbBody::worldDraw(wd);
    tsedEnableUsrbrk();
    TsFwHistoryMgr& history = FwHistory::currentHistoryMgr();
    if (keep) {
        if (board) {
            outcome ok;
            api_bb_end(ok);
        }
        // The host's thumbnail draw of the drawing is no update of the part.
        if (database() != nullptr && database() == TsMeService::currentDoc().workingDatabase() &&
            !TsMeDatabase::isThumbnailInProcess(database()) && regen != kTsGiSaveWorldDrawForProxy)
            history.addUpdatedPart(objectId());
    } else {
        // Wireframe: nothing the draw made stays in the model or its history.
        history.deleteIsolineCreationBulletins(nullptr);
        if (board) {
            outcome failed(1);
            api_bb_end(failed);
        }
    }
    return regen == kTsGiSaveWorldDrawForProxy ? true : drawn;
}
