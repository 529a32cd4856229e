/*
 * Declares a polyline entity that carries one of three types: simple, quadratic spline or cubic
 * spline. Its points belong to vertex objects handed over through appendVertex, and worldVertices
 * gives the base class the same points as plain coordinates. DWG data passes through a matching
 * pair of field methods, while DXF data is written in one call and read back one item at a time.
 */
#pragma once
#include <memory>
#include <tsdb/entities/TsDb3dPolylineVertex.h>
#include <tsdb/entities/TsDbHeavyPolyline.h>
#include <tsdb/entities/TsDbObjectIterator.h>

namespace TsDb {
enum Poly3dType { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
}

// Polyline of straight segments through world points kept as vertex objects.
class TsDb3dPolyline : public TsDbHeavyPolyline {
    TSRX_DECLARE_MEMBERS(TsDb3dPolyline);

    TsDb3dPolyline();
    TsDb3dPolyline(TsDb::Poly3dType type, const std::vector<TsGePoint3d>& vertices, bool closed = false);
    ~TsDb3dPolyline() override;

    TsDb::Poly3dType polyType() const;
    Tsrn::ErrorStatus setPolyType(TsDb::Poly3dType type);

    Tsrn::ErrorStatus appendVertex(TsDb3dPolylineVertex* vertex);
    // Same as the overload above, but also reports the id of the appended vertex through newId.
    Tsrn::ErrorStatus appendVertex(TsDbObjectId& newId, TsDb3dPolylineVertex* vertex);

    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;

private:
    std::vector<TsGePoint3d> worldVertices() const override;

    TsDb::Poly3dType mType = TsDb::k3dSimplePoly;
};
