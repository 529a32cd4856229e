#pragma once
// Spline sketch geometry. A spline record answers the curve queries of the
// solver and the profiles through a kernel curve made from its shape.
//  - TsFwVirtualSpline: the questions every spline answers (derivatives,
//    parameter range, kernel curve).
//  - TsFwVirtualBoundedSpline: a spline kept as a representation (fit points
//    with end handles, or the NURBS definition) in sketch coordinates. Its
//    points are the corners of an open polygon whose sides are numbered from 1
//    (segment k runs from point k-1 to point k); the points change only through
//    the segment setters, transform and the representation's own reading.
#include "sketch/TsFwSplineRepresentation.h"
#include "sketch/TsFwVirtualCurve.h"

#include <memory>

class curve;

class TsFwVirtualSpline : public TsFwVirtualCurve {
    FW_DECLARE_MEMBERS(TsFwVirtualSpline);

    virtual TsGeVector3d firstDeriv(double t) const = 0;
    virtual TsGeVector3d secondDeriv(double t) const = 0;
    virtual double startParam() const = 0;
    virtual double endParam() const = 0;
    // The kernel curve in sketch coordinates: while mbInternalUseCurve is 1 the
    // record's own cached curve (the record keeps it), else a new curve the
    // caller owns. Null when none can be made.
    virtual curve* pMakeAcisCurve() const = 0;
    // Nonzero: a node built on this record hands it to the solver as a line
    // from its start to its end point.
    virtual int treatAsPolyline() const { return 0; }

    static int mbInternalUseCurve;
};

class TsFwVirtualBoundedSpline : public TsFwVirtualSpline {
    FW_DECLARE_MEMBERS(TsFwVirtualBoundedSpline);

    TsFwVirtualBoundedSpline() = default;
    ~TsFwVirtualBoundedSpline() override;
    TsFwVirtualBoundedSpline(const TsFwVirtualBoundedSpline&) = delete;
    TsFwVirtualBoundedSpline& operator=(const TsFwVirtualBoundedSpline&) = delete;

    virtual int isConsistentRepresentation(const TsGeMatrix3d&) const { return 1; }
    // Whether the record can follow a reshaped host by itself; it cannot.
    virtual bool morph() { return false; }
    int treatAsPolyline() const override { return 1; }

    int isBounded() const override { return 1; }
    // Fit-point: fit points first and last; control-point: the end control points.
    TsGePoint3d startPoint() const override;
    TsGePoint3d endPoint() const override;
    TsGePoint3d midPoint() const override;
    TsGePoint3d project(const TsGePoint3d& p) const override;
    double paramAtPoint(const TsGePoint3d& p) const override;
    TsGePoint3d pointAtParam(double t) const override;
    TsGeVector3d firstDeriv(double t) const override;
    TsGeVector3d secondDeriv(double t) const override;
    double startParam() const override { return paramAtPoint(startPoint()); }
    double endParam() const override { return paramAtPoint(endPoint()); }
    curve* pMakeAcisCurve() const override;
    // Difference of the parameters at the two points (start and end when a is null).
    double arcLength(const TsGePoint3d* a, const TsGePoint3d* b) const override;

    int getSegmentCount() const;
    TsGePoint3d getSegmentStart(int k) const;
    TsGePoint3d getSegmentEnd(int k) const;
    // No refit and no range check beyond refusing an index outside the polygon.
    void setSegmentStart(int k, const TsGePoint3d& p);
    void setSegmentEnd(int k, const TsGePoint3d& p);
    bool getManipulatorPoints(std::vector<TsGePoint3d>& out, const TsGeMatrix3d& m) const;
    void swapRepresentations(TsFwVirtualBoundedSpline& other);
    // The base copy, then copies of the representation and its snapshot.
    Tsrn::ErrorStatus copyFields(TsFwVirtualBoundedSpline* target) const;
    int transform(const TsGeMatrix3d& m) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;
    // Broken: no representation, or points that are not finite.
    bool auditNode() override;

    const TsFwSplineRepresentation* representation() const { return mRep.get(); }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    void setRepresentation(std::unique_ptr<TsFwSplineRepresentation> rep);
    TsFwSplineRepresentation* ownRepresentation() { return mRep.get(); }

private:
    const std::vector<TsGePoint3d>* definingPoints() const { return mRep ? &mRep->points() : nullptr; }
    // The cached curve, rebuilt when the representation left the snapshot behind.
    const curve* internalCurve() const;
    void dropCache() const;

    mutable curve* mCurve = nullptr;
    std::unique_ptr<TsFwSplineRepresentation> mRep;
    mutable std::unique_ptr<TsFwSplineRepresentation> mSnapshot;
};
