/*
 * Wraps a single point so that it can be handled through the common entity interface, with
 * copying, transforming and containment tests all passed on to the point.
 */
#pragma once
#include <tsge/TsGeEntity3d.h>

// A point as a geometric entity.
class TsGePosition3d : public TsGeEntity3d {
public:
    TsGePosition3d() = default;
    explicit TsGePosition3d(const TsGePoint3d& p) : mPoint(p) {}
    TsGe::EntityId type() const override { return TsGe::kPosition3d; }
    bool isKindOf(TsGe::EntityId id) const override
    {
        return id == TsGe::kPosition3d || id == TsGe::kPointEnt3d || TsGeEntity3d::isKindOf(id);
    }
    // The caller owns the new object.
    TsGeEntity3d* copy() const override { return new TsGePosition3d(*this); }
    TsGePosition3d& transformBy(const TsGeMatrix3d& m) override { mPoint.transformBy(m); return *this; }
    // A point entity contains just the places equal to it within the tolerance.
    bool isOn(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const override { return mPoint.isEqualTo(p, tol); }
    TsGePoint3d point3d() const { return mPoint; }
    TsGePosition3d& set(const TsGePoint3d& p) { mPoint = p; return *this; }

private:
    TsGePoint3d mPoint;
};
