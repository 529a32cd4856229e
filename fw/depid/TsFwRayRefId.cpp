/*
 * Gives a sketch a ray along a model edge, starting at a recorded corner. The line comes from the
 * edge's curve or, failing that, from the trace of the recorded face's plane in the sketch; the
 * corner then supplies the start. Nothing found is kept: getTarget resolves again on each call,
 * while compute refreshes the corner and reports whether edge or face can still be found.
 */
#include "TsFwRayRefId.h"

#include "app/msgfile/MessageFile.h"
#include "depid/FwSketchTrace.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwRayRefId, TsFwDepId, "RAYREFID");

TsFwRayRefId::TsFwRayRefId(const DbRef__TsFwBodyId& bodyId, const EDGE* edge, const VERTEX* vertex,
                           const transf& sketch)
    : FwVertexLineRefId(bodyId, vertex)
{
    recordEdge(bodyId, const_cast<EDGE*>(edge), sketch);
}

// The line is settled first and its start second, because the fallback for the start needs the
// curve or surface the line came from.
Fw::Status TsFwRayRefId::getTarget(const transf& sketch, straight* out, int mirror) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    // The caller's line is the starting value, so out must hold a valid line on entry.
    straight line = out != nullptr ? *out : straight();
    CURVE* c = nullptr;
    SURFACE* s = nullptr;
    Fw::Status st = mDescriptor.resolve(getBodyId(), c);
    if (st == FwDepId::eNotFound)
        c = nullptr;
    // An edge that is found but no longer straight is treated like a lost one. A plane gives a
    // line only when it stands perpendicular to the sketch.
    if (st == FwDepId::eNotFound || c == nullptr || c->equation().type() != straight_type) {
        st = FwDepId::findSurface(mFaceId, getBodyId(), s);
        if (st != FwDepId::eNotFound && s != nullptr && FwDepId::isPlanePerpendicularToSketch(&s->equation(), sketch))
            line = FwDepId::sketchTraceOfPlane(sketch, static_cast<const plane&>(s->equation()));
        else
            st = FwDepId::eNotFound;
    } else {
        line = static_cast<const straight&>(c->equation());
    }
    if (st != FwDepId::eNotFound) {
        // The ray starts at the vertex, or the nearest end of what is left,
        // compared in the sketch plane with the line's root point.
        position start = line.root_point;
        // Taken into sketch coordinates and flattened: a local root of (3,4,7) is compared as
        // (3,4,0).
        const position local = line.root_point * sketch.inverse();
        const position reference(local.x(), local.y(), 0);
        if (mCorner.getPositionInSketch(sketch, start) == FwDepId::eNotFound) {
            const BODY* b = body();
            if ((c != nullptr || s != nullptr) && b == nullptr)
                return FwDepId::eNotFound;
            // A corner that lost one of its faces is gone: the nearest end
            // of what is left would start the ray at another corner.
            if (mCorner.lostSide())
                st = FwDepId::eNotFound;
            else if (c != nullptr)
                FwDepId::closestEndVertexOnCurve(b, c, reference, sketch, start);
            else if (s != nullptr)
                FwDepId::closestFacePointOnSurface(b, s, reference, sketch, start);
        }
        // Only the start moves; the direction stays that of the edge or trace.
        line.root_point = start;
        line.refresh();
    }
    // On eNotFound the caller's line is not overwritten, yet placeTarget is still applied to it.
    if (out != nullptr) {
        if (st != FwDepId::eNotFound)
            *out = line;
        placeTarget(*out, mirror);
    }
    return st;
}

Fw::Status TsFwRayRefId::compute(const TsFwComputeContext& ctx)
{
    backup();
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    CURVE* c = nullptr;
    const Fw::Status edge = mDescriptor.resolve(getBodyId(), c);
    ENTITY_LIST surfaces;
    const Fw::Status face = FwDepId::findSurfaces(mFaceId, getBodyId(), surfaces);
    mCorner.compute(getBodyId());
    // Edge or face alone is enough, as getTarget can build the line from either. The corner's
    // result does not enter the status.
    return edge == FwDepId::eNotFound && face == FwDepId::eNotFound ? FwDepId::eNotFound : Fw::eOk;
}

int TsFwRayRefId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* o = TsFwRayRefId::cast(tsmePeekObject(other.id()));
    return o != nullptr && sameRecords(*o) ? 1 : 0;
}

// Works through the edge only: 0 when the curve is not found, even if the face could still give
// the ray.
int TsFwRayRefId::highlightTarget(int on)
{
    CURVE* c = nullptr;
    return mDescriptor.resolve(getBodyId(), c) != FwDepId::eNotFound ? highlightEdgesOnCurve(c, on) : 0;
}

TsMeDBString TsFwRayRefId::userName() const { return TsMeDBString(messageOrDefault("Ray", 93, 4)); }

// Another class of source supplies only the base fields.
void TsFwRayRefId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    if (const auto* o = TsFwRayRefId::cast(&source))
        copyRecords(*o, resolver);
}

Tsrn::ErrorStatus TsFwRayRefId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return writeRecords(filer);
}

// Must mirror dwgOutFields: base fields, then the filer test, then the records.
Tsrn::ErrorStatus TsFwRayRefId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    return readRecords(filer, version);
}
