#pragma once
// Points that sketch dimensions need and no host entity stands for: the origin
// of a sketch's ordinate dimensions and the mirror point of a linear diameter
// dimension. Neither has a host binding or a construction state.
#include "sketch/TsFwVirtualPoint.h"

class TsFwConstrainedPoint;

// What both points answer alike: no origin, never construction or read-only,
// nothing to place, draw, read or write back.
class TsFwDimensionHelperPoint : public TsFwVirtualPoint {
public:
    const TsFwGeometryID& getGeometryID() const override;
    int isConstruction() const override { return 0; }
    int transform(const TsGeMatrix3d&) override { return 1; }
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override {}
    int initCache(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override { return 1; }
    Fw::Status sketchCreate(const TsDbObjectId&) override { return Fw::eOk; }

protected:
    // The own field goes to the file, undo, id and purge filers.
    static bool filesHelperField(const TsDbDwgFiler* filer);
};

// The origin of ordinate dimensions: answers wherever the group's datum point
// (the constrained point it refers to) is solved to; it has no position itself.
class TsFwOrdinateOriginPoint : public TsFwDimensionHelperPoint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwOrdinateOriginPoint);

    TsFwOrdinateOriginPoint() = default;
    explicit TsFwOrdinateOriginPoint(const DbRef<TsFwConstrainedPoint>& point);

    DbRef<TsFwConstrainedPoint>& refConstrainedPoint() { return mPoint; }
    const DbRef<TsFwConstrainedPoint>& refConstrainedPoint() const { return mPoint; }

    // The origin while the reference is null.
    TsGePoint3d thePoint() const override;
    Tsrn::ErrorStatus setPoint(const TsGePoint3d&) override { return Tsrn::eOk; }
    // False when the referenced point was not copied and still lives.
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRef<TsFwConstrainedPoint> mPoint;
};

// The mirror point of a linear diameter dimension; the solver moves it.
class TsFwLinearDiaSymmetryPoint : public TsFwDimensionHelperPoint {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwLinearDiaSymmetryPoint);

    TsFwLinearDiaSymmetryPoint() = default;
    explicit TsFwLinearDiaSymmetryPoint(const TsGePoint3d& p) : mPoint(p) {}

    TsGePoint3d thePoint() const override { return mPoint; }
    // Flattened onto the sketch plane; the caller has the record open for write.
    Tsrn::ErrorStatus setPoint(const TsGePoint3d& p) override;
    int replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsGePoint3d mPoint;
};
