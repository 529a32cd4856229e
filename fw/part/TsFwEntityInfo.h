#pragma once
// The common display properties of a host entity (colour, layer, linetype,
// linetype scale, visibility), captured so that an entity made again, or
// moved into another drawing, comes back looking the same. Filed inside the
// records that keep it.
#include "app/TsFwVersion.h"

#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

#include <vector>

class TsDbDatabase;
class TsDbDwgFiler;
class TsDbEntity;

class TsFwEntityInfo {
public:
    TsFwEntityInfo() = default;
    TsFwEntityInfo(const TsFwEntityInfo&) = default;
    TsFwEntityInfo& operator=(const TsFwEntityInfo&) = default;

    // Captures the entity's properties for the target drawing (the working
    // drawing of the entity's document without one); a layer or linetype
    // missing there is taken by name, else the current layer and the ByLayer
    // linetype. The visibility captured is always visible. Answers 0.
    int capture(const TsDbEntity* entity, TsDbDatabase* target = nullptr);
    // Applies the properties to the entity (open for write): 0, or 5000 when a
    // setter fails.
    int restore(TsDbEntity* entity) const;

    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    // Appends the layer and then the linetype (set ones not yet in the array).
    virtual void getHardPointersForWblockClone(std::vector<TsDbObjectId>& ids) const;

    short entColorIndex() const { return mColorIndex; }
    const TsDbObjectId& entLayerId() const { return mLayer; }
    const TsDbObjectId& entLinetypeId() const { return mLinetype; }
    double entLinetypeScale() const { return mLinetypeScale; }
    int entVisibility() const { return mVisibility; }
    // The layer a record of a copy moved into another layer keeps.
    void setEntLayerId(const TsDbObjectId& layer) { mLayer = layer; }

private:
    short mColorIndex = 0;
    TsDbObjectId mLayer;
    TsDbObjectId mLinetype;
    double mLinetypeScale = 1.0;
    int mVisibility = 0;
};
