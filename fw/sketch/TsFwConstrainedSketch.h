#pragma once
// The sketch as a feature of a part: a node of the dependency graph on its
// sketch plane that owns one constraint group. Its compute places the group
// on the plane's current placement and solves it; profiles, paths and other
// sketched features derive from it and are filed under their own names.
#include "depmgr/FwSoftDependents.h"
#include "feature/TsFwSketchFeat.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/FwSketchLoop.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsrn/TsRnCodes.h>

#include <vector>

class SketchResolverDb;

class VERTEX;
class TsFwConstrainedSketch : public TsFwSketchFeat, public FwAuxiliaryDepIdUser {
    FW_DECLARE_MEMBERS(TsFwConstrainedSketch);

    // Feature mask bit of sketches among a part's features.
    static constexpr unsigned long kSketchMask = 0x40000;
    // Node flag: an inconsistent solve re-reads the host geometry instead of failing.
    static constexpr std::uint32_t kRereadOnInconsistent = 0x400000;

    TsFwConstrainedSketch();
    TsFwConstrainedSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                          const DbRef<TsFwConstraintGroup>& group);
    ~TsFwConstrainedSketch() override;

    const DbRef<TsFwConstraintGroup>& refConstraintGroup() const { return mGroup; }
    bool allEntitiesErased() const { return mAllEntitiesErased != 0; }

    // Places the group on the sketch plane and solves it. 5002 (the group
    // keeps its placement) when the plane is missing or degenerate; an
    // under-constrained sketch is fine, an over-constrained one is reported
    // by name and computes; an inconsistent one fails unless the node asks
    // for its host geometry to be re-read. Model geometry it stands on that
    // is no longer found fails it (5002) with the dimensions on it named,
    // the geometry kept where it was.
    Fw::Status compute(const TsFwComputeContext& context) override;
    // Places the group by the part instance. Showing or hiding is left to
    // showInOwner: activating a part must not give up and remake every host
    // entity of its sketches (their handles would change under the user).
    int makeActive(const TsGeMatrix3d& partInstance, const TsDbObjectId& owner, int show, int) override;
    // makeActive, then (unless consumed or excluded) the group's host entities
    // are made again in the owner block (show) or given up (hide).
    void showInOwner(const TsGeMatrix3d& partInstance, const TsDbObjectId& owner, int show);
    // Hides the sketch for good: a feature made from it took it over.
    virtual void consume();
    unsigned long maskBit() const override { return kSketchMask; }
    // Whether curves may be added to the sketch (a re-definition from a larger
    // selection), and whether the geometry a feature swept from it may be
    // edited through the sketch; kinds whose geometry the system draws say no.
    virtual bool canAppend() const { return true; }
    virtual bool isSweptGeometryEditable() const { return true; }
    // Moves the sketch plane of the group; the group's failure is answered.
    Fw::Status transformBy(const TsGeMatrix3d& m) override;
    void postRestore() override;
    // The feature's own audit, then its group's.
    int audit(int& errorsFound, int& errorsFixed) override;
    void printNodeSpecificData(std::string& out) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // --- the sketch's host entities (told by its reactor) ---------------------------
    // Makes the sketch's reactor when its group has none and attaches it to
    // the group and to the group's host entities.
    Fw::Status plantReactor() override;
    // A host entity of the sketch changed: the sketch is solved again at the
    // next update, after reading the changed entities.
    virtual Fw::Status objectModified(const TsDbObject* object);
    // A host entity of the sketch was erased; 5014 when the sketch refuses.
    // The group may be held open for write by the caller (its nodes tell of
    // hosts that left at the end of a transaction): it is used as it stands.
    // The group answers first (a dimension takes its constraint along, a
    // hidden entity comes back: 0; a visible curve takes its node: 5000).
    // An erasure that goes with the sketch's part is left to the part. A
    // profile with host geometry left is recorded as modified; one whose
    // geometry is all gone stops listening (allEntitiesErased) and, unless
    // some node still depends on it, is invalidated with any other kind of
    // sketch: see invalidateErased, run when the command ends.
    virtual Fw::Status objectErased(const TsDbObject* object, bool erasing);
    // The sketch lost what it stood on: the user is told (on the command line
    // when "EXPERT" is above 4, else in an alert box), the part's history is
    // dropped, the nodes that fail without the sketch are found (failing
    // sketch inputs given up first) and queued for erasure, and the model is
    // updated; with an invalid part instance or the assembly modeller out of
    // model mode the model waits in UpdateOnly instead. The update's status.
    static Fw::Status invalidateErased(const TsDbObjectId& sketch);
    // The sketch's graph is replicated in place (the sketch is its own
    // replica): every constraint and geometry node of the group moves the
    // inputs it takes from the dependency graph (a dimension's parameter,
    // work features and model topology of the records) onto their replicas in
    // `resolver`. The first failure, else 0.
    int transferInputDepNodes(DGrNodeResolveDb* resolver);
    // The group, its constraint and geometry nodes, each geometry node's
    // record and the group's containers; nothing without a group.
    void getOwnedObjects(std::vector<TsDbObjectId>& out) const override;
    // A host entity of the sketch was copied. Only a copy of the active
    // part's block reference (the part itself not copied) concerns the sketch:
    // in a clone of a known kind the pair goes to the end of the clone, else
    // the copied entity is erased at the end of the command. Always 0.
    Fw::Status objectCopied(const TsDbObject* object, const TsDbObject* copy);
    // The transaction in which a host entity changed is ending: the group's
    // end-of-transaction pass runs (its nodes look at their hosts). At the
    // end of a transaction on the group, a path sketch no feature uses yet
    // solves again, with its dependants, when the group was edited or dragged
    // or the command adds constraints or re-solves ("KVADDCON",
    // "KVRSOLVESK"), provided its first loop still holds.
    virtual void transactionEnding(const TsDbObject* object);
    // Kinds that are 2D paths say so; their first loop is asked before the re-solve.
    virtual bool isPathSketch() const { return false; }
    virtual bool firstLoopValid() const { return false; }
    // A kind whose refused erasures wait for the end of the transaction: the
    // reactor files them (FwDepId::deferObjectUpdate) and, when the transaction
    // ends, either the erasures take the whole sketch (isErasingSketch) and it
    // is erased, or each erased entity comes back at the end of the command.
    virtual bool defersRefusedErasures() const { return false; }
    virtual bool isErasingSketch(const std::vector<TsDbObjectId>&) const { return false; }

    // --- visibility --------------------------------------------------------------
    void blank() override;
    // Shows the host entities (planting the reactor when the group has none);
    // nothing for an excluded or suppressed sketch.
    void unblank() override;
    // No feature uses the sketch any more: it is shown.
    virtual void unconsume();
    // Hidden and remembered (flag 0x2000000), unless consumed or already so.
    void suppressVisibility() override;
    void restoreSuppressedVisibility() override;
    // The first feature among the sketch's dependants that consumes it; null for none.
    DbRef<TsFwFeature> getAssociatedFeature() const;

    // --- queries and scaling (TsFwConstrainedSketchQueries.cpp) -------------------
    // Every constraint node of the group (appended).
    virtual Fw::Status getDrawableConstraints(TsFwGeomConstraintTsMeDbRefArray& out) const;
    // The curve nodes that come from real geometry (an origin other than the
    // null id), appended in the group's order.
    void getConstrainedCurves(TsFwConstrainedGeometryTsMeDbRefArray& out) const;
    // The curve nodes behind a selection: the selected entities' nodes, then
    // the segments of selected polylines (a curve may be listed twice).
    void getConstrainedCurves(const tds_name selection, TsFwConstrainedGeometryTsMeDbRefArray& out) const;
    // Every dimension of the group marks its parameter for the part's scaling.
    Tsrn::ErrorStatus setScaleFlag() override;
    // A plain sketch has no geometry of its own to scale: 34 (not supported).
    Tsrn::ErrorStatus scaleSketch(double factor) override;
    // After the part moved: the sketch solves again, its free geometry held.
    void scaleCompute() override;
    void setConstraintGroup(const DbRef<TsFwConstraintGroup>& group);

    // --- model-bound geometry (TsFwConstrainedSketchModelBound.cpp) ---------------
    // Whether a profile loop of the sketch uses geometry bound to one of the
    // ids; a plain sketch has no loops: false.
    bool bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray& ids) const override;
    // The geometry bound to the id leaves the solver (kept in the graph);
    // nothing when a loop of the sketch uses it. `handled` says whether some
    // geometry was bound to it; the sketch and each node go into the arrays.
    Fw::Status suppressAuxiliaryDepid(const TsDbObjectId& id, int* handled, std::vector<TsDbObjectId>& features,
                                      std::vector<TsDbObjectId>& nodes);
    Fw::Status suppressAuxiliaryDepid(const TsDbObjectId& id, std::vector<TsDbObjectId>& features) override;
    // The first geometry bound to the id comes back into the solver.
    Fw::Status unsuppressAuxiliaryDepid(const TsDbObjectId& id) override;
    // The id stops being an input: the datum point is cleared and every
    // geometry node bound to the id deleted.
    Fw::Status deleteGeometryBoundTo(const TsDbObjectId& id, int& deleted) override;
    // The geometry bound to the node (a dependency id, a work point sketch or
    // a work feature) and its auxiliary geometry leave the solver; the caller
    // deletes the listed nodes (deleteConstrainedGeometry).
    Fw::Status removeAuxiliaryDependency(const TsDbObjectId& node, std::vector<TsDbObjectId>& features,
                                         std::vector<TsDbObjectId>& geometry) override;
    void deleteConstrainedGeometry(const TsDbObjectId& geometry) override;
    // Gives up the dependency on the node unless a loop uses geometry bound
    // to it: the bound geometry goes; true when given up.
    bool removeSoftDependency(TsFwDepNode* node) override;
    // The sketch depends on the dependency id of every node bound to one.
    void connectNewDepIDs(const TsFwConstrainedGeometryTsMeDbRefArray& nodes);

    // --- model edges and migration (TsFwConstrainedSketchMigration.cpp) -------------
    // A circle node on the picked model edge (a circle, or a circular edge of a
    // cylinder along the sketch normal); the node made for the same edge before
    // is answered again. 5042 for another edge, or the status of connecting the
    // sketch to the edge's id (the node stays in the group).
    Fw::Status getCircleGeometry(const FwModelEdgeRep& edge, DbRef<TsFwConstrainedGeometry>& out);
    // The same for an elliptical edge.
    Fw::Status getEllipseGeometry(const FwModelEdgeRep& edge, DbRef<TsFwConstrainedGeometry>& out);
    // A point node at a vertex of the picked model edge that a horizontal (kind
    // 0) or vertical (kind 1) dimension runs through, bound to the vertex; the
    // node made for the same vertex and kind before is answered again. The
    // status of connecting the sketch to the vertex's id otherwise.
    Fw::Status getHVRefGeometry(const FwModelEdgeRep& edge, const VERTEX* vertex, int kind,
                                DbRef<TsFwConstrainedGeometry>& out);
    // The same for a corner: the point stands on the vertex itself.
    Fw::Status getCornerGeometry(const FwModelEdgeRep& edge, const VERTEX* vertex, DbRef<TsFwConstrainedGeometry>& out);
    // A line node on the picked straight model edge (or on the trace of a
    // planar face beside it that stands across the sketch plane); the node made
    // for the same edge before is answered again. 5042 for an edge along the
    // sketch normal with no such face; with connect the sketch depends on the
    // edge's id (a refused connection: 5000, the node stays in the group).
    Fw::Status getStraightGeometry(const FwModelEdgeRep& edge, DbRef<TsFwConstrainedGeometry>& out, int connect);
    // A line node from the vertex along the picked edge (any edge); the sketch
    // always depends on its id (refused: 5000).
    Fw::Status getRayGeometry(const FwModelEdgeRep& edge, const VERTEX* vertex, DbRef<TsFwConstrainedGeometry>& out);
    // The centre point of the node (made with its centre-point constraint when
    // missing); without a node that of the edge's circle or ellipse node. Null
    // when there is none.
    DbRef<TsFwConstrainedGeometry> getCenterForConstraint(const DbRef<TsFwConstrainedGeometry>& node,
                                                          const FwModelEdgeRep& edge);
    // Called first by a profile that hands its geometry to a replacing group:
    // the sketch is writable and no longer counts its entities as all erased. 1.
    virtual int migrate(const DbRef<TsFwConstraintGroup>& newGroup, FwSketchLoopList& newLoops);
    // 0 when the kind finds its loops in the group, else 5000.
    virtual Fw::Status selectProfileWithStatus(const DbRef<TsFwConstraintGroup>& group, FwSketchLoopList& out);
    // Kinds that find loops answer 1 with them; a plain sketch has none: 0.
    virtual int selectProfile(const DbRef<TsFwConstraintGroup>&, FwSketchLoopList&) { return 0; }
    // The sketch-feature fields of the other sketch; the group reference stays.
    virtual Tsrn::ErrorStatus copyFields(const TsFwConstrainedSketch& other);
    // The sketch-feature references, then the group; the kinds add what they hold.
    virtual void scanRefs(std::vector<TsDbObjectId>& refs) const;

    // The geometry nodes of every sketch of the part (cleared first).
    static void getConstrainedGeometryOnPart(const DbRef__TsFwPart& part, TsFwConstrainedGeometryTsMeDbRefArray& out);
    // The one sketch both name: the other when one is null, null when they differ.
    static DbRef<TsFwConstrainedSketch> getCommonSketch(const DbRef<TsFwConstrainedSketch>& s1,
                                                        const DbRef<TsFwConstrainedSketch>& s2);

protected:
    // Scales every record of the group about the sketch origin (the datum
    // lines stay); eInvalidInput for a factor not finite and positive.
    Tsrn::ErrorStatus scaleGeometry(double factor);
    // Erasing the sketch erases its group; unerasing or undo leaves the group
    // alone. A group or host entity that cannot be erased (open elsewhere)
    // answers its status and leaves the sketch whole.
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The copy of a sketch gets a copy of the source's group; a sketch
    // replicated in place keeps its group and moves its inputs.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    // Called by the copy once its group is made: what the sketch kind holds
    // beside the group (loops, an axis, a start point) follows the group's
    // nodes through the map. 0 or a status that fails the copy.
    virtual int replicateSketchNodes(const TsFwConstrainedSketch& source, const SketchResolverDb& map);

private:
    // Asks the solver to hold every geometry node that is not model geometry
    // when the sketch is not fully defined; then, when asked, solves the sketch.
    void toggleFreezeNonReadOnlyNodes(bool solveAfterwards);
    // Plants the reactor when the group has none and shows the group.
    void showGroup();
    // solveConstraintGroups on this sketch, silently, while it is open here.
    void solveWithDependants();
    // Tells the user that model geometry the nodes stood for is gone, naming
    // the dimensions that hold them.
    void reportUnresolvedReferences(const std::vector<TsDbObjectId>& nodes) const;
    // Whether the erasure is part of one the sketch follows: its part erased
    // with it, the last block reference of a nested active instance of the
    // part picked for another command than "ERASE", or, in a clone, the part
    // or that reference cloned with the entity.
    bool erasedWithItsPart(const TsDbObject* object) const;
    // Recorded as modified since the last update (queued for it when the
    // model state takes no record).
    void noteModified();
    TsDbObjectId depMgrOfSketch() const;
    // False when the sketch plane is gone or of another kind: the sketch and
    // its dependants were erased (one error found and fixed).
    bool auditPlane(int& errorsFound, int& errorsFixed);
    // The plane's placement when it can place a sketch (5002 otherwise).
    Fw::Status planeTransform(TsGeMatrix3d& out) const;

    DbRef<TsFwConstraintGroup> mGroup;
    int mAllEntitiesErased = 0;
};

// The sketch's coordinates in its part: the group's placement, reflected when
// the part is mirrored. 5000 (out unchanged) when the sketch or group does not open.
Fw::Status matSketchToPart(const DbRef<TsFwConstrainedSketch>& sketch, TsGeMatrix3d& out);
// Whether some geometry of the group other than its datum lines is construction geometry.
bool hasConstructionGeometry(const DbRef<TsFwConstraintGroup>& group);
