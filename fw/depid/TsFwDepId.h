#pragma once
// A persistent name of one element of a part body: a graph node that records
// how its target was made (the feature ids around it) and finds it again in
// the current body on every compute. It never keeps kernel pointers across
// computes. Its graph inputs are the features that made the recorded
// topology: direct inputs for the features it depends on, secondary
// dependency edges for the rest. Subclasses record and re-find their kind of
// target; this base carries the body id, the outside clients' exclusion
// reactors, the add forms, the compute contract, filing and upgrades.
#include "depid/FwFeatureIdNaming.h"
#include "depid/SurfaceIdResolverList.h"
#include "depid/TsFwBodyId.h"

#include <tsme/TsMeObject.h>

#include <vector>

class BODY;
class CURVE;
class EDGE;
class ENTITY;
class ENTITY_LIST;
class FACE;
class SURFACE;
class TsMeAuditContext;
class TsMeExclusionReactor;


class TsFwDepId : public TsFwDepNode {
    FW_DECLARE_MEMBERS(TsFwDepId);

    // Node bits of the ids.
    static constexpr std::uint32_t kNeedsCompute = 0x80000;
    // Bits subclasses kept at 0x80000..0x400000 in drawings before 4.0.0.20.
    static constexpr std::uint32_t kOldSubclassBits = 0x780000;

    TsFwDepId() = default;
    // A body id in a drawing loaded as a reference of the current one is kept
    // by where it lies there (see setBodyId).
    explicit TsFwDepId(const DbRef__TsFwBodyId& bodyId);
    TsFwDepId(const TsFwDepId& other);
    TsFwDepId& operator=(const TsFwDepId& other);
    ~TsFwDepId() override = default;

    int copyFields(TsFwDepId* target) const;

    // Node operations replaced.
    using TsFwDepNode::addToDatabase;
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    // Reads the fields as a drawing of that modeller version (file filers) files them.
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Upgrades after reading a drawing of the given modeller version.
    void postRestore();
    virtual void postRestore(const TsFwVersion& drawingVersion);
    int replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const override;
    void printNodeSpecificData(std::string& out) const override;
    DbRef__TsFwPart part() const override;
    bool notifying(int kind) const override { return !hasExternalDependents(); }
    bool directlyUnsuppressable() const override { return false; }
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    void postCompute() override { clearNeedsCompute(); }

    // Operations the ids add.
    virtual int isEqual(const DbRef<TsFwDepId>& other) const = 0;
    virtual TsMeObject* addToDatabase(int connect, TsDbDatabase* db, int flag, const TsFwFeatureTsMeDbRefSet* excluded);
    virtual TsMeObject* addToDatabaseStart(int connect, TsDbDatabase* db, int flag,
                                           const TsFwFeatureTsMeDbRefSet* excluded);
    virtual TsMeObject* addToDatabaseComplete(int connect, TsDbDatabase* db, int flag);
    virtual Fw::Status getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const;
    virtual void setBodyId(const DbRef__TsFwBodyId& bodyId);
    virtual DbRef__TsFwBodyId getBodyId() const { return mBodyId; }
    virtual int highlightTarget(int on);
    virtual void removeFeature(const DbRef__TsFwFeature& feature);
    virtual int bIsGeometricDepId() const { return 1; }
    virtual void insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                 const TsFwFeatureTsMeDbRefArray& children);
    virtual void setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance);
    virtual void getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const;
    virtual void getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                               FwDepId::InstancePairs* pairs) const;

    // --- maintenance: exclusion, outside clients, external references, audit ---
    // Excluded only when the id has no predecessor or an excluded one (unless
    // failed or excluded because of another part); the reactors are told.
    void setExclusionFlags(std::uint32_t flags, int kind, int notify) override;
    void clearExclusionFlags(std::uint32_t flags, int notify) override;
    void orphaned() override;
    // Undoable; nothing for a null reference.
    void attachReactor(DbRef<TsMeExclusionReactor>& reactor);
    void removeReactor(DbRef<TsMeExclusionReactor>& reactor);
    // The body id's drawing is an external reference that is not resolved.
    bool xrefUnloaded() const override;
    // The body id's drawing when it is another than the id's own (null when unloaded).
    TsDbDatabase* xrefDatabase() const override;
    // After a reference was reloaded or went away: 1 when the exclusion changed.
    int refreshXref(int notify) override;
    // 1 when the id stays, 0 when it was erased or the object's own audit failed.
    int audit(TsMeAuditContext& ctx);
    int resolveAsInput(DGrNodeResolveDb* resolver, const DbRef__TsFwDepNode& node, int* resolved, int* second,
                       DbRef__TsFwDepNode* out) override;
    bool removeAsSoftDependency() override;
    // The first successor profile that uses the id as a model edge: 1 with the
    // profile, 0 with a null one.
    int bIsPartOfProfile(DbRef<TsFwFeature>* profile) const;

    bool needsCompute() const { return isFlagBitOn(kNeedsCompute); }
    // Only an id with external dependents is marked.
    void setNeedsCompute();
    void clearNeedsCompute() { setFlagBitOff(kNeedsCompute); }
    // Makes the id's graph inputs; complete false for an id not yet in the database.
    void makeConnection(const TsFwFeatureTsMeDbRefSet* excluded, bool complete);
    const DbRefTsMeValSet<TsMeObject>& reactors() const { return mReactors; }

    // Connects an id bound or inserted from a reference drawing into this
    // drawing's graph, unless it is connected already; always 0.
    static int reconnectAfterBind(const TsDbObjectId& id);

    // The body id's current body (null when there is none).
    const BODY* body() const { return FwDepId::bodyOf(mBodyId); }

    // Topology queries, each answering the count of its output list.
    static int getFacesOnSurface(const BODY* body, const SURFACE* surface, ENTITY_LIST& faces);
    static int getEdgesOnFaces(const FACE* a, const FACE* b, ENTITY_LIST& edges, ENTITY_LIST& curves);
    static int getCommonEdges(const FACE* a, const FACE* b, ENTITY_LIST& edges);

protected:
    // The compute every id starts with: 5000 without a body id, else the base contract.
    Fw::Status computeBase(const TsFwComputeContext& ctx);
    // The entity of the part's displayed body standing for one of the model body.
    ENTITY* toLogical(ENTITY* entity) const;
    // Highlights (on) or unhighlights a re-found entity where its part shows it; 1
    // when there is one.
    int highlightEntity(ENTITY* entity, int on) const;
    // Highlights or unhighlights every edge of the body on the curve (the
    // edge records of the sketch references find a curve, not an edge); 1
    // when there is one.
    int highlightEdgesOnCurve(const CURVE* curve, int on) const;
    // Whether an erase is for good (not an undo or an aborted transaction):
    // only then do the ids drop their cached geometry. The node's own erase
    // runs on every call, as it decides itself (it takes a clone's nodes out
    // of the graph when the clone is undone).
    bool erasingForGood(bool erasing) const { return erasing && !isUndoing() && !isTransactionAborting(); }
    // The modeller version a reader takes its layout from.
    TsFwVersion readerVersion(const TsDbDwgFiler* filer) const;
    // True when the feature qualifies for a complete connection.
    bool connectable(const DbRef__TsFwFeature& feature) const;
    // Copies a source id's own fields into this replica.
    virtual void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver);

private:
    void immediateCompute();
    // Anchors the body-id reference in the drawing this id lives in (the
    // current one before it is added) when the body id lies in a drawing
    // loaded as a reference of it, so it follows reloads and names the
    // reference's block once unloaded.
    void anchorBodyId();

    DbRef__TsFwBodyId mBodyId;
    DbRefTsMeValSet<TsMeObject> mReactors;
};

using DbRef__TsFwDepId = DbRef<TsFwDepId>;
