#pragma once
#include <memory>
#include <tsdb/entities/TsDb2dVertex.h>
#include <tsdb/entities/TsDbHeavyPolyline.h>
#include <tsdb/entities/TsDbObjectIterator.h>

namespace TsDb {
enum Poly2dType { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };
}

// Polyline whose vertices are objects of their own (TsDb2dVertex), in the plane of its
// normal at its elevation. Parameter i is vertex i.
class TsDb2dPolyline : public TsDbHeavyPolyline {
    TSRX_DECLARE_MEMBERS(TsDb2dPolyline);

    TsDb2dPolyline();
    // Vertices given in plane coordinates (their z is ignored; the elevation holds).
    TsDb2dPolyline(TsDb::Poly2dType type, const std::vector<TsGePoint3d>& vertices, double elevation = 0.0,
                   bool closed = false, double defaultStartWidth = 0.0, double defaultEndWidth = 0.0,
                   const std::vector<double>* bulges = nullptr);
    ~TsDb2dPolyline() override;

    TsDb::Poly2dType polyType() const;
    Tsrn::ErrorStatus setPolyType(TsDb::Poly2dType type);
    TsGeVector3d normal() const;
    Tsrn::ErrorStatus setNormal(const TsGeVector3d& n);
    double elevation() const;
    Tsrn::ErrorStatus setElevation(double e);
    double thickness() const;
    Tsrn::ErrorStatus setThickness(double t);
    double defaultStartWidth() const;
    double defaultEndWidth() const;
    Tsrn::ErrorStatus setDefaultStartWidth(double w);
    Tsrn::ErrorStatus setDefaultEndWidth(double w);
    bool isLinetypeGenerationOn() const;
    Tsrn::ErrorStatus setLinetypeGenerationOn();
    Tsrn::ErrorStatus setLinetypeGenerationOff();

    // Appends a vertex. In a database the vertex is added to it and left open for write
    // (the caller closes it); otherwise it joins when this polyline is first closed there.
    Tsrn::ErrorStatus appendVertex(TsDb2dVertex* vertex);
    Tsrn::ErrorStatus appendVertex(TsDbObjectId& newId, TsDb2dVertex* vertex);
    // World position of one of this polyline's vertices.
    TsGePoint3d vertexPosition(const TsDb2dVertex& vertex) const;

    std::unique_ptr<TsGeCurve3d> geCurve() const override;
    // The polyline's own plane (normal and elevation), whatever its vertices.
    Tsrn::ErrorStatus getPlane(TsGePlane& plane, TsDb::Planarity& planarity) const override;
    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    void list() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;

private:
    struct VertexData {
        TsGePoint3d position; // world
        double bulge;
    };
    std::vector<VertexData> vertexData() const;
    std::vector<TsGePoint3d> worldVertices() const override;

    TsDb::Poly2dType mType = TsDb::k2dSimplePoly;
    bool mPlinegen = false;
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
    double mElevation = 0.0;
    double mThickness = 0.0;
    double mDefStartWidth = 0.0;
    double mDefEndWidth = 0.0;
};
