/*
 * Declares a point entity that keeps a position, a thickness, a normal and a rotation angle in
 * private fields, read through const getters and changed through setters that return an error
 * status. The overrides cover drawing, grips, snaps, transforms, extents, listing and filing.
 */
#pragma once
#include <tsdb/entities/TsDbEntity.h>

// Point entity.
class TsDbPoint : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsDbPoint);

    TsDbPoint();
    // Explicit, so a bare TsGePoint3d is never turned into a new entity by implicit conversion.
    explicit TsDbPoint(const TsGePoint3d& position);

    TsGePoint3d position() const;
    Tsrn::ErrorStatus setPosition(const TsGePoint3d& p);
    double thickness() const;
    Tsrn::ErrorStatus setThickness(double t);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    double ecsRotation() const;
    Tsrn::ErrorStatus setEcsRotation(double a);

    bool worldDraw(TsGiWorldDraw* wd) const override;
    // An override hides the base overloads of the same name, so the using declaration after it is
    // needed to keep them callable on a TsDbPoint.
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbEntity::getGripPoints;
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                     const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                     std::vector<int>& geomIds) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;

private:
    TsGePoint3d mPosition;
    double mThickness = 0.0;
    // Starts as the unit Z vector, so a default-built point never has a zero-length normal.
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    double mEcsRotation = 0.0;
};
