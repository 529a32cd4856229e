#pragma once
// A spline of the part's own body in a sketch, through a dependency id (a
// spline id or a plain curve id). Nothing is cached but the model-to-sketch
// matrix of the last refresh: every query evaluates the model curve through
// it. Without a curve (id excluded, unresolved or of another kind) the record
// answers neutrally: origin points, zero parameters and derivatives, unbounded,
// and handed to the solver as a line.
#include "sketch/TsFwVirtualDepId.h"
#include "sketch/TsFwVirtualSpline.h"

#include <memory>

class TsFwVirtualSplineDepId : public TsFwDepIdBound<TsFwVirtualSpline> {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwVirtualSplineDepId);

    TsFwVirtualSplineDepId() = default;
    explicit TsFwVirtualSplineDepId(const TsFwDepRefId& id) { mId = id; }

    // Keeps the matrix; nothing is computed. 1.
    int initCache(const TsGeMatrix3d& modelToSketch, const TsGeMatrix3d&) override;
    int transform(const TsGeMatrix3d&) override { return 0; }
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;

    int isBounded() const override;
    TsGePoint3d startPoint() const override { return pointAtParam(startParam()); }
    TsGePoint3d endPoint() const override { return pointAtParam(endParam()); }
    TsGePoint3d midPoint() const override { return pointAtParam((startParam() + endParam()) * 0.5); }
    TsGePoint3d project(const TsGePoint3d& p) const override;
    double paramAtPoint(const TsGePoint3d& p) const override;
    TsGePoint3d pointAtParam(double t) const override;
    TsGeVector3d firstDeriv(double t) const override;
    TsGeVector3d secondDeriv(double t) const override;
    double startParam() const override;
    double endParam() const override;
    // A copy of the model curve taken through the matrix and moved along z
    // so that it starts on the sketch plane; null without a curve.
    curve* pMakeAcisCurve() const override;
    int treatAsPolyline() const override;
    const TsGeMatrix3d& modelToSketch() const { return mMatrix; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    // A copy of the model curve (model coordinates), or null.
    std::unique_ptr<curve> modelCurve() const;

    TsGeMatrix3d mMatrix;
};
