/*
 * Keeps a planar face findable by the feature tag on its surface, together with the plane last
 * found for it. A compute looks the name up, settles several matches through selectPlaneCandidate
 * or, in an update-all from the stable state, searches by geometry, and then stores the plane
 * turned out of the body. The old plane is needed until the new root point has been worked out
 * from it, so it is overwritten last. An all-zero normal marks a plane not yet computed, and the
 * geometric steps test for it with hasPlane. Filing writes the name first and the plane after it,
 * and reading follows the same order.
 */
#include "TsFwPlaneId.h"

#include "acisutil/AcisGeomUtil.h"
#include "acisutil/FwKernelFiling.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/FwUpdateAllFlag.h"
#include "feature/FwFeatureIdMatch.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwPlaneId, TsFwDepId, "FWPLANEID");

namespace {

const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
// Drawings of these versions kept a list of names and a flag in place of one name.
const TsFwVersion kListFrom(6, 0, 0, 0);
const TsFwVersion kListUntil(6, 0, 0, 10);

// Shared by all ids and null until a lookup is installed; recoverCachedPlane answers false while
// it is null.
TsFwPlaneId::SketchPlaneLookup gSketchLookup = nullptr;

// Decides whether the plane follows the name in the record. Writing and reading must both ask
// this, or the reader would lose its place in the data.
bool plainFiler(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

bool isZero(const vector& v) { return v.len() < resabs; }

void setZeroNormal(plane& p)
{
    p.normal.set_x(0);
    p.normal.set_y(0);
    p.normal.set_z(0);
}

// Tests for a plane and fetches it in one step: null for no surface or another surface type. The
// result points into the surface's own equation, so it lives no longer than the surface.
const plane* planeOf(const SURFACE* s)
{
    return s != nullptr && s->equation().type() == plane_type ? &static_cast<const plane&>(s->equation()) : nullptr;
}

// The same plane whichever way it faces.
bool planesCoincident(const plane& a, const plane& b)
{
    // Here * is the cross product and % the dot product. The cross product of parallel unit
    // normals is zero whether they agree or oppose; the second test is the distance of b's root
    // from a. With normals (0,0,1) and (0,0,-1) and roots (0,0,5) and (3,4,5) both values are 0; a
    // root of (3,4,6) gives distance 1 and fails.
    return (a.normal * b.normal).len() < resnor && std::fabs((b.root_point - a.root_point) % a.normal) < resabs;
}

// The orientation of the first face of the body on the surface.
bool isSurfaceOnReversedFace(const BODY* body, const SURFACE* s)
{
    ENTITY_LIST faces;
    get_all_faces(const_cast<BODY*>(body), faces);
    for (ENTITY* f = faces.first(); f; f = faces.next())
        if (static_cast<FACE*>(f)->geometry() == s)
            return static_cast<FACE*>(f)->sense() == REVERSED;
    // With no face on the surface, its own normal counts as the outward one.
    return false;
}

// The name a planar face's tags give: the tag of the earliest owner in its
// part; 5000 for a surface without tags or a tag without an owner.
Fw::Status featureIdOfPlanarFace(const FACE* face, TsFwFeatureId& out)
{
    ENTITY_LIST tags;
    getStagsSortedByFeature(face->geometry(), tags);
    DbRef__TsFwFeature owner;
    bool any = false;
    for (ENTITY* t = tags.first(); t; t = tags.next()) {
        const auto* tag = static_cast<ATTRIB_STAG*>(t);
        DbRef__TsFwFeature tagOwner;
        tag->ownerFeature(tagOwner);
        if (tagOwner.isNull())
            return FwDepId::eNotFound;
        // Keeps the earliest owner so far; the flag lets the first tag in without comparing it
        // with a null owner.
        if (!any || isEarlierInOwner(tagOwner, owner)) {
            out = tag->featureId();
            owner = tagOwner;
            any = true;
        }
    }
    return any ? Fw::eOk : FwDepId::eNotFound;
}

} // namespace

void TsFwPlaneId::setSketchPlaneLookup(SketchPlaneLookup lookup) { gSketchLookup = lookup; }

TsFwPlaneId::TsFwPlaneId() { setZeroNormal(mPlane); }

TsFwPlaneId::TsFwPlaneId(const DbRef__TsFwBodyId& bodyId, const FACE* face) : TsFwDepId(bodyId)
{
    mId.initFromFace(face);
    setZeroNormal(mPlane);
}

// Checks the face before anything is allocated, so a refused face leaves no object behind.
Fw::Status TsFwPlaneId::make(DbRef<TsFwPlaneId>& out, const DbRef__TsFwBodyId& bodyId, const FACE* face)
{
    if (!isPlaneIdPossible(face))
        return FwDepId::eNotFound;
    auto* id = new TsFwPlaneId(bodyId, face);
    // Until the database accepts the object it belongs to this function and must be deleted here;
    // afterwards the database owns it and it only has to be closed.
    if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete id;
        return FwDepId::eNotFound;
    }
    out = DbRef<TsFwPlaneId>(id->objectId());
    id->close();
    return Fw::eOk;
}

// Tries the name the way a later compute would: it must lead back to one surface, to one planar
// surface among several, or to planes that selectPlaneCandidate can settle.
bool TsFwPlaneId::isPlaneIdPossible(const FACE* face)
{
    if (face == nullptr || planeOf(face->geometry()) == nullptr)
        return false;
    TsFwFeatureId id;
    if (featureIdOfPlanarFace(face, id) != Fw::eOk)
        return false;
    const BODY* body = get_owning_body(const_cast<FACE*>(face));
    if (body == nullptr)
        return false;
    ENTITY_LIST candidates;
    getFacesWithFeatureId(body, id, candidates);
    const int n = candidates.iteration_count();
    if (n == 1)
        return true;
    // Only "exactly one" matters, so counting stops at the second plane.
    int planar = 0;
    for (ENTITY* s = candidates.first(); s && planar < 2; s = candidates.next())
        if (planeOf(static_cast<SURFACE*>(s)) != nullptr)
            ++planar;
    if (planar == 1)
        return true;
    int index = 0;
    // No id exists yet, so no sketch can be asked: two faces in one plane facing opposite ways are
    // refused here.
    return n > 0 && selectPlaneCandidate(body, candidates, index, nullptr) == Fw::eOk;
}

bool TsFwPlaneId::hasPlane() const { return !isZero(mPlane.normal); }

// Succeeds even before the first compute, so the caller must check for a zero normal.
Fw::Status TsFwPlaneId::getTarget(plane& out) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    out = mPlane;
    return Fw::eOk;
}

bool TsFwPlaneId::recoverCachedPlane(plane& out) const { return gSketchLookup != nullptr && gSketchLookup(*this, out); }

// Tests run from coarse to fine: no candidate, one that is not planar, one outside the first one's
// plane, and last the side the faces are on. The index stays 0 unless the sketch picks another.
Fw::Status TsFwPlaneId::selectPlaneCandidate(const BODY* body, const ENTITY_LIST& candidates, int& index,
                                             const TsFwPlaneId* id)
{
    index = 0;
    std::vector<const SURFACE*> all;
    for (int i = 0; i < candidates.count(); ++i)
        if (candidates[i] != nullptr)
            all.push_back(static_cast<const SURFACE*>(candidates[i]));
    if (all.empty())
        return FwDepId::eNotFound;
    for (const SURFACE* s : all)
        if (planeOf(s) == nullptr)
            return FwDepId::eNotPlanar;
    for (const SURFACE* s : all)
        if (!planesCoincident(*planeOf(all[0]), *planeOf(s)))
            return FwDepId::eSeveralCandidates;
    if (all.size() == 1)
        return Fw::eOk;
    const bool r0 = isSurfaceOnReversedFace(body, all[0]), r1 = isSurfaceOnReversedFace(body, all[1]);
    // If both surfaces have normal (0,0,1) and just one face is reversed, the outward normals are
    // (0,0,1) and (0,0,-1), so the choice matters. With equal senses, the first is taken.
    if (r0 == r1 || !(planeOf(all[0])->normal % planeOf(all[1])->normal > 0.0))
        return Fw::eOk;
    // Two faces in one plane facing opposite ways: only the plane of a sketch
    // on the id's work plane tells which one was meant.
    plane rebuilt;
    if (id == nullptr || !FwDepMgr::updateAllFromStableState || !id->recoverCachedPlane(rebuilt))
        return FwDepId::eSeveralCandidates;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const plane& p = *planeOf(all[i]);
        const vector n = isSurfaceOnReversedFace(body, all[i]) ? -p.normal : vector(p.normal);
        // The outward normal must point the same way as the sketch plane's, not merely be
        // parallel, and the root points must coincide too.
        if (n % rebuilt.normal > 1 - resabs && (p.root_point - rebuilt.root_point).len() < resabs) {
            index = static_cast<int>(i);
            return Fw::eOk;
        }
    }
    return FwDepId::eSeveralCandidates;
}

// Goes through the faces in body order and takes the first that carries the feature's tag and lies
// in the kept plane. The kept plane is the only thing to compare with, so without one the search
// fails at once.
Fw::Status TsFwPlaneId::geomComputeAndRepair(SURFACE*& out)
{
    out = nullptr;
    const BODY* b = body();
    if (b == nullptr || !hasPlane())
        return FwDepId::eNotFound;
    ENTITY_LIST faces;
    api_get_faces(const_cast<BODY*>(b), faces);
    for (ENTITY* f = faces.first(); f; f = faces.next()) {
        auto* face = static_cast<FACE*>(f);
        const plane* p = planeOf(face->geometry());
        if (p == nullptr)
            continue;
        ENTITY_LIST tags;
        getStagsSortedByFeature(face->geometry(), tags);
        for (ENTITY* t = tags.first(); t; t = tags.next()) {
            if (static_cast<ATTRIB_STAG*>(t)->featureId().leafFeature() != mId.leafFeature())
                continue;
            // The first tag of the feature decides for its face.
            const bool coplanar = (p->normal * mPlane.normal).len() < resnor &&
                                  std::fabs((p->root_point - mPlane.root_point) % mPlane.normal) < resabs;
            if (coplanar) {
                // Renaming from the face found lets the next compute find it by name again.
                mId.initFromFace(face);
                out = face->geometry();
                return Fw::eOk;
            }
            break;
        }
    }
    return FwDepId::eNotFound;
}

// Example: the old plane z=0 has normal (0,0,1) and root (2,0,0), the new one is x=0 facing
// (1,0,0). They meet in the y axis; the quarter turn about it that takes the old normal to the new
// one takes the root to (0,0,-2), which already lies on the new plane.
void TsFwPlaneId::keepPlaneRootPoint(const plane& target, bool reversed, position& root) const
{
    root = target.root_point;
    if (!hasPlane())
        return;
    position p = mPlane.root_point;
    straight meet;
    // Parallel planes have no common line, so the point is only projected: root (1,2,0) on z=0
    // becomes (1,2,5) when the face moves to z=5.
    if (AcisGeomUtil::intersectionCurve(mPlane, target, meet) == AcisGeomUtil::kOk) {
        const vector outward = reversed ? -target.normal : vector(target.normal);
        const double angle = angle_between(mPlane.normal, outward, meet.direction);
        p = meet.root_point + (p - meet.root_point) * rotate_transf(angle, meet.direction);
    }
    const double off = (p - target.root_point) % target.normal;
    const position onPlane = p - off * target.normal;
    // A difference below resabs keeps the surface's own root point exactly.
    if ((onPlane - target.root_point).len() >= resabs)
        root = onPlane;
}

Fw::Status TsFwPlaneId::compute(const TsFwComputeContext& ctx)
{
    const BODY* b = body();
    if (b == nullptr)
        return FwDepId::eNotFound;
    Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    SURFACE* target = nullptr;
    st = FwDepId::findSurface(mId, getBodyId(), target);
    if (st == FwDepId::eSeveralCandidates) {
        ENTITY_LIST candidates;
        // The single lookup only reports that there are several, so the list is fetched
        // separately.
        if (FwDepId::findSurfaces(mId, getBodyId(), candidates) != FwDepId::eSeveralCandidates)
            return FwDepId::eNotFound;
        SURFACE* planar = nullptr;
        int count = 0;
        for (ENTITY* s = candidates.first(); s && count < 2; s = candidates.next())
            if (planeOf(static_cast<SURFACE*>(s)) != nullptr) {
                planar = static_cast<SURFACE*>(s);
                ++count;
            }
        // One plane beside, say, a cone is clear enough. With no plane at all,
        // selectPlaneCandidate returns eNotPlanar.
        if (count == 1) {
            target = planar;
        } else {
            int index = 0;
            if ((st = selectPlaneCandidate(b, candidates, index, this)) != Fw::eOk)
                return st;
            target = static_cast<SURFACE*>(candidates[index]);
        }
    } else if (st != Fw::eOk) {
        // Not found by name: only an update-all from the stable state looks by geometry.
        if (!FwDepMgr::updateAllFromStableState)
            return st;
        if ((st = geomComputeAndRepair(target)) != Fw::eOk)
            return st;
    }
    const plane* p = planeOf(target);
    if (p == nullptr)
        return FwDepId::eNotPlanar;
    const bool reversed = isSurfaceOnReversedFace(b, target);
    // The bit is good for one attempt, whether or not a sketch is found. The recovered plane
    // serves as the old plane for keepPlaneRootPoint below, so this must come first.
    if (isFlagBitOn(kRebuildFromSketch)) {
        setFlagBitOff(kRebuildFromSketch);
        if (!hasPlane())
            recoverCachedPlane(mPlane);
    }
    position root = p->root_point;
    if (!isFlagBitOn(kInArray))
        keepPlaneRootPoint(*p, reversed, root);
    // No failure return follows the first change to mPlane, so a failed compute leaves the
    // previous plane in place.
    mPlane = *p;
    mPlane.root_point = root;
    if (reversed) {
        mPlane.normal = -mPlane.normal;
        // The v direction comes from normal and u, negated by reverse_v; switching both together
        // turns the plane over while u and v keep their directions.
        mPlane.reverse_v = !mPlane.reverse_v;
    }
    mPlane.refresh();
    return Fw::eOk;
}

// Only the plane moves; the name does not depend on position. An empty plane is left alone so that
// its zero normal stays a valid mark.
Fw::Status TsFwPlaneId::transformBy(const TsGeMatrix3d& xform)
{
    backup();
    if (!hasPlane())
        return Fw::eOk;
    const transf t = FwDepId::kernelTransf(xform);
    mPlane.root_point = mPlane.root_point * t;
    // Directions take no translation, unlike the root point above.
    mPlane.normal = mPlane.normal * t;
    mPlane.u_deriv = mPlane.u_deriv * t;
    mPlane.refresh();
    return Fw::eOk;
}

// Two ids are equal when their names are; the kept planes are not compared, as they may date from
// different computes.
int TsFwPlaneId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* p = TsFwPlaneId::cast(tsmePeekObject(other.id()));
    return p != nullptr && p->mId == mId ? 1 : 0;
}

Fw::Status TsFwPlaneId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    out.push_back(mId);
    return Fw::eOk;
}

void TsFwPlaneId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                  const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mId.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwPlaneId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mId.setParentArrayInstance(arrayFeature, instance);
}

void TsFwPlaneId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mId.collectReferencedFeatures(features, pairs);
}

void TsFwPlaneId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mId.getDependencyGraphConnections(features, pairs);
}

// The name is replicated through the resolver, while the plane is copied as it stands, without a
// compute.
void TsFwPlaneId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    if (const auto* p = TsFwPlaneId::cast(&source)) {
        mId.replicate(resolver, TsFwFeatureId(p->mId), 0);
        mPlane = p->mPlane;
    }
}

void TsFwPlaneId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kHeadParentsKept)
        mId.dropNullHeadParent();
}

Tsrn::ErrorStatus TsFwPlaneId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    mId.dwgOutFieldsFull(filer);
    if (plainFiler(filer))
        FwAcisUtil::writePlane(mPlane, filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPlaneId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // Read into copies: a damaged record changes nothing.
    TsFwFeatureId id = filer->filerType() == TsDb::kIdFiler ? mId : TsFwFeatureId();
    const bool listed = filer->filerType() == TsDb::kFileFiler && !(version < kListFrom) && version < kListUntil;
    if (listed) {
        SurfaceIdResolverList names;
        bool ignored = false;
        if ((es = names.dwgInFields(filer, version)) != Tsrn::eOk)
            return es;
        // The flag has no use now but must be read to reach the data after it.
        filer->readBool(&ignored);
        // The selection below starts from names[0], so an empty list is rejected first, on the
        // filer as well as in the result.
        if (names.isEmpty()) {
            filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
            return Tsrn::eDwgObjectCorrupt;
        }
        // The earliest feature's name.
        id = names[0];
        for (const TsFwFeatureId& n : names)
            if (isEarlierInOwner(n.ownerFeature(), id.ownerFeature()))
                id = n;
    } else if ((es = id.dwgInFieldsVersioned(filer, version)) != Tsrn::eOk) {
        return es;
    }
    plane read = mPlane;
    if (plainFiler(filer))
        FwAcisUtil::readPlane(read, filer);
    // One check covers the reads above, before any member is assigned.
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    mId = id;
    if (plainFiler(filer)) {
        mPlane = read;
        // Compares exactly, because setZeroNormal stores true zeros. The bit makes the next
        // compute ask for a sketch plane.
        if (read.normal.x() == 0.0 && read.normal.y() == 0.0 && read.normal.z() == 0.0)
            setFlagBitOn(kRebuildFromSketch);
    }
    return Tsrn::eOk;
}
