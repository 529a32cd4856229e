#pragma once
#include <tsge/TsGeEntity3d.h>
#include <tsge/TsGeInterval.h>

#include <cstddef>
#include <vector>

class TsGePlane;
class TsGePointOnCurve3d;

// Base of parametric 3D curves. The generic algorithms here (closest points, length,
// sampling) are numeric; derived classes override them with exact forms where they have one.
class TsGeCurve3d : public TsGeEntity3d {
public:
    bool isKindOf(TsGe::EntityId id) const override { return id == TsGe::kCurve3d || TsGeEntity3d::isKindOf(id); }

    virtual void getInterval(TsGeInterval& interval) const = 0;
    void getInterval(TsGeInterval& interval, TsGePoint3d& start, TsGePoint3d& end) const;
    // The point alone; the default evaluates without derivatives.
    virtual TsGePoint3d evalPoint(double param) const;
    // derivatives[i] receives the (i+1)-th derivative, for i < numDeriv.
    virtual TsGePoint3d evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const = 0;
    virtual TsGeCurve3d& reverseParam() = 0;

    // Parameter of the curve point closest to p.
    virtual double paramOf(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const;
    virtual TsGePoint3d closestPointTo(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const;
    // Closest pair of points between this curve and another; answers the one on this curve.
    virtual TsGePoint3d closestPointTo(const TsGeCurve3d& other, TsGePoint3d& pntOnOther,
                                       const TsGeTol& tol = TsGeContext::gTol) const;
    void getClosestPointTo(const TsGePoint3d& p, TsGePointOnCurve3d& pntOnCrv,
                           const TsGeTol& tol = TsGeContext::gTol) const;
    void getClosestPointTo(const TsGeCurve3d& other, TsGePointOnCurve3d& pntOnThis, TsGePointOnCurve3d& pntOnOther,
                           const TsGeTol& tol = TsGeContext::gTol) const;
    double distanceTo(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const;
    double distanceTo(const TsGeCurve3d& other, const TsGeTol& tol = TsGeContext::gTol) const;

    bool isOn(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const override;
    bool isOn(const TsGePoint3d& p, double& param, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isOn(double param, const TsGeTol& tol = TsGeContext::gTol) const;

    // Arc length between two parameters (the order does not matter).
    virtual double length(double fromParam, double toParam, double tol = 1e-8) const;
    double length() const;
    // Parameter at the given arc length from datumParam.
    virtual double paramAtLength(double datumParam, double length, bool posParamDir = true, double tol = 1e-8) const;

    virtual bool isClosed(const TsGeTol& tol = TsGeContext::gTol) const;
    virtual bool isPeriodic(double& period) const;
    bool hasStartPoint(TsGePoint3d& p) const;
    bool hasEndPoint(TsGePoint3d& p) const;
    // Plane of a planar curve; lines answer a plane through them.
    virtual bool isPlanar(TsGePlane& plane, const TsGeTol& tol = TsGeContext::gTol) const;

    // numSample points evenly spaced in parameter over the whole interval.
    void getSamplePoints(int numSample, std::vector<TsGePoint3d>& points) const;
    // Points whose chords stay within approxEps of the curve, with their parameters.
    virtual void getSamplePoints(double fromParam, double toParam, double approxEps, std::vector<TsGePoint3d>& points,
                                 std::vector<double>& params) const;

protected:
    // Parameters at which a generic search starts (spans of a spline, say).
    virtual int searchSamples() const { return 64; }
    double refineParam(const TsGePoint3d& p, double t, const TsGeInterval& iv) const;
};
