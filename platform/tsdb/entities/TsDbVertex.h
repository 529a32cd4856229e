#pragma once
#include <cstdint>
#include <tsdb/entities/TsDbEntity.h>

// Base of the vertices owned by the polylines that keep their vertices as objects.
class TsDbVertex : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsDbVertex);

    TsDbVertex();
    ~TsDbVertex() override;

    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

protected:
    // The binary record of every vertex begins with the entity's fields, the type number
    // and the position.
    Tsrn::ErrorStatus dwgOutHead(TsDbDwgFiler* filer, std::int16_t type, const TsGePoint3d& position) const;
    Tsrn::ErrorStatus dwgInHead(TsDbDwgFiler* filer, std::int16_t& type, TsGePoint3d& position);
};
