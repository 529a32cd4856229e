#pragma once
// A line through a model vertex along a model edge: the edge's line, or the
// trace of a planar face beside it standing across the sketch plane, starting
// at the vertex (or, when that is gone, at the nearest end of the edge or
// corner of the face).
#include "depid/FwVertexLineRefId.h"

class TsFwRayRefId : public FwVertexLineRefId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRayRefId);

    TsFwRayRefId() = default;
    TsFwRayRefId(const DbRef__TsFwBodyId& bodyId, const EDGE* edge, const VERTEX* vertex, const transf& sketch);
    ~TsFwRayRefId() override = default;

    // 0 with the line; 5000 leaves out untouched; 5103 excluded.
    Fw::Status getTarget(const transf& sketch, straight* out, int mirror) const;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    TsMeDBString userName() const override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    int highlightTarget(int on) override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;
};

using DbRef__TsFwRayRefId = DbRef<TsFwRayRefId>;
