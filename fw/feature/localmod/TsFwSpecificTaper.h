#pragma once
// The draft operation a face draft owns: the angle parameter, the draft plane (a face
// kept through a face id, or a work plane), the ids of the drafted faces with the
// numbers the draft gave them, the mergeable-edge records and the name counters. It
// connects these inputs to its feature, runs the draft in the update with the kernel
// and names the faces the kernel changed. Plane drafts tilt faces about the draft
// plane; shadow drafts keep each face down to its outline seen along the pull and
// replace the rest by draft faces, which they name from the face they came from.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeatureId.h"
#include "feature/localmod/TsFwFaceTaperTraits.h"
#include "feature/localmod/TsFwShadowFaceData.h"

#include <gkr/entity_list.h>
#include <tsdb/TsRxObject.h>
#include <tsme/DbRef.h>

#include <cstdint>
#include <string>
#include <vector>

class BODY;
class DGrNodeResolveDb;
class ENTITY;
class FACE;
class TsDbDwgFiler;
class TsFwComputeContext;
class TsFwDatumPlane;
class TsFwDepId;
class TsFwEdgeId;
class EDGE;
class TsFwFaceId;
class TsFwFaceTaperFeat;
class TsFwParam;
class TsFwVersion;
class TsMeDGrNode;
class ATTRIB_MERGEABLE_EDGE;
class curve;
class outcome;
class position;
class unit_vector;

// One referenced id of a draft: a face (or edge) id, the number the draft gave it and a flag.
class TsFwTaperEntity {
public:
    TsFwTaperEntity() = default;
    TsFwTaperEntity(const DbRef<TsFwDepId>& id, std::uint16_t name) : mId(id), mName(name) {}
    TsFwTaperEntity(const TsFwTaperEntity& o) : mId(o.mId), mTarget(o.mTarget), mName(o.mName), mFlag(o.mFlag) {}
    // Copies id, target, name and flag; the slot keeps its own valid flag.
    TsFwTaperEntity& operator=(const TsFwTaperEntity& o);

    const DbRef<TsFwDepId>& id() const { return mId; }
    // The face or edge of the id now (cached); 5000 for an invalid entity or a null id.
    Fw::Status resolve();
    // Null when invalid; else the cached target or the id's target asked afresh.
    ENTITY* getTarget() const;
    bool getName(std::uint16_t& name) const
    {
        name = mName;
        return mName != 0;
    }
    void setName(std::uint16_t name) { mName = name; }
    std::uint8_t flag() const { return mFlag; }
    void resetForCompute()
    {
        mTarget = nullptr;
        mValid = 1;
    }
    void invalidateIfAbsent(const ENTITY_LIST& faces);
    bool isValid() const { return mValid != 0; }
    void clearTarget() { mTarget = nullptr; }
    void setTarget(ENTITY* target) { mTarget = target; }
    bool operator==(const TsFwTaperEntity& o) const;

    void dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);

private:
    DbRef<TsFwDepId> mId;
    ENTITY* mTarget = nullptr;
    std::uint16_t mName = 0;
    std::uint8_t mFlag = 0;
    int mValid = 1;
};

// A mergeable edge of the body: its edge id, the face id of the face it was named for
// and, during a compute, that face and whether the record was met.
struct TsFwMergeableEdgeRecord {
    TsFwTaperEntity edge;
    DbRef<TsFwFaceId> faceId;
    FACE* face = nullptr;
    int used = 0;
};

class TsFwSpecificTaper : public TsRxObject {
    FW_DECLARE_MEMBERS(TsFwSpecificTaper);

    using DraftType = TsFwFaceTaperTraits::DraftType;

    static constexpr std::uint8_t kDrawInDPDirection = 0x02;
    static constexpr std::uint8_t kDPIsFace = 0x04;
    static constexpr std::uint8_t kChaseTangency = 0x08;

    // Creates the operation of the type for the feature into out (6 for another type).
    static Fw::Status make(int type, const DbRef<TsFwFaceTaperFeat>& feature, TsFwSpecificTaper*& out);
    static Fw::Status make(const DbRef<TsFwFaceTaperFeat>& feature, const TsFwFaceTaperTraits& traits,
                           TsFwSpecificTaper*& out);
    // The file and undo filers carry the record; a count beyond the filer's bytes is a
    // damaged record (the filer's status says so).
    static bool isFileOrUndo(const TsDbDwgFiler* filer);
    static bool readCount(TsDbDwgFiler* filer, std::int32_t& n);
    // The operation whose compute is running (null otherwise).
    static TsFwSpecificTaper* computedTaper() { return mpTaperBeingComputed; }

    TsFwSpecificTaper() = default;
    explicit TsFwSpecificTaper(const DbRef<TsFwFaceTaperFeat>& feature);
    TsFwSpecificTaper(const TsFwSpecificTaper& other);
    TsFwSpecificTaper& operator=(const TsFwSpecificTaper& other);
    ~TsFwSpecificTaper() override = default;

    // --- the operations of every kind -------------------------------------------------------
    virtual void scanRefs(std::vector<TsDbObjectId>& refs) const;
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    virtual Fw::Status replicateNode(DGrNodeResolveDb* db, const TsFwSpecificTaper& source, int pass);
    virtual Fw::Status tweakTheBody(BODY* body, const ENTITY_LIST& facesBefore, const TsFwComputeContext& ctx) = 0;
    virtual Fw::Status localPreCompute(BODY* body, const TsFwComputeContext& ctx);
    // Tidies the records after the naming: draft faces and records met resolve afresh
    // next time; records this compute did not meet go with their ids, and so do the ids
    // made for edges that vented nothing.
    virtual Fw::Status localPostCompute(BODY* body);
    virtual Tsrn::ErrorStatus setScaleFlag() { return Tsrn::eOk; }
    virtual void list() const;
    virtual Fw::Status apply(const TsFwFaceTaperTraits& traits, int isNew);
    virtual Fw::Status getTraits(TsFwFaceTaperTraits& traits, int flag) const;
    virtual Fw::Status unInstall();
    virtual DraftType taperType() const = 0;
    virtual Fw::Status completeTweakTheBody(BODY* body);
    virtual void postRestore(const TsFwVersion& version);
    virtual Fw::Status getDraftFaces(ENTITY_LIST& faces, const TsFwComputeContext& ctx);
    virtual Fw::Status addDraftFaces(const ENTITY_LIST& faces);
    virtual Fw::Status addDraftFace(FACE* face);
    virtual Fw::Status reclaimDraftFaces(const ENTITY_LIST& faces);
    virtual Fw::Status reclaimDraftFace(const DbRef<TsFwFaceId>& faceId);
    // 5000 for an index outside the draft faces (-1 included): nothing changes.
    virtual Fw::Status reclaimDraftFace(int index);
    virtual Fw::Status getAllTaperEdges(ENTITY_LIST& edges) const
    {
        edges.clear();
        return Fw::eOk;
    }
    virtual Fw::Status tagModelSurfaces(BODY* body);

    // --- the compute ---------------------------------------------------------------------------
    Fw::Status compute(const TsFwComputeContext& ctx);
    // The angle in radians, a point of the draft plane and the pull direction.
    Fw::Status getDataForCompute(double& angle, position& point, unit_vector& pull, const TsFwComputeContext& ctx);
    Fw::Status validateTaperFaces(BODY* body);

    // --- mergeable edges and vent faces ------------------------------------------------------
    // Smooth edges between two faces of one surface, in the body's edge order (5001 when
    // the body's edges cannot be listed).
    static Fw::Status collectMergeableEdges(BODY* body, ENTITY_LIST& edges);
    static curve* edgeCurveAlongFace(EDGE* edge, FACE* face);
    // The ids of the record whose edge is the edge (null when none).
    Fw::Status isUsedMergeableEdge(EDGE* edge, DbRef<TsFwEdgeId>& edgeId, DbRef<TsFwFaceId>& faceId, FACE*& face);
    // The record's ids, or new ones (none inside an array): kept in this compute's lists.
    Fw::Status makeEdgeIdForMergeableEdge(EDGE* edge, DbRef<TsFwEdgeId>& edgeId, DbRef<TsFwFaceId>& faceId,
                                          FACE*& face);
    // A MERGEABLE_EDGE_ID tag on every edge that is no taper edge (6 when one is not made).
    Fw::Status attachMergeableEdgeAttrs(const ENTITY_LIST& edges);
    // The record's name, the record made (its ids connected) when there is none.
    Fw::Status getMergeableEdgeName(const DbRef<TsFwEdgeId>& edgeId, const DbRef<TsFwFaceId>& faceId,
                                    std::uint16_t& name);
    // Names the vent faces of the segments of one edge in their order along it: the k-th
    // (k << 16 | g, (k + 1) << 16 | g), g the edge's name; a vent face met again is named
    // once unless the feature has the release-5.0 bit.
    Fw::Status tagSubsetOfEdgeVentFaces(const std::vector<ATTRIB_MERGEABLE_EDGE*>& tags);
    Fw::Status tagVentFaces(BODY* body);
    Fw::Status detachMergeableEdgeAttrs(BODY* body);
    // After the kernel's tweak: vent faces named, tags gone, new curves owned, records tidied.
    Fw::Status completeCompute(BODY* body);
    Fw::Status deleteMergeableEdgeIds(const TsFwMergeableEdgeRecord& record);
    // The kernel's vent-face hook: the face goes on the edge's first tag without one; 1 taken.
    // A draft in an array's sub-model tags no edge: it takes the vent face all the same.
    static int ventFaceFromEdge(EDGE* edge, FACE* ventFace);
    // The vent faces a draft in an array took without a tag, named from the draft alone in
    // the order the kernel gave them: the k-th (k << 16, (k + 1) << 16).
    Fw::Status tagArrayVentFaces(const ENTITY_LIST& faces);
    void resetStateOnError(Fw::Status status, BODY* body);

    // --- inputs ------------------------------------------------------------------------------------
    // 5032 for an empty text; 5005 for one that does not evaluate or is refused.
    Fw::Status setAngle(const std::string& text);
    Fw::Status getAngle(double& degrees) const;
    void getAngle(std::string& text) const;
    const DbRef<TsFwParam>& getAngleParam() const { return mAngle; }
    Fw::Status setDP(FACE* face, const DbRef<TsFwDatumPlane>& workPlane);
    int isDPEqualTo(FACE* face, const DbRef<TsFwDatumPlane>& workPlane) const;
    Fw::Status getDP(FACE*& face, DbRef<TsFwDatumPlane>& workPlane) const;
    // A point of the draft plane and the pull direction (negated when not drawn along it).
    Fw::Status getDP(position& point, unit_vector& pull, const TsFwComputeContext& ctx) const;
    Fw::Status reclaimDP();
    Fw::Status reclaimAngle();
    void setDrawDirection(int along);
    int isDrawInDPDirection() const { return (mFlags & kDrawInDPDirection) != 0; }
    void setChaseTangency(int on);
    int isChaseTangency() const { return (mFlags & kChaseTangency) != 0; }
    int isDPAFace() const { return (mFlags & kDPIsFace) != 0; }
    bool hasDraftFaces() const { return !mDraftFaces.empty(); }
    int isDraftPlane(const DbRef<TsFwFaceId>& faceId) const;
    // Index of the draft face that resolves to the face (-1 when none) and its id.
    Fw::Status isDraftFace(FACE* face, DbRef<TsFwFaceId>& faceId, int& index) const;
    std::uint16_t getNextFaceName() { return mNextFaceName++; }
    std::uint16_t getNextEdgeName() { return mNextEdgeName++; }
    const DbRef<TsFwFaceTaperFeat>& taperFeature() const { return mFeature; }
    void setOwningFeature(const DbRef<TsFwFaceTaperFeat>& feature) { mFeature = feature; }
    std::uint8_t flags() const { return mFlags; }
    const std::vector<TsFwTaperEntity>& draftFaces() const { return mDraftFaces; }
    const std::vector<TsFwMergeableEdgeRecord>& mergeableEdges() const { return mMergeable; }

protected:
    // The steps around the kernel call shared by the kinds: the kernel's polling, the
    // outcome turned into 0, 5014 (break) or 5001 (its error registered).
    static Fw::Status kernelStatus(const outcome& result, const outcome& polled);
    // Whether a face to draft meets a face not drafted on the same surface: the draft
    // needs a vent face there, which the kernel makes only for planar faces across
    // straight edges.
    static bool needsVentFace(const std::vector<FACE*>& faces);
    void copyTaperFields(const TsFwSpecificTaper& other);
    // Connects an input to the feature; 5000 without a feature.
    Fw::Status connectInput(const TsDbObjectId& input) const;
    Fw::Status disconnectAndErase(const TsDbObjectId& node, int erase) const;
    // A new id of the face (or edge) on the part's body id, in the database: 6 when it
    // cannot be made, 16 when the database refuses it.
    Fw::Status makeFaceId(FACE* face, DbRef<TsFwFaceId>& out) const;
    Fw::Status makeEdgeId(EDGE* edge, DbRef<TsFwEdgeId>& out) const;
    bool isInArray() const;
    // Plane and shadow drafts: after the base, an edit takes out the faces the traits
    // took out and adds those they added; getTraits gives the type and every face.
    Fw::Status applyFaces(const TsFwFaceTaperTraits& traits, int isNew);
    Fw::Status getFaceTraits(TsFwFaceTaperTraits& traits, int flag) const;
    // The kernel call of a plane or shadow draft with its polling and outcome.
    Fw::Status runTaper(BODY* body, const TsFwComputeContext& ctx, bool shadow);

    static TsFwSpecificTaper* mpTaperBeingComputed;

    std::uint8_t mFlags = 0;
    DbRef<TsFwParam> mAngle;
    DbRef<TsFwFaceId> mDPFace;
    DbRef<TsFwDatumPlane> mDPWork;
    std::vector<TsFwTaperEntity> mDraftFaces;
    DbRef<TsFwFaceTaperFeat> mFeature;
    std::vector<TsDbObjectId> mNewEdgeIds, mNewFaceIds;
    std::vector<TsFwMergeableEdgeRecord> mMergeable;
    // During one compute in an array: the vent faces taken without a tag (not copied).
    std::vector<FACE*> mArrayVentFaces;
    std::uint16_t mNextFaceName = 1;
    std::uint16_t mNextEdgeName = 1;
};

class TsFwPlaneTaper : public TsFwSpecificTaper {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPlaneTaper);

    TsFwPlaneTaper() = default;
    explicit TsFwPlaneTaper(const DbRef<TsFwFaceTaperFeat>& feature) : TsFwSpecificTaper(feature) {}
    TsFwPlaneTaper(const TsFwPlaneTaper& other) : TsFwSpecificTaper(other), mShadow(other.mShadow) {}

    DraftType taperType() const override { return TsFwFaceTaperTraits::kPlaneDraft; }
    // The shadow flag of drawings before 3.0.0.11 (read, never written).
    int isShadowTaper() const { return mShadow; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Fw::Status apply(const TsFwFaceTaperTraits& traits, int isNew) override;
    Fw::Status getTraits(TsFwFaceTaperTraits& traits, int flag) const override;
    Fw::Status getDraftFaces(ENTITY_LIST& faces, const TsFwComputeContext& ctx) override;
    Fw::Status tweakTheBody(BODY* body, const ENTITY_LIST& facesBefore, const TsFwComputeContext& ctx) override;

protected:
    std::uint8_t mShadow = 0;
};

class TsFwShadowTaper : public TsFwSpecificTaper {
    FW_DECLARE_DATABASE_MEMBERS(TsFwShadowTaper);

    TsFwShadowTaper() = default;
    explicit TsFwShadowTaper(const DbRef<TsFwFaceTaperFeat>& feature) : TsFwSpecificTaper(feature) {}

    // A shadow draft with the plane draft's data; null when it cannot be made.
    static TsFwShadowTaper* makeFromPlaneTaper(const TsFwPlaneTaper& plane);

    DraftType taperType() const override { return TsFwFaceTaperTraits::kShadowDraft; }
    Fw::Status apply(const TsFwFaceTaperTraits& traits, int isNew) override { return applyFaces(traits, isNew); }
    Fw::Status getTraits(TsFwFaceTaperTraits& traits, int flag) const override { return getFaceTraits(traits, flag); }
    // The base, then the kernel's five shadow hooks.
    Fw::Status localPreCompute(BODY* body, const TsFwComputeContext& ctx) override;
    // The kernel's shadow taper; its records go and its hooks are reset on every exit.
    Fw::Status tweakTheBody(BODY* body, const ENTITY_LIST& facesBefore, const TsFwComputeContext& ctx) override;
    // Each record keeps only faces of the body; then the source faces are named.
    Fw::Status completeTweakTheBody(BODY* body) override;
    // Each record must be down to its source face (5000): the surface gets its tags back
    // and is marked modified by the draft (6 when the mark is not made).
    Fw::Status tagModelSurfaces(BODY* body) override;

    // The kernel's shadow hooks (1 done, 0 failed).
    static int shadowFaceOnOriginalFace(FACE* sourceFace, FACE* face);
    static int classTwoShadowData(ENTITY* entity, FACE* face);
    static int classThreeShadowData(ENTITY* entity, FACE* face);
    static int shadowSurfaceCreation(int count, FACE* faces[]);
    static int faceInShadowSplit(FACE* face, FACE* splitOff);
    static void installShadowHooks();
    static void resetShadowHooks();
    // The id of the n-th new face on a source face: the record's id with this draft's
    // link added to its parents (before the last link for an array member).
    TsFwFeatureId newFaceId(const TsFwFeatureId& from, int number) const;

    // The shadow-face data the kernel's shadow hooks collect during one shadow draft.
    static TsFwShadowFaceData::Table mShadowFaceData;
};
