/*
 * Draws a drawing's entities into a recorder while gDrawing marks that drawing, so that entity
 * code can ask tsrnThumbnailInProcess.
 */
#include "TsRnThumbnail.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsrn/TsEdSelection.h>

#include <vector>

namespace {
const TsDbDatabase* gDrawing = nullptr;
} // namespace

bool tsrnDrawThumbnail(TsDbDatabase* db, TsGiRecordingDraw& draw)
{
    std::vector<TsDbObjectId> ids;
    // Refuses a nested draw: the inner Running would clear the mark while the outer draw still
    // needs it.
    if (db == nullptr || gDrawing != nullptr || !tsrnSpaceEntities(db, ids))
        return false;
    struct Running {
        explicit Running(const TsDbDatabase* d) { gDrawing = d; }
        ~Running() { gDrawing = nullptr; }
    } running(db);
    draw.setRegenType(kTsGiShadedDisplay);
    for (const TsDbObjectId& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        draw.drawEntity(e);
        e->close();
    }
    return true;
}

bool tsrnThumbnailInProcess(const TsDbDatabase* db) { return db != nullptr && db == gDrawing; }
