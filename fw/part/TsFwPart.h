#pragma once
// The part: a body entity of the drawing that owns the part's kernel body, its
// ordered array of parametric features and references to its base feature,
// body-id node, parameter scope, design table and work-feature display
// manager. Features compute by modifying the body the part hands out; the
// part files the object references of the body's tags in its own record, by
// the order of the tags, so a reopened part names the same faces.
#include "app/FwRxClass.h"
#include "app/TsFwVersion.h"
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

#include <tsdb/entities/TsDbBody.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDBString.h>

#include <cstdint>
#include <string>
#include <vector>

class BODY;
class ENTITY;
class ENTITY_LIST;
class FACE;
class curve;
class unit_vector;
class FwPartTags;
class TsFwBase;
class TsFwBodyId;
class TsFwDepMgr;
class TsFwDisplayMgr;
class TsFwHistoryMgr;
class TsFwHistoryState;
class TsFwHistoryStream;
class TsFwMetaTable;
class TsFwParamMgr;
class TsFwParamScope;
class TsMeAuditContext;
class TsMeDatabaseContext;

class TsFwPart : public TsDbBody {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPart);

    // Host operations running on a part (bits of the command-state registry).
    enum TsrnCommandStatus : std::uint32_t {
        kTransform = 1,
        kErase = 2,
        kDeepClone = 8,
        kWblockClone = 16,
    };
    // Part flag bits.
    enum Flag : std::uint16_t {
        kShallowCopy = 0x0001,
        kHistoryDisabled = 0x0002,
        kObsoleteFlags = 0x003C,
        kMirrored = 0x0040,
        kTableDriven = 0x0080,
        kCentered = 0x0100,
        kCenteringDisabled = 0x0200,
        kCombined = 0x0400,
    };
    // The mask that selects every feature kind.
    static constexpr std::uint32_t kAllFeatures = 0xFFFFFFFFu;

    TsFwPart();
    ~TsFwPart() override;

    // --- creation ------------------------------------------------------------
    // A new part in the block table record whose base holds `body` (the part
    // takes it). Null when the context has no database or the record refuses
    // the part.
    static DbRef<TsFwPart> make(TsMeDatabaseContext* context, BODY* body, const TsDbObjectId& blockTableRecord);
    // A new part that takes the place and the object id of the 3D solid.
    static DbRef<TsFwPart> make(TsMeDatabaseContext* context, const TsDbObjectId& solidId,
                                const TsDbObjectId& blockTableRecord);
    // The base feature for `body` and a live body-id node; always 0.
    Fw::Status initializeBaseFeatures(BODY* body, TsMeDatabaseContext* context);

    // --- feature array -------------------------------------------------------
    // Inserts the features before `index` (0..length; -1 installs nothing).
    void installAtFeatureIdx(int index, const TsFwFeatureTsMeDbRefArray& features);
    void uninstallFeature(const DbRef__TsFwFeature& feature);
    int featureIndex(const DbRef__TsFwFeature& feature) const;
    int featureIndex(const TsDbObjectId& feature) const;
    const TsFwFeatureTsMeDbRefArray& getAllFeatures() const;
    // Every feature of the array whose class derives from `cls`, in array order.
    void getFeature(const TsRxClass* cls, TsFwFeatureTsMeDbRefArray& out) const;
    // Index of the last feature of the class named `className`; -1 when none.
    int lastFeatureIndexOfClass(const char* className) const;
    int lastConstructionFeatureIndex() const;
    // Index of the first volume feature; -1 when there is none.
    int firstVolumeFeatureIndex() const;
    // The user-created features whose kind bit is in `mask` (every one for
    // kAllFeatures), after those of the tool-body parts when asked; always 0.
    Fw::Status getFeatures(std::uint32_t mask, TsFwFeatureTsMeDbRefArray& out, bool includeToolBodies,
                           bool skipComposite) const;
    // getFeature by class, then the matching features of the tool-body parts.
    void getFeature(const TsRxClass* cls, TsFwFeatureTsMeDbRefArray& out, bool includeToolBodies) const;
    // Iteration over the user-created features; a null reference ends it.
    void getFirstUserCreatedFeature(DbRef__TsFwFeature& out) const;
    void getNextUserCreatedFeature(const DbRef__TsFwFeature& feature, DbRef__TsFwFeature& next) const;
    // The nodes reached from the feature array that are not excluded, after
    // those of the tool-body parts when asked.
    void getAllActiveNodes(TsMeDGrNodeTsMeDbRefArray& out, bool includeToolBodies) const;
    // 1 when another part combines this one.
    int usedAsToolbody() const;
    // The prefix followed by one more than the largest number that a feature
    // named prefix<number> carries (1 when there is none).
    void getUniqueFeatureName(const char* prefix, std::string& name) const;

    // Draws the shown body. Outside shaded and hidden-line regenerations (and
    // silhouettes, "DISPSILH" 1) the kernel changes the draw made (isolines)
    // are rolled back; otherwise the part joins the history manager's updated parts.
    bool worldDraw(TsGiWorldDraw* wd) const override;
    // Appends the entities each feature shows itself with, in feature order; 0.
    Fw::Status getAssociatedEntities(TsDbObjectIdArray& out) const;
    // The host's snap points of the shown body. A nearest snap on an edge of a
    // sweep along a 3D path gives no point (1): such an edge runs along a path
    // the user did not draw. A snap on an edge (marker > 0) is remembered.
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsMarker, const TsGePoint3d& pickPoint,
                                     const TsGePoint3d& lastPoint, const TsGeMatrix3d& viewXform,
                                     std::vector<TsGePoint3d>& points, std::vector<int>& geomIds) const override;
    // The marker of the last edge snap (its mode into `mode` when given); it
    // is forgotten (-1) once read.
    std::int32_t lastEdgeSnapGsMarker(std::int32_t* mode = nullptr);
    // The host's sub-entity id of the shown body's counterpart of a model-body
    // face, edge or vertex; a null id when the shown body has no such entity.
    TsDbSubentId internalSubentId(ENTITY* entity) const;
    // The id of a face, edge or vertex of the body: its kind and 1-based place
    // among the body's entities of that kind, as the body entity numbers them.
    static bool subentIdIn(const BODY* body, const ENTITY* entity, TsDbSubentId& id);
    // Write-enables every live feature display in the part's block, so the
    // host draws them again; 5000 without an owner block.
    Fw::Status updateFeatureDisplays() const;
    // Adds the work features and 3D paths that are visible.
    void getVisibleDatumFeatures(DbRefTsMeValSet<TsFwFeature>& out) const;
    // Whether a 3D path or a cosmetic thread shows itself (set by those kinds'
    // classes, which live above the part).
    static inline bool (*displayShownQuery)(const TsDbObject* feature) = nullptr;

    // --- ordering edges and suppressed nodes (TsFwPartOrdering.cpp) ----------
    // A feature chained by feature-ordering edges: construction and composite
    // features, work axes defined by a sketch, 3D paths along model edges.
    static bool isOrderedFeature(const TsDbObject* feature);
    // The path kind of a 3D path feature (set by the path feature's class).
    static inline int (*pathTypeQuery)(const TsDbObject* feature) = nullptr;
    // The node that stands for the part as a tool body of other parts: its
    // last user-created construction feature (null when there is none).
    DbRef__TsFwFeature bridge() const;
    // The parts whose bodies this part's features combine, in feature order.
    void getToolBodies(DbRefTsMeValArray<TsFwPart>& out) const;
    // Repairs the feature-ordering chain and moves tool-body edges onto the
    // bridge. A null context adds new edges to the part's own database.
    void fixupOrderingEdges(TsMeDatabaseContext* context);
    void fixupFeatureOrderingEdges(TsMeDatabaseContext* context);
    // Whether each ordered feature follows the one before it in the array, and
    // only it, through a feature-ordering edge (what fixupFeatureOrderingEdges
    // makes). Drawings saved before features were chained have no such edges.
    bool hasFeatureOrderingChain() const;
    void fixupParametricBooleanOrderingEdges(TsMeDatabaseContext* context);
    // Appends the suppressed nodes reached from the feature array.
    void getAllSuppressedNodes(TsMeDGrNodeTsMeDbRefArray& out, bool includeToolBodies,
                               bool skipOtherExclusions) const;
    // 1 when a node reached from the feature array is excluded as a
    // codependent (a combine's exclusion), else 0.
    int hasCombineExcludedNodes() const;
    // 0, 5000 (no base feature, or a tool part failed so) or 5101 (some nodes
    // stay excluded; they are put in unsuppress-failed mode).
    Fw::Status unsuppressNodes(bool includeToolBodies, bool withAffected);

    // Repairs dangling references a damaged drawing leaves (a table, features,
    // face tags without a feature, a missing base) and reports their count to
    // the context; always 1. The part must be open for write.
    int audit(TsMeAuditContext& context);

    // --- design table (TsFwPartExclusion.cpp) ---------------------------------
    // 0; 5032 for a reference that is no live meta table; 5000 when the part
    // has a table already. Tells the application's reactors.
    Fw::Status attachTable(const DbRef<TsFwMetaTable>& table);
    // The features the table versioned become suppressed, so the model keeps
    // its shape; the table object stays. Always 0.
    Fw::Status detachTable();

    // --- exclusion queries (TsFwPartExclusion.cpp) ----------------------------
    // 1 when a feature is suppressed, versioned, or either (then, with tools,
    // when a tool-body part answers so); skip passes over nodes excluded only
    // through another node.
    int hasSuppressedNodes(bool tools, bool skip) const;
    int hasVersionedNodes(bool tools, bool skip) const;
    int hasExcludedNodes(bool tools, bool skip) const;
    // The versioned nodes the features reach (the tool bodies' first).
    void getAllVersionedNodes(TsMeDGrNodeTsMeDbRefArray& out, bool tools, bool skip) const;
    // 1 when a failed (suppressed) node of the drawing belongs to a part tied
    // to this one through parametric booleans, the part itself included.
    int updateFailure() const;
    int nodesSuppressed() const;
    // The parts a change of this part reaches through its bridge node.
    void getPartsModified(TsMeDGrEdgeFilter filter, DbRefTsMeValArray<TsFwPart>& out) const;

    // --- selection filter (TsFwPartSelectionFilter.cpp) -----------------------
    enum SSFilterStatus : int {
        kApplyToPart = 1,     // the display is selected without its part: act on the part
        kPartInOperation = 2, // the part is inside the operation: the display acts for itself
        kNothingToDo = 3,     // the part, or an earlier display of it, stands for this one
        kNoSelection = 4,     // no selection set could be had
    };
    // What the display entity of this part does with the running command's
    // selection (the pick-first set during "COPYCLIP" and "CUTCLIP").
    SSFilterStatus ssFilterTsrnCommand(const TsDbObjectId& display, std::uint32_t commandBits,
                                       TsDbObjectId& entity) const;

    // --- display (TsFwPartDisplay.cpp) ---------------------------------------
    // Hides or shows the part's entity with its work points, axes, planes and
    // cutting lines, then redraws it.
    void blank();
    void unblank();
    // Show (visibility 0) or hide the part's work features of one kind, walking
    // the feature array. A shown one on a frozen layer stays unseen and is
    // reported (5056 points, 5057 axes, 5058 planes); the walk goes on.
    Fw::Status setWorkPointVisibility(TsDb::Visibility visibility);
    Fw::Status setWorkAxisVisibility(TsDb::Visibility visibility);
    Fw::Status setWorkPlaneVisibility(TsDb::Visibility visibility);

    // --- colour (TsFwPartColor.cpp) -------------------------------------------
    // The colour goes on the entity and, for a mirrored part, on the model body
    // too; the part's history takes the kernel change.
    Tsrn::ErrorStatus setColor(const TsCmColor& color, bool doSubents = true) override;
    Tsrn::ErrorStatus setColorIndex(short colorIndex, bool doSubents = true) override;
    // The entity's properties from another entity; with doSubents, a solid's
    // or body's face and edge colours go to the faces and edges at the same
    // places of the part's body (all faces first; none when the counts differ).
    // The host's own is not virtual: this one is reached through the part.
    Tsrn::ErrorStatus setPropertiesFrom(const TsDbEntity* entity, bool doSubents = true);

    // --- mirrored bodies (TsFwPartMirror.cpp) --------------------------------
    // Mirrored parts show their model body reflected in the part's z = 0 plane.
    void setMirrored(bool on);
    // Reflects the vector (z negated) when the part is mirrored.
    void mirrorConvert(unit_vector& v) const;
    // m becomes the reflection in z = 0 times m when the part is mirrored.
    void preMultByMirrorXform(TsGeMatrix3d& m) const;
    // Reflects the curve in the z = 0 plane when the part is mirrored.
    void mirrorConvert(curve& c) const;
    // A reflected copy of the body without its history; null on failure.
    static BODY* makeMirroredBodyCopy(BODY* body);
    // Exchanges what the two bodies hold, attributes and transforms included;
    // answers a (nothing changes when either is null).
    static BODY* swapBodyContents(BODY* a, BODY* b);
    // The entity of `mirrored` that corresponds to `e` of `body` (either way
    // round); null when the two bodies do not correspond there.
    static ENTITY* findMirrorCounterpart(ENTITY* e, ENTITY* body, ENTITY* mirrored);
    // The edges of f that f shares with g.
    static void collectSharedEdges(FACE* f, FACE* g, ENTITY_LIST& out);

    // --- activation (TsFwPartActivation.cpp) ----------------------------------
    // Passes the activation on to every sketch of the part; always 0. A
    // sketched work point whose display is hidden gets 0 for showFlag.
    Fw::Status makeActive(const TsGeMatrix3d& transform, const TsDbObjectId& owner, int showFlag, int flag2);
    // --- command state -------------------------------------------------------
    // 1 when any of the bits is recorded for the part.
    int getCommandState(std::uint32_t bits) const;

    // --- queries -------------------------------------------------------------
    bool isCentered() const { return flag(kCentered); }
    bool centeringEnabled() const { return !flag(kCenteringDisabled); }
    bool isCombined() const { return flag(kCombined); }
    bool isTableDriven() const { return flag(kTableDriven); }
    bool isMirrored() const { return flag(kMirrored); }
    bool isShallowCopy() const { return flag(kShallowCopy); }
    bool isHistoryDisabled() const { return flag(kHistoryDisabled); }
    bool hasExternalThreads() const { return readable().mHasExternalThreads != 0; }
    bool hasTappedHoles() const { return readable().mHasTappedHoles != 0; }
    bool isInInsertTransform() const { return readable().mInInsertTransform != 0; }
    std::uint16_t partFlags() const { return readable().mPartFlags; }
    const DbRef<TsFwBase>& base() const { return readable().mBase; }
    // The part's base feature (write-enables the part).
    void setBase(const DbRef<TsFwBase>& base);
    const DbRef<TsFwBodyId>& bodyId() const { return readable().mBodyId; }
    // The body-id node that stands for this part's body (write-enables the part).
    void setBodyId(const DbRef<TsFwBodyId>& bodyId);
    const DbRef<TsFwParamScope>& paramScope() const { return readable().mParamScope; }
    const DbRef<TsFwMetaTable>& table() const { return readable().mTable; }
    DbRef<TsFwMetaTable>& table();
    const DbRef<TsFwDisplayMgr>& displayMgr() const { return readable().mDisplayMgr; }
    TsFwHistoryStream* historyStream() const { return readable().mHistoryStream; }
    double transientDensity() const { return readable().mTransientDensity; }
    BODY* physicalBody() const { return readable().mPhysicalBody; }
    int restoreVisibilityFrom() const { return readable().mRestoreVisibilityFrom; }
    const std::string& storedText() const { return readable().mStoredText; }
    // True for a drawing being filed older than 2.0.0.0 whose part holds at
    // most one feature and no body with a lump.
    bool emptyDefaultPart() const;

    // --- flag setters (each write-enables the part, except markShallowCopy) ---
    void markShallowCopy();
    void setCentered(bool on = true);
    void disableCentering();
    void setIsCombined(bool on);
    void setTableDriven(bool on);
    void setHasExternalThreads(bool on);
    void setHasTappedHoles(bool on = true);
    void clearInsertTransformFlag();
    void setRestoreVisibilityFrom(int index);

    // --- body ----------------------------------------------------------------
    // The body features read: the one the manager's model state holds for the
    // part (a trial update's copy), else the physical body; null while the
    // history stream stands before the state that made it.
    BODY* getBody() const;
    // The same for modification: write-enables the part first.
    BODY* bodyToModify();
    // The body exists and has a lump.
    bool isMaterialized() const;
    // Stores the physical body and hands the host its logical body.
    Tsrn::ErrorStatus setBody(ENTITY* body) override;
    // Replaces the part's body through the manager's model state, deleting
    // the old one (a trial update replaces its copy instead).
    void setBaseBody(BODY* body);
    // Replaces the physical body itself: the stream moves to the new body.
    void setPhysicalBody(BODY* body);
    // Makes the host drop what it derived from the body.
    void resetBody(bool rebuildMirror);
    // Moves the part with its body and the nodes that carry geometry of their
    // own (see TsFwPartTransform.cpp).
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    // The host entity's own transform of the shown body, nothing else.
    Tsrn::ErrorStatus transformLogicalBody(const TsGeMatrix3d& xform);
    // Scales the sketches and the parameters of the part's scope.
    Tsrn::ErrorStatus scale(double factor);
    // 1 with the factor when the matrix scales (a uniform scale within 1e-8
    // of 1 is no scaling).
    static int isScalingTransform(const TsGeMatrix3d& m, double& factor);
    // The entity of the displayed (logical) body standing for an entity of the
    // model body; when the displayed copy has none it is made again from the
    // model body first, and the entity itself stands when it still has none.
    // The list form answers 5000 and keeps the list when an element maps to
    // nothing.
    ENTITY* toLogical(ENTITY* entity) const;
    Fw::Status toLogical(ENTITY_LIST& entities) const;
    // The reverse: the entity of the model body that features read for an
    // entity of the displayed body (picks name the displayed one).
    ENTITY* toPhysical(ENTITY* entity) const;
    Fw::Status toPhysical(ENTITY_LIST& entities) const;
    // Makes the displayed copy of a mirrored part again from its model body,
    // opening the part for write as needed; false when it cannot be opened.
    bool rebuildShownCopy() const;

    // --- history -------------------------------------------------------------
    void initHistoryStream();
    // Forgets the stream (the history manager detaches it from the body) and
    // the features' history states; always 0.
    Fw::Status discardHistory();
    void markHistoryEnabled();
    void markHistoryDisabled();
    bool hasHistory() const { return historyStream() != nullptr; }
    // Whether any part holds a history stream now; false lets a drawing without
    // history skip asking each of its parts.
    static bool anyHasHistory();
    // After the stream changed state: the body's cached data is stale. (A
    // body the stream rolled away stays with the host, which would delete the
    // body carrying the stream if handed null; getBody answers null for it.)
    void notifyChangeState(TsFwHistoryStream* stream);
    // Before the stream changes state.
    void notifyChangeState(TsFwHistoryStream* stream, TsFwHistoryState* state, int active);
    // Tells the part that owns the stream, if any, of a change of its state.
    static void notifyStreamChange(TsFwHistoryStream* stream, TsFwHistoryState* target, int prune, bool before);
    // The stream is being destroyed by its owner: the part that points to it forgets it.
    static void notifyStreamDestroyed(TsFwHistoryStream* stream);

    // --- class-wide filing context -------------------------------------------
    static void setFilerType(int kind) { mFilerType = kind; }
    static int getFilerType() { return mFilerType; }
    static void setDatabaseVersion(const TsFwVersion& version) { mDatabaseVersion = version; }
    static const TsFwVersion& getDatabaseVersion() { return mDatabaseVersion; }
    static const TsDbObjectId& getDatabaseId() { return mDatabaseId; }
    // Position of the feature in its part's array: false when the feature does
    // not open, belongs to no part or is not in its part's array.
    static bool featurePosition(const TsDbObjectId& feature, TsDbObjectId& part, int& index);

    // --- filing --------------------------------------------------------------
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    // Entity data lists only (bag filer): the host's entity fields; every other
    // text filer is not applicable.
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

    // --- operations on the whole part ----------------------------------------
    // Prints the part's heading, handle, host listing and user-created features.
    void list() const override;
    // The first feature of that name (letter case ignored); 5098 and a null
    // reference when there is none.
    Fw::Status getFeature(const char* name, DbRef__TsFwFeature& out) const;
    // The name of the part's definition in the assembly modeller (0 and `out`
    // untouched without that modeller); 5121 when it defines no part for the
    // part's block, 5000 when it gives no name.
    Fw::Status name(TsMeDBString& out) const;
    // The listing text of a part in debug prints: its name, or its handle in
    // hexadecimal when it has none (or does not open).
    static std::string listingName(const TsDbObjectId& part);
    // One feature and no solid.
    int isEmpty() const;
    // 1 when every reference the part and its body's tags hold is set.
    int isDBValid() const;
    // A host solid holding an attribute-free copy of the body (nothing for a
    // part without a solid).
    Tsrn::ErrorStatus explode(std::vector<TsDbEntity*>& entities) const override;
    // The stream is gone: the part has no history and no body until recomputed.
    void notifyHistoryLost(TsFwHistoryStream* stream);
    // Copies another part through its osnap cache (made on the first copy in
    // a command, gone at the command's end); the copy is marked shallow.
    Tsrn::ErrorStatus copyFrom(const TsRxObject* other) override;
    // A wblock takes the part whole: the host clones its record, then its
    // features and body id are replicated into the destination's graph and the
    // clone gets a parameter scope and display manager of its own there and
    // joins the destination's local parts. Other clones are the host's.
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary) const override;
    // Copy, block and objects clones take the part whole: its tool bodies
    // kept in this owner go along, and the clone gets the part's graph,
    // scope and display manager replicated into the destination's managers
    // (replicatePart). An explode answers the first solid of the part's
    // explosion; an insert clones the record and replicates at the insert's
    // end (TsFwEditorReactor::otherInsert). In single-part mode a copy or a
    // block makes nothing (the block's record is erased at the next part erase).
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary) const override;
    // Replicates this part into its clone (by id: the replicas install
    // themselves in it, so nobody may hold it open): the graph from the part's
    // roots, its scope's parameters (the clone's scope takes the counters),
    // another drawing's global parameters merged into the destination's, the
    // pairs entered in the running clone's map. Problems are printed (module
    // 56); always eOk. The clone joins dstDepMgr's local parts.
    Tsrn::ErrorStatus replicatePart(const TsDbObjectId& clone, const DbRef<TsFwDepMgr>& srcDepMgr,
                                    const DbRef<TsFwParamMgr>& srcParamMgr, const DbRef<TsFwDepMgr>& dstDepMgr,
                                    const DbRef<TsFwParamMgr>& dstParamMgr) const;
    // On a clone: its body's tags name the replicas of their features. The
    // id translation did that already for clones replicated while they were
    // made; an inserted part, replicated after it, gets it here.
    void transferAttributes(const TsDbIdMapping* map);
    // At the end of a wblock: the tags whose feature lay outside the
    // destination when their part was translated (the module static data's
    // three lists) name that feature's clone now, or nothing when it has none
    // there; the lists are emptied.
    static void translateAttributes(const TsDbIdMapping& map);
    // Clones the object into the running clone under its owner (sketch code
    // for the host entities its objects refer to). eOk and nothing done with
    // no clone running; 16 (eInvalidInput) when no clone of it results.
    // The name form leaves `result` alone outside a clone and empties it when
    // an insert keeps no clone.
    static Tsrn::ErrorStatus cloneAndAddToMap(const TsDbObjectId& source, TsDbObjectId& result);
    static Tsrn::ErrorStatus cloneAndAddToMap(const std::intptr_t source[2], std::intptr_t result[2]);
    // The clone is recorded for the running command; a part's activation and
    // the end of its insert state follow at the end of the clone.
    static void recordObjectDeepCloned(const TsDbObjectId& clone);
    static void recordPartDeepCloned(const TsDbObjectId& clone);
    // Activates the part when the command ends, if it is still there in the
    // working drawing and still waiting.
    static void queueMakeActive(const TsDbObjectId& part);
    // The block record a single-part-mode block made, erased at the next part
    // erase in place of that erase.
    static TsDbObjectId& blockToEraseId();
    const TsFwPart* osnapCache() const;
    // The part takes the copy as its object-snap cache (it frees the one it had).
    void setOsnapCache(TsFwPart* cache);
    // Deletes the osnap caches of the current drawing's parts.
    static void releaseOsnapCaches();
    // Brings a part read from an older drawing up to date (once per read).
    void upGrade();
    // Makes the current solid the part's new base, dropping every feature; 0.
    Fw::Status makeBase();
    // The density (extended data "DENSITY" of the assembly modeller); 1.0
    // without one. Setting 1.0 on a part without one adds none; a value that
    // is not a positive finite number is refused (5000).
    double density() const;
    Fw::Status setDensity(double value);

    // --- roll-back (TsFwPartRollback.cpp) --------------------------------------
    // Brings the part to the state just before the feature. With history the
    // stream goes back there, dropping what followed; without, the part gets a
    // stream, the affected nodes before the feature are computed (and appended
    // to `computed`) and the rest are queued for the next update. With
    // `suppress` 1 the display of the rolled-back features is suppressed. 0,
    // 5000 when the affected nodes cannot be found, else the first failing
    // compute status as it came (5014 when cancelled).
    Fw::Status rollback(const DbRef__TsFwFeature& feature, TsMeDGrNodeTsMeDbRefArray& computed, int suppress);
    Fw::Status rollback(const DbRef__TsFwFeature& feature, int suppress);
    // The same keeping the states after the feature as a redo branch; a part
    // without history is first computed in full so that they exist.
    Fw::Status rollbackWithoutPrune(const DbRef__TsFwFeature& feature);
    // The history state that stands for the feature (for a feature that leaves
    // the body alone, the one of the construction feature before it).
    TsFwHistoryState* getHistoryState(const DbRef__TsFwFeature& feature) const;
    // The state of the nearest construction feature before it that is not
    // excluded; null for the first one (the stream's start).
    TsFwHistoryState* getPreviousHistoryState(const DbRef__TsFwFeature& feature) const;
    // The features without predecessors (edge nodes left out), in feature order.
    void getAllRootNodes(TsMeDGrNodeTsMeDbRefArray& out) const;
    // Shows again the features whose display a roll-back suppressed; 0.
    Fw::Status restoreSuppressedVisibility();

protected:
    // Opening for write drops the osnap cache: the copy it holds may go stale.
    Tsrn::ErrorStatus subOpen(TsDb::OpenMode mode) override;
    // Erasing takes the features' nodes, the scope, the display manager and
    // the body-id node, and leaves the local parts; undo and an aborting
    // transaction erase the entity alone. OOPS does not bring a part back.
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    friend class TsFwFeature;
    friend struct FwPartFilingScope;
    // The base feature, body id and parameter scope of a part just made.
    void completeNewPart(BODY* body, TsMeDatabaseContext* context);
    // Gives the part a new, empty work-feature display manager.
    void makeDisplayMgr(TsMeDatabaseContext* context);
    // Gives the part a new parameter scope of its own in `db`.
    void makeParamScope(TsDbDatabase* db);
    void nextUserCreatedFrom(int index, DbRef__TsFwFeature& out) const;
    int hasNodesWith(std::uint32_t mask, bool tools, bool skip) const;
    // Appends the feature (called when a feature is made for the part).
    void installFeature(const DbRef__TsFwFeature& feature);
    void setCommandState(std::uint32_t bits);
    void unsetCommandState(std::uint32_t bits);
    // A clone's command-state bit on the part and on the tool bodies cloned
    // with it, cleared again on every way out of the clone.
    class CloneStateGuard {
    public:
        explicit CloneStateGuard(std::uint32_t bit) : mBit(bit) {}
        ~CloneStateGuard();
        CloneStateGuard(const CloneStateGuard&) = delete;
        CloneStateGuard& operator=(const CloneStateGuard&) = delete;
        void set(const TsFwPart& part);

    private:
        std::uint32_t mBit;
        std::vector<TsDbObjectId> mParts;
    };
    // The dependency manager of the part's drawing.
    DbRef<TsFwDepMgr> depMgr() const;

    bool flag(std::uint16_t bit) const { return (readable().mPartFlags & bit) != 0; }
    void setFlag(std::uint16_t bit, bool on);
    const TsFwPart& readable() const
    {
        assertReadEnabled();
        return *this;
    }

    // Roll-back helpers: the stream to the state before the feature inside a
    // kernel block; a fresh stream and the nodes its roots affect; the display
    // suppression from the feature's index within the roll-back marker's range.
    void moveStreamBefore(const DbRef__TsFwFeature& feature, int prune);
    Fw::Status collectAffectedNodes(TsMeDGrNodeTsMeDbRefArray& affected);
    void suppressDisplayFrom(int first);
    // After a rebuild made a stream: the body carries it on (keep), or it goes.
    void keepFreshStream(bool keep);

    // An inserted clone: in its insert state and a local part of `dest`.
    static void markInserted(TsDbObject* clone, TsDbDatabase* dest);
    // The tool bodies neither cloned in the running clone nor in its part map.
    void getUnclonedToolBodies(DbRefTsMeValArray<TsFwPart>& out) const;
    // A wblock-kind clone's design table: cloned now, or when the translation
    // begins where engine objects cannot be cloned yet.
    static Tsrn::ErrorStatus cloneTable(const TsDbObjectId& table, TsRxObject* owner, TsDbIdMapping& idMap,
                                        int isPrimary);
    // Whether an insert into the drawing takes parts: it must be a document's
    // drawing or one of its references.
    static bool insertLandsInDocument(TsDbDatabase* dest);
    // A clone of this part's table made before the replication (an insert's)
    // is translated again, so that it names the replicas.
    void translateClonedTable(TsDbIdMapping* map) const;
    // One replication carried from step to step, and its named steps.
    struct Replication;
    static void mergeGlobalScope(Replication& r);
    static void transferParams(Replication& r);
    static void removeInputParams(const DbRef<TsFwDepMgr>& depMgr, const std::vector<TsDbObjectId>& inputs,
                                  const Replication& r);
    static void postReplicateClean(Replication& r);
    static void registerReplicas(const Replication& r);
    static void resetClonedHistory(const TsDbObjectId& clone);
    static bool isActivePartOfCurrentDocument(const TsDbObjectId& part);
    // The clone's display manager: new, holding replicas of the source's
    // groups; and its groups' items re-pointed through the clone's map.
    static int replicateDisplayMgr(const DbRef<TsFwDisplayMgr>& source, DbRef<TsFwDisplayMgr>& out,
                                   TsMeDatabaseContext* context);
    static int translateDisplayMgr(const DbRef<TsFwDisplayMgr>& manager, const TsDbIdMapping* map);

    // Part record of the file and undo filers.
    Tsrn::ErrorStatus writeRecord(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus readRecord(TsDbDwgFiler* filer, TsFwHistoryMgr* historyMgr);
    // References of the body's tags for the id and clone filers: the face tags
    // (with a map, only those whose feature it maps), then the others.
    void writeIdTagReferences(TsDbDwgFiler* filer, const TsDbIdMapping* map) const;
    void readIdTagReferences(TsDbDwgFiler* filer, const std::vector<bool>& in);
    // Per face tag of the body, in order: its feature is mapped (all without a map).
    std::vector<bool> faceTagsInMap(const TsDbIdMapping* map) const;
    // Points the part at the stream (null: none). The stream let go of is deleted when
    // no history attribute carries it: until one does, the part owns its stream.
    void rememberStream(TsFwHistoryStream* stream);
    // References of the surface-modification and curve owner tags, in order.
    static void writeTagFeatures(TsDbDwgFiler* filer, const FwPartTags& tags);
    static Tsrn::ErrorStatus readTagFeatures(TsDbDwgFiler* filer, const FwPartTags& tags, const TsFwVersion& version);

    // A mirrored part's entity shows a reflected copy of the model body.
    Tsrn::ErrorStatus setMirroredBody(BODY* body);
    void showMirroredCopy();
    // The entity shows the model body again.
    void showModelBody();

    BODY* mPhysicalBody = nullptr;
    TsFwFeatureTsMeDbRefArray mFeatures;
    DbRef<TsFwBase> mBase;
    DbRef<TsFwBodyId> mBodyId;
    DbRef<TsFwParamScope> mParamScope;
    DbRef<TsFwMetaTable> mTable;
    DbRef<TsFwDisplayMgr> mDisplayMgr;
    std::string mStoredText;
    double mTransientDensity = 1.0;
    TsFwHistoryStream* mHistoryStream = nullptr;
    // Transient: the host snaps on a part open for read.
    mutable std::int32_t mLastEdgeSnapGsMarker = -1;
    mutable std::int32_t mLastEdgeSnapMode = 0;
    std::uint16_t mPartFlags = 0;
    std::uint8_t mStoredByte = 1;
    std::uint8_t mInInsertTransform = 0;
    TsFwPart* mOsnapCache = nullptr;
    std::uint8_t mHasExternalThreads = 0;
    std::uint8_t mHasTappedHoles = 0;
    std::int32_t mRestoreVisibilityFrom = -1;

    static int mFilerType;
    static TsFwVersion mDatabaseVersion;
    static TsDbObjectId mDatabaseId;
};

using DbRef__TsFwPart = DbRef<TsFwPart>;
