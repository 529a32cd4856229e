/*
 * Declares the vertex object of a 3D polyline: a world point together with a type that tells
 * simple, control and fit vertices apart. Position and type are read and changed through
 * accessors, and the overrides carry them through transforms and DWG and DXF filing.
 */
#pragma once
#include <tsdb/entities/TsDbVertex.h>

namespace TsDb {
enum Vertex3dType { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };
}

// Vertex of a 3D polyline, in world coordinates.
class TsDb3dPolylineVertex : public TsDbVertex {
    TSRX_DECLARE_MEMBERS(TsDb3dPolylineVertex);

    TsDb3dPolylineVertex();
    // Explicit, so a bare point is not silently converted to a vertex.
    explicit TsDb3dPolylineVertex(const TsGePoint3d& position);

    TsDb::Vertex3dType vertexType() const;
    Tsrn::ErrorStatus setVertexType(TsDb::Vertex3dType type);
    TsGePoint3d position() const;
    Tsrn::ErrorStatus setPosition(const TsGePoint3d& p);

    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    bool dxfInItem(const TsResBufItem& item) override;

private:
    TsDb::Vertex3dType mType = TsDb::k3dSimpleVertex;
    TsGePoint3d mPosition;
};
