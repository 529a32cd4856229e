#pragma once
#include <tsdb/entities/TsDbEntity.h>
#include <tsge/TsGeScale3d.h>

// Insert of a block: the block's entities drawn through the block transform
// (position, normal, rotation about it, scale factors, and the block's base point).
class TsDbBlockReference : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsDbBlockReference);

    TsDbBlockReference();
    TsDbBlockReference(const TsGePoint3d& position, const TsDbObjectId& blockTableRecord);

    TsDbObjectId blockTableRecord() const;
    Tsrn::ErrorStatus setBlockTableRecord(const TsDbObjectId& id);
    TsGePoint3d position() const;
    Tsrn::ErrorStatus setPosition(const TsGePoint3d& p);
    TsGeScale3d scaleFactors() const;
    // eInvalidInput for a zero factor.
    Tsrn::ErrorStatus setScaleFactors(const TsGeScale3d& s);
    double rotation() const;
    Tsrn::ErrorStatus setRotation(double angle);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    // Block coordinates to world coordinates.
    TsGeMatrix3d blockTransform() const;
    // eNotApplicable for a matrix that is not a scaled rotation (with mirror) and move.
    Tsrn::ErrorStatus setBlockTransform(const TsGeMatrix3d& m);

    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus explode(std::vector<TsDbEntity*>& entitySet) const override;
    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                     const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                     std::vector<int>& geomIds) const override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;
    Tsrn::ErrorStatus subClose() override;
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    // Tells the block record that this reference inserts it (or no longer does).
    bool registerWithBlock(const TsDbObjectId& block, bool add) const;
    TsGePoint3d blockOrigin() const;

    TsDbObjectId mBlock;
    TsGePoint3d mPosition;
    TsGeScale3d mScale;
    double mRotation = 0.0;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    bool mRegistered = false;
};
