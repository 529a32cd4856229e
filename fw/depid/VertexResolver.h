#pragma once
// Names one vertex of a part body by the edges that meet there (one edge
// descriptor each) and a kind that says how to pick it among the vertices
// those edges give. A vertex on a free edge of a sheet is named instead by
// its face and its place among the free vertices of that face's surface.
// A value filed inside its owner's record.
#include "depid/EdgeDescriptor.h"

#include <vector>

class APOINT;
class VERTEX;

class VertexResolver {
public:
    enum Kind : int {
        kGeneral = 0,
        kFirstFreeVertex = 1,  // on a free edge, first on its surface
        kStartOfFirstEdge = 2, // two edges meet: the start of the first
        kEndOfFirstEdge = 3,
        kSecondTriplePoint = 4, // three edges meet twice: the second such point
        kSecondFreeVertex = 5,
        kLastKind = kSecondFreeVertex,
    };

    VertexResolver() = default;
    VertexResolver(const DbRef__TsFwBodyId& bodyId, VERTEX* vertex);
    VertexResolver(const VertexResolver&) = default;
    VertexResolver& operator=(const VertexResolver&) = default;
    virtual ~VertexResolver() = default;

    // The n-th descriptor; an empty one out of range.
    const EdgeDescriptor& recordAt(int n) const;
    int recordCount() const { return static_cast<int>(mRecords.size()); }
    int kind() const { return mKind; }
    bool isEmpty() const { return mRecords.empty(); }

    // The vertex in the body: 0; 5020 when it is not singled out and 5016
    // when a surface has more free vertices than recorded (a vertex is still
    // given); 5000 without one.
    Fw::Status compute(const DbRef__TsFwBodyId& bodyId, APOINT*& point, VERTEX*& vertex) const;
    static Fw::Status computeFromEdges(const DbRef__TsFwBodyId& bodyId, const std::vector<EdgeDescriptor>& records,
                                       APOINT*& point, VERTEX*& vertex, int kind);

    virtual Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;
    // Same kind, and the descriptors of one equal to those of the other one
    // for one, in the same cyclic order.
    bool isEqual(const VertexResolver& other) const;
    void replicate(DGrNodeResolveDb* resolver, const VertexResolver& source, int flag);
    void removeFeature(const DbRef__TsFwFeature& feature);
    void postRestore();
    void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                         const TsFwFeatureTsMeDbRefArray& children);
    void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance);
    void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;

    // File and undo: the descriptors and the kind; id translation and clones:
    // the descriptors. A file record without descriptors or with an unknown
    // kind is damage, unless the owner keeps empty resolvers (emptyAllowed);
    // a damaged record changes nothing.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version, bool emptyAllowed = false);

private:
    // Records a vertex on a free edge by its face; false for other vertices.
    bool recordFreeEdgeVertex(const BODY* body, VERTEX* vertex);

    std::vector<EdgeDescriptor> mRecords;
    int mKind = kGeneral;
};
