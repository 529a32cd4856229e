/*
 * A half line that stores its start and direction in the base class's members and narrows the
 * interval to one bound, at parameter 0.
 */
#pragma once
#include <tsge/TsGeLinearEnt3d.h>

// Half line from its base point along its direction, parameter in [0, inf).
class TsGeRay3d : public TsGeLinearEnt3d {
public:
    TsGeRay3d() = default;
    TsGeRay3d(const TsGePoint3d& point, const TsGeVector3d& vect) { set(point, vect); }
    TsGeRay3d(const TsGePoint3d& p1, const TsGePoint3d& p2) { set(p1, p2); }

    TsGe::EntityId type() const override { return TsGe::kRay3d; }
    bool isKindOf(TsGe::EntityId id) const override { return id == TsGe::kRay3d || TsGeLinearEnt3d::isKindOf(id); }
    TsGeEntity3d* copy() const override { return new TsGeRay3d(*this); }
    void getInterval(TsGeInterval& interval) const override { interval.set(true, 0.0); }
    TsGeCurve3d& reverseParam() override { mDir = -mDir; return *this; }

    // The direction is stored as given, without normalising.
    TsGeRay3d& set(const TsGePoint3d& point, const TsGeVector3d& vect) { mPoint = point; mDir = vect; return *this; }
    // Coinciding points leave a zero direction, which is not rejected here.
    TsGeRay3d& set(const TsGePoint3d& p1, const TsGePoint3d& p2) { mPoint = p1; mDir = p2 - p1; return *this; }
};
