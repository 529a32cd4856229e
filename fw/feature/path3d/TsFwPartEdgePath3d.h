#pragma once
// A path along a chain of the part's edges. It keeps a persistent id per edge (each
// with its tag number: 3, 6, 9, ... never reused) and of the start vertex, and makes
// at every compute a wire of copies of the edges in chain order from the start.
// The sweep gets a copy of that wire whose edges carry their tags and whose vertices
// carry the tag of the edge leaving them less one (the end of an open chain: the
// last edge's tag plus one).
#include "feature/path3d/TsFwSpecificPath3d.h"

#include <cstdint>
#include <vector>

class BODY;
class EDGE;
class VERTEX;
class TsFwEdgeId;
class TsFwPartEdgePath3dTraits;
class TsFwPointId;

class TsFwPartEdgePath3d : public TsFwSpecificPath3d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPartEdgePath3d);

    // Above this faceting tolerance the display sampling of an edge gives up.
    static constexpr double kMaxFacetTolerance = 0.5;
    static constexpr int kMaxFacetPoints = 500;

    TsFwPartEdgePath3d() = default;
    explicit TsFwPartEdgePath3d(const DbRef<TsFwPath3dFeat>& owner) : TsFwSpecificPath3d(owner) {}
    TsFwPartEdgePath3d(const TsFwPartEdgePath3d&) = delete;
    TsFwPartEdgePath3d& operator=(const TsFwPartEdgePath3d&) = delete;
    ~TsFwPartEdgePath3d() override;

    const std::vector<std::int32_t>& edgeTags() const { return mEdgeTags; }
    const std::vector<std::int32_t>& orderedTags() const { return mOrderedTags; }
    // The resolved edges in the order they were added (ids that do not resolve are left out).
    Fw::Status getPathEdges(std::vector<EDGE*>& out) const;
    // The resolved edges in chain order from the start vertex; 5000 when it does not resolve.
    Fw::Status getOrderedPathEdges(std::vector<EDGE*>& out) const;
    // The same for the path's edges resolved already (in the order of their ids).
    Fw::Status orderPathEdges(const std::vector<EDGE*>& edges, std::vector<EDGE*>& out) const;
    Fw::Status getStartVertex(VERTEX*& vertex) const;

    // --- the operations of a path ----------------------------------------------------
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Fw::Status replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass) override;
    Fw::Status compute() override;
    Fw::Status getPtsOnPath(std::vector<TsGePoint3d>& points, double tolerance) const override;
    Tsrn::ErrorStatus setScaleFlag() override { return Tsrn::eOk; }
    // The number of edges and whether the chain closes.
    void list() const override;
    Fw::Status getPathStart(position& start) const override;
    Fw::Status getPathStartTangentVector(unit_vector& tangent) const override;
    Fw::Status makeTraits(TsFwPath3dTraits*& traits, int flag) const override;
    Fw::Status getPathEntity(ENTITY*& entity, const law* pathLaw, bool nameEdges) const override;
    Fw::Status getPathSweepOptions(path_sweep_options& options, const law* pathLaw) const override;
    int isClosed() const override;
    const char* userName() const override;
    const char* uiName() const override { return userName(); }
    Fw::Status getPathLaw(law*& out) const override;
    Fw::Status applyTraits(const TsFwPath3dTraits& traits, int creating) override;
    Fw::Status getTraits(TsFwPath3dTraits& traits, int flag) const override;
    Fw::Status unInstall() override;
    PathType pathType() const override { return TsFwPath3dTraits::kPartEdge; }

private:
    Fw::Status addEdgeToPath(EDGE* edge);
    Fw::Status removeEdgeFromPath(EDGE* edge);
    int isEdgeInPath(EDGE* edge) const;
    Fw::Status setEdgesInPath(TsFwPartEdgePath3dTraits& traits);
    Fw::Status setStartVertex(const TsFwPartEdgePath3dTraits& traits);
    Fw::Status getPathWire(class WIRE*& wire) const;
    // The copy handed out moves with a feature-array instance unless the path is
    // itself a member of an array.
    void placeForInstance(BODY* copy) const;
    std::int32_t nextAvailableEdgeTag();

    std::vector<DbRef<TsFwEdgeId>> mEdgeIds;
    std::vector<std::int32_t> mEdgeTags;
    std::vector<std::int32_t> mOrderedTags;
    std::int32_t mNextTag = 3;
    DbRef<TsFwPointId> mStartVertex;
    std::int32_t mStartEdgeIndex = -1;
    BODY* mWire = nullptr;
};
