#pragma once
// A 3D spline path: a NURBS curve through fit points (with tangents where given) or
// by control points, open or closed, kept in a spline point graph. Every compute fits
// the curve again; a curve that crosses itself is kept and shown (5067) but gives no
// entity to a sweep.
#include "feature/path3d/TsFwSpecificPath3d.h"
#include "feature/path3d/pointgraph/TsFwSplineDAG.h"

class TsFwSplinePath3d : public TsFwSpecificPath3d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwSplinePath3d);

    TsFwSplinePath3d();
    explicit TsFwSplinePath3d(const DbRef<TsFwPath3dFeat>& owner);
    TsFwSplinePath3d(const TsFwSplinePath3d&) = delete;
    TsFwSplinePath3d& operator=(const TsFwSplinePath3d&) = delete;
    ~TsFwSplinePath3d() override = default;

    const TsFwSplineDAG& graph() const { return mGraph; }
    int computeStatus() const { return mComputeStatus; }

    Fw::Status getConsumedSketch(std::vector<TsDbObjectId>& sketches) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Fw::Status replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass) override;
    // 5067 for a curve that crosses itself; the graph's failure as it is.
    Fw::Status compute() override;
    // Refused only before a first compute succeeded: a crossing curve is still shown.
    Fw::Status getPtsOnPath(std::vector<TsGePoint3d>& points, double deviation) const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    void list() const override;
    Fw::Status getPathStart(position& start) const override;
    Fw::Status getPathStartTangentVector(unit_vector& tangent) const override;
    Fw::Status makeTraits(TsFwPath3dTraits*& traits, int flag) const override;
    Fw::Status getPathEntity(ENTITY*& entity, const law* pathLaw, bool nameEdges) const override;
    Fw::Status getPathSweepOptions(path_sweep_options& options, const law* pathLaw) const override;
    int isClosed() const override { return mGraph.isClosed() ? 1 : 0; }
    const char* userName() const override;
    const char* uiName() const override { return userName(); }
    Fw::Status transformBy(const TsGeMatrix3d& m) override { return mGraph.transformBy(m); }
    Fw::Status getPathLaw(law*& out) const override;
    // Copies the input's graph into the path's. A copy that fails leaves the path as
    // it was and answers its failure.
    Fw::Status applyTraits(const TsFwPath3dTraits& traits, int creating) override;
    Fw::Status getTraits(TsFwPath3dTraits& traits, int flag) const override;
    // Lets go of every parameter, work point and the work plane.
    Fw::Status unInstall() override;
    PathType pathType() const override { return TsFwPath3dTraits::kSpline; }

    // A floating point F placed by two reference points that moved from P0, P1 to Q0,
    // Q1: along the line scaled between them, kept distance beyond them, the same
    // distance beside the line, all turned with the line. Always 0.
    static Fw::Status calculateFloatPoint(const position& P0, const position& P1, const position& F,
                                          const position& Q0, const position& Q1, position& result);

private:
    std::int32_t mComputeStatus = 5000;
    TsFwSplineDAG mGraph;
};
