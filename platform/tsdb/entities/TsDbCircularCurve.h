#pragma once
#include <tsdb/entities/TsDbCurve.h>

class TsDbDwgFiler;
class TsDbDxfFiler;

// Common part of circles and arcs: centre, radius, plane normal and thickness, with their
// access, similarity transforms, centre and quadrant snaps and the circle's filed fields.
// Not a registered class: circles and arcs register directly under the curve class.
class TsDbCircularCurve : public TsDbCurve {
public:
    TsGePoint3d center() const;
    Tsrn::ErrorStatus setCenter(const TsGePoint3d& c);
    double radius() const;
    // eInvalidInput for a radius that is not positive.
    Tsrn::ErrorStatus setRadius(double r);
    TsGeVector3d normal() const;
    // eInvalidInput for a zero normal.
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    double thickness() const;
    Tsrn::ErrorStatus setThickness(double t);

    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                     const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                     std::vector<int>& geomIds) const override;

protected:
    TsDbCircularCurve() = default;
    // A zero normal becomes +Z, a radius that is not positive 1.
    TsDbCircularCurve(const TsGePoint3d& center, const TsGeVector3d& normal, double radius);

    // Whether the curve passes through the circle's point at this angle (quadrant snaps).
    virtual bool spansAngle(double angle) const = 0;
    // Moves, rotates, mirrors and scales the circle (uniform scales only: false otherwise,
    // nothing changed).
    bool transformCircleBy(const TsGeMatrix3d& xform);
    // Centre, radius and normal in the binary format; sound when the radius is positive
    // and the normal is not zero.
    void dwgOutCircle(TsDbDwgFiler* filer) const;
    void dwgInCircle(TsDbDwgFiler* filer);
    bool circleIsSound() const;
    // The circle's subclass data in the exchange format.
    void dxfOutCircle(TsDbDxfFiler* filer) const;
    bool dxfInItem(const TsResBufItem& item) override;

    TsGePoint3d mCenter;
    double mRadius = 1.0;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    double mThickness = 0.0;
};
