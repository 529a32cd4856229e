#pragma once
// The module's common programming interface object: what modules that do not
// link against the modeller (drawing views, annotation, browser, automation)
// ask about the entities of a drawing. Cut lines, break lines and cosmetic
// threads come with their feature kinds; until then their operations answer as
// the library's base does (not offered).
#include <vmekcom/FormwellComApi.h>

class FwComApi : public FormwellComApi {
public:
    FwComApi() = default;
    ~FwComApi() override = default;

    int isEntityType(const TsRxObject* object, ComEntityType kind) override;
    const char* entityTypeName(ComEntityType kind) override;
    int hasValidActivePart() override;
    int isInActivePart(const TsDbObjectId& object) override;
    int isActivePartPath(const TsDbObjectIdArray& path) override;
    int notifySpaceChanged() override;
    int setFeatureShown(TsDbObject* object, int show) override;
    void highlightFeature(const TsDbObjectId& object, int highlight) override;
    int isPartMirrored(TsDbObject* object) override;
    int transformMirroredPart(TsDbObject* object, const TsGeMatrix3d& transform) override;
};
