#pragma once
// The persistent name of one face of a part body, for features and modules
// that refer to a model face (sketch planes, terminations, faces to shell or
// draft). A face not unique among the candidates when it was named may also
// hold the edge id of one of its own edges, which tells the candidates apart.
#include "depid/TsFwDepId.h"
#include "depid/TsFwFaceIdResolver.h"

#include <memory>

class TsFwEdgeId;

class TsFwFaceId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwFaceId);

    // Node bit: the edge id is in the database and an input of the face id.
    static constexpr std::uint32_t kHasEdgeId = 0x400000;
    // Node bit: when the id was made, its face's name alone did not lead to
    // that one face. A face found by name alone later must then also match
    // its recorded neighbourhood.
    static constexpr std::uint32_t kNameShared = 0x800000;

    TsFwFaceId() = default;
    TsFwFaceId(const DbRef__TsFwBodyId& bodyId, FACE* face);
    TsFwFaceId(const TsFwFaceId& other);
    TsFwFaceId& operator=(const TsFwFaceId& other);
    ~TsFwFaceId() override = default;

    const TsFwFaceIdResolver& faceResolver() const { return mResolver; }
    const DbRef__TsFwDepId& edgeId() const { return mEdgeId; }
    int copyFields(TsFwFaceId* target) const;

    // The face in the current body: 0; a face with 5016 (several candidates)
    // or 5017-5020 (a partial loop match); none with 5000, or 5103 when the id
    // is excluded. A name shared when the id was made, left on one face, gives
    // that face only when its loops match the record, else 5000.
    // With logical set, the face of the part's displayed body.
    Fw::Status getTarget(FACE*& face, int logical) const;
    Fw::Status getTarget(ENTITY_LIST& faces) const;

    // The edge id, when there is one, joins the database with the face id and
    // becomes its input.
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    TsMeObject* addToDatabase(int connect, TsDbDatabase* db, int flag,
                              const TsFwFeatureTsMeDbRefSet* excluded) override;
    TsMeObject* addToDatabaseStart(int connect, TsDbDatabase* db, int flag,
                                   const TsFwFeatureTsMeDbRefSet* excluded) override;
    TsMeObject* addToDatabaseComplete(int connect, TsDbDatabase* db, int flag) override;
    // The edge id not yet in the database (null when there is none or it is in).
    const TsFwEdgeId* pendingEdgeId() const { return mPendingEdgeId.get(); }

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    using TsFwDepId::postRestore;
    void postRestore(const TsFwVersion& drawingVersion) override;
    TsMeDBString userName() const override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    void removeFeature(const DbRef__TsFwFeature& feature) override;
    // Highlights (on) or unhighlights the face where the part shows it; 1 when there is one.
    int highlightTarget(int on) override;
    int bIsGeometricDepId() const override { return 0; }
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    // The face in the model body.
    Fw::Status modelTarget(FACE*& face) const;

    void adoptEdgeId();

    TsFwFaceIdResolver mResolver;
    DbRef__TsFwDepId mEdgeId;
    // Owned until it joins the database; copies of the id share it.
    std::shared_ptr<TsFwEdgeId> mPendingEdgeId;
};
