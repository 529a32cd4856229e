#pragma once
// A 3D polyline path: corner points (absolute, or relative to the corner before) with
// a fillet radius at each corner, open or closed. Its values are parameters of the
// part held by its point graph; every compute evaluates the graph, fits the fillets
// and builds the curve that the wire handed to a sweep follows.
#include "feature/path3d/TsFwSpecificPath3d.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"

class TsFwPolyLinePath3d : public TsFwSpecificPath3d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPolyLinePath3d);

    TsFwPolyLinePath3d();
    explicit TsFwPolyLinePath3d(const DbRef<TsFwPath3dFeat>& owner);
    TsFwPolyLinePath3d(const TsFwPolyLinePath3d&) = delete;
    TsFwPolyLinePath3d& operator=(const TsFwPolyLinePath3d&) = delete;
    ~TsFwPolyLinePath3d() override = default;

    const TsFwPolyLineDAG& graph() const { return mGraph; }
    int computeStatus() const { return mComputeStatus; }

    int audit() override;
    Fw::Status getConsumedSketch(std::vector<TsDbObjectId>& sketches) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Fw::Status replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass) override;
    // 5067 for a curve that crosses itself; the graph's failure as it is.
    Fw::Status compute() override;
    Fw::Status getPtsOnPath(std::vector<TsGePoint3d>& points, double deviation) const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    void list() const override;
    Fw::Status getPathStart(position& start) const override;
    Fw::Status getPathStartTangentVector(unit_vector& tangent) const override;
    Fw::Status makeTraits(TsFwPath3dTraits*& traits, int flag) const override;
    Fw::Status getPathEntity(ENTITY*& entity, const law* pathLaw, bool nameEdges) const override;
    // Mitred corners where there is no fillet.
    Fw::Status getPathSweepOptions(path_sweep_options& options, const law* pathLaw) const override;
    int isClosed() const override { return mGraph.isClosed() ? 1 : 0; }
    const char* userName() const override;
    const char* uiName() const override { return userName(); }
    Fw::Status transformBy(const TsGeMatrix3d& m) override { return mGraph.transformBy(m); }
    Fw::Status getPathLaw(law*& out) const override;
    // Copies the input's graph into the path's (parameters from its texts). A copy
    // that fails leaves the path as it was and answers its failure.
    Fw::Status applyTraits(const TsFwPath3dTraits& traits, int creating) override;
    // The input's graph: a copy of the path's with the parameters' texts.
    Fw::Status getTraits(TsFwPath3dTraits& traits, int flag) const override;
    Fw::Status unInstall() override;
    PathType pathType() const override { return TsFwPath3dTraits::kPolyline; }

private:
    std::int32_t mComputeStatus = 5000;
    TsFwPolyLineDAG mGraph;
};
