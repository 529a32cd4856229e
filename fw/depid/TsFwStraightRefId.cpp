/*
 * Refers to a model line through two records, one for the edge and one for a planar face beside
 * it. compute() brings both up to date against the body; getTarget() then reads what they hold,
 * prefers the edge's line and, given a sketch placement, falls back to the face's trace. A line
 * found this way is moved by placeTarget(), so callers receive it in the place of the array
 * instance and the mirrored part. The overrides that edit the naming or move the geometry call
 * backup() before they touch a record.
 */
#include "TsFwStraightRefId.h"

#include "app/msgfile/MessageFile.h"
#include "depid/FwArrayInstance.h"
#include "depid/FwSketchTrace.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwStraightRefId, TsFwDepId, "STREFID");

namespace {
const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
// Drawings before this version kept no geometry in the records.
const TsFwVersion kCachesKept(1, 2, 0, 20);

// Null for a missing coedge or one without a loop, so the constructor can pass partner() unchecked
// when the edge has a face on one side only.
FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }
} // namespace

// The face on the edge's own coedge is tried before its partner's, and the first that qualifies is
// kept. If neither does, or there is no edge or coedge, mPlane stays empty and only the edge can
// give the line.
TsFwStraightRefId::TsFwStraightRefId(const DbRef__TsFwBodyId& bodyId, EDGE* edge, const transf& sketch)
    : TsFwDepId(bodyId), mEdge(bodyId, edge)
{
    if (edge == nullptr || edge->coedge() == nullptr)
        return;
    // The face beside the edge that stands across the sketch plane.
    for (FACE* f : {faceOf(edge->coedge()), faceOf(edge->coedge()->partner())})
        if (f != nullptr && f->geometry() != nullptr &&
            FwDepId::isPlanePerpendicularToSketch(&f->geometry()->equation(), sketch)) {
            mPlane = SurfaceGeomResolver(f);
            break;
        }
}

// The instance transform comes first and the mirroring acts on its result. If the part cannot be
// opened for reading, the curve stays unmirrored and the caller is not told.
void TsFwStraightRefId::placeTarget(curve& c, int mirror) const
{
    if (isFlagBitOn(FwDepId::kMovedByArrayInstance)) {
        TsGeMatrix3d instance;
        FwDepId::copyArrayInstanceTransform(instance);
        c *= FwDepId::kernelTransf(instance);
    }
    if (mirror != 0 && !getBodyId().isNull()) {
        DbRef__TsFwPart p = part();
        if (p.open(TsDb::kForRead) == Tsrn::eOk)
            p->mirrorConvert(c);
    }
}

// A null out is allowed: the call then only tells whether a line can be had.
Fw::Status TsFwStraightRefId::getTarget(const transf& sketch, straight* out, int mirror) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    Fw::Status st = FwDepId::eNotFound;
    std::unique_ptr<curve> c;
    // The type test guards the cast: an edge that still resolves but is no longer straight falls
    // through to the face.
    if (mEdge.getCurve(c) == Fw::eOk && c && c->type() == straight_type) {
        if (out != nullptr)
            *out = static_cast<const straight&>(*c);
        st = Fw::eOk;
    } else if (mPlane.status() != FwDepId::eNotFound &&
               FwDepId::isPlanePerpendicularToSketch(mPlane.cached(), sketch)) {
        // The cast to plane rests on the perpendicularity test above, which must accept planar
        // surfaces only.
        if (out != nullptr)
            *out = FwDepId::sketchTraceOfPlane(sketch, static_cast<const plane&>(*mPlane.cached()));
        st = Fw::eOk;
    }
    if (out != nullptr)
        placeTarget(*out, mirror);
    return st;
}

// Without a sketch placement there is no plane to cut the face with, so the edge alone counts.
// Here out is written only once a straight curve is in hand.
Fw::Status TsFwStraightRefId::getTarget(straight* out, int mirror) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    std::unique_ptr<curve> c;
    if (mEdge.getCurve(c) != Fw::eOk || !c || c->type() != straight_type)
        return FwDepId::eNotFound;
    if (out != nullptr) {
        *out = static_cast<const straight&>(*c);
        placeTarget(*out, mirror);
    }
    return Fw::eOk;
}

Fw::Status TsFwStraightRefId::compute(const TsFwComputeContext& ctx)
{
    // Computing changes the records held in this object, so backup() has to come first.
    backup();
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    const Fw::Status edge = mEdge.compute(getBodyId());
    // The face is resolved even when the edge was found, so that its plane is current if
    // getTarget() needs it later.
    const Fw::Status face = mPlane.resolve(getBodyId());
    // One record found is enough, and any status but eNotFound counts as found: edge 5000 with
    // face 5016 gives eOk, while 5000 from both gives 5000.
    return edge != FwDepId::eNotFound || face != FwDepId::eNotFound ? Fw::eOk : FwDepId::eNotFound;
}

// Both records must match; the body ids are not compared here.
int TsFwStraightRefId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* s = TsFwStraightRefId::cast(tsmePeekObject(other.id()));
    return s != nullptr && s->mPlane.isSameFace(mPlane) && s->mEdge == mEdge ? 1 : 0;
}

// Works from the edge record alone: when the edge cannot be resolved the answer is 0, even if the
// face could still give a line.
int TsFwStraightRefId::highlightTarget(int on)
{
    CURVE* c = nullptr;
    return mEdge.resolveEdge(getBodyId(), c) == Fw::eOk ? highlightEdgesOnCurve(c, on) : 0;
}

TsMeDBString TsFwStraightRefId::userName() const { return TsMeDBString(messageOrDefault("Line", 93, 1)); }

Tsrn::ErrorStatus TsFwStraightRefId::subErase(bool erasing)
{
    // The cached geometry goes only with a final erase; in other cases the records keep it for an
    // object that may come back.
    if (erasingForGood(erasing)) {
        mPlane.dropCache(true);
        mEdge.dropCache(true);
    }
    TsFwDepId::subErase(erasing);
    return Tsrn::eOk;
}

// Moves the kept geometry directly, without a search in the body. Both records must move together,
// or the edge's line and the trace that replaces it would lie in different places.
Fw::Status TsFwStraightRefId::transformBy(const TsGeMatrix3d& xform)
{
    backup();
    mPlane.transformBy(xform);
    mEdge.transformBy(xform);
    return Fw::eOk;
}

void TsFwStraightRefId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mEdge.removeFeature(feature);
}

void TsFwStraightRefId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                        const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mPlane.insertArrayParentBeforeChildren(arrayFeature, children);
    mEdge.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwStraightRefId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mPlane.setArrayInstance(arrayFeature, instance);
    mEdge.setArrayInstance(arrayFeature, instance);
}

void TsFwStraightRefId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mPlane.getReferencedFeatures(features, pairs);
    mEdge.getReferencedFeatures(features, pairs);
}

void TsFwStraightRefId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                      FwDepId::InstancePairs* pairs) const
{
    mPlane.getDependencyGraphConnections(features, pairs);
    mEdge.getDependencyGraphConnections(features, pairs);
}

// The face's names enter the list before the edge's; the status returned is the edge record's
// alone.
Fw::Status TsFwStraightRefId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mPlane.getSurfaceIdResolvers(out);
    return mEdge.getSurfaceIdResolvers(out);
}

void TsFwStraightRefId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    // The circle reference id shares this layout under a class of its own.
    if (const auto* s = dynamic_cast<const TsFwStraightRefId*>(&source)) {
        // replicate() is given temporary copies, not the source's own records.
        mPlane.replicate(resolver, SurfaceGeomResolver(s->mPlane), 0);
        mEdge.replicate(resolver, EdgeGeomResolver(s->mEdge), 0);
    }
}

void TsFwStraightRefId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    // A drawing of version 1.1 takes both steps, one of 1.5 only this one, one of 2.0 neither. The
    // order matters: the names must be put right before the search below uses them.
    if (drawingVersion < kHeadParentsKept) {
        mPlane.postRestore();
        mEdge.postRestore();
    }
    // These records came without geometry, so it is computed now; without a body there is nothing
    // to search.
    if (drawingVersion < kCachesKept && !getBodyId().isNull()) {
        mPlane.resolve(getBodyId());
        mEdge.compute(getBodyId());
    }
}

Tsrn::ErrorStatus TsFwStraightRefId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // Face, then edge: dwgInFields() reads in this order, so the two must change together.
    mPlane.dwgOutFields(filer);
    return mEdge.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwStraightRefId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // Read into copies: a damaged record changes nothing.
    SurfaceGeomResolver plane(mPlane);
    EdgeGeomResolver edge(mEdge);
    // The first record that fails ends the reading, before either member is assigned.
    if ((es = plane.dwgInFields(filer, version)) != Tsrn::eOk || (es = edge.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    mPlane = plane;
    mEdge = edge;
    return Tsrn::eOk;
}
