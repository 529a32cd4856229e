#pragma once
// A feature's own graphic in the drawing (work planes, axes and points, 3D paths,
// threads, text profiles): a host entity that points back to its feature. Hiding
// or showing it hides or shows the feature; the host's erase goes through the
// feature's part, which may refuse it (105) or erase the whole part. The feature
// erases its display itself by setting the erase-programmatically flag first.
#include "app/FwRxClass.h"
#include "feature/TsFwFeature.h"

#include <tsdb/entities/TsDbEntity.h>

class TsFwFeatureDisplay : public TsDbEntity {
    FW_DECLARE_MEMBERS(TsFwFeatureDisplay);

    TsFwFeatureDisplay() = default;
    // With visible 0 the display starts invisible.
    TsFwFeatureDisplay(const DbRef__TsFwFeature& feature, int visible);
    TsFwFeatureDisplay(const TsFwFeatureDisplay& other);
    ~TsFwFeatureDisplay() override = default;

    const DbRef__TsFwFeature& feature() const { return mFeature; }
    void setFeature(const DbRef__TsFwFeature& feature);
    int eraseProgrammatically() const { return mEraseProgrammatically; }
    void setEraseProgrammatically(int on);

    int isVisible() const { return visibility() == TsDb::kVisible ? 1 : 0; }
    // The display's visibility, or for a sketched work point the feature's own;
    // the application hears of the feature's change.
    void makeVisible();
    void makeInvisible();
    // Opens the display for write, so that the host draws it again when it is closed.
    void refresh();

    Tsrn::ErrorStatus copyFrom(const TsRxObject* other) override;
    std::uint32_t setAttributes(TsGiDrawableTraits* traits) const override;
    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& points, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus getSubentPathsAtGsMarker(TsDb::SubentType type, std::intptr_t gsMark, const TsGePoint3d& pick,
                                               const TsGeMatrix3d& viewXform, int& numPaths,
                                               TsDbFullSubentPath*& paths, int numInserts = 0,
                                               const TsDbObjectId* entityAndInsertStack = nullptr) const override;
    TsDbEntity* subentPtr(const TsDbFullSubentPath& path) const override;
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The "nearest" snaps of what the display draws: the point of each drawn
    // segment closest to the pick, so that a pick along any view finds the line
    // under it. Other modes give none.
    Tsrn::ErrorStatus drawnSnapPoints(TsDb::OsnapMode mode, const TsGePoint3d& pickPoint,
                                      std::vector<TsGePoint3d>& snapPoints) const;

private:
    void setShown(bool shown);

    DbRef__TsFwFeature mFeature;
    int mEraseProgrammatically = 0;
};
