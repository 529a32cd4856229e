#pragma once
#include <tsdb/entities/TsDbEntity.h>

// Base of the vertices owned by the polylines that keep their vertices as objects.
class TsDbVertex : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsDbVertex);

    TsDbVertex();
    ~TsDbVertex() override;

    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;
};
