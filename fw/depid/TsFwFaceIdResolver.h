#pragma once
// The record of a named face: its own feature id and one loop record per
// loop. Re-finding tries the feature id alone first (one surface with one
// face), then scores the loops of the candidate faces against the records.
#include "depid/TsFwLoopResolver.h"

#include <vector>

class FACE;

class TsFwFaceIdResolver {
public:
    TsFwFaceIdResolver() = default;
    explicit TsFwFaceIdResolver(FACE* face);
    TsFwFaceIdResolver(const TsFwFaceIdResolver&) = default;
    TsFwFaceIdResolver& operator=(const TsFwFaceIdResolver&) = default;
    virtual ~TsFwFaceIdResolver() = default;

    bool operator==(const TsFwFaceIdResolver& other) const;
    const TsFwFeatureId& id() const { return mId; }
    const std::vector<TsFwLoopResolver>& loops() const { return mLoops; }
    void setRecord(const TsFwFeatureId& id, const std::vector<TsFwLoopResolver>& loops);

    // The candidate faces in the body id's body: 0 when found by name or by
    // full loop matches, the loop score 5017-5020 when only a partial match
    // gave them, 5000 with none. With nameShared (the name stood for several
    // faces when the face was recorded) a face found by its name alone is
    // given only when its loops match the record in full; else 5000.
    Fw::Status compute(const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& faces, bool nameShared = false) const;
    // The first candidate with the list's status, 5016 when a clean match left
    // several; 5000 without one.
    Fw::Status compute(const DbRef__TsFwBodyId& bodyId, FACE*& face, bool nameShared = false) const;
    // Whether the feature id alone leads to exactly one face of the body.
    bool nameSettles(const DbRef__TsFwBodyId& bodyId) const;
    Fw::Status getTarget(const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& faces) const { return compute(bodyId, faces); }
    Fw::Status getTarget(const DbRef__TsFwBodyId& bodyId, FACE*& face) const { return compute(bodyId, face); }

    virtual Fw::Status getSurfIdInResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children);
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance);
    void removeFeature(const DbRef__TsFwFeature& feature);
    Fw::Status replicateFaceIdResolver(DGrNodeResolveDb* resolver, const TsFwFaceIdResolver& source, int mode);
    void postRestore();

    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

private:
    // The face of the body the id names when it leads to exactly one; null otherwise
    // (status 5000 when it leads to no surface at all).
    FACE* faceByName(const DbRef__TsFwBodyId& bodyId, Fw::Status& status) const;
    // The candidates by the loop records alone.
    Fw::Status searchLoops(const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& faces) const;

    std::vector<TsFwLoopResolver> mLoops;
    TsFwFeatureId mId;
};
