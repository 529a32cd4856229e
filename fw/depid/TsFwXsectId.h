#pragma once
// The face at which a termination ends (a "to face" extent, a loft's end):
// re-found by its name and loop neighbourhood, with how many candidate faces
// there were when it was picked and which of them was chosen.
#include "depid/TsFwDepId.h"
#include "depid/TsFwFaceId.h"
#include "depid/TsFwFaceIdResolver.h"

#include <cstdint>

class TsFwXsectId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwXsectId);

    TsFwXsectId() = default;
    TsFwXsectId(const DbRef__TsFwBodyId& bodyId, FACE* face, std::int8_t numberCandidates, std::int8_t candidateIndex);
    ~TsFwXsectId() override = default;

    int numberCandidates() const { return mNumber; }
    int candidateIndex() const { return mIndex; }
    void setCandidates(std::int8_t number, std::int8_t index)
    {
        mNumber = number;
        mIndex = index;
    }
    const TsFwFaceIdResolver& resolver() const { return mResolver; }

    // 0 with the face (of the displayed body with logical set); the
    // resolver's failure, 5103 when excluded.
    Fw::Status getTarget(FACE*& face, int logical) const;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void postRestore(const TsFwVersion& drawingVersion) override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    int bIsGeometricDepId() const override { return 0; }
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    // Drawings before the resolver was kept here referred to a face id.
    void convertOldFaceId();

    DbRef<TsFwFaceId> mOldFaceId;
    TsFwFaceIdResolver mResolver;
    std::int8_t mNumber = -1;
    std::int8_t mIndex = -1;
};

using DbRef__TsFwXsectId = DbRef<TsFwXsectId>;
