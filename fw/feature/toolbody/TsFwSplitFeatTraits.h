#pragma once
// The parameters of a split: the splitting object (a work plane, a face of the part, a
// split line or a host body), the faces to split (none listed: every face), the side a
// split body keeps, and the splitting object's direction for the command's arrow.
// Kernel faces are held only while they are faces of the part's body: a face that a
// recompute replaced is dropped when read, never handed out.
#include "feature/TsFwFeatureTraits.h"

#include <gkr/entity_list.h>
#include <tsdb/TsDbObjectId.h>

class FACE;
class position;
class unit_vector;

class TsFwSplitFeatTraits : public TsFwFeatureTraits {
    FW_DECLARE_MEMBERS(TsFwSplitFeatTraits);

    enum SplitingObjectType { kWorkPlane = 0, kFace = 1, kSplitLine = 2, kSurface = 3, kNoObject = 4 };
    static constexpr Fw::Status kFailed = Fw::Status(5000);

    TsFwSplitFeatTraits();
    TsFwSplitFeatTraits(const DbRef__TsFwPart& part, int mode);
    TsFwSplitFeatTraits(const TsFwSplitFeatTraits& other);
    TsFwSplitFeatTraits& operator=(const TsFwSplitFeatTraits& other);
    ~TsFwSplitFeatTraits() override;

    // --- splitting object (a null setting leaves the object type as it was) -------
    void setSplitingPlane(const TsDbObjectId& plane);
    const TsDbObjectId& splitingPlane() const { return mPlane; }
    void setSplitingFace(FACE* face);
    // The face, or null when it is no longer a face of the part's body.
    FACE* splitingFace() const;
    void setSplitingProfile(const TsDbObjectId& profile);
    const TsDbObjectId& splitingProfile() const { return mProfile; }
    void setSplitingSurface(const TsDbObjectId& body);
    const TsDbObjectId& splitingSurface() const { return mSurface; }
    void setWorkPoint(const TsDbObjectId& point) { mWorkPoint = point; }
    const TsDbObjectId& workPoint() const { return mWorkPoint; }
    void setFlipNormal(int flip) { mFlipNormal = flip; }
    int flipNormal() const { return mFlipNormal; }
    SplitingObjectType splitingObjectType() const { return mObjectType; }

    // --- faces to split -------------------------------------------------------------
    void setSplitBody(int value);
    bool isSplitBody() const;
    void setSplitAllFaces();
    void clearFacesToSplit();
    bool isSplitAllFaces() const { return mSplitAllFaces != 0; }
    int facesToSplitCount() const;
    // Appends the listed faces that are still faces of the part's body; the list's count.
    int getFacesToSplit(ENTITY_LIST& list) const;
    bool isFaceToSplit(FACE* face) const;
    // 1 when the face was added (split-body traits: 0, nothing changes). Listing every
    // face of the part switches to splitting all faces.
    int addFaceToSplit(FACE* face);
    // 1 when the face was listed and is removed; with every face chosen, the others
    // become the list.
    int removeFaceToSplit(FACE* face);
    int partFaceCount() const { return mPartFaceCount; }
    void setPartFaceCount(int n) { mPartFaceCount = n; }

    // --- whole object ---------------------------------------------------------------
    // Clears faces, face, plane and profile, the side, the counts and the object type;
    // the surface and the work point stay.
    void clearTraits();
    void reset() override;
    // The edited split feature takes the traits; 5000 without one.
    Fw::Status apply() const override;
    // The part back to just before the edited split (the traits' shared roll-back,
    // as a shell edit's), so that the faces it splits, faces of the body before it,
    // are read and chosen there; the update after the edit brings the part forward.
    // 0 when rolled back already; 5000 without a split; the roll-back's failure.
    Fw::Status rollbackEdit();
    Fw::Status validatePart() override { return Fw::eOk; }
    using TsFwFeatureTraits::makeCopy;
    Fw::Status makeCopy(TsFwFeatureTraits& copy) const override;
    Fw::Status convertBREPEntities(int toLogical) override;
    // The direction and a point of the splitting object: a work plane's normal and root,
    // a face's normal at its middle. 5000 for the other kinds and when the object is gone.
    Fw::Status getSplitingObjectNormal(unit_vector& normal, position& point) const;

private:
    void copyOwn(const TsFwSplitFeatTraits& other);
    bool inPart(FACE* face) const;
    void allPartFaces(ENTITY_LIST& out) const;

    ENTITY_LIST mFaces;
    FACE* mFace = nullptr;
    TsDbObjectId mPlane;
    TsDbObjectId mProfile;
    TsDbObjectId mSurface;
    TsDbObjectId mWorkPoint;
    int mFlipNormal = 0;
    int mSplitBody = 0;
    SplitingObjectType mObjectType = kNoObject;
    int mSplitAllFaces = 0;
    int mPartFaceCount = 0;
};
