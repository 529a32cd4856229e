/*
 * Finds the position of a sketch corner that was taken from a body vertex, and can still find it
 * when the vertex is gone. compute asks the vertex resolver first, then resolves the edges, and
 * records an indirect status if enough of them or their side faces remain. getPositionInSketch
 * then rebuilds the corner from an edge curve or from three surfaces, so compute has to run before
 * it. The remaining methods pass feature changes, transforms and filing on to the vertex resolver
 * and the edges.
 */
#include "CornerGeomResolver.h"

#include "acisutil/FwKernelFiling.h"
#include "depid/FwArrayInstance.h"
#include "depid/FwSketchTrace.h"

#include <gkr/api.h>
#include <gkr/intersect.h>
#include <tsdb/TsDbDwgFiler.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// dwgOutFields and dwgInFields both use this test, which keeps the optional position and status in
// step between writer and reader.
bool plainFiler(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

bool acrossSketch(const curve& c, const transf& sketch)
{
    // The type test must come first, as the cast is valid for straights only. The outer fabs
    // accepts both senses: direction (0, 0, -1) against normal (0, 0, 1) gives -1, then 1, and a
    // difference of 0.
    return c.type() == straight_type &&
           std::fabs(std::fabs(static_cast<const straight&>(c).direction % normalise(FwDepId::sketchNormal(sketch))) -
                     1) < resnor;
}

// The corner where a pair of the three surfaces meets in one curve that
// either pierces the sketch plane or crosses the third surface once.
bool cornerFromSurfaces(const surface* a, const surface* b, const surface* c, const transf& sketch, position& out)
{
    // Each row holds the two surfaces to intersect, then the one left over for the crossing test.
    const surface* pairs[3][3] = {{a, b, c}, {a, c, b}, {b, c, a}};
    for (const auto& p : pairs) {
        std::vector<curve*> curves;
        const bool ok = int_surf_surf(*p[0], *p[1], curves).ok();
        // The curves are taken into ownership before the result is tested, so they are freed on
        // each way out, including a failed intersection.
        std::vector<std::unique_ptr<curve>> owned;
        for (curve* k : curves)
            owned.emplace_back(k);
        // Several curves would leave the corner ambiguous, so the next pair is tried instead.
        if (!ok || owned.size() != 1)
            continue;
        const curve& meet = *owned[0];
        if (acrossSketch(meet, sketch)) {
            out = FwDepId::sketchPiercePoint(sketch, static_cast<const straight&>(meet));
            return true;
        }
        std::vector<position> points;
        // Here too a single crossing is required; two points would give no way to choose.
        if (int_cur_sur(meet, *p[2], points).ok() && points.size() == 1) {
            out = points[0];
            return true;
        }
    }
    return false;
}

} // namespace

namespace FwDepId {

position sketchPiercePoint(const transf& sketch, const straight& line)
{
    // Working in sketch coordinates turns the plane into z = 0, so one division finds the
    // crossing.
    const position local = line.root_point * sketch.inverse();
    const vector dir = line.direction * sketch.inverse();
    // Along the line to the plane z = 0 of the sketch.
    const double t = std::fabs(dir.z()) > 0 ? -local.z() / dir.z() : 0;
    // A local root (2, 3, 4) with direction (0, 0, -1) gives t = 4 and the point (2, 3, 0). When
    // dir.z is 0, t is 0 and the root is dropped straight onto the plane. z is set to 0 outright,
    // so no rounding error remains in it.
    const position onPlane(local.x() + t * dir.x(), local.y() + t * dir.y(), 0);
    return onPlane * sketch;
}

} // namespace FwDepId

CornerGeomResolver::CornerGeomResolver(const DbRef__TsFwBodyId& bodyId, VERTEX* vertex) : mResolver(bodyId, vertex)
{
    for (int i = 0; i < mResolver.recordCount(); ++i)
        mEdges.emplace_back(mResolver.recordAt(i));
}

Fw::Status CornerGeomResolver::compute(const DbRef__TsFwBodyId& bodyId)
{
    APOINT* point = nullptr;
    VERTEX* vertex = nullptr;
    mStatus = mResolver.compute(bodyId, point, vertex);
    // A result counts as found only if it comes with a point; otherwise it is turned into
    // eNotFound, which opens the way to the indirect check below.
    if (mStatus != FwDepId::eNotFound && point != nullptr)
        mPosition = point->coords();
    else if (mStatus != FwDepId::eNotFound)
        mStatus = FwDepId::eNotFound;
    // The edges are resolved even when the vertex was found, because lostSide reads their face
    // lists.
    for (EdgeGeomResolver& e : mEdges)
        e.compute(bodyId);
    if (mStatus == FwDepId::eNotFound && !mEdges.empty()) {
        // One directly resolved edge is enough, or three sides that still have a face. A single
        // edge has two sides and cannot reach three; two edges with faces on both sides give four.
        int direct = 0, sides = 0;
        for (const EdgeGeomResolver& e : mEdges) {
            direct += e.status() != FwDepId::eNotFound && e.status() != FwDepId::eIndirectResolution ? 1 : 0;
            for (const SurfaceGeomResolverList* list : {&e.faces1(), &e.faces2()})
                sides += std::any_of(list->begin(), list->end(),
                                     [](const SurfaceGeomResolver& r) { return r.status() != FwDepId::eNotFound; })
                             ? 1
                             : 0;
        }
        if (direct > 0 || sides >= 3)
            mStatus = FwDepId::eIndirectResolution;
    }
    // An indirect result is reported as eOk too; mStatus keeps the difference, and getPosition
    // refuses it because mPosition was not set.
    return mStatus == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

bool CornerGeomResolver::lostSide() const
{
    // A side counts as lost if it had faces and none of them resolved. The empty test is needed
    // because none_of is true for an empty list.
    for (const EdgeGeomResolver& e : mEdges)
        for (const SurfaceGeomResolverList* list : {&e.faces1(), &e.faces2()})
            if (!list->empty() && std::none_of(list->begin(), list->end(), [](const SurfaceGeomResolver& r) {
                    return r.status() != FwDepId::eNotFound;
                }))
                return true;
    return false;
}

Fw::Status CornerGeomResolver::getPosition(position& out) const
{
    if (mStatus == FwDepId::eNotFound || mStatus == FwDepId::eIndirectResolution)
        return FwDepId::eNotFound;
    out = mPosition;
    return Fw::eOk;
}

Fw::Status CornerGeomResolver::getPositionInSketch(const transf& sketch, position& out) const
{
    // The sketch matters only for an indirect corner; otherwise the stored position is returned as
    // it is.
    if (mStatus == FwDepId::eIndirectResolution)
        return computeIndirect(sketch, out) ? Fw::eOk : FwDepId::eNotFound;
    return getPosition(out);
}

bool CornerGeomResolver::computeIndirect(const transf& sketch, position& out) const
{
    // An edge standing across the sketch plane pierces it at the corner.
    for (const EdgeGeomResolver& e : mEdges) {
        // Declared inside the loop, so each curve is released before the next edge is tried.
        std::unique_ptr<curve> c;
        if (e.getCurve(c) != Fw::eOk || !c)
            continue;
        if (acrossSketch(*c, sketch)) {
            out = FwDepId::sketchPiercePoint(sketch, static_cast<const straight&>(*c));
            return true;
        }
    }
    // Else three of the faces' surfaces, one from each of three sides.
    std::vector<std::vector<const surface*>> slots;
    for (const EdgeGeomResolver& e : mEdges)
        for (const SurfaceGeomResolverList* list : {&e.faces1(), &e.faces2()}) {
            // The slot is added even if no face of the side resolved. An empty slot gives the
            // loops below nothing to visit, so it cannot form a triple.
            slots.emplace_back();
            for (const SurfaceGeomResolver& r : *list)
                if (r.status() != FwDepId::eNotFound && r.cached() != nullptr)
                    slots.back().push_back(r.cached());
        }
    // The rising indices take each set of three sides once: four slots give 0-1-2, 0-1-3, 0-2-3
    // and 1-2-3. The first triple that yields a corner wins, so the slot order affects the result.
    for (std::size_t a = 0; a < slots.size(); ++a)
        for (std::size_t j = a + 1; j < slots.size(); ++j)
            for (std::size_t l = j + 1; l < slots.size(); ++l)
                for (const surface* sa : slots[a])
                    for (const surface* sj : slots[j])
                        for (const surface* sl : slots[l])
                            if (cornerFromSurfaces(sa, sj, sl, sketch, out))
                                return true;
    return false;
}

bool CornerGeomResolver::operator==(const CornerGeomResolver& other) const
{
    const std::size_t n = mEdges.size();
    if (!mResolver.isEqual(other.mResolver) || n != other.mEdges.size())
        return false;
    std::size_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bool paired = false;
        // The search starts at the same index and wraps round, so edges in another order can still
        // be paired. With n = 3, edge 2 is compared with 2, 0 and 1.
        for (std::size_t j = 0; j < n && !paired; ++j)
            if (mEdges[i] == other.mEdges[(i + j) % n]) {
                sum += (i + j) % n;
                paired = true;
            }
        if (!paired)
            return false;
    }
    return sum == n * (n - 1) / 2;
}

Fw::Status CornerGeomResolver::replicate(DGrNodeResolveDb* resolver, const CornerGeomResolver& source, int flag)
{
    if (&source != this)
        mPosition = source.mPosition;
    mStatus = source.mStatus;
    // The resolver is copied first, so that replicating an object onto itself does not read from
    // what is being overwritten.
    mResolver.replicate(resolver, VertexResolver(source.mResolver), flag);
    // Built apart from mEdges, which keeps the loop valid when source is this object and leaves
    // the old edges in place if one fails.
    std::vector<EdgeGeomResolver> edges;
    for (const EdgeGeomResolver& e : source.mEdges) {
        edges.emplace_back();
        const Fw::Status st = edges.back().replicate(resolver, EdgeGeomResolver(e), flag);
        if (st != Fw::eOk)
            return st;
    }
    mEdges = std::move(edges);
    return Fw::eOk;
}

void CornerGeomResolver::removeFeature(const DbRef__TsFwFeature& feature)
{
    mResolver.removeFeature(feature);
    for (EdgeGeomResolver& e : mEdges)
        e.removeFeature(feature);
}

void CornerGeomResolver::postRestore()
{
    mResolver.postRestore();
    for (EdgeGeomResolver& e : mEdges)
        e.postRestore();
}

void CornerGeomResolver::dropCache(bool erasing)
{
    for (EdgeGeomResolver& e : mEdges)
        e.dropCache(erasing);
}

void CornerGeomResolver::transformBy(const TsGeMatrix3d& xform)
{
    // A corner that was not found has no position to move, but its edges are transformed all the
    // same.
    if (mStatus != FwDepId::eNotFound)
        mPosition = mPosition * FwDepId::kernelTransf(xform);
    for (EdgeGeomResolver& e : mEdges)
        e.transformBy(xform);
}

void CornerGeomResolver::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                         const TsFwFeatureTsMeDbRefArray& children)
{
    mResolver.insertArrayParentBeforeChildren(arrayFeature, children);
    for (EdgeGeomResolver& e : mEdges)
        e.insertArrayParentBeforeChildren(arrayFeature, children);
}

void CornerGeomResolver::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    mResolver.setArrayInstance(arrayFeature, instance);
    for (EdgeGeomResolver& e : mEdges)
        e.setArrayInstance(arrayFeature, instance);
}

void CornerGeomResolver::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    // Only the vertex resolver is asked; the constructor built the edges from its records.
    mResolver.getReferencedFeatures(features, pairs);
}

void CornerGeomResolver::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                       FwDepId::InstancePairs* pairs) const
{
    mResolver.getDependencyGraphConnections(features, pairs);
}

Fw::Status CornerGeomResolver::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mResolver.getSurfaceIdResolvers(out);
    for (const EdgeGeomResolver& e : mEdges)
        e.getSurfaceIdResolvers(out);
    return Fw::eOk;
}

Tsrn::ErrorStatus CornerGeomResolver::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (plainFiler(filer)) {
        FwAcisUtil::writePosition(mPosition, filer);
        filer->writeInt32(static_cast<std::int32_t>(mStatus));
    }
    mResolver.dwgOutFields(filer);
    // The count goes ahead of the edges, since the reader needs it to size or check its list.
    filer->writeUInt32(static_cast<std::uint32_t>(mEdges.size()));
    for (const EdgeGeomResolver& e : mEdges)
        if (e.dwgOutFields(filer) != Tsrn::eOk)
            break;
    return filer->filerStatus();
}

Tsrn::ErrorStatus CornerGeomResolver::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    // Read into a copy: a damaged record changes nothing.
    CornerGeomResolver read(*this);
    if (plainFiler(filer)) {
        std::int32_t status = 0;
        FwAcisUtil::readPosition(read.mPosition, filer);
        filer->readInt32(&status);
        // Accepts 0 and 5000 to 5999; 6000 or -1 marks the record as corrupt. An error the filer
        // already has is not overwritten.
        if (status != 0 && !(status >= 5000 && status < 6000) && filer->filerStatus() == Tsrn::eOk)
            filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        read.mStatus = static_cast<Fw::Status>(status);
    }
    Tsrn::ErrorStatus es = filer->filerStatus();
    if (es != Tsrn::eOk || (es = read.mResolver.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    std::uint32_t count = 0;
    if ((es = FwDepId::readCount(filer, count)) != Tsrn::eOk)
        return es;
    // With an id filer the edges already present are read over, not rebuilt, so the count must
    // match theirs exactly. With other filers the list is replaced by fresh edges, and nothing of
    // the old ones is carried over.
    const bool inPlace = filer->filerType() == TsDb::kIdFiler;
    if (inPlace && count != read.mEdges.size()) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    if (!inPlace)
        read.mEdges.assign(count, EdgeGeomResolver());
    for (EdgeGeomResolver& e : read.mEdges)
        if ((es = e.dwgInFields(filer, version)) != Tsrn::eOk)
            return es;
    *this = read;
    return Tsrn::eOk;
}
