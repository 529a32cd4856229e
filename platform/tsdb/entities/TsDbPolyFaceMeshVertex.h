/*
 * Declares the child object that holds one mesh corner, with access, transform and DWG and DXF
 * filing for its position.
 */
#pragma once
#include <tsdb/entities/TsDbVertex.h>

// Corner point of a polyface mesh, in world coordinates.
class TsDbPolyFaceMeshVertex : public TsDbVertex {
    TSRX_DECLARE_MEMBERS(TsDbPolyFaceMeshVertex);

    TsDbPolyFaceMeshVertex();
    explicit TsDbPolyFaceMeshVertex(const TsGePoint3d& position);

    TsGePoint3d position() const;
    Tsrn::ErrorStatus setPosition(const TsGePoint3d& p);

    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    // Returns true when the item was consumed, including codes that are accepted but not stored.
    bool dxfInItem(const TsResBufItem& item) override;

private:
    TsGePoint3d mPosition;
};
