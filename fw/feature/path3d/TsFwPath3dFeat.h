#pragma once
// A 3D path: a feature of a part that describes a space curve (a helix around a
// work axis, a chain of part edges, ...) and changes no body itself; a sweep
// consumes it and asks it for a law, an edge or wire, sweep options, its start and
// its start tangent. What depends on the kind of path lives in one owned
// computation object, filed after its run-time class name.
#include "feature/TsFwFeature.h"
#include "feature/path3d/TsFwPath3dTraits.h"

#include <tsge/TsGePoint3d.h>

#include <string>
#include <vector>

class ENTITY;
class TsFwDatumPointPath3dStart;
class TsFwSpecificPath3d;
class TsMeDGrNode;
class law;
class path_sweep_options;
class position;
class unit_vector;

class TsFwPath3dFeat : public TsFwFeature {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwPath3dFeat);

    using PathType = TsFwPath3dTraits::PathType;

    // The display was visible when suppressVisibility hid it.
    static constexpr std::uint32_t kHiddenBySuppression = 0x04000000;

    TsFwPath3dFeat() = default;
    // A feature of the part, installed in its feature list.
    explicit TsFwPath3dFeat(const DbRef__TsFwPart& part);
    ~TsFwPath3dFeat() override;

    // A new path of the traits' kind in the traits' part: 6 when no feature can be
    // made; a failure of the computation object is returned and nothing stays.
    static Fw::Status make(const TsFwPath3dTraits& traits, DbRef<TsFwPath3dFeat>& out);

    // --- the path, for the sweeps and the display -------------------------------------
    PathType pathType() const;
    const TsFwSpecificPath3d* path() const { return mpPath; }
    Fw::Status getPathStart(position& start) const;
    Fw::Status getPathStartTangentVector(unit_vector& tangent) const;
    Fw::Status getPathLaw(law*& out) const;
    Fw::Status getPathEntity(ENTITY*& entity, const law* pathLaw, bool nameEdges) const;
    Fw::Status getPathSweepOptions(path_sweep_options& options, const law* pathLaw) const;
    int isClosed() const;
    Fw::Status getPtsOnPath(std::vector<TsGePoint3d>& points, double deviation) const;
    // The length of the path's curve (the sum over a chain's edges).
    Fw::Status getPathLength(double& length) const;

    // --- editing ------------------------------------------------------------------------
    // 5000 for traits that are not a path's input.
    Fw::Status getTraits(TsFwFeatureTraits& traits, int flag) const override;
    // Applies the input: in place for the same kind; for another kind a new
    // computation object replaces the old one, which keeps the path (and its
    // inputs) when the new one cannot be made or applied.
    Fw::Status applyTraits(const TsFwPath3dTraits& traits);

    // --- display ------------------------------------------------------------------------
    // Adding a chain of part edges repairs the part's ordering edges.
    using TsFwFeature::addToDatabase;
    TsFwDepNode* addToDatabase(int persistence, TsDbDatabase* db, int flag) override;
    // The display entity in the block that owns the part (once).
    Fw::Status makeDisplay();
    const TsDbObjectId& displayId() const { return mDisplay; }
    bool isVisible() const;
    void makeVisible();
    void makeInvisible();
    void getAssociatedEntities(std::vector<TsDbObjectId>& out) const override;
    // Hides a visible display (and the start point) until restoreSuppressedVisibility;
    // the computation object hears of it unless the path is consumed.
    void suppressVisibility() override;
    void restoreSuppressedVisibility() override;
    // The first work point at the path's start among the path's successors.
    bool datumPointPath3dStart(DbRef<TsFwDatumPointPath3dStart>& out) const;
    void setDatumPointVisibility(bool visible) const;

    // --- consumption ----------------------------------------------------------------------
    void consume();
    void unconsume();
    bool isConsumed() const { return isFlagBitOn(kConsumed); }

    // Removes the edge by which this path depends on node; with erase, node loses
    // its other edges too and is erased.
    Fw::Status disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase);

    // --- feature and node slots --------------------------------------------------------
    Fw::Status compute(const TsFwComputeContext& context) override;
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    TsMeDBString userName() const override;
    const char* uiName() const override;
    void list() const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    void blank() override;
    using TsFwFeature::unblank;
    void unblank() override;
    Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Erasing the path erases its display (not when undoing).
    Tsrn::ErrorStatus subErase(bool erasing) override;
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    void setPath(TsFwSpecificPath3d* path);
    void setDisplayVisible(bool visible);

    TsFwSpecificPath3d* mpPath = nullptr;
    // The kind a drawing's record named but no class answers (not filed): the
    // compute says so instead of succeeding without a path.
    std::string mUnknownKind;
    // The display entity (filed after the computation object's fields).
    TsDbObjectId mDisplay;
};
