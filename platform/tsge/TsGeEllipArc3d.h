/*
 * Declares an elliptical arc that answers evaluation, closure and planarity exactly, while closest
 * points, arc length and sampling stay with the numeric algorithms of TsGeCurve3d. A default arc
 * is a full unit circle about the default center, with its axes along x and y. Setters return the
 * arc itself so that calls can be chained, and each one changes only its own part of the state.
 */
#pragma once
#include <tsge/TsGeCurve3d.h>

class TsGeCircArc3d;
class TsGePlane;

// Elliptical arc: center + majorRadius cos t majorAxis + minorRadius sin t minorAxis for t in
// [startAng, endAng]; the axes are unit and perpendicular, normal = majorAxis x minorAxis.
class TsGeEllipArc3d : public TsGeCurve3d {
public:
    TsGeEllipArc3d() = default;
    explicit TsGeEllipArc3d(const TsGeCircArc3d& arc);
    // The default end is 2 pi written out to double precision, so an arc built without angles
    // passes the full-turn test of isPeriodic.
    TsGeEllipArc3d(const TsGePoint3d& center, const TsGeVector3d& majorAxis, const TsGeVector3d& minorAxis,
                   double majorRadius, double minorRadius, double startAngle = 0.0,
                   double endAngle = 6.283185307179586);

    TsGe::EntityId type() const override { return TsGe::kEllipArc3d; }
    // The test climbs the class chain, so kEllipArc3d, kCurve3d and kEntity3d are all answered
    // with true.
    bool isKindOf(TsGe::EntityId id) const override { return id == TsGe::kEllipArc3d || TsGeCurve3d::isKindOf(id); }
    // The copy is allocated with new and belongs to the caller.
    TsGeEntity3d* copy() const override { return new TsGeEllipArc3d(*this); }

    TsGePoint3d center() const { return mCenter; }
    TsGeVector3d majorAxis() const { return mMajor; }
    TsGeVector3d minorAxis() const { return mMinor; }
    // Derived on each call rather than stored, so it follows any change of the axes, including the
    // flip in reverseParam.
    TsGeVector3d normal() const { return mMajor.crossProduct(mMinor); }
    double majorRadius() const { return mMajorRadius; }
    double minorRadius() const { return mMinorRadius; }
    double startAng() const { return mStart; }
    double endAng() const { return mEnd; }
    TsGePoint3d startPoint() const { return evalPoint(mStart); }
    TsGePoint3d endPoint() const { return evalPoint(mEnd); }
    bool isCircular(const TsGeTol& tol = TsGeContext::gTol) const;
    void getPlane(TsGePlane& plane) const;

    TsGeEllipArc3d& set(const TsGePoint3d& center, const TsGeVector3d& majorAxis, const TsGeVector3d& minorAxis,
                        double majorRadius, double minorRadius, double startAngle = 0.0,
                        double endAngle = 6.283185307179586);
    TsGeEllipArc3d& set(const TsGeCircArc3d& arc);
    TsGeEllipArc3d& setCenter(const TsGePoint3d& c) { mCenter = c; return *this; }
    TsGeEllipArc3d& setAxes(const TsGeVector3d& majorAxis, const TsGeVector3d& minorAxis);
    // The radii are not put in order here, so the minor one may exceed the major one; transformBy
    // is what sorts them again.
    TsGeEllipArc3d& setMajorRadius(double r) { mMajorRadius = r; return *this; }
    TsGeEllipArc3d& setMinorRadius(double r) { mMinorRadius = r; return *this; }
    TsGeEllipArc3d& setAngles(double startAngle, double endAngle);

    // This declaration hides the base overload that also returns the end points; reach that one
    // through a TsGeCurve3d reference.
    void getInterval(TsGeInterval& interval) const override { interval.set(mStart, mEnd); }
    TsGePoint3d evalPoint(double param) const override;
    TsGePoint3d evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const override;
    TsGeCurve3d& reverseParam() override;
    // Exact for any affine map: the images of the axes are conjugate semi-diameters,
    // from which the new principal axes and the parameter shift follow.
    TsGeEllipArc3d& transformBy(const TsGeMatrix3d& m) override;
    bool isClosed(const TsGeTol& tol = TsGeContext::gTol) const override;
    bool isPeriodic(double& period) const override;
    bool isPlanar(TsGePlane& plane, const TsGeTol& tol = TsGeContext::gTol) const override;

private:
    TsGePoint3d mCenter;
    // Both axes must stay unit length and perpendicular, as evalPoint scales them by the radii
    // alone; change them through setAxes.
    TsGeVector3d mMajor{1.0, 0.0, 0.0};
    TsGeVector3d mMinor{0.0, 1.0, 0.0};
    double mMajorRadius = 1.0;
    double mMinorRadius = 1.0;
    // Angles are in radians, and setAngles keeps mEnd from falling below mStart.
    double mStart = 0.0;
    double mEnd = 6.283185307179586;
};
