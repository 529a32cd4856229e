#pragma once
#include <tsge/TsGeCurve3d.h>

class TsGeLinearEnt3d;
class TsGePlane;

// Circular arc: points center + radius (cos t refVec + sin t (normal x refVec)) for t in
// [startAng, endAng]; angles grow counter-clockwise about the normal.
class TsGeCircArc3d : public TsGeCurve3d {
public:
    TsGeCircArc3d();
    // Full circle; the reference vector is the normal's perpVector.
    TsGeCircArc3d(const TsGePoint3d& center, const TsGeVector3d& normal, double radius);
    TsGeCircArc3d(const TsGePoint3d& center, const TsGeVector3d& normal, const TsGeVector3d& refVec, double radius,
                  double startAngle = 0.0, double endAngle = 6.283185307179586);
    // Arc through three points.
    TsGeCircArc3d(const TsGePoint3d& start, const TsGePoint3d& point, const TsGePoint3d& end);

    TsGe::EntityId type() const override { return TsGe::kCircArc3d; }
    bool isKindOf(TsGe::EntityId id) const override { return id == TsGe::kCircArc3d || TsGeCurve3d::isKindOf(id); }
    TsGeEntity3d* copy() const override { return new TsGeCircArc3d(*this); }

    TsGePoint3d center() const { return mCenter; }
    TsGeVector3d normal() const { return mNormal; }
    TsGeVector3d refVec() const { return mRef; }
    double radius() const { return mRadius; }
    double startAng() const { return mStart; }
    double endAng() const { return mEnd; }
    TsGePoint3d startPoint() const { return evalPoint(mStart); }
    TsGePoint3d endPoint() const { return evalPoint(mEnd); }
    void getPlane(TsGePlane& plane) const;

    TsGeCircArc3d& set(const TsGePoint3d& center, const TsGeVector3d& normal, double radius);
    TsGeCircArc3d& set(const TsGePoint3d& center, const TsGeVector3d& normal, const TsGeVector3d& refVec, double radius,
                       double startAngle, double endAngle);
    // False (arc unchanged) for collinear or coincident points.
    bool set(const TsGePoint3d& start, const TsGePoint3d& point, const TsGePoint3d& end);
    TsGeCircArc3d& setCenter(const TsGePoint3d& c) { mCenter = c; return *this; }
    TsGeCircArc3d& setAxes(const TsGeVector3d& normal, const TsGeVector3d& refVec);
    TsGeCircArc3d& setRadius(double r) { mRadius = r; return *this; }
    // The end angle is brought above the start angle (by whole turns) when needed.
    TsGeCircArc3d& setAngles(double startAngle, double endAngle);

    bool isFullCircle() const;
    void getInterval(TsGeInterval& interval) const override { interval.set(mStart, mEnd); }
    TsGePoint3d evalPoint(double param) const override;
    TsGePoint3d evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const override;
    TsGeCurve3d& reverseParam() override;
    TsGeCircArc3d& transformBy(const TsGeMatrix3d& m) override;
    double paramOf(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const override;
    double length(double fromParam, double toParam, double tol = 1e-8) const override;
    using TsGeCurve3d::length;
    double paramAtLength(double datumParam, double length, bool posParamDir = true, double tol = 1e-8) const override;
    bool isClosed(const TsGeTol& tol = TsGeContext::gTol) const override;
    bool isPeriodic(double& period) const override;
    bool isPlanar(TsGePlane& plane, const TsGeTol& tol = TsGeContext::gTol) const override;

    // Intersections within both curves' intervals; numInt is 0, 1 or 2.
    bool intersectWith(const TsGeLinearEnt3d& line, int& numInt, TsGePoint3d& p1, TsGePoint3d& p2,
                       const TsGeTol& tol = TsGeContext::gTol) const;
    bool intersectWith(const TsGeCircArc3d& arc, int& numInt, TsGePoint3d& p1, TsGePoint3d& p2,
                       const TsGeTol& tol = TsGeContext::gTol) const;

private:
    // Angle of p about the normal from the reference vector, brought into [start, start + 2pi).
    double angleOf(const TsGePoint3d& p) const;
    bool containsAngle(double a, const TsGeTol& tol, double& inInterval) const;
    // Intersections of the full circles (no interval test).
    void circleHits(const TsGeLinearEnt3d& line, std::vector<TsGePoint3d>& hits, const TsGeTol& tol) const;

    TsGePoint3d mCenter;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    TsGeVector3d mRef{1.0, 0.0, 0.0};
    double mRadius = 1.0;
    double mStart = 0.0;
    double mEnd = 6.283185307179586;
};
