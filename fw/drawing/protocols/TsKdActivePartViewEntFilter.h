#pragma once
// The view filter of a drawing view that shows one part occurrence: the drawing's
// active part when the view was made, in the part's own coordinates. Picks, planes
// and axes given in model space are moved into the part's coordinates through the
// inverse of the occurrence's transform. Filed with the drawing.
#include "app/FwRxClass.h"
#include "part/TsFwPartInstance.h"

#include <kd/TsKdViewEntityFilter.h>

class TsKdActivePartViewEntFilter : public TsKdViewEntityFilter {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsKdActivePartViewEntFilter);

    TsKdActivePartViewEntFilter() = default;
    // That part at top level (its id alone as the path).
    explicit TsKdActivePartViewEntFilter(const DbRef<TsFwPart>& part);
    TsKdActivePartViewEntFilter(const TsKdActivePartViewEntFilter& other);
    TsKdActivePartViewEntFilter& operator=(const TsKdActivePartViewEntFilter& other);
    ~TsKdActivePartViewEntFilter() override = default;

    void preCreateViewEntities() override;
    // The current drawing's active part occurrence (a message when there is none).
    void createViewEntities(std::vector<TsDbObjectId>& out) override;
    void postCreateViewEntities() override;
    void updateViewEntities(std::vector<TsDbObjectId>& out) const override;
    int filterKind() const override { return kActivePart; }
    // Exactly one part; otherwise 1000 and nothing changes.
    int setViewEntities(const std::vector<TsDbObjectId>& in, std::vector<TsDbObjectId>& out) override;
    bool adjustTransformRequired() const override;
    TsGeMatrix3d adjustTransform() override;
    void adjustPlane(TsGePlane& plane) override;
    void adjustAxis(TsGeLine3d& axis) override;
    void pofRestructureKLV4(const TsDbObjectId& first, const TsDbObjectId& second) override;
    void adjustPicklist(TsFwPickList& picks) override;
    void adjustSelection(CI_Selection*& selection) override;
    void adjustSubentPath(TsDbFullSubentPath& path) override;
    int validateFaceOrDatumPlane(const TsFwPickList& picks) const override;
    int validateAxis(const TsFwPickList& picks) const override;
    void list() const override;

    const TsFwPartInstance& instance() const { return mInstance; }
    bool prepared() const { return mPrepared != 0; }

    // Cloned only where the drawing manager allows deep clones in this drawing.
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    // Nothing when the id map holds this filter already.
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary = 1) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    // The inverse of the occurrence's cached transform.
    TsGeMatrix3d toPart() const;

    TsFwPartInstance mInstance;
    // Not filed: set between pre- and post-creation while the assembly modeller prepared.
    std::int32_t mPrepared = 0;
};
