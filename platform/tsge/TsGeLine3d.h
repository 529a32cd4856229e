/*
 * Gives the shared point-and-vector line an unbounded parameter range. Evaluation and projection
 * come from the base class, which reads that range through getInterval().
 */
#pragma once
#include <tsge/TsGeLinearEnt3d.h>

// Infinite line.
class TsGeLine3d : public TsGeLinearEnt3d {
public:
    TsGeLine3d() = default;
    TsGeLine3d(const TsGePoint3d& point, const TsGeVector3d& vect) { set(point, vect); }
    TsGeLine3d(const TsGePoint3d& p1, const TsGePoint3d& p2) { set(p1, p2); }

    static const TsGeLine3d kXAxis;
    static const TsGeLine3d kYAxis;
    static const TsGeLine3d kZAxis;

    TsGe::EntityId type() const override { return TsGe::kLine3d; }
    bool isKindOf(TsGe::EntityId id) const override { return id == TsGe::kLine3d || TsGeLinearEnt3d::isKindOf(id); }
    TsGeEntity3d* copy() const override { return new TsGeLine3d(*this); }
    void getInterval(TsGeInterval& interval) const override { interval.set(); }
    // The base point stays at parameter 0, so the point once at t is now at -t.
    TsGeCurve3d& reverseParam() override { mDir = -mDir; return *this; }

    TsGeLine3d& set(const TsGePoint3d& point, const TsGeVector3d& vect) { mPoint = point; mDir = vect; return *this; }
    // The vector isn't normalized: p1 sits at parameter 0 and p2 at parameter 1.
    TsGeLine3d& set(const TsGePoint3d& p1, const TsGePoint3d& p2) { mPoint = p1; mDir = p2 - p1; return *this; }
};
