/*
 * Keeps an edge usable after its body changes, by holding the descriptor that names it, a copy of
 * its line or ellipse, and one surface record per face id. compute must run on a body first: it
 * asks the descriptor for the curve, refreshes the face records and settles mStatus. getCurve then
 * goes by that status, and either copies the stored curve or intersects surfaces from the two
 * sides. Edits to features and arrays go to the descriptor and the face records alike, so that
 * both keep naming the same faces.
 */
#include "EdgeGeomResolver.h"

#include "acisutil/FwKernelFiling.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/FwUpdateAllFlag.h"

#include <gkr/api.h>
#include <gkr/intersect.h>
#include <tsdb/TsDbDwgFiler.h>

namespace {

bool plainFiler(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

std::unique_ptr<curve> copyOf(const curve* c) { return std::unique_ptr<curve>(c ? c->make_copy() : nullptr); }

// Other kinds of curve are refused because dwgOutFields can write only these two.
bool lineOrEllipse(const CURVE* c)
{
    return c != nullptr && (c->equation().type() == straight_type || c->equation().type() == ellipse_type);
}

} // namespace

EdgeGeomResolver::EdgeGeomResolver(const DbRef__TsFwBodyId& bodyId, EDGE* edge) : mDescriptor(bodyId, edge)
{
    recordFaces();
}

// Takes over the names without looking at a body, so there is no curve to hand out before compute.
EdgeGeomResolver::EdgeGeomResolver(const EdgeDescriptor& descriptor) : mDescriptor(descriptor) { recordFaces(); }

// The curve is owned through a unique_ptr, so a copy needs its own duplicate; transformBy changes
// the curve in place and must not reach another record.
EdgeGeomResolver::EdgeGeomResolver(const EdgeGeomResolver& other)
    : mDescriptor(other.mDescriptor), mCurve(copyOf(other.mCurve.get())), mStatus(other.mStatus),
      mFaces1(other.mFaces1), mFaces2(other.mFaces2)
{}

EdgeGeomResolver& EdgeGeomResolver::operator=(const EdgeGeomResolver& other)
{
    if (this != &other) {
        mDescriptor = other.mDescriptor;
        mCurve = copyOf(other.mCurve.get());
        mStatus = other.mStatus;
        mFaces1 = other.mFaces1;
        mFaces2 = other.mFaces2;
    }
    return *this;
}

// Starts one fresh face record per id, in the descriptor's order. What the former records had
// resolved is lost, so compute has to run again.
void EdgeGeomResolver::recordFaces()
{
    mFaces1.clear();
    mFaces2.clear();
    for (const TsFwFeatureId& id : mDescriptor.faceIds1())
        mFaces1.emplace_back(id);
    for (const TsFwFeatureId& id : mDescriptor.faceIds2())
        mFaces2.emplace_back(id);
}

// Any curve the descriptor offers counts as found, even an ambiguous one or one that is neither
// line nor ellipse. The stored curve and status are not touched.
Fw::Status EdgeGeomResolver::resolveEdge(const DbRef__TsFwBodyId& bodyId, CURVE*& out) const
{
    out = nullptr;
    return mDescriptor.resolve(bodyId, out) == FwDepId::eNotFound || out == nullptr ? FwDepId::eNotFound : Fw::eOk;
}

// Returns eOk when a curve was found or can be had from the faces. The finer result, such as an
// ambiguous match, stays in mStatus. When nothing is found, the curve of an earlier compute is
// left in place.
Fw::Status EdgeGeomResolver::compute(const DbRef__TsFwBodyId& bodyId)
{
    const bool stable = FwDepMgr::updateAllFromStableState;
    std::vector<CURVE*> candidates;
    CURVE* found = nullptr;
    // The candidates are collected only for an update from the stable state, the one case that
    // compares them below.
    mStatus = mDescriptor.resolve(bodyId, found, stable ? &candidates : nullptr);
    if (mStatus != FwDepId::eNotFound && !lineOrEllipse(found))
        mStatus = FwDepId::eNotFound;
    if (mStatus != FwDepId::eNotFound) {
        bool kept = false;
        // In an update from the stable state the record stays on the
        // candidate whose curve is the one it had.
        if (stable && candidates.size() > 1 && mCurve) {
            // If the curve found equals the stored one, there is nothing to switch and the stored
            // copy stays.
            kept = found->equation() == *mCurve;
            for (std::size_t i = 0; i < candidates.size() && !kept; ++i) {
                CURVE* other = candidates[i];
                if (other == found || other == nullptr || !(other->equation() == *mCurve))
                    continue;
                // A descriptor is built from an edge, so an edge lying on this curve is needed. A
                // candidate without one is passed over.
                EDGE* carrier = nullptr;
                if (const BODY* b = FwDepId::bodyOf(bodyId))
                    for (ENTITY* e : b->entities(GK_EDGE))
                        if (static_cast<EDGE*>(e)->geometry() == other) {
                            carrier = static_cast<EDGE*>(e);
                            break;
                        }
                if (carrier == nullptr)
                    continue;
                // The assignment below replaces the whole record, status included, so the status
                // of this compute is saved and put back. It also drops mCurve, which the loop
                // condition's test of kept prevents from being read again.
                const Fw::Status st = mStatus;
                *this = EdgeGeomResolver(bodyId, carrier);
                mStatus = st;
                mCurve = copyOf(&other->equation());
                kept = true;
            }
        }
        // Reached with kept false in an ordinary update, or when no candidate has the old curve;
        // the curve found becomes the stored one.
        if (!kept)
            mCurve = copyOf(&found->equation());
    }
    // The face records are resolved even when the curve was found, and the loops do not stop at a
    // first hit, so that each record is brought up to this body.
    int resolved1 = 0, resolved2 = 0;
    for (SurfaceGeomResolver& r : mFaces1)
        resolved1 += r.resolve(bodyId) != FwDepId::eNotFound ? 1 : 0;
    for (SurfaceGeomResolver& r : mFaces2)
        resolved2 += r.resolve(bodyId) != FwDepId::eNotFound ? 1 : 0;
    // One resolved face on each side is enough to try an intersection. With two on one side and
    // none on the other, the status stays eNotFound.
    if (mStatus == FwDepId::eNotFound && resolved1 > 0 && resolved2 > 0)
        mStatus = FwDepId::eIndirectResolution;
    return mStatus == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

// The caller owns the curve in out, which is null unless eOk is returned. eIndirectResolution
// promises only that both sides resolved, so the intersection can still end in eNotFound.
Fw::Status EdgeGeomResolver::getCurve(std::unique_ptr<curve>& out) const
{
    out.reset();
    if (mStatus == FwDepId::eNotFound)
        return FwDepId::eNotFound;
    if (mStatus != FwDepId::eIndirectResolution) {
        out = copyOf(mCurve.get());
        return out ? Fw::eOk : FwDepId::eNotFound;
    }
    // Where a surface of each side meets the other, when they meet in one curve.
    for (const SurfaceGeomResolver& a : mFaces1)
        for (const SurfaceGeomResolver& b : mFaces2) {
            if (a.cached() == nullptr || b.cached() == nullptr)
                continue;
            std::vector<curve*> curves;
            const bool ok = int_surf_surf(*a.cached(), *b.cached(), curves).ok();
            // int_surf_surf hands over plain pointers. A single curve passes to out; in any other
            // case they are deleted before the next pair is tried.
            if (ok && curves.size() == 1) {
                out.reset(curves[0]);
                return Fw::eOk;
            }
            for (curve* c : curves)
                delete c;
        }
    return FwDepId::eNotFound;
}

// Compares names and faces, not the stored curve or status, so a record equals its copy from
// before a compute that changed only those. Face records are compared in order.
bool EdgeGeomResolver::operator==(const EdgeGeomResolver& other) const
{
    if (!mDescriptor.isEqual(other.mDescriptor) || mFaces1.size() != other.mFaces1.size() ||
        mFaces2.size() != other.mFaces2.size())
        return false;
    for (std::size_t i = 0; i < mFaces1.size(); ++i)
        if (!mFaces1[i].isSameFace(other.mFaces1[i]))
            return false;
    for (std::size_t i = 0; i < mFaces2.size(); ++i)
        if (!mFaces2[i].isSameFace(other.mFaces2[i]))
            return false;
    return true;
}

Fw::Status EdgeGeomResolver::replicate(DGrNodeResolveDb* resolver, const EdgeGeomResolver& source, int flag)
{
    if (!mCurve)
        mCurve = copyOf(source.mCurve.get());
    mStatus = source.mStatus;
    // A temporary copy is passed because the descriptor clears its lists before reading the
    // source, which would lose the ids if source were this object.
    mDescriptor.replicate(resolver, EdgeDescriptor(source.mDescriptor), flag);
    // The new face records are built aside, so a failure on one of them leaves both present face
    // lists as they were.
    SurfaceGeomResolverList faces1, faces2;
    for (const auto* from : {&source.mFaces1, &source.mFaces2}) {
        SurfaceGeomResolverList& to = from == &source.mFaces1 ? faces1 : faces2;
        for (const SurfaceGeomResolver& r : *from) {
            to.emplace_back();
            const Fw::Status st = to.back().replicate(resolver, SurfaceGeomResolver(r), flag);
            if (st != Fw::eOk)
                return st;
        }
    }
    mFaces1 = std::move(faces1);
    mFaces2 = std::move(faces2);
    return Fw::eOk;
}

void EdgeGeomResolver::removeFeature(const DbRef__TsFwFeature& feature)
{
    mDescriptor.removeFeature(feature);
    // Applies the same test as the descriptor, so that an id and the face record made from it go
    // together.
    for (SurfaceGeomResolverList* list : {&mFaces1, &mFaces2})
        std::erase_if(*list, [&](const SurfaceGeomResolver& r) { return FwDepId::refersTo(r.featureId(), feature); });
}

void EdgeGeomResolver::postRestore()
{
    mDescriptor.postRestore();
    for (SurfaceGeomResolverList* list : {&mFaces1, &mFaces2})
        for (SurfaceGeomResolver& r : *list)
            r.postRestore();
}

void EdgeGeomResolver::dropCache(bool erasing)
{
    // A curve whose last compute failed is kept, as it can no longer be fetched from the body.
    // Otherwise it is dropped with mStatus unchanged, and getCurve gives eNotFound for a direct
    // match until the next compute.
    if (erasing && mStatus != FwDepId::eNotFound)
        mCurve.reset();
    for (SurfaceGeomResolverList* list : {&mFaces1, &mFaces2})
        for (SurfaceGeomResolver& r : *list)
            r.dropCache(erasing);
}

void EdgeGeomResolver::transformBy(const TsGeMatrix3d& xform)
{
    // After a failed compute the old curve stays where it was and does not move with the body. The
    // descriptor holds no geometry and needs no call.
    if (mStatus != FwDepId::eNotFound && mCurve)
        *mCurve *= FwDepId::kernelTransf(xform);
    for (SurfaceGeomResolverList* list : {&mFaces1, &mFaces2})
        for (SurfaceGeomResolver& r : *list)
            r.transformBy(xform);
}

void EdgeGeomResolver::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                       const TsFwFeatureTsMeDbRefArray& children)
{
    mDescriptor.insertArrayParentBeforeChildren(arrayFeature, children);
    for (SurfaceGeomResolverList* list : {&mFaces1, &mFaces2})
        for (SurfaceGeomResolver& r : *list)
            r.insertArrayParentBeforeChildren(arrayFeature, children);
}

void EdgeGeomResolver::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    mDescriptor.setArrayInstance(arrayFeature, instance);
    for (SurfaceGeomResolverList* list : {&mFaces1, &mFaces2})
        for (SurfaceGeomResolver& r : *list)
            r.setArrayInstance(arrayFeature, instance);
}

void EdgeGeomResolver::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mDescriptor.getReferencedFeatures(features, pairs);
}

void EdgeGeomResolver::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                     FwDepId::InstancePairs* pairs) const
{
    mDescriptor.getDependencyGraphConnections(features, pairs);
}

Fw::Status EdgeGeomResolver::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mDescriptor.getSurfaceIdResolvers(out);
    for (const SurfaceGeomResolverList* list : {&mFaces1, &mFaces2})
        for (const SurfaceGeomResolver& r : *list)
            r.getSurfaceIdResolvers(out);
    return Fw::eOk;
}

Tsrn::ErrorStatus EdgeGeomResolver::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (plainFiler(filer)) {
        // The leading byte tells the reader what follows: 1 for a line, 2 for an ellipse, 255 for
        // no curve data. Other filers get neither this byte nor the status, only the names.
        const int kind = mCurve ? mCurve->type() : 0;
        if (kind == straight_type) {
            filer->writeUInt8(1);
            FwAcisUtil::writeStraightToFiler(static_cast<const straight&>(*mCurve), filer);
        } else if (kind == ellipse_type) {
            filer->writeUInt8(2);
            FwAcisUtil::writeEllipse(static_cast<const ellipse&>(*mCurve), filer);
        } else {
            filer->writeUInt8(255);
        }
        filer->writeInt32(static_cast<std::int32_t>(mStatus));
    }
    mDescriptor.dwgOutFields(filer);
    FwDepId::dwgOutFields(mFaces1, filer);
    return FwDepId::dwgOutFields(mFaces2, filer);
}

Tsrn::ErrorStatus EdgeGeomResolver::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    // Read into a copy: a damaged record changes nothing.
    EdgeGeomResolver read(*this);
    const bool fresh = filer->filerType() != TsDb::kIdFiler;
    if (plainFiler(filer)) {
        // Preset to 255, so a failed read or an unknown byte leaves the record without a curve.
        std::uint8_t kind = 255;
        std::int32_t status = 0;
        filer->readUInt8(&kind);
        read.mCurve.reset();
        if (kind == 1) {
            auto line = std::make_unique<straight>();
            FwAcisUtil::readStraightFromFiler(*line, filer);
            read.mCurve = std::move(line);
        } else if (kind == 2) {
            auto e = std::make_unique<ellipse>();
            FwAcisUtil::readEllipse(*e, filer);
            read.mCurve = std::move(e);
        }
        // The status is read even when there is no curve to use it with, or the fields after it
        // would be read from the wrong place.
        filer->readInt32(&status);
        // Without a curve the first getCurve works it out from the surfaces.
        read.mStatus = read.mCurve ? static_cast<Fw::Status>(status) : FwDepId::eIndirectResolution;
    }
    // With kIdFiler the present face records stay and are read over, as in the descriptor.
    if (fresh) {
        read.mFaces1.clear();
        read.mFaces2.clear();
    }
    // Stops before the names are read if the curve or status could not be read.
    Tsrn::ErrorStatus es = filer->filerStatus();
    if (es != Tsrn::eOk || (es = read.mDescriptor.dwgInFields(filer, version)) != Tsrn::eOk ||
        (es = FwDepId::dwgInFields(read.mFaces1, filer, version)) != Tsrn::eOk ||
        (es = FwDepId::dwgInFields(read.mFaces2, filer, version)) != Tsrn::eOk)
        return es;
    if (read.mCurve) {
        const int st = read.mStatus;
        // With a curve present the status must be 0 or from 5000 to 5999: 5016 passes, 6000 marks
        // the filer corrupt and this record keeps its old contents.
        if (st != 0 && !(st >= 5000 && st < 6000)) {
            filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
            return Tsrn::eDwgObjectCorrupt;
        }
    }
    *this = std::move(read);
    return Tsrn::eOk;
}
