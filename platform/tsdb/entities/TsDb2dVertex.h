#pragma once
#include <tsdb/entities/TsDbVertex.h>

namespace TsDb {
enum Vertex2dType { k2dVertex = 0, k2dSplineCtlVertex = 1, k2dSplineFitVertex = 2, k2dCurveFitVertex = 3 };
}

// Vertex of a 2D polyline: a position in the polyline's plane coordinates (z is the
// elevation), the bulge of the segment that starts here and its widths.
class TsDb2dVertex : public TsDbVertex {
    TSRX_DECLARE_MEMBERS(TsDb2dVertex);

    TsDb2dVertex();
    TsDb2dVertex(const TsGePoint3d& position, double bulge = 0.0, double startWidth = 0.0, double endWidth = 0.0);

    TsDb::Vertex2dType vertexType() const;
    Tsrn::ErrorStatus setVertexType(TsDb::Vertex2dType type);
    TsGePoint3d position() const;
    Tsrn::ErrorStatus setPosition(const TsGePoint3d& p);
    double bulge() const;
    Tsrn::ErrorStatus setBulge(double b);
    double startWidth() const;
    Tsrn::ErrorStatus setStartWidth(double w);
    double endWidth() const;
    Tsrn::ErrorStatus setEndWidth(double w);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;

private:
    TsDb::Vertex2dType mType = TsDb::k2dVertex;
    TsGePoint3d mPosition;
    double mBulge = 0.0;
    double mStartWidth = 0.0;
    double mEndWidth = 0.0;
};
