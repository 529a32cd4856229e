#pragma once
// The persistent name of one edge of a part body. It records the names of
// the surfaces of the two faces at the edge (lists 0 and 1) and of the
// surfaces around its two end vertices (the other lists, in order around each
// vertex), and finds the edge again as a common edge of faces carrying the
// first two names; several candidates are told apart by the vertices, then by
// convexity, by the way a straight edge runs along a cone's axis, by which of
// two edges lies further along that axis, by the mid point the edge last had,
// and last by the candidate chosen last time.
#include "depid/TsFwDepId.h"
#include "depid/VertexResolver.h"

#include <tsge/TsGePoint3d.h>

#include <cstdint>
#include <optional>
#include <vector>

class EDGE;
class FACE;
class VERTEX;

class TsFwEdgeId : public TsFwDepId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwEdgeId);

    // Node bits: the convexity of the edge is recorded, and it is convex.
    static constexpr std::uint32_t kConvexityRecorded = 0x400000;
    static constexpr std::uint32_t kConvex = 0x40000;
    // Node bits: an orientation along the first face's cone axis is recorded,
    // and its sign (the straight edge runs with the axis, or the other common
    // edge of two cone faces lies no further along it).
    static constexpr std::uint32_t kOrientationRecorded = 0x1000000;
    static constexpr std::uint32_t kOrientationSign = 0x800000;
    // The byte that marks a record of the older layout: the edge by its own
    // names and each end by the edges there.
    static constexpr std::uint8_t kOlderLayout = 255;
    struct OlderRecord {
        VertexResolver start;
        VertexResolver end;
        EdgeDescriptor edge;
    };

    TsFwEdgeId() = default;
    TsFwEdgeId(const DbRef__TsFwBodyId& bodyId, EDGE* edge);
    TsFwEdgeId(const TsFwEdgeId& other) = default;
    TsFwEdgeId& operator=(const TsFwEdgeId& other) = default;
    ~TsFwEdgeId() override = default;

    // Records the edge of the body id's body (again).
    void set(const DbRef__TsFwBodyId& bodyId, EDGE* edge);
    // The edge in the current body: index is the fallback choice among several
    // candidates and receives the one taken; a hint is the edge expected.
    // pieces, when given, receives the two candidates the recorded start and
    // end were found on when they differ (the edge was split).
    EDGE* computeEdge(int& index, EDGE* hint, std::vector<EDGE*>* pieces = nullptr) const;
    // 0 with the edge; 5016 when the edge was split (its start and end are on
    // two pieces): the piece at the recorded start is given and pieces, when
    // given, receives both; 5000 without one, 5103 when the id is excluded.
    // With logical set, the edges of the part's displayed body.
    Fw::Status getTarget(EDGE*& edge, int logical, std::vector<EDGE*>* pieces = nullptr) const;
    // The edge inside one instance of a pattern the context computes: on the
    // face whose name carries the context's parent features, at the remembered
    // mid point moved by the instance's transform. 0 with the one such edge;
    // 5103 excluded; 5000 when a name gives no single surface, no surface
    // carries the instance's name, it has not one face, or not one edge lies there.
    Fw::Status getPatternInstanceTarget(EDGE*& edge, int logical, const TsFwComputeContext& context) const;

    // A record read in the older layout, until the first getTarget that finds
    // candidates records the edge afresh.
    const std::optional<OlderRecord>& olderRecord() const { return mOld; }
    // Of the two faces at the edge, the one the first face list names; null
    // when neither.
    FACE* getFaceFromFirstGroup(EDGE* edge) const;
    // Each answers the candidate it singles out, or -1.
    int getIndexFromConeOrientation(const std::vector<EDGE*>& edges) const;
    int getIndexFromSmallerConeOrientation(const std::vector<EDGE*>& edges) const;

    // The edge most recently recorded by set: the graph-connection queries
    // that follow tie the id to the features that made the edges around it,
    // and clear it.
    static EDGE* pCurrentEdge;

    // Older layout: the edges whose ends and curve match the record; 5103
    // excluded, 5000 none, 5020 several or only partial matches, 0 exact.
    Fw::Status getTargets(std::vector<EDGE*>& out) const;

    const std::vector<SurfaceIdResolverList>& lists() const { return mLists; }
    const std::vector<std::uint8_t>& startSequence() const { return mStart; }
    const std::vector<std::uint8_t>& endSequence() const { return mEnd; }
    int lastIndex() const { return mLastIndex; }
    bool hasCachedMidPoint() const;
    const TsGePoint3d& cachedMidPoint() const { return mMidPoint; }

    // Appends the names of the two faces at the edge (lists 0 and 1).
    Fw::Status getSurfaceIdResolversOnAdjFaces(SurfaceIdResolverList& out) const;
    // Whether the first feature that depends on the id computes it later.
    bool computeDelayed() const override;
    // Moves the remembered mid point with the body.
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    TsMeDBString userName() const override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    int isEqual(const DbRef__TsFwDepId& other) const override;
    Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const override;
    int highlightTarget(int on) override;
    void removeFeature(const DbRef__TsFwFeature& feature) override;
    int bIsGeometricDepId() const override { return 0; }
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children) override;
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance) override;
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    // The candidate among `edges` at a vertex the sequence finds; null when none.
    EDGE* pickByVertices(const std::vector<EDGE*>& edges, const std::vector<std::uint8_t>& sequence) const;
    int indexFromCachedMidPoint(const std::vector<EDGE*>& edges) const;
    // The only candidate of the recorded convexity; -1 when none or several.
    int indexFromConvexity(const std::vector<EDGE*>& edges) const;
    void updateCachedPoint(EDGE* edge);
    // The first list whose names the face's surface carries first; -1 when none.
    int findResolverListOfSurface(const FACE* face) const;
    // Whether the recorded edge is still an edge of this id's body.
    bool currentEdgeInBody() const;
    Fw::Status oldCompute() const;
    // Finds the edge of an older record and records it afresh (with undo).
    Fw::Status oldGetTarget(EDGE*& edge, int logical) const;
    Tsrn::ErrorStatus readOlderRecord(TsDbDwgFiler* filer, const TsFwVersion& version);
    void forEachId(const std::function<void(TsFwFeatureId&)>& fn);

    std::uint8_t mLastIndex = 0;
    std::vector<SurfaceIdResolverList> mLists;
    std::vector<std::uint8_t> mStart;
    std::vector<std::uint8_t> mEnd;
    TsGePoint3d mMidPoint{kUnset, kUnset, kUnset};
    std::optional<OlderRecord> mOld;

    static constexpr double kUnset = 1.7976931348623157e308;
};

using DbRef__TsFwEdgeId = DbRef<TsFwEdgeId>;
