#pragma once
// The constraint graph of one sketch: geometry nodes and the constraint nodes
// between them, with the solver object in which every node has a counterpart
// and what places the sketch in the model (plane and part-instance matrices,
// two datum lines along the sketch axes, an optional datum point). The solver
// object is never filed: it is rebuilt from the graph when first needed.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwImplicitConstr.h"

#include <dcm/dimension_system.h>
#include <tsme/TsMeUGraph.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class SketchResolverDb;
class TsFwConstrainedSketch;
class TsFwExplicitConstr;
class TsFwPart;
class TsFwParam;
class TsFwVirtualContainer;
class TsFwSketchDisplayController;
class TsFwFeature;
class TsDbEntity;
class TsGiWorldDraw;
class TsMeAuditContext;

class TsFwConstraintGroup : public TsMeUGraph {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstraintGroup);

    // Transient flags (never filed).
    enum : std::uint32_t {
        kObjectModified = 0x1000,
        kCommitting = 0x2000,
        kErasing = 0x4000,
        kRecoverModification = 0x8000,
        kRecoverErasure = 0x10000,
        kCurveAppended = 0x20000,
    };

    TsFwConstraintGroup();
    TsFwConstraintGroup(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance);
    ~TsFwConstraintGroup() override;

    // Adds the group to the database with its two datum lines (fixed in the
    // solver); the group is open for write afterwards. eInvalidInput for a
    // matrix that is not finite or not rigid.
    Tsrn::ErrorStatus addToDatabaseWithDatums(TsDbDatabase* db, TsDbObjectId& id);

    // The solver object, built from the graph when there is none (null without
    // both datum lines).
    dimension_system* getDimensionSystem();
    virtual void regenDimensionSystem();
    bool hasDimensionSystem() const { return mSolver != nullptr; }
    // Evaluates what changed since the last solve; 0 without a solver model.
    int solve();
    g_node_status geometryNodeStatus(const DbRef<TsFwConstrainedGeometry>& node) const;
    // The same of a node at hand.
    g_node_status geometryNodeStatus(const TsFwConstrainedGeometry& node) const;
    // The solver's status of the constraint's dimension (a radius kind asks
    // its one-node dimension); D_UNKNOWN without a solver model or a dimension.
    d_node_status constraintNodeStatus(const DbRef<TsFwGeomConstraint>& constraint) const;

    Fw::Status addGeometryNode(const DbRef<TsFwConstrainedGeometry>& node);
    Fw::Status addConstraintNode(const DbRef<TsFwGeomConstraint>& c, const DbRef<TsFwConstrainedGeometry>& g1,
                                 const DbRef<TsFwConstrainedGeometry>& g2, const DbRef<TsFwConstrainedGeometry>* g3,
                                 bool noReactor);
    void setDCMNodes(int count, const DbRef<TsFwGeomConstraint>& c, g_node** handles);
    // --- removal and suppression of nodes ---------------------------------------
    // Takes the constraint out of the solver and the graph; with erase set the
    // constraint object is erased too.
    Fw::Status deleteConstraintNode(const DbRef<TsFwGeomConstraint>& c, int erase);
    // deleteConstraintNode; with erase, model (read-only) geometry that only
    // that constraint held goes too.
    Fw::Status eraseConstraintNode(const DbRef<TsFwGeomConstraint>& c, int erase);
    // Takes the geometry with all its constraints out of the solver; with
    // erase out of the graph and the database too.
    Fw::Status deleteGeometryNode(const DbRef<TsFwConstrainedGeometry>& g, int erase);
    // The geometry bound to the same model topology first, then the geometry.
    Fw::Status eraseGeometryNode(const DbRef<TsFwConstrainedGeometry>& g);
    // Deletes what exists only for g's constraints: model geometry that only
    // one of them holds (or whose model topology is gone, or without a
    // record), and the points made only of g's own end and centre points.
    Fw::Status deleteAuxiliaryGeometry(const DbRef<TsFwConstrainedGeometry>& g);
    // Finds the same (appended once each) without deleting it.
    Fw::Status getAuxiliaryGeometry(const DbRef<TsFwConstrainedGeometry>& g,
                                    TsFwConstrainedGeometryTsMeDbRefArray& out) const;
    void suppressConstraint(const DbRef<TsFwGeomConstraint>& c);
    void unsuppressConstraint(const DbRef<TsFwGeomConstraint>& c);
    // Model geometry (read-only) and its constraints leave the solver but keep
    // their graph place; 5000 for other geometry.
    Fw::Status suppressGeometryNode(const DbRef<TsFwConstrainedGeometry>& g);
    Fw::Status unsuppressGeometryNode(const DbRef<TsFwConstrainedGeometry>& g);
    Fw::Status addContainer(const DbRef<TsMeObject>& container);
    Fw::Status removeContainer(const DbRef<TsMeObject>& container);
    const DbRefTsMeValArray<TsMeObject>& containers() const { return mContainers; }
    // Set while the audit removes nodes: removal leaves the solver alone.
    int auditFlag() const { return mAudit; }
    void setAuditFlag(int on) { mAudit = on != 0 ? 1 : 0; }

    // --- audit --------------------------------------------------------------------
    // Repairs (or, in drawings up to 1.2.0.15, only finds) incomplete sketch
    // data; 1 when some was found, else 0. sketch is cleared when its part
    // does not own the group.
    int audit(TsMeAuditContext& context, DbRef<TsFwFeature>& sketch);
    // Makes again, along the sketch axes, each datum line whose node is gone
    // (left out of a damaged drawing); the number made.
    int remakeMissingDatums();

    int getGeometryNodes(TsFwConstrainedGeometryTsMeDbRefArray& out) const;
    int getConstraintNodes(TsFwGeomConstraintTsMeDbRefArray& out) const;
    DbRef<TsFwConstrainedGeometry> refFindGeometry(const DbRef<TsFwVirtualGeometry>& v) const;
    // The first point strictly closer than tol to p.
    DbRef<TsFwConstrainedPoint> refFindPoint(const TsGePoint3d& p, double tol) const;

    const DbRef<TsFwConstrainedLine>& refHorizontalDatum() const { return mHorizontalDatum; }
    const DbRef<TsFwConstrainedLine>& refVerticalDatum() const { return mVerticalDatum; }
    const DbRef<TsFwConstrainedPoint>& refDatumPoint() const { return mDatumPoint; }
    // Only stores the datum point (null clears it); fixing it is setDatumPoint's.
    void setStoredDatumPoint(const TsDbObjectId& point)
    {
        assertWriteEnabled();
        mDatumPoint.setId(point);
    }

    const TsGeMatrix3d& matLocalToWorldTrans() const { return mLocalToWorld; }
    const TsGeMatrix3d& matPartInstanceTrans() const { return mPartInstance; }
    Tsrn::ErrorStatus setLocalToWorldTrans(const TsGeMatrix3d& m);
    Tsrn::ErrorStatus setPartInstanceTrans(const TsGeMatrix3d& m);

    // The group's status over its geometry (0, 5036, 5037, 5038); `missing` is
    // the number of dimensions still needed; `problems` (when given) receives
    // the nodes to highlight.
    Fw::Status balance(int& first, int& missing, int& second, TsFwConstrainedGeometryTsMeDbRefArray* problems);
    // Writes the solved geometry back: every node's solved move goes to its
    // virtual geometry first, then every node writes to the drawing. 1 when
    // all was written; 0 when a constraint refused, or a geometry node could
    // not write its entity (an entity that does not open, or of another kind).
    int commitUpdate();
    // Nodes joined through the group since its last whole write-back (not
    // filed): a write-back that visits only what changed writes them too.
    void noteJoinedNode(const TsDbObjectId& node);
    // The members the last write-back visited (not filed).
    int lastWriteBackVisits() const { return mWriteBackVisits; }

    // --- the drawing's host entities ---------------------------------------------
    // The reactor on the group and its host entities (not filed; null until planted).
    const TsDbObjectId& reactor() const { return mReactor; }
    // Keeps the reactor and attaches it to the group and to the host entity
    // of every geometry record that has one.
    void setReactor(const TsDbObjectId& reactor);
    // The geometry node whose record stands for the host entity, null when none.
    DbRef<TsFwConstrainedGeometry> refFindHostEntity(const TsDbObjectId& entity) const;
    // The constraint whose host dimension the entity is; null when none.
    DbRef<TsFwGeomConstraint> refFindConstraint(const TsDbObjectId& dimension) const;
    // The host entities the sketch stands on: the records' curves, the
    // containers' polylines and the constraints' dimensions, each once.
    std::vector<TsDbObjectId> hostObjects() const;
    // Whether some host entity of the sketch's geometry is still in the
    // drawing: a record's curve or point (control geometry aside) or a
    // container's polyline. Dimensions do not count.
    bool hostGeometryLeft() const;
    int isInConstGroup(const TsDbObject* object) const;
    // A host entity of the sketch was erased: a hidden one is flagged to come
    // back at the end of the transaction (0); a visible curve takes its
    // geometry node (and the node's constraints) along and answers 5000.
    // While the transaction's end asks the nodes, the node goes once all
    // have answered (the one answering is held open).
    Fw::Status objectErased(const TsDbObject* object, bool erasing);
    // Reads again the records whose host entity changed since they were read
    // (the points merged with a changed curve's ends follow it) and rebuilds
    // the solver; 1 when something was read again.
    int refreshFromHostEntities();
    // Whether some record's host entity no longer matches the record.
    bool hostEntitiesChanged() const;
    // Brings back every erased host entity the group names: the records'
    // entities, the containers' polylines and the constraints' dimensions.
    // The number brought back.
    int unEraseHostEntities() const;

    // Moves the sketch plane: localToWorld becomes m x localToWorld; with
    // commit the geometry is written back (1000 when that fails). 5032 and
    // nothing changes for a matrix that is not rigid.
    int transformBy(const TsGeMatrix3d& m, int commit);
    // --- host reactions -------------------------------------------------------------
    // A host entity of the sketch was modified: the flags the end of the
    // transaction consumes; 5000 for commands that reshape curves beyond what
    // the sketch follows (the caller rebuilds the sketch).
    Fw::Status objectModified(TsDbObject* obj);
    // End of the host transaction on this group: asks every geometry node
    // whether its host changed beyond what it follows (onObjectModified),
    // brings back the host entities when a hidden one was erased, puts the
    // sketch back onto hidden entities that were edited, refuses a
    // rotation off the sketch plane, otherwise re-solves after an edit from
    // the host entities as they are now; clears the flags. Always 0. With a
    // host entity (the transaction touched that entity, not the group), the
    // nodes to ask come from the group's host index.
    Fw::Status transactionEnding(const TsDbObject* obj, const DbRef<TsFwConstrainedSketch>* sketch,
                                 const TsDbObjectId& host = TsDbObjectId());
    // Glyph size in drawing units: KVCONDSPSZ pixels at the current view.
    double getConstraintDisplaySize() const;
    // Every geometry node but the datum lines makes its glyphs and tag for
    // the controller, curves numbered in the group's order.
    void queueDisplayItems(TsFwSketchDisplayController& controller) const;
    void getHardPointersForWblockClone(std::vector<TsDbObjectId>& ids) const;
    // Hides the host entities of the group (records and dimensions give them up).
    void blank();
    // Keeps the reactor when the group has none; then every record and
    // dimension whose entity was given up gets a new one in the owner block,
    // written where the solve left it, and every geometry node is shown.
    void unblank(const TsDbObjectId& owner, const TsDbObjectId& reactor);
    // eOk when every live host entity of the group can be opened for write,
    // else the status of the first that cannot (nothing is changed).
    Tsrn::ErrorStatus checkHostEntitiesErasable() const;

    // --- geometry within the sketch plane (TsFwConstraintGroupPlane.cpp) -----------
    // Bits of validateGeometry's kinds.
    enum : int {
        kLineKind = 1,
        kCircleKind = 2,
        kEllipseKind = 4,
        kSplineKind = 8,
        kPointKind = 0x10
    };
    // Moves every record by m in sketch coordinates (segments with their
    // ends; points on curve ends follow their curve); the datum lines only
    // with datumsToo. The solver model is rebuilt.
    void transformRecords(const TsGeMatrix3d& m, bool datumsToo);
    void transformInSketchPlane(const TsGeMatrix3d& m);
    // The first circle or ellipse whose centre lies closer than tol to p.
    DbRef<TsFwConstrainedGeometry> refFindGeometryThruCenterPoint(const TsGePoint3d& p, double tol) const;
    // The first ellipse with its centre or an axis end closer than tol to p.
    DbRef<TsFwConstrainedGeometry> refFindEllipseThruPoint(const TsGePoint3d& p, double tol) const;
    // The first line not parallel to direction with an end closer than tol to p.
    DbRef<TsFwConstrainedGeometry> refFindLineThruPoint(const TsGePoint3d& p, const TsGeVector3d& direction,
                                                        double tol) const;
    // Implicit points of the group on oldRecord are put on newRecord.
    void replaceVirtualGeometry(const DbRef<TsFwVirtualGeometry>& oldRecord,
                                const DbRef<TsFwVirtualGeometry>& newRecord);
    // newNode takes oldNode's connections (oldNode keeps none) and the
    // implicit points on oldNode's record move onto newNode's.
    Fw::Status replaceConstrainedGeometry(const DbRef<TsFwConstrainedGeometry>& oldNode,
                                          const DbRef<TsFwConstrainedGeometry>& newNode);
    // 1 when every geometry that is not construction geometry is of a kind in the bit set.
    int validateGeometry(int kinds) const;
    // Toggles the solver fix of the nodes held still during inference.
    void toggleImmobileGeometryFixedness();
    // The ends of the first line and of the lines along it, in world coordinates
    // (the part-instance placement left out).
    void getAllLinePoints(std::vector<TsGePoint3d>& points) const;
    // At the end of the host command the part is marked changed in shape and
    // the application told that it was updated.
    static void queuePartUpdateAtEndOfCommand(const TsDbObjectId& partId);
    static Fw::Status updatePartAtEndOfCommand(const TsDbObjectId& partId);
    // The part of the last feature the dimension's parameter drives (1), else
    // 0 with the parameter cleared.
    static int findPartDrivenByConstraintParameter(const TsDbObjectId& dimension, TsDbObjectId& part,
                                                   TsDbObjectId& parameter);
    // The host entities that show the sketch: the entity of each geometry
    // record bound to one (control segments of splines left out); entities
    // that no longer resolve are skipped.
    void collectDisplayEntities(DbRefTsMeValSet<TsDbEntity>& out) const;
    // Appends the host curves of the geometry records (with geometry) and the
    // host entities of the constraints that have one, the dimensions (with
    // constraints).
    void queueTsDbEntities(DbRefTsMeValArray<TsDbEntity>& entities, bool geometry, bool constraints) const;
    // During an in-place reference edit, marks the drawing holding the
    // sketch's part (the group's own sketch when none is given) as changed;
    // otherwise does nothing.
    void dirty(const DbRef<TsFwConstrainedSketch>* sketch) const;
    // The first sketch feature of the drawing's parts that owns the group;
    // sketch is left as it was when none does.
    static void getAssociatedSketch(const DbRef<TsFwConstraintGroup>& group, DbRef<TsFwConstrainedSketch>& sketch);

    // A copy of the group, its geometry records and its nodes, on the same
    // plane with the identity part-instance matrix; every old-to-new pair
    // goes into the resolver. 0, or why the copy failed.
    Fw::Status replicateConstraintGroup(SketchResolverDb* resolver, DbRef<TsFwConstraintGroup>* copy) const;

    // --- profiles and paths -------------------------------------------------------
    // The graph's edges for these searches: a point or a curve joins the
    // point-on-curve and projection constraints on it, a constraint its
    // geometry; construction curves are dead ends. Always 0.
    static int getPathAdjacentNodes(DbRef<TsMeUGrNode> node, TsMeUGrNodeTsMeDbRefArray& out);
    // The closed loops of the sketch, and each lone closed curve as a loop of
    // its own. 5000 when two loops share a point (self-intersecting; told
    // on the command line with report); the loops found stay in `loops`,
    // which the caller owns.
    Fw::Status findProfiles(TsMeUGrNodeTsMeDbRefArrayTsMePtrArray* loops, bool report) const;
    // The ends of open chains: geometry with exactly one link to geometry
    // that is not construction. 5038 for a link that is not a constraint or
    // joins more than two geometries.
    Fw::Status findPathTerminalNodes(TsMeUGrNodeTsMeDbRefArray* terminals) const;
    // Every path of the sketch between two of its nodes.
    Fw::Status findAllPaths(const DbRef<TsMeUGrNode>& from, const DbRef<TsMeUGrNode>& to,
                            TsMeUGrNodeTsMeDbRefArrayTsMePtrArray* paths) const;

    // --- interactive drag ------------------------------------------------------------
    // A grip on a curve of a sketch of the active part drags the sketch: each
    // step is solved from the state before the drag (a step that cannot be
    // met leaves the last good one); the end solves the last step again,
    // unless cancelled, and writes the sketch back.
    // Some sketch of the entity's active part uses the entity.
    static bool canMakeConnection(const TsDbEntity* entity);
    // The group of the first such sketch, its dragged node set (the point
    // node at the grip when there is one, else the entity's node); null for none.
    static DbRef<TsFwConstraintGroup> makeConnection(const TsGePoint3d& point, const TsDbEntity* entity);
    // The group of the first sketch of the entity's active part that uses the
    // entity; null for none.
    static DbRef<TsFwConstraintGroup> groupUsingEntity(const TsDbEntity* entity);
    void setConstrainedGeometry(const TsDbObjectId& node);
    const TsDbObjectId& draggedGeometry() const { return mDragged; }
    // Starts a drag at a world point; the entity owns the connector whose
    // cancel flag and disconnection notifyEndDrag uses (queued for the end
    // of the command).
    void notifyStartDrag(const TsGePoint3d& point, const TsDbObjectId& connectorEntity);
    // One step by the world offset from the grip's start; with
    // keepStoredVector 0 the offset becomes the last drag vector.
    void notifyDrag(const TsGeVector3d& offset, int keepStoredVector);
    // Draws the moved geometry of the last step and takes the step back.
    void notifyDraw(TsGiWorldDraw* wd);
    // Draws the records the last step moved, each in its host curve's
    // traits (hidden curves left out), placed by the sketch's matrices.
    void drawRubber(TsGiWorldDraw* wd);
    void notifyEndDrag();
    bool isBeingDragged() const { return !mDragEntity.isNull(); }

    // Writes the graph in the DOT language to the file (which must be a
    // regular file or not exist yet), or without a path on the command line.
    // 5032 (with a message, nothing written) when the file cannot be opened.
    Fw::Status printDTFile(const char* label, const char* path) const;

    // --- groups read from older drawings (TsFwConstraintGroupPostRestore.cpp) ------
    // What the conversion needs of the sketch that owns the group.
    struct SketchFacts {
        bool consumed = false;
        TsDbObjectId part;
        TsDbObjectId partOwner; // the block holding the sketch's part
        bool profile = false;
    };
    // Brings a group read from an older drawing to the current form, by the
    // drawing's version: host entities of dimensions and geometry repaired and
    // polyline containers built (before 1.2.0.15), container polylines made
    // again (up to 2.0.0.14), polyline segments replaced by lines and arcs
    // (before 3.0.0.0), the sketch shown when its part is active and the
    // datum point fixed (before 4.0.0.0). The group must not be open; the
    // sketch (open for write) owns it. What fails stays as it was.
    static void subPostRestore(const TsDbObjectId& group, TsFwConstrainedSketch* sketch);
    // The dimension's driving parameter and the part of the first feature it
    // drives: 1 when both are found, else 0 with the parameter cleared.
    static int findDimensionPartAndParam(const TsFwExplicitConstr* dimension, DbRef<TsFwPart>& part,
                                         DbRef<TsFwParam>& param);
    // The first container standing for the heavy polyline; null for none.
    DbRef<TsFwVirtualContainer> containerFromHeader(const DbRef<TsDbObject>& header) const;

    std::uint32_t flags() const { return mFlags; }
    bool isCommitting() const { return (mFlags & kCommitting) != 0; }
    void setCommitting(bool on) { on ? mFlags |= kCommitting : mFlags &= ~kCommitting; }
    bool isCurveAppended() const { return (mFlags & kCurveAppended) != 0; }
    void setCurveAppended(bool on) { on ? mFlags |= kCurveAppended : mFlags &= ~kCurveAppended; }
    bool hasObjectBeenModified() const { return (mFlags & kObjectModified) != 0; }
    void setObjectModified(int on) { setFlag(kObjectModified, on); }
    bool isErasing() const { return (mFlags & kErasing) != 0; }
    void setErasing(int on) { setFlag(kErasing, on); }
    bool recoverObjectModification() const { return (mFlags & kRecoverModification) != 0; }
    void setRecoverObjectModification(int on) { setFlag(kRecoverModification, on); }
    bool recoverObjectErasure() const { return (mFlags & kRecoverErasure) != 0; }
    void setRecoverObjectErasure(int on) { setFlag(kRecoverErasure, on); }
    Tsrn::ErrorStatus subClose() override;
    // Erasing the group erases its nodes, datums and containers and drops the
    // solver; unerasing, undo and an aborted transaction do nothing here.
    Tsrn::ErrorStatus subErase(bool erasing) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    void repairOlderHostEntities(const SketchFacts& facts, const TsDbObjectId& modelSpace);
    void remakeContainerPolylines();
    int countPolylineSegments() const;
    // The segments' nodes take new lines and arcs; the containers go. The count replaced.
    int replacePolylineSegments();
    void setFlag(std::uint32_t bit, int on) { on != 0 ? mFlags |= bit : mFlags &= ~bit; }
    // The erased curve's node leaves with its merged end points.
    void removeErasedCurve(const TsDbObjectId& node, const TsDbObjectId& record);
    // Every geometry node that watches its host is asked onObjectModified
    // (found through the host index when a host entity is given); true when
    // one answered true.
    bool askNodesAtTransactionEnd(const TsDbObjectId& host = TsDbObjectId());
    // The write-back of what changed since the last whole one: the nodes the
    // solver moved, the nodes joined, the geometry one constraint away from
    // either (ends a moved point carries), and every dimension; inside a
    // dimension scope the group was written whole in, only the dimensions of
    // the geometry it writes.
    int commitChanged();
    bool writeBackInStep() const;
    // True when the dimensions of the current dimension scope may be left
    // alone: all were written in it and each host still stands.
    bool dimensionsKept() const;
    // The written nodes in member order: moves handed on first, then each
    // node writes; the answer is commitUpdate's. The dimensions met are listed.
    // `skipped` (member index, handles), sorted: dimensions left alone whose
    // kept blocks take their handles where the whole walk would have. With
    // `noted` each dimension written notes there what its kept block takes.
    struct KeptDimension;
    int writeBack(const std::vector<TsDbObjectId>& nodes, std::vector<TsDbObjectId>* dimensions,
                  const std::vector<std::pair<int, std::uint64_t>>* skipped = nullptr,
                  std::map<TsDbObjectId, KeptDimension>* noted = nullptr);
    // What each of the dimensions takes, from what a write-back noted (none: unknown).
    void keepNoted(const std::map<TsDbObjectId, KeptDimension>& noted, std::size_t from);

    std::unique_ptr<dimension_system> mSolver;
    DbRef<TsFwConstrainedLine> mHorizontalDatum;
    DbRef<TsFwConstrainedLine> mVerticalDatum;
    DbRef<TsFwConstrainedPoint> mDatumPoint;
    TsGeMatrix3d mLocalToWorld;
    DbRefTsMeValArray<TsMeObject> mContainers;
    TsGeMatrix3d mPartInstance;
    std::uint32_t mFlags = 0;
    int mAudit = 0;        // not filed
    TsDbObjectId mReactor; // not filed
    // The running drag (not filed): the entity holding the connector, the
    // dragged node, the start in sketch coordinates, the last world offset and
    // the last step that solved.
    TsDbObjectId mDragEntity;
    TsDbObjectId mDragged;
    TsGePoint3d mDragStart;
    TsGeVector3d mLastDrag;
    TsGeVector3d mLastGood;
    bool mHasGood = false;
    bool mStepPending = false; // a solved step not taken back yet
    bool mNeedsRefresh = false;
    // While the nodes are asked at a transaction's end (not filed): the
    // erased curves whose nodes leave once all have answered.
    bool mAskingNodes = false;
    // What the last whole write-back left (not filed): the member count then
    // and since (-1: none since the group was read or its placement changed),
    // the solver notes lost by then, the nodes joined since, the dimensions.
    // Inside a scope that leaves unchanged dimensions alone: each dimension's
    // host entity and the handles its kept block takes at every write-back.
    struct KeptDimension {
        TsDbObjectId host;
        std::uint64_t handles = 0;
    };
    struct WriteBackState {
        int members = -1;
        std::uint64_t lost = 0;
        std::vector<TsDbObjectId> joined;
        std::vector<TsDbObjectId> dimensions;
        // The dimension scope every dimension was last written in (0: none).
        std::uint64_t dimensionScope = 0;
        std::vector<KeptDimension> kept; // one for each of the dimensions
    } mWriteBack;
    int mWriteBackVisits = 0;
    std::vector<std::pair<TsDbObjectId, TsDbObjectId>> mLeaving;
    // Host entity -> the geometry nodes standing on it, in member order, as
    // last gathered from mIndexedMembers members (not filed). A list is checked
    // before it is used and the index gathered again when it is stale or misses.
    mutable std::unordered_map<TsDbObjectId, std::vector<TsDbObjectId>> mHostIndex;
    mutable int mIndexedMembers = -1;
    // Every member (geometry or not) the index has seen.
    mutable std::unordered_set<TsDbObjectId> mIndexedIds;
    // The nodes that watch their host (watchesHost), gathered with the index.
    mutable std::vector<TsDbObjectId> mWatchers;
    void indexHostEntities() const;
    // Brings the index up to the members when all it saw are still members and
    // the members added since are no geometry (a constraint added); false when
    // it must be gathered again.
    bool indexCaughtUp() const;
    const std::vector<TsDbObjectId>& hostWatchers() const;
    // The nodes standing on the host entity, in member order (empty for none).
    const std::vector<TsDbObjectId>& nodesOnHost(const TsDbObjectId& entity) const;
    // Solves one step by the sketch-coordinate vector; false when nothing was solved.
    bool solveDragStep(const TsGeVector3d& v);
    void takeBackStep();
};

// A matrix that may place a sketch: finite, rigid (orthonormal, no scale).
bool isRigidPlacement(const TsGeMatrix3d& m);
