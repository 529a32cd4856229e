#pragma once
// Elliptical sketch geometry: P(t) = centre + cos t axis + sin t ratio (normal x axis).
// The solver does not keep the first radius the larger one, so the ratio may
// exceed 1 (the axis then lies along the minor axis); every operation works in
// both cases. An elliptical arc runs counter-clockwise about the normal from
// its start point to its end point, its only bounds.
#include "sketch/TsFwVirtualCurve.h"

class TsFwVirtualEllipse : public TsFwVirtualCurve {
    FW_DECLARE_MEMBERS(TsFwVirtualEllipse);

    TsFwVirtualEllipse() = default;
    TsFwVirtualEllipse(const TsGePoint3d& centre, const TsGeVector3d& normal, const TsGeVector3d& axis, double ratio)
        : mCenter(centre), mNormal(normal), mAxis(axis), mRatio(ratio)
    {}

    int isBounded() const override { return 0; }
    TsGePoint3d centerPoint() const override { return mCenter; }
    TsGeVector3d normal() const override { return mNormal; }
    TsGeVector3d majorAxis() const { return mAxis; }
    double radiusRatio() const { return mRatio; }
    void setCenterPoint(const TsGePoint3d& p) override;
    void setNormal(const TsGeVector3d& n) override;
    // The second radius stays: ratio := ratio |old axis| / |v|.
    void setMajorAxis(const TsGeVector3d& v);
    void setRadiusRatio(double r);

    TsGePoint3d pointAtParam(double t) const override { return pointOn(mCenter, mNormal, mAxis, mRatio, t); }
    // Above 0, at most 2pi: a point on the axis direction answers 2pi.
    double paramAtPoint(const TsGePoint3d& p) const override { return paramOn(mCenter, mNormal, mAxis, mRatio, p); }
    // The same on any ellipse.
    static TsGePoint3d pointOn(const TsGePoint3d& c, const TsGeVector3d& n, const TsGeVector3d& a, double r, double t);
    static double paramOn(const TsGePoint3d& c, const TsGeVector3d& n, const TsGeVector3d& a, double r,
                          const TsGePoint3d& p);
    TsGePoint3d project(const TsGePoint3d& p) const override;
    // The perimeter, whatever the points.
    double arcLength(const TsGePoint3d* p1, const TsGePoint3d* p2) const override;
    int transform(const TsGeMatrix3d& m) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // Non-finite values, a zero axis or normal, or a zero second radius are
    // broken. A ratio above 1 is sound: the solver leaves ellipses so.
    bool auditNode() override;

    // The definition a host ellipse accepts (ratio at most 1): axis and ratio.
    void hostDefinition(TsGeVector3d& axis, double& ratio) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Length along the curve between two parameters (s < e or across 2pi).
    double lengthBetween(double s, double e) const;
    void setCache(const TsGePoint3d& c, const TsGeVector3d& n, const TsGeVector3d& a, double r)
    {
        mCenter = c;
        mNormal = n;
        mAxis = a;
        mRatio = r;
    }

private:
    TsGePoint3d mCenter;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    TsGeVector3d mAxis{1.0, 0.0, 0.0};
    double mRatio = 1.0;
};

class TsFwVirtualBoundedEllipse : public TsFwVirtualEllipse {
    FW_DECLARE_MEMBERS(TsFwVirtualBoundedEllipse);

    TsFwVirtualBoundedEllipse() = default;
    TsFwVirtualBoundedEllipse(const TsGePoint3d& centre, const TsGeVector3d& normal, const TsGeVector3d& axis,
                              double ratio, const TsGePoint3d& start, const TsGePoint3d& end)
        : TsFwVirtualEllipse(centre, normal, axis, ratio), mStart(start), mEnd(end)
    {}

    int isBounded() const override { return 1; }
    TsGePoint3d startPoint() const override { return mStart; }
    TsGePoint3d endPoint() const override { return mEnd; }
    TsGePoint3d midPoint() const override;
    void setStartPoint(const TsGePoint3d& p) override;
    void setEndPoint(const TsGePoint3d& p) override;
    double arcLength(const TsGePoint3d* p1, const TsGePoint3d* p2) const override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // Also broken: an arc of zero sweep.
    bool auditNode() override;
    // The host definition of the arc: axis, ratio and the parameters of the
    // two ends against it.
    void getPerpendicularDefinition(TsGeVector3d& axis, double& ratio, double& startParam, double& endParam) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    void setEnds(const TsGePoint3d& start, const TsGePoint3d& end)
    {
        mStart = start;
        mEnd = end;
    }

private:
    TsGePoint3d mStart;
    TsGePoint3d mEnd;
};
