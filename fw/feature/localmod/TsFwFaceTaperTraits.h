#pragma once
// The input of a face draft: the draft type, the draft plane (a planar face of the part
// or a work plane) with the pull direction, the angle text and one record per chosen face
// (with its taper edges for an edge draft). The draft command fills one for a new draft;
// an edit fills one from the feature, lets the user change it and applies it. It also
// answers the validity questions of the selection, each with a violation code.
#include "feature/TsFwFeatureTraits.h"

#include <gkr/entity_list.h>
#include <tsme/DbRef.h>

#include <string>
#include <vector>

class FACE;
class TsFwDatumPlane;
class TsFwParam;
class position;
class unit_vector;

// One chosen face: whether the edited feature drafted it already (existing), it was
// chosen in this edit (added) or taken out again (reclaimed), and its taper edges.
class TsFwDraftInfoForTraits {
public:
    static constexpr int kExisting = 2;
    static constexpr int kAdded = 4;
    static constexpr int kReclaimed = 8;

    TsFwDraftInfoForTraits() = default;
    TsFwDraftInfoForTraits(FACE* face, int existing) : mFlags(existing ? kExisting : kAdded), mFace(face) {}

    void setToAdded() { mFlags = (mFlags & ~kExisting) | kAdded; }
    void setToExisting() { mFlags = (mFlags & ~kAdded) | kExisting; }
    void setToReclaimed(int on) { mFlags = on ? (mFlags | kReclaimed) : (mFlags & ~kReclaimed); }
    bool isAdded() const { return (mFlags & kAdded) != 0; }
    bool isExisting() const { return (mFlags & kExisting) != 0; }
    bool isReclaimed() const { return (mFlags & kReclaimed) != 0; }
    FACE* face() const { return mFace; }
    void setFace(FACE* face) { mFace = face; }
    void getSCs(ENTITY_LIST& out) const { out.add(mCurves); }
    void addSCs(const ENTITY_LIST& edges) { mCurves.add(edges); }
    void setSCs(const ENTITY_LIST& edges) { mCurves = edges; }
    void removeSCs() { mCurves.clear(); }
    const ENTITY_LIST& curves() const { return mCurves; }

private:
    int mFlags = 0;
    FACE* mFace = nullptr;
    ENTITY_LIST mCurves;
};

class TsFwFaceTaperTraits : public TsFwFeatureTraits {
    FW_DECLARE_MEMBERS(TsFwFaceTaperTraits);

    enum DraftType : int { kNotChosen = 0, kEdgeDraft = 1, kPlaneDraft = 2, kShadowDraft = 3 };
    enum ViolationDesc : int {
        kNoViolation = 0,
        kIsDraftPlane = 1,
        kPlaneNotPlanar = 2,
        kAlreadyDraftFace = 3,
        kNotADraftFace = 4,
        kLastDraftFace = 5,
        kSphereOrTorus = 10,
        kPerpendicularToPull = 11,
        kCannotDraft = 12,
        // Shadow drafts: a plane has no outline, nor has a cylinder or cone along the pull.
        kShadowOfPlane = 13,
        kNoOutlineAlongPull = 14,
    };

    TsFwFaceTaperTraits();
    TsFwFaceTaperTraits(const DbRef__TsFwPart& part, int onLogicalBody);
    // Copies own their records: a copy outlives its source.
    TsFwFaceTaperTraits(const TsFwFaceTaperTraits& other);
    TsFwFaceTaperTraits& operator=(const TsFwFaceTaperTraits& other);
    ~TsFwFaceTaperTraits() override;

    // --- type, direction, tangency ---------------------------------------------------------
    DraftType getDraftType() const { return mType; }
    void setDraftType(DraftType type) { mType = type; }
    bool isEdgeDraft() const { return mType == kEdgeDraft; }
    bool isDatumPlaneDraft() const { return mType == kPlaneDraft; }
    bool isShadowDraft() const { return mType == kShadowDraft; }
    // Another type in an edit: the part rolls back, the records go, chase tangency is on
    // again and the type-changed flag is set. Nothing for the same type.
    void changeDraftTypeTo(DraftType type);
    // The part rolled back to before the edited draft (its feature set), so a face picked
    // in the edit is one of the body the draft starts from, never of its own result.
    Fw::Status rollbackEdit();
    bool isTaperTypeChanged() const { return mTypeChanged != 0; }
    int chaseTangency() const { return mChaseTangency; }
    void setChaseTangency(int on) { mChaseTangency = on ? 1 : 0; }
    int isDrawInDraftPlaneDirection() const { return mDrawDirection; }
    void setDrawDirection(int along) { mDrawDirection = along ? 1 : 0; }

    // --- draft plane ---------------------------------------------------------------------
    // A face, or else a work plane (1008 when neither is given).
    Fw::Status setDraftPlane(FACE* face, const DbRef<TsFwDatumPlane>& workPlane);
    Fw::Status getDraftPlane(FACE*& face, DbRef<TsFwDatumPlane>& workPlane) const;
    // A point on the draft plane and the unit pull direction; 5000 without a plane.
    Fw::Status getDraftPlane(position& point, unit_vector& pull) const;
    bool hasDraftPlane() const { return mPlaneFace != nullptr || !mPlaneWork.isNull(); }
    Fw::Status clearDraftPlane();

    // --- angle (an expression in degrees) ------------------------------------------------
    void setAngle(const std::string& text, int markEdited);
    void getAngle(std::string& text) const { text = mAngle; }
    // Evaluated in the part's scope (degrees); the evaluation's status.
    Fw::Status getAngle(double& degrees) const;

    // --- draft faces ---------------------------------------------------------------------
    Fw::Status addDraftFace(FACE* face, int existing);
    Fw::Status addDraftFaces(const ENTITY_LIST& faces, int existing);
    // Faces not taken out, in record order (and their taper edges).
    void getDraftFaces(ENTITY_LIST& faces) const;
    void getDraftFaces(ENTITY_LIST& faces, std::vector<ENTITY_LIST>& curves) const;
    void getAddedDraftFaces(ENTITY_LIST& faces) const;
    void getReclaimedDraftFaces(ENTITY_LIST& faces) const;
    int getDraftFaceIndex(const FACE* face) const;
    bool isDraftFace(const FACE* face) const { return getDraftFaceIndex(face) >= 0; }
    bool hasDraftFaces() const;
    void reclaimDraftFace(FACE* face);
    void reclaimDraftFaces(const ENTITY_LIST& faces);
    int isValidForReclaim(FACE* face, int& violation) const;
    // 5000 when the face is not a draft face.
    Fw::Status addTaperEdgesForFace(FACE* face, const ENTITY_LIST& edges);
    void getTaperEdgesForFace(FACE* face, ENTITY_LIST& edges) const;
    void removeTaperEdges();
    int recordCount() const { return static_cast<int>(mRecords.size()); }
    const TsFwDraftInfoForTraits& record(int i) const { return *mRecords[static_cast<size_t>(i)]; }

    // --- validity -------------------------------------------------------------------------
    int isValidAsDraftFace(FACE* face, int& violation, ENTITY_LIST& moreFaces) const;
    int isValidAsDraftPlane(FACE* face, const DbRef<TsFwDatumPlane>& workPlane, int& violation) const;
    static int canFaceBeTapered(FACE* face, const unit_vector& pull, int& violation, DraftType type);

    // --- protocol ---------------------------------------------------------------------------
    Fw::Status makeCopy(TsFwFeatureTraits*& copy) const override;
    Fw::Status makeCopy(TsFwFeatureTraits& copy) const override;
    Fw::Status convertBREPEntities(int toLogical) override;
    void setToDefault() override;
    void reset() override;
    Fw::Status apply() const override { return Fw::eOk; }

private:
    void copyFrom(const TsFwFaceTaperTraits& other);
    void deleteRecords();
    TsFwDraftInfoForTraits* findRecord(const FACE* face) const;

    DraftType mType = kNotChosen;
    int mTypeChanged = 0;
    int mChaseTangency = 1;
    FACE* mPlaneFace = nullptr;
    DbRef<TsFwDatumPlane> mPlaneWork;
    int mDrawDirection = 1;
    std::string mAngle = "1.000000000";
    std::vector<TsFwDraftInfoForTraits*> mRecords;
};
