/*
 * Keeps the colour for suppressed features in the registry and in step with a layer, and works out
 * the colour of threads from property data. Reading the setting always yields an index from 1 to
 * 255, with 6 as the fallback. Storing a new one also recolours the suppressed-feature layer where
 * it exists. layerColour serves both jobs by reading a layer's index without keeping the record
 * open.
 */
#include "select/FwSuppressColor.h"

#include "app/TsFwAppl.h"

#include <kd/TsKdService.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsCmColor.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsRnCodes.h>

namespace FwSelect {
namespace {
constexpr const char* kSection = "FeatureSuppression";
constexpr const char* kValue = "DefaultSuppressColor";
constexpr int kThreadProperties = 4;

// The colour index of a layer record, or -1 when it cannot be read.
int layerColour(const TsDbObjectId& layer)
{
    TsDbLayerTableRecord* record = nullptr;
    if (layer.isNull() || tsdbOpenObject(record, layer, TsDb::kForRead) != Tsrn::eOk)
        return -1;
    const int colour = record->colorIndex();
    // The index is copied out first because the record must not be used once closed.
    record->close();
    return colour;
}
} // namespace

int getSuppressColor(int& colour, TsDbDatabase*)
{
    int v = 0;
    // A damaged setting is no colour index: the default stands.
    colour = TsMeRegistry::config(kSection).get(kValue, v) && v >= 1 && v <= 255 ? v : 6;
    return 0;
}

void setSuppressColor(int colour, bool regen, TsDbDatabase* db)
{
    if (db == nullptr)
        db = tsdbWorkingDatabase();
    if (colour < 1 || colour > 255)
        return;
    int current = 6;
    getSuppressColor(current, db);
    if (colour == current)
        return;
    // The setting is stored before the layer is looked up, so it holds even in a drawing without
    // that layer.
    TsMeRegistry::config(kSection).set(kValue, colour);
    const TsDbObjectId layer = db != nullptr ? DbUtil::findLayerTableRecord(db, TsFwAppl::TsFwSuppressedLayerName)
                                             : TsDbObjectId();
    // A layer already in this colour is left unopened for writing, and no regeneration follows.
    if (layer.isNull() || layerColour(layer) == colour)
        return;
    TsDbLayerTableRecord* record = nullptr;
    if (tsdbOpenObject(record, layer, TsDb::kForWrite) != Tsrn::eOk)
        return;
    record->setColorIndex(static_cast<short>(colour));
    record->close();
    if (regen)
        tsedCommand(TSRT_STR, "_.REGENALL", 0);
}

bool threadColorFromKdPropData(TsCmColor& colour)
{
    TsDbDatabase* db = TsMeService::currentDoc().workingDatabase();
    TsKdService* kd = TsKdService::service();
    KlvxKdObjPropData data;
    if (db == nullptr || kd == nullptr || !kd->getObjectProperties(kThreadProperties, data))
        return false;
    TsCmColor c(data.colour);
    // A by-layer colour is replaced by the layer's own index, so a layer of colour 3 gives 3. If
    // the layer cannot be read, the -1 is ignored and the colour stays by-layer.
    if (c.isByLayer() && !data.layer.empty()) {
        const int fromLayer = layerColour(DbUtil::findLayerTableRecord(db, data.layer.c_str()));
        if (fromLayer >= 0)
            c.setColorIndex(static_cast<short>(fromLayer));
    }
    colour = c;
    return true;
}
} // namespace FwSelect
