#pragma once
// Circular sketch geometry: the full circle (its carrier) and the arc, whose
// extent is given by its two stored points alone; it runs counter-clockwise
// about the normal from start to end. Angles run from the normal's
// perpendicular vector (the arbitrary-axis rule), as host arcs measure them.
#include "sketch/TsFwVirtualCurve.h"

#include <tsge/TsGeCircArc3d.h>

class TsFwVirtualCircle : public TsFwVirtualCurve {
    FW_DECLARE_MEMBERS(TsFwVirtualCircle);

    TsFwVirtualCircle() = default;
    explicit TsFwVirtualCircle(const TsGeCircArc3d& arc) : mCenter(arc.center()), mNormal(arc.normal()), mRadius(arc.radius()) {}

    int isBounded() const override { return 0; }
    TsGePoint3d centerPoint() const override { return mCenter; }
    TsGeVector3d normal() const override { return mNormal; }
    double radius() const { return mRadius; }
    TsGeCircArc3d circArc() const;
    void setCenterPoint(const TsGePoint3d& p) override;
    void setRadius(double r);
    void setNormal(const TsGeVector3d& n) override;
    // Replaces the carrier; the caller has made the record writable.
    void setCircArc(const TsGeCircArc3d& arc);

    TsGePoint3d pointAtParam(double a) const override { return pointOn(circArc(), a); }
    // Above 0, at most 2pi: a point on the reference direction answers 2pi.
    double paramAtPoint(const TsGePoint3d& p) const override { return paramOn(circArc(), p); }
    // The same on any circle (only centre, normal and radius count).
    static TsGePoint3d pointOn(const TsGeCircArc3d& circle, double a);
    static double paramOn(const TsGeCircArc3d& circle, const TsGePoint3d& p);
    TsGePoint3d project(const TsGePoint3d& p) const override;
    // The full circumference, whatever the points.
    double arcLength(const TsGePoint3d* p1, const TsGePoint3d* p2) const override;
    int transform(const TsGeMatrix3d& m) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // Zero, negative or non-finite radius, a zero normal or coordinates beyond
    // any model are broken.
    bool auditNode() override;

    // Counter-clockwise angle, from 0 up to 2pi, from p1 to p2 about the normal (or
    // about their cross product when none is given).
    static double angleBetween(const TsGePoint3d& centre, const TsGePoint3d& p1, const TsGePoint3d& p2,
                               const TsGeVector3d* normal = nullptr);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsGePoint3d mCenter;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    double mRadius = 1.0;
};

class TsFwVirtualArc : public TsFwVirtualCircle {
    FW_DECLARE_MEMBERS(TsFwVirtualArc);

    TsFwVirtualArc() = default;
    TsFwVirtualArc(const TsGeCircArc3d& arc, const TsGePoint3d& start, const TsGePoint3d& end)
        : TsFwVirtualCircle(arc), mStart(start), mEnd(end)
    {}

    int isBounded() const override { return 1; }
    TsGePoint3d startPoint() const override { return mStart; }
    TsGePoint3d endPoint() const override { return mEnd; }
    TsGePoint3d midPoint() const override;
    void setStartPoint(const TsGePoint3d& p) override;
    void setEndPoint(const TsGePoint3d& p) override;
    // The true length along the arc: between the stored ends, or between p1
    // and p2 when both are given.
    double arcLength(const TsGePoint3d* p1, const TsGePoint3d* p2) const override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // Also broken: an arc of zero sweep.
    bool auditNode() override;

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
