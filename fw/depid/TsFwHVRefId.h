#pragma once
// A model vertex used as the attachment point of a horizontal or vertical
// sketch dimension. When the vertex is gone, the nearest end of a
// horizontal (vertical) edge that ran through it, or the nearest corner of a
// face beside that edge, stands in.
#include "depid/FwVertexLineRefId.h"

class TsFwHVRefId : public FwVertexLineRefId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwHVRefId);

    enum HVRefType : std::uint8_t { kHorizontal = 0, kVertical = 1 };

    TsFwHVRefId() = default;
    TsFwHVRefId(const DbRef__TsFwBodyId& bodyId, const VERTEX* vertex, const transf& sketch, HVRefType type);
    ~TsFwHVRefId() override = default;

    HVRefType type() const { return mType; }
    // The point (model coordinates) in place of the incoming reference
    // point (sketch coordinates); 5000 leaves it (moved by the array instance
    // and mirroring all the same, unless the body is gone); 5103 excluded.
    Fw::Status getTarget(const transf& sketch, position* point, int mirror) const;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    TsMeDBString userName() const override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    int highlightTarget(int on) override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    HVRefType mType = kHorizontal;
};

using DbRef__TsFwHVRefId = DbRef<TsFwHVRefId>;
