/*
 * Carries an entity's display properties through a record: capture reads them, restore writes them
 * to an entity, and the filer methods save and load them in between. Layer and linetype are held
 * as object ids, which mean something only in their own drawing, so capture exchanges them for ids
 * of the target drawing before anything is stored. The same two ids are handed to a wblock clone,
 * so that the records they name can travel along.
 */
#include "part/TsFwEntityInfo.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The name stays empty when the record does not open.
std::string recordName(const TsDbObjectId& id)
{
    TsDbSymbolTableRecord* rec = nullptr;
    std::string name;
    if (tsdbOpenObject(rec, id, TsDb::kForRead) == Tsrn::eOk) {
        rec->getName(name);
        rec->close();
    }
    return name;
}

} // namespace

int TsFwEntityInfo::capture(const TsDbEntity* entity, TsDbDatabase* target)
{
    TsDbDatabase* own = entity->database();
    if (!target) {
        const TsMeDoc doc = TsMeService::getTsMeDoc(own);
        target = doc.isNull() ? own : doc.workingDatabase();
    }
    mLayer = entity->layerId();
    mLinetype = entity->linetypeId();
    if (target && target != own) {
        const bool xref = !target->xrefBlockId().isNull();
        // The names are looked up while the xref drawing has its original symbols back. The
        // forwarding ones return after both lookups, so nothing in between may leave the method
        // early.
        const bool unprefixed = xref && target->restoreOriginalXrefSymbols() != Tsrn::eNotAnXref;
        if (mLayer.database() != target) {
            const TsDbObjectId byName = DbUtil::findLayerTableRecord(target, recordName(mLayer).c_str());
            mLayer = byName.isNull() ? target->clayer() : byName;
        }
        if (mLinetype.database() != target) {
            const TsDbObjectId byName = DbUtil::findLinetypeTableRecord(target, recordName(mLinetype).c_str());
            mLinetype = byName.isNull() ? target->byLayerLinetype() : byName;
        }
        if (xref && unprefixed)
            target->restoreForwardingXrefSymbols();
    }
    mColorIndex = entity->colorIndex();
    mLinetypeScale = entity->linetypeScale();
    mVisibility = 0;
    return 0;
}

int TsFwEntityInfo::restore(TsDbEntity* entity) const
{
    constexpr int kFailed = 5000;
    // Stops at the first setter that fails; properties already set stay set.
    if (entity->setColorIndex(mColorIndex, true) != Tsrn::eOk ||
        entity->setLinetypeScale(mLinetypeScale, true) != Tsrn::eOk ||
        entity->setVisibility(mVisibility ? TsDb::kInvisible : TsDb::kVisible, true) != Tsrn::eOk)
        return kFailed;
    // A null id, as in a record never captured, leaves the entity's own linetype or layer alone.
    if (!mLinetype.isNull() && entity->setLinetype(mLinetype, true) != Tsrn::eOk)
        return kFailed;
    if (!mLayer.isNull() && entity->setLayer(mLayer, true) != Tsrn::eOk)
        return kFailed;
    return 0;
}

Tsrn::ErrorStatus TsFwEntityInfo::dwgOutFields(TsDbDwgFiler* filer) const
{
    // dwgInFields reads the fields in this same order and width. The cast is undone there: -1 is
    // filed as 65535 and comes back as -1.
    filer->writeUInt16(static_cast<std::uint16_t>(mColorIndex));
    filer->writeHardPointerId(mLayer);
    filer->writeHardPointerId(mLinetype);
    filer->writeDouble(mLinetypeScale);
    filer->writeUInt8(mVisibility == 1 ? 1 : 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwEntityInfo::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion&)
{
    std::uint16_t color = 0;
    TsDbHardPointerId layer, linetype;
    double scale = 1.0;
    std::uint8_t visibility = 0;
    filer->readUInt16(&color);
    filer->readHardPointerId(&layer);
    filer->readHardPointerId(&linetype);
    filer->readDouble(&scale);
    filer->readUInt8(&visibility);
    // Everything is read into locals first, so a failed read or a scale that is not finite leaves
    // the record unchanged.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (!std::isfinite(scale)) {
        // The filer gets the error too, so that a caller who checks only its status sees the
        // failure.
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    mColorIndex = static_cast<short>(color);
    mLayer = layer;
    mLinetype = linetype;
    mLinetypeScale = scale;
    mVisibility = visibility != 0 ? 1 : 0;
    return Tsrn::eOk;
}

void TsFwEntityInfo::getHardPointersForWblockClone(std::vector<TsDbObjectId>& ids) const
{
    for (const TsDbObjectId& id : {mLayer, mLinetype})
        if (!id.isNull() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
}
