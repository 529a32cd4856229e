/*
 * Carries the choices of a split edit between the command and a TsFwSplitFeat: reset reads them
 * from the edited feature, the setters change them and apply hands them to the feature's
 * applyTraits. The faces to split take one of two forms, a list or an all-faces flag with an empty
 * list, and adding or removing a face can move between the two. splitingFace and getFacesToSplit
 * check the held faces against the part's current body; the setters do not.
 */
#include "feature/toolbody/TsFwSplitFeatTraits.h"

#include "feature/toolbody/TsFwSplitFeat.h"

#include "feature/FwFeatureIdUtil.h"
#include "feature/FwObjectRead.h"
#include "feature/work/TsFwDatumPlane.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>

FW_DEFINE_CONSTRUCTIBLE(TsFwSplitFeatTraits, TsFwFeatureTraits)

TsFwSplitFeatTraits::TsFwSplitFeatTraits() = default;

TsFwSplitFeatTraits::TsFwSplitFeatTraits(const DbRef__TsFwPart& part, int mode) : TsFwFeatureTraits(part, mode)
{
    // The count is taken once, here. addFaceToSplit compares the list with it, so it has to be set
    // again through setPartFaceCount if the body changes.
    ENTITY_LIST faces;
    allPartFaces(faces);
    mPartFaceCount = faces.iteration_count();
}

TsFwSplitFeatTraits::TsFwSplitFeatTraits(const TsFwSplitFeatTraits& other) : TsFwFeatureTraits(other)
{
    copyOwn(other);
}

TsFwSplitFeatTraits& TsFwSplitFeatTraits::operator=(const TsFwSplitFeatTraits& other)
{
    if (this != &other) {
        TsFwFeatureTraits::operator=(other);
        copyOwn(other);
    }
    return *this;
}

TsFwSplitFeatTraits::~TsFwSplitFeatTraits() = default;

void TsFwSplitFeatTraits::copyOwn(const TsFwSplitFeatTraits& other)
{
    // Clearing first matters for makeCopy and assignment, whose target may already hold faces.
    // Removed entries leave null slots within count(), and these are skipped.
    mFaces.clear();
    for (int i = 0; i < other.mFaces.count(); ++i)
        if (ENTITY* f = other.mFaces[i])
            mFaces.add(f);
    mFace = other.mFace;
    mPlane = other.mPlane;
    mProfile = other.mProfile;
    mSurface = other.mSurface;
    mWorkPoint = other.mWorkPoint;
    mFlipNormal = other.mFlipNormal;
    mSplitBody = other.mSplitBody;
    mObjectType = other.mObjectType;
    mSplitAllFaces = other.mSplitAllFaces;
    mPartFaceCount = other.mPartFaceCount;
}

void TsFwSplitFeatTraits::allPartFaces(ENTITY_LIST& out) const
{
    if (getPart().isNull())
        return;
    FwObjectRead<TsFwPart> part(getPart().id());
    BODY* body = part ? part->getBody() : nullptr;
    if (body != nullptr)
        api_get_faces(body, out);
}

bool TsFwSplitFeatTraits::inPart(FACE* face) const
{
    if (face == nullptr)
        return false;
    ENTITY_LIST faces;
    allPartFaces(faces);
    return faces.lookup(face) >= 0;
}

// --- splitting object -------------------------------------------------------------------

void TsFwSplitFeatTraits::setSplitingPlane(const TsDbObjectId& plane)
{
    // A face or profile set earlier stays set. TsFwSplitFeat::isValidTraits refuses a plane
    // together with a face, so a caller that switches kinds sets the old object to null as well.
    mPlane = plane;
    if (!plane.isNull())
        mObjectType = kWorkPlane;
}

void TsFwSplitFeatTraits::setSplitingFace(FACE* face)
{
    mFace = face;
    if (face != nullptr)
        mObjectType = kFace;
}

FACE* TsFwSplitFeatTraits::splitingFace() const { return inPart(mFace) ? mFace : nullptr; }

void TsFwSplitFeatTraits::setSplitingProfile(const TsDbObjectId& profile)
{
    mProfile = profile;
    if (!profile.isNull())
        mObjectType = kSplitLine;
}

void TsFwSplitFeatTraits::setSplitingSurface(const TsDbObjectId& body)
{
    mSurface = body;
    if (!body.isNull())
        mObjectType = kSurface;
}

// --- faces to split ---------------------------------------------------------------------

void TsFwSplitFeatTraits::setSplitBody(int value)
{
    mSplitBody = value;
    // Zero leaves the choice of faces as it is.
    if (value != 0)
        setSplitAllFaces();
}

bool TsFwSplitFeatTraits::isSplitBody() const
{
    DbRef__TsFwFeature feature;
    getFeature(feature);
    // Once a feature is attached its class decides, and the stored mSplitBody flag counts only
    // before that.
    if (!feature.isNull())
        return FwFeatureIds::featureIsKindOf(feature, "TsFwSplitBody") == 1;
    return mSplitBody != 0;
}

void TsFwSplitFeatTraits::setSplitAllFaces()
{
    // With all faces chosen the list stays empty, so getFacesToSplit adds nothing: ask
    // isSplitAllFaces first.
    mFaces.clear();
    mSplitAllFaces = 1;
}

void TsFwSplitFeatTraits::clearFacesToSplit()
{
    mFaces.clear();
    mSplitAllFaces = 0;
}

int TsFwSplitFeatTraits::facesToSplitCount() const
{
    return mSplitAllFaces != 0 ? mPartFaceCount : mFaces.iteration_count();
}

int TsFwSplitFeatTraits::getFacesToSplit(ENTITY_LIST& list) const
{
    ENTITY_LIST part;
    allPartFaces(part);
    for (int i = 0; i < mFaces.count(); ++i)
        if (ENTITY* f = mFaces[i]; f != nullptr && part.lookup(f) >= 0)
            list.add(f);
    // Entries the caller's list held before the call are counted too.
    return list.iteration_count();
}

bool TsFwSplitFeatTraits::isFaceToSplit(FACE* face) const
{
    return mSplitAllFaces != 0 || (face != nullptr && mFaces.lookup(face) >= 0);
}

int TsFwSplitFeatTraits::addFaceToSplit(FACE* face)
{
    if (isSplitBody() || face == nullptr)
        return 0;
    mFaces.add(face);
    // For a part of 6 faces, the sixth different face makes 6 >= 6 and the list gives way to the
    // flag. A face count of 0 means unknown and never triggers the switch.
    if (mFaces.iteration_count() >= mPartFaceCount && mPartFaceCount > 0)
        setSplitAllFaces();
    return 1;
}

int TsFwSplitFeatTraits::removeFaceToSplit(FACE* face)
{
    if (isSplitBody())
        return 0;
    if (mSplitAllFaces != 0) {
        ENTITY_LIST all;
        allPartFaces(all);
        mFaces.clear();
        if (all.lookup(face) < 0)
            return 0;  // not a face of the part: every face stays chosen
        // The flag is turned into an explicit list before the removal: with 6 faces chosen, all 6
        // are listed and the remove below leaves 5.
        for (int i = 0; i < all.count(); ++i)
            if (ENTITY* f = all[i])
                mFaces.add(f);
        mSplitAllFaces = 0;
    }
    return mFaces.remove(face) >= 0 ? 1 : 0;
}

// --- whole object -----------------------------------------------------------------------

void TsFwSplitFeatTraits::clearTraits()
{
    mFaces.clear();
    mFace = nullptr;
    mPlane = TsDbObjectId();
    mProfile = TsDbObjectId();
    mFlipNormal = 0;
    mSplitBody = 0;
    // Until a count is set again, listing faces cannot switch to all faces.
    mPartFaceCount = 0;
    mSplitAllFaces = 0;
    mObjectType = kNoObject;
}

void TsFwSplitFeatTraits::reset()
{
    clearTraits();
    DbRef__TsFwFeature feature;
    getFeature(feature);
    FwObjectRead<TsFwSplitFeat> split(feature.id());
    // Without a split feature to read from, the traits stay cleared.
    if (split)
        split->getTraits(*this, 0);
}

Fw::Status TsFwSplitFeatTraits::apply() const
{
    DbRef__TsFwFeature feature;
    getFeature(feature);
    if (feature.isNull())
        return kFailed;
    DbRef<TsFwSplitFeat> split(feature.id(), TsDb::kForWrite);
    if (!split.isOpen())
        return kFailed;
    return split->applyTraits(*this);
}

Fw::Status TsFwSplitFeatTraits::rollbackEdit()
{
    if (isRollbackMode())
        return Fw::eOk;
    DbRef__TsFwFeature feature;
    getFeature(feature);
    return feature.isNull() ? kFailed : rollPartBack(feature);
}

Fw::Status TsFwSplitFeatTraits::makeCopy(TsFwFeatureTraits& copy) const
{
    if (const Fw::Status st = TsFwFeatureTraits::makeCopy(copy); st != Fw::eOk)
        return st;
    // A target of another traits class receives the base part alone, and that still counts as
    // success.
    if (auto* other = TsFwSplitFeatTraits::cast(&copy))
        other->copyOwn(*this);
    return Fw::eOk;
}

Fw::Status TsFwSplitFeatTraits::convertBREPEntities(int toLogical)
{
    if (const Fw::Status st = TsFwFeatureTraits::convertBREPEntities(toLogical); st != Fw::eOk)
        return st;
    if (getPart().isNull())
        return kFailed;
    FwObjectRead<TsFwPart> part(getPart().id());
    if (!part)
        return kFailed;
    if (mFace != nullptr) {
        ENTITY* converted = toLogical != 0 ? part->toLogical(mFace) : part->toPhysical(mFace);
        // A counterpart that is null or no face leaves mFace null; the status returned below is
        // that of the face list.
        mFace = dynamic_cast<FACE*>(converted);
    }
    return toLogical != 0 ? part->toLogical(mFaces) : part->toPhysical(mFaces);
}

Fw::Status TsFwSplitFeatTraits::getSplitingObjectNormal(unit_vector& normal, position& point) const
{
    switch (mObjectType) {
    case kWorkPlane: {
        FwObjectRead<TsFwDatumPlane> p(mPlane);
        plane pl;
        if (!p || !p->getPlane(pl))
            return kFailed;
        normal = pl.normal;
        point = pl.root_point;
        return Fw::eOk;
    }
    case kFace: {
        FACE* face = splitingFace();
        if (face == nullptr || !planar_face_normal(face, normal))
            return kFailed;
        // A face box from (0,0,5) to (4,2,5) gives (2,1,5); a body transform that shifts by 10
        // along z then makes it (2,1,15).
        const box b = face->bound();
        // The face's box is in its body's coordinates.
        point = position((b.low().x() + b.high().x()) / 2, (b.low().y() + b.high().y()) / 2,
                         (b.low().z() + b.high().z()) / 2);
        if (const transf* t = face->body() != nullptr ? face->body()->transform() : nullptr)
            point = point * *t;
        return Fw::eOk;
    }
    default:
        return kFailed;
    }
}
