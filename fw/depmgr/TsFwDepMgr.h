#pragma once
// The dependency manager of a drawing: the graph of its dependency nodes and
// typed edges, the chain of model states, and the list of nodes the next
// update computes. Adding, dirtying, cleaning and erasing nodes go through it:
// it records undo on itself and asks the current model state.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"
#include "depmgr/TsFwDepMgrState.h"
#include "depmgr/TsFwDepNode.h"

#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDGraph.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class ATTRIB_STAG;
class BODY;
class TsMeAuditContext;
class TsFwDepMgrStateSketchModified;
class TsFwFeatureComputeData;
class TsFwFeatureId;
class TsFwParentFeatureIdList;
class TsFwUpdateFailureInfo;

class TsFwDepMgr : public TsMeDGraph {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDepMgr);

    using ModelState = FwModelState::Value;

    TsFwDepMgr();
    ~TsFwDepMgr() override;

    // A new manager in the context's database (null: the working database),
    // in the Stable state; it becomes the manager of that database.
    static TsFwDepMgr* make(TsMeDatabaseContext* ctx);
    int copyFields(TsFwDepMgr* from);

    // Node bookkeeping, through the current model state.
    Fw::Status addDepNode(const DbRef__TsFwDepNode& node, TsImAppReactor::ImReactorContext ctx, int flag);
    Fw::Status removeDepNode(const DbRef__TsFwDepNode& node, int flag);
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node);
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node);
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node);

    // Changed nodes: the nodes the next update computes, in order.
    void addChangedNode(const DbRef__TsFwDepNode& node);
    bool removeChangedNode(const TsDbObjectId& node);
    int nbrChangedNodes() const { return mChanged.length(); }
    const TsFwDepNodeTsMeDbRefArray& changedNodes() const { return mChanged; }
    void clearChangedNodes();
    int sortChangedNodes(TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter);

    // Sketches modified since the last update (held by the SketchModified
    // decorator).
    int addModifiedSketch(const DbRef<TsMeDGrEdgeNode>& sketch);
    int removeModifiedSketch(const DbRef<TsMeDGrEdgeNode>& sketch, int clearAll);
    int isSketchModified(const DbRef<TsMeDGrEdgeNode>& sketch) const;
    DbRef<TsMeDGrEdgeNode> lastSketchModified() const;
    // The decorator refuses every change of state while it stands: it is
    // dropped (undo recorded) and the sketches it listed are queued for the
    // next update. The number queued.
    int settleModifiedSketches();

    // Queries and closures.
    int nodesSuppressed() const;
    int suppressedNodes(TsMeDGrNodeTsMeDbRefArray& out) const;
    int findAffectedNodes(TsMeDGrNodeTsMeDbRefArray* out, TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const;
    int findAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& from, TsMeDGrNodeTsMeDbRefArray* out,
                          TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const;
    Fw::Status eraseAffected(TsMeDGrNodeTsMeDbRefArray& nodes, int unused);
    Fw::Status eraseForwardNodes();
    static int localTopSort(TsMeDGrNodeTsMeDbRefArray& nodes);

    // Affected-node determination before structural changes (see
    // TsFwDepMgrAffected.cpp). The node sets come in compute order.
    // The nodes that fail when `nodes` are recomputed, respectively unsuppressed
    // (a trial update under a transient decorator state).
    void findComputeAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& nodes, TsMeDGrNodeTsMeDbRefArray& failing);
    void findUnsuppressFailedNodes(const TsMeDGrNodeTsMeDbRefArray& nodes, TsMeDGrNodeTsMeDbRefArray& failing);
    // The failing nodes left when failing sketches give up failing auxiliary
    // dependency ids, and those (sketch, id) pairs; the graph is left as it was.
    void findMinimumSetComputeAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& nodes, TsMeDGrNodeTsMeDbRefArray& failing,
                                            TsMeDGrNodeTsMeDbRefArray& sketches, TsMeDGrNodeTsMeDbRefArray& ids);
    // The nodes lost when `nodes` are deleted even after every soft dependency
    // is cut: 0, 5000, or a shell's failing status.
    Fw::Status findDeleteAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& nodes, TsMeDGrNodeTsMeDbRefArray& affected,
                                       bool hardShells, bool minimumSet, bool dropSoftFailures, bool addArrays,
                                       bool featurePartsOnly);
    // Cuts the auxiliary dependencies of the sketches on the ids (parallel lists).
    void removeSoftFailures(const TsMeDGrNodeTsMeDbRefArray& sketches, const TsMeDGrNodeTsMeDbRefArray& ids);
    void findSuppressAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& nodes, TsMeDGrNodeTsMeDbRefArray& affected, int a,
                                   int b);
    void findUnsuppressAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& nodes, TsMeDGrNodeTsMeDbRefArray& affected,
                                     TsMeDGrNodeTsMeDbRefArray& failing, int spare, int withToolBodies);
    int usedAsToolBody(const DbRef__TsFwPart& part) const;

    // Edge filters.
    static int bFeatureOrderingEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bParametricBooleanOrderingEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bSecondaryDepIdEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bPatternFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bPatternInstanceEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bCompositeFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bDeletingFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e) { return bCompositeFeatureEdges(e); }
    static int bExcludeFeatureOrderingEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bExcludeParametricBooleanOrderingEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bExcludePatternFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bExcludePatternInstanceEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bExcludeCompositeFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bExcludeDeletingFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e);
    static int bFeatureUnsuppressEdges(const DbRef<TsMeDGrEdgeNode>& e);

    // The model-state machine.
    Fw::Status changeState(TsFwDepMgrState* newState);
    static TsFwDepMgrState* makeStateObject(int value);
    ModelState modelState() const;
    ModelState modelStateForCommands() const;
    // Whether the current model state lets the sketch be edited (non-zero when it may).
    int allowableSketch(const TsDbObjectId& sketch) const;
    Fw::Status removeCurrentDecoratorState();
    Fw::Status removePartInstInvalid();
    Fw::Status removeToolBodyEdited();
    Fw::Status removeAssmNotInModelMode();
    Fw::Status removeDetermineComputeFailures();
    Fw::Status removeDetermineUnsuppressFailures();
    Fw::Status removeXrefPartsOutOfDate();
    int hasToolBodyEditedDecorator() const;
    int hasPartInstanceInvalidDecorator() const;
    int hasAssemblyModelerNotInModelModeDecorator() const;
    int hasXrefPartsOutOfDateDecorator() const;
    TsFwDepMgrState* currentState() const { return mState; }
    // Chain surgery for states: replaces the outermost pointer (no delete).
    void setCurrentState(TsFwDepMgrState* state) { mState = state; }
    // Application notifications the states send.
    // Leaving Stable for a persistent edit state, or an edit state (or
    // XrefEdit) for Stable, is announced to the application.
    void notifyAfterChange(std::uint8_t leaving, const TsFwDepMgrState* entered) const;

    // The update: runs the current state's protocol and computes the affected
    // nodes, each in its own kernel bulletin board (see TsFwDepMgrUpdate.cpp).
    // failureInfo, when given and null, receives the first failure (the
    // caller deletes it).
    Fw::Status updateModel(int resetParts, int report, TsFwUpdateFailureInfo** failureInfo);
    // Parts hand the host their new bodies and tell the application.
    void resetAffectedParts(const TsFwPartTsMeDbRefSet& parts, bool bodyChanged) const;
    // The parts show again the features a roll-back hid.
    void restoreVisibility(const TsFwPartTsMeDbRefSet& parts) const;
    // Before a fragment: a permanent update hands the pending kernel delta to
    // the parts' history, a trial drops it.
    void settleDelta() const;
    Fw::Status computeFragment(const DbRef__TsFwDepNode& node, int keepDelta, int report,
                               TsFwUpdateFailureInfo** failureInfo);
    Fw::Status computeData(const TsDbObjectId& node, TsFwFeatureComputeData*& data) const;
    void notify(const TsDbObjectId& node, int kind, int status, TsImAppReactor::ImReactorContext context) const;
    int permanentUpdate() const;
    int isInTransientUpdateState() const;
    // The body the current model state holds for the part (a trial's copy, or
    // the part's own), and its replacement through that state.
    BODY* body(const DbRef__TsFwPart& part) const;
    void setBody(const DbRef__TsFwPart& part, BODY* body);
    // Failed nodes (compute-failed bit), in node-set order.
    int updateFailure() const;
    int updateFailureExlcudeExternalNodes() const;
    void computeFailedNodes(TsMeDGrNodeTsMeDbRefArray& out) const;
    // Replaces the changed-node list (the states' affected-node orders).
    void setChangedNodes(const TsMeDGrNodeTsMeDbRefArray& nodes);
    // Orders the nodes ready at the same time while states sort affected nodes.
    static TsMeDGrSelectFcn updateModelTieBreakerFcn;
    // While tool bodies are edited: the parts in the order they compute, and
    // the tie-breaker that takes the node of the earliest of them first (a
    // node without a part before any).
    static const TsFwPartTsMeDbRefSet* prsStaticPrioritizedParts;
    static std::size_t updateModelToolBodyEditedTieBreaker(std::span<const TsDbObjectId> candidates);

    // Tool bodies of combines opened for editing (see TsFwDepMgrToolBodies.cpp).
    Fw::Status addParametricBoolean(const DbRef<TsFwFeature>& boolean, const TsFwFeatureId& featureId,
                                    const TsFwPartInstance& instance);
    Fw::Status removeParametricBoolean(const DbRef<TsFwFeature>& boolean);
    Fw::Status setTargetActivePart(long index);
    long nbrEditedToolBodies() const;
    DbRef__TsFwPart lastStackedToolBody() const;

    // While an upgrade compute runs: the ids matched in limited mode and, for each,
    // the first tag that matched. The update engine makes and deletes both arrays;
    // entries below mLength are older and not searched again.
    static std::vector<TsFwFeatureId*>* mpCachedSurfIdResolver;
    static std::vector<ATTRIB_STAG*>* mpCachedAttribPointer;
    static int mLength;
    static bool isDoingUpgradeCompute() { return mpCachedSurfIdResolver != nullptr; }
    // The parent-feature ids of the composite features being computed in the
    // current document (empty outside such a compute); assignable.
    static TsFwParentFeatureIdList& currentParentFeatureIdList();

    // Parts of the drawing (see TsFwDepMgrParts.cpp).
    using PartArray = DbRefTsMeValArray<TsFwPart>;
    void getLocalParts(PartArray& out);
    // The part first, then every part tied to it through parametric-boolean
    // ordering edges (directly or through other parts), in the order reached.
    void getConnectedComponent(const DbRef__TsFwPart& part, PartArray& out) const;
    // The first local part that answers `test` true, or null; the manager is
    // left as it is (until getLocalParts has checked the list against the
    // graph, the parts of the graph's nodes count as well).
    TsDbObjectId findLocalPart(const std::function<bool(const TsDbObjectId&)>& test) const;
    void getLocalUnconsumedParts(PartArray& out);
    void getAllParts(PartArray& out, int unconsumedOnly, int modelSpaceOnly);
    void addLocalPart(const DbRef__TsFwPart& part);
    void removeLocalPart(const DbRef__TsFwPart& part);
    // A part made in the drawing registers with its manager; `replaced` is the
    // id it had before it took another object's id.
    static void registerLocalPart(TsDbDatabase* db, const TsDbObjectId& part,
                                  const TsDbObjectId& replaced = TsDbObjectId());
    // The parts reached from the node along the filter's edges, and on from
    // their features.
    static void getPartsModified(const DbRef__TsFwDepNode& node, TsMeDGrEdgeFilter filter, PartArray& parts);
    Fw::Status getPartsModified(const DbRef__TsFwPart& body, TsMeDGrEdgeFilter filter, PartArray& parts) const;
    // Every local part, tool parts before the parts that combine them,
    // otherwise in the preferred order; 0 or 5000.
    Fw::Status getOrderedParts(const PartArray& preferred, DbRefTsMeValSet<TsFwPart>& out) const;
    // Erases the nodes nothing needs, pass after pass.
    void purge();
    // Marks b[i] changed wherever a[i] is changed in `other`.
    Fw::Status syncDepMgr(const DbRef__TsFwDepMgr& other, TsMeDGrNodeTsMeDbRefArray a, TsMeDGrNodeTsMeDbRefArray b);
    // Audits the graph and the local parts, repairs what it finds and
    // reports the counts to the context; the engine graph audit's verdict.
    using TsMeDGraph::audit;
    int audit(TsMeAuditContext& context);
    // After a drawing of an older version was read: edit states it cannot
    // resume become update-only.
    void postRestore();

    // Bodies of parts of other drawings and the bridge nodes that stand for
    // them (see TsFwDepMgrXrefs.cpp).
    // The body's bridge: a part of this drawing's own representative, else the
    // bridge node kept for the body, made (with create) when there is none;
    // out is left alone when nothing is found. Always 0.
    Fw::Status bridge(const DbRef__TsFwPart& body, DbRef__TsFwDepNode& out, int create);
    // With a node: registers it as the body's bridge. Without: a part of this
    // drawing that is about to leave it loses the links of its users; 5000
    // when the body is no part.
    Fw::Status externalizePart(const DbRef__TsFwPart& body, const DbRef__TsFwDepNode& node);
    Fw::Status localizePart(const DbRef__TsFwPart& body);
    // Suppresses what depends on the given bridge nodes (their drawings went
    // away): the bridges as dependents, the nodes they reach as codependents,
    // queued for update with forUpdate (5000 when the state forbids that).
    Fw::Status unload(const TsMeDGrNodeTsMeDbRefArray& nodes, bool forUpdate);
    // Restore type 6 (reload): the bridge map is keyed again by the bodies'
    // current ids. Any other type: the bridges of the given reference blocks
    // are unloaded.
    Fw::Status refreshXrefs(const TsDbObjectIdArray& blocks, int restoreType, int flag);
    // Recomputes the parts from their base features under the translate-parts
    // state: 5072 (no part or no base feature), 5076 (a part of another
    // manager) or 5050 (state refused) with nothing changed, else the update's.
    Fw::Status translateParts(const PartArray& parts);
    Fw::Status translateParts();
    Fw::Status translatePart(const DbRef__TsFwPart& part);
    // The bridge nodes registered, in no particular order.
    std::vector<TsDbObjectId> bridgeNodes() const;

    int version() const { return mVersion; }
    void setVersion(int v) { mVersion = static_cast<std::uint8_t>(v); }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    // Reads the record as a drawing of that modeller version writes it.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Undo keeps each change of the local parts, which the undo record leaves out.
    void applyListChange(const TsDbListChange& change) override;

private:
    static constexpr int kLocalPartList = kFirstDerivedList;
    // Changes of the local parts, recorded for undo.
    void appendLocalPart(const TsDbObjectId& part);
    void removeLocalPartAt(int at);
    // The drawing's own part that the node belongs to, or null.
    TsDbObjectId nodePart(const TsDbObjectId& node) const;
    // Steps of the audit of a sound graph; each answers what it repaired.
    int auditArrayMarks();
    int auditDanglingLinks();
    int auditForeignFeatures();
    void auditIncompletePartData(TsMeAuditContext& context);
    void deleteChain();
    Fw::Status removeSoftDeleteDependencies(const TsMeDGrNodeTsMeDbRefArray& nodes, TsMeDGrNodeTsMeDbRefArray& affected,
                                            bool hardShells, TsMeDGrNodeTsMeDbRefArray& dependents,
                                            TsMeDGrNodeTsMeDbRefArray& dependencies);
    Tsrn::ErrorStatus readOldLayout(TsDbDwgFiler* filer, const TsFwVersion& version);
    TsFwDepMgrStateSketchModified* sketchModifiedState() const;
    // The failure path of a fragment whose board is closed: reports the
    // failure, closes the node (obj) and lets the state decide what it means.
    Fw::Status fragmentFailed(TsDbObject* obj, TsFwDepNode* node, Fw::Status status, bool feature, int report,
                              TsFwUpdateFailureInfo** failureInfo);

    std::uint8_t mVersion = 0;
    TsFwDepNodeTsMeDbRefArray mChanged;
    TsFwDepMgrState* mState = nullptr;
    // Lives from a node's make to the end of its compute.
    TsFwFeatureComputeData* mComputeData = nullptr;
    // The feature class while an update runs its loop, looked up once for all
    // its fragments (null: computeFragment looks it up itself).
    const TsRxClass* mFeatureClass = nullptr;
    // Parts of this drawing, in order of registration (not filed in drawing
    // files: parts are found again from the graph at the first request).
    PartArray mLocalParts;
    int mLocalPartsVerified = 0;
    // Bridge map: body id -> bridge node (not filed). A bridge whose body does
    // not resolve (its drawing is unloaded) is kept under its own id until a
    // reload keys it again; look-ups check the node still names the body.
    std::unordered_map<TsDbObjectId, TsDbObjectId> mBridges;
};
