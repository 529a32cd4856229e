/*
 * Limits the shared point-and-vector line to parameters 0 to 1, with the vector spanning the full
 * segment. Base class methods pick up the limits through getInterval(), so projections stop at the
 * ends.
 */
#pragma once
#include <tsge/TsGeLinearEnt3d.h>

// Bounded line from startPoint (parameter 0) to endPoint (parameter 1).
class TsGeLineSeg3d : public TsGeLinearEnt3d {
public:
    TsGeLineSeg3d() = default;
    TsGeLineSeg3d(const TsGePoint3d& start, const TsGePoint3d& end) { set(start, end); }
    TsGeLineSeg3d(const TsGePoint3d& start, const TsGeVector3d& vect) { set(start, vect); }

    TsGe::EntityId type() const override { return TsGe::kLineSeg3d; }
    bool isKindOf(TsGe::EntityId id) const override { return id == TsGe::kLineSeg3d || TsGeLinearEnt3d::isKindOf(id); }
    TsGeEntity3d* copy() const override { return new TsGeLineSeg3d(*this); }
    void getInterval(TsGeInterval& interval) const override { interval.set(0.0, 1.0); }
    // The point must move first, while mDir still leads to the old end. From 2 with vector 3, the
    // start becomes 5 and the vector -3.
    TsGeCurve3d& reverseParam() override { mPoint = mPoint + mDir; mDir = -mDir; return *this; }

    TsGeLineSeg3d& set(const TsGePoint3d& start, const TsGePoint3d& end) { mPoint = start; mDir = end - start; return *this; }
    TsGeLineSeg3d& set(const TsGePoint3d& start, const TsGeVector3d& vect) { mPoint = start; mDir = vect; return *this; }

    TsGePoint3d startPoint() const { return mPoint; }
    TsGePoint3d endPoint() const { return mPoint + mDir; }
    TsGePoint3d midPoint() const { return mPoint + mDir * 0.5; }
    // This overload would hide the base class versions, hence the using declaration that follows.
    double length() const { return mDir.length(); }
    using TsGeLinearEnt3d::length;
    // Holds even for a segment of zero length.
    bool isClosed(const TsGeTol& = TsGeContext::gTol) const override { return false; }
    // Bisector plane of the segment.
    void getBisector(TsGePlane& plane) const;
};
