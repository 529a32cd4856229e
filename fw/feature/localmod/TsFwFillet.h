#pragma once
// A fillet or chamfer of a part: the edges it blends (as persistent edge ids),
// the part parameters that size it, its kind and a compatibility version that
// keeps the face naming and blend options of drawings before 3.0.0.8. Its
// compute blends the edges in the part's body and names the new faces from
// the edges' places among the targets.
#include "feature/localmod/TsFwLocalModFeat.h"

#include <tsge/TsGePoint3d.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class EDGE;
class ENTITY_LIST;
namespace FwLocalMod {
struct FilletChain;
}
class TsFwEdgeId;
class TsFwParam;
class TsFwVersion;

class TsFwFillet : public TsFwLocalModFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwFillet);

    enum FilletType : std::uint8_t {
        kConstant = 0,
        kChamferEqual = 1,
        kChamferTwoDistances = 2,
        kChamferDistanceAngleLeft = 3,
        kChamferDistanceAngleRight = 4,
        kTwoEnds = 5,
        kVariable = 6,
        kFixedWidth = 7,
        kPerChain = 8,
    };
    static constexpr int kLastKind = kPerChain;
    // The compatibility version of fillets of drawings before 3.0.0.8.
    static constexpr std::uint8_t kVersion3 = 3;
    // Edge parameters closer than this are one radius point; a fraction further
    // than half of it from a whole number is an interior point.
    static constexpr double mEdgeParamTol = 0.05;
    static constexpr Fw::Status kKindNotBuilt = Fw::Status(5000);
    // None of the edge ids gives an edge of the body.
    static constexpr Fw::Status kNoEdges = Fw::Status(5000);
    // A per-chain fillet with a radius count other than its chains'.
    static constexpr Fw::Status kCountMismatch = Fw::Status(5000);
    // Nothing changed in an edit.
    static constexpr Fw::Status kNothingChanged = Fw::Status(5021);

    TsFwFillet();
    // A fillet of the part on edges of its body, sized by the parameters (in the
    // order the kind takes them). The edges become persistent edge ids and the
    // fillet depends on them and on the parameters once it is in the drawing.
    TsFwFillet(const DbRef__TsFwPart& part, const ENTITY_LIST& edges, const DbRefTsMeValArray<TsFwParam>& sizes,
               FilletType kind);
    // A variable fillet (kind 6) of edges of the part's body: one radius parameter
    // per position along the chain (whole numbers the chain's vertices, the others
    // interior radius points). The interior points go behind the vertex radii, the
    // last given first; the caller's positions are rearranged in place with them.
    TsFwFillet(const DbRef__TsFwPart& part, const ENTITY_LIST& edges, std::vector<double>& positions,
               const DbRefTsMeValArray<TsFwParam>& radii);
    TsFwFillet(const TsFwFillet& other);
    TsFwFillet& operator=(const TsFwFillet& other);
    ~TsFwFillet() override;

    static bool isChamferKind(int kind) { return kind >= kChamferEqual && kind <= kChamferDistanceAngleRight; }
    // The kinds this build makes and computes.
    static bool isKindBuilt(int kind) { return kind >= 0 && kind <= kLastKind; }

    // --- accessors ----------------------------------------------------------------
    FilletType filletType() const { return static_cast<FilletType>(mFilletType); }
    // Does not record undo.
    void setFilletType(FilletType kind) { mFilletType = kind; }
    int filletVersion() const { return mFilletVersion; }
    void resetFilletVersion();
    // The i-th size parameter; a null reference out of range.
    DbRef<TsFwParam> rRadiusValue(int i) const;
    int nRadii() const { return mSizes.length(); }
    const DbRefTsMeValArray<TsFwEdgeId>& targetEdgeIds() const { return mEdges; }
    const std::vector<double>& edgeParams() const { return mEdgeParams; }
    // Appends an interior radius point (no check, no undo).
    void addEdgeParam(double value) { mEdgeParams.push_back(value); }
    bool isChamfer() const { return isChamferKind(mFilletType); }

    // --- radius points ------------------------------------------------------------
    // Removes the interior radius point within 0.0001 of the position and its
    // parameter, which is disconnected and, when nothing else uses it, erased.
    void delEdgeParam(double position);
    // Moves an interior radius point; 0 (nothing changes) when the new position
    // lies within 0.05 of a vertex or of another point, or no point is at old.
    int setEdgeParam(double oldPosition, double newPosition);
    // The positions along the chain with a radius and their parameters, in chain
    // order, from the record alone (the body the fillet made no longer holds its
    // edges). The count; 0 for a fillet without edges or sizes, or a parameter
    // that holds no value.
    int getParamAndRadii(std::vector<double>& positions, DbRefTsMeValArray<TsFwParam>& params) const;
    // Moves an interior radius point as setEdgeParam does and gives the model point
    // of its new place (in the active part instance's frame when this is the
    // active part): 1, or 0 when refused or an edge does not resolve.
    int setEdgeParamAndGetPosition(double oldPosition, double newPosition, TsGePoint3d& point);
    // The radius points in chain order (vertex radii at 0, 1, ..., interior points
    // between) with their parameters, without looking at the body.
    void radiusPoints(std::vector<double>& positions, DbRefTsMeValArray<TsFwParam>& params) const;
    // A new interior radius point of a variable fillet at the position, its radius a
    // new part parameter of the text: 0; 5032 for a place within 0.05 of a vertex or
    // of another point, or beyond the chain; the parameter's failure.
    Fw::Status addRadiusPoint(double position, const std::string& text);
    // The position along the chain nearest a point (of the body before the fillet):
    // 0, or 5000 when the chain cannot be found.
    Fw::Status positionNearest(const TsGePoint3d& point, double& position);
    // The number of radii at the chain's vertices (sizes less interior points).
    int vertexRadiusCount() const { return mSizes.length() - static_cast<int>(mEdgeParams.size()); }

    // The edges of the current body the edge ids give, in target order, with the
    // repairs of ids left unresolved or split (FwLocalMod::getTargetEdges). Always 0.
    Fw::Status getTargetEdges(ENTITY_LIST& edges) const;
    void clearFeedbackEdges();
    // 0 for a record this build can compute; 5000 with a message naming the fault
    // for a kind it does not build or a record without edges or sizes.
    Fw::Status checkRecord() const;

    // --- names, display and edit --------------------------------------------------
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override { return isChamfer() ? 4 : 2; }
    bool depIdComputeDelayed() const override { return true; }
    void list() const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    // Chamfers: the chamfer dialog, which may change the chamfer's kind (a second
    // size made or let go with it); fillets: nothing (0). 5000 without the dialog's module.
    Fw::Status edit(TsFwFeatureId& id) override;
    // Chamfers through the chamfer dialog, fillets at the command line; 5021
    // when nothing changed.
    Fw::Status editDimensions() override;
    // Radius displays of the sizes on the model: one at the point given for a
    // constant or fixed-width fillet, at the chain's vertices and radius points for
    // two-end and variable ones (their edges drawn as feedback polylines), at the
    // middle of each edge for a per-chain one. Labelled by the drawing's dimension
    // display mode: 0 "R=" and the value, else the parameter's dimension text.
    // Chamfers show none (0). 5000 when the points cannot be found or a size has
    // no value.
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
    void undisplayDimensions() override;

    // --- compute and record ---------------------------------------------------------
    Fw::Status compute(const TsFwComputeContext& context) override;
    using TsFwLocalModFeat::addToDatabase;
    // As a construction feature is added, then its inputs are connected.
    TsFwConstructionFeat* addToDatabase(int persistent);
    TsFwConstructionFeat* addToDatabase(TsMeDatabaseContext& context);
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    TsFwDepNode* addToDatabase(int persistence, TsDbDatabase* db, int flag) override;
    void postRestore() override;
    void postRestore(const TsFwVersion& version);
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // The replica takes the source's kind, version and edge parameters, and the
    // replicas of its edge ids and sizes; 1000 when one has none.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    void copyFilletFields(const TsFwFillet& other);
    std::vector<DbRef<TsFwEdgeId>> edgeIdList() const;
    // The compute inside the blend options' bracket.
    Fw::Status computeBlends(const TsFwComputeContext& context, bool normal);
    // 5032 for a size that is no length (or angle) a blend can take.
    Fw::Status checkSizes(const std::vector<double>& values) const;
    // Kind 6: the radii at the chain's vertices and radius points, as laws along
    // each tangent run of the chain. 5000 with a message for a record that does not
    // fit its chain.
    Fw::Status setVariableRadii(const ENTITY_LIST& targets, const std::vector<double>& values);
    // Where the display labels of the sizes stand, in size order (kinds 5, 6, 8),
    // and the sample points of the edges (kinds 5 and 6): as the last compute
    // found them, else in the body before the fillet when the part's history can
    // take it there; 5000 when they cannot be found.
    Fw::Status sizeLabelPoints(std::vector<TsGePoint3d>& points);
    // The feedback lines of kinds 5 and 6: the edges' sample points.
    void feedbackLinesOn(const ENTITY_LIST& edges, std::vector<std::vector<TsGePoint3d>>& lines) const;
    // The label points of the sizes on the edges given (the body before the blend).
    bool labelPointsOn(const ENTITY_LIST& edges, std::vector<TsGePoint3d>& points) const;
    // Runs `use` on the target edges (and their chain, when they make one) as they
    // were in the body before the fillet; 5000 when the part cannot roll forward again.
    Fw::Status withEdgesBefore(const std::function<void(const ENTITY_LIST&, const FwLocalMod::FilletChain*)>& use);
    // Per-chain rounds: one radius per tangent chain of the targets, in order.
    Fw::Status setChainRounds(const ENTITY_LIST& targets, const std::vector<DbRef<TsFwEdgeId>>& ids,
                              const std::vector<double>& values);
    // Makes the edge ids of the edges given at construction and connects the
    // fillet to them and to its sizes.
    void connectInputs();
    void keepEdges(const DbRef__TsFwPart& part, const ENTITY_LIST& edges);
    // Lets a size parameter go: disconnected, and erased unless something else uses it.
    void dropSize(const DbRef<TsFwParam>& param);

    DbRefTsMeValArray<TsFwEdgeId> mEdges;
    DbRefTsMeValArray<TsFwParam> mSizes;
    std::vector<double> mEdgeParams;
    std::uint8_t mFilletType = kConstant;
    std::uint8_t mFilletVersion = 0;
    // The edges given at construction, until their ids are made; not filed.
    std::vector<EDGE*> mPendingEdges;
    bool mInputsPending = false;
    // The label points of the sizes the last compute found; not filed.
    std::vector<TsGePoint3d> mLabelPoints;
    // The edges' sample points the last compute found (kinds 5 and 6); not filed.
    std::vector<std::vector<TsGePoint3d>> mFeedbackLines;
};

using DbRef__TsFwFillet = DbRef<TsFwFillet>;
