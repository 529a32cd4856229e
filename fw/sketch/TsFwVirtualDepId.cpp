/*
 * Caches corners, lines, circles and ellipses of the part's body in sketch coordinates, each
 * record finding its target through the dependency id in mId. initCache opens the id, tries the id
 * classes it knows, asks the matching one for its target and maps the answer with the
 * model-to-sketch matrix before it is flattened or stored. Silhouette targets arrive as a
 * temporary edge, which must be read before its holder goes out of scope. Copying, erasing and
 * filing of the id are shared in TsFwDepIdBound, and the records add their own cached values after
 * it.
 */
#include "sketch/TsFwVirtualDepId.h"

#include "app/TsFwDocInfo.h"
#include "depid/FwArrayInstance.h"
#include "depid/TsFwCircleRefId.h"
#include "depid/TsFwCornerId.h"
#include "depid/TsFwEllipseRefId.h"
#include "depid/TsFwHVRefId.h"
#include "depid/TsFwRayRefId.h"
#include "depid/TsFwSilhouetteCurveId.h"
#include "depid/TsFwSilhouettePointId.h"
#include "depid/TsFwStraightRefId.h"
#include "part/TsFwStaticData.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwVirtualSpline.h"

#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeContext.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeSilhouette.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwVirtualPointDepId, TsFwVirtualPoint, "TSRNPOINTDEPID")
FW_DEFINE_DATABASE(TsFwVirtualLineDepId, TsFwVirtualLine, "TSRNLINEDEPID")
FW_DEFINE_DATABASE(TsFwVirtualCircleDepId, TsFwVirtualCircle, "TSRNCIRCDEPID")
FW_DEFINE_DATABASE(TsFwVirtualEllipseDepId, TsFwVirtualEllipse, "TSRNELLDEPID")

namespace {
constexpr Fw::Status kFailed = static_cast<Fw::Status>(5000);
constexpr Fw::Status kExcluded = static_cast<Fw::Status>(5103);

// Any status other than these two counts as a usable target.
bool failed(Fw::Status st) { return st == kFailed || st == kExcluded; }

TsGePoint3d toGe(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d toGe(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// What the dependency id hands to ids that take a transform: sketch to model.
transf sketchToModel(const TsGeMatrix3d& modelToSketch) { return FwDepId::kernelTransf(modelToSketch.inverse()); }

// The silhouette edge of the id, released whatever happens to it.
struct SilhouetteEdge {
    EDGE* edge = nullptr;
    Fw::Status status = kFailed;
    ~SilhouetteEdge()
    {
        // Runs on every way out of the scope, early returns included, so callers never release the
        // edge themselves.
        if (edge != nullptr)
            loseSilhouetteEdge(edge);
    }
    // Null when there is no edge or the edge has no geometry. The curve belongs to the edge, so
    // callers copy it or finish with it while the holder still lives.
    const curve* equation() const
    {
        return edge != nullptr && edge->geometry() != nullptr ? &edge->geometry()->equation() : nullptr;
    }
};

// A model ellipse through the matrix into the record: centre, normal, major
// axis and the ratio of the projected axis lengths.
void cacheEllipse(TsFwVirtualEllipse& record, const ellipse& e, const TsGeMatrix3d& w)
{
    const TsGeVector3d major = toGe(e.major_axis);
    const TsGeVector3d n = toGe(e.normal);
    // The cross product supplies only the direction; its length is dropped and replaced by the
    // minor radius. Its sign does not matter, since just the projected length is used below.
    TsGeVector3d minor = major.crossProduct(n).normal() * (major.length() * e.radius_ratio);
    TsGeVector3d axis = w * major;
    minor = w * minor;
    record.setCenterPoint(w * toGe(e.centre));
    record.setNormal(w * n);
    axis.z = 0.0;
    minor.z = 0.0;
    // Must come before setRadiusRatio: setMajorAxis rescales the stored ratio to hold the old
    // minor radius, and the value set below has to replace that.
    record.setMajorAxis(axis);
    // Radii 2 and 1 seen in a plane tilted by 60 degrees about the minor axis project to 1 and 1,
    // so the ratio 0.5 becomes 1; a steeper tilt takes it above 1. A major axis that projects to
    // nothing skips the division.
    if (axis.length() > 0.0)
        record.setRadiusRatio(minor.length() / axis.length());
}
} // namespace

// --- shared ------------------------------------------------------------------------

template <class Base>
Tsrn::ErrorStatus TsFwDepIdBound<Base>::subErase(bool erasing)
{
    // Only a real erase reaches the id and the base; during undo, an aborting transaction or an
    // un-erase nothing is passed on and the result is still eOk.
    if (!erasing || this->isUndoing() || this->isTransactionAborting())
        return Tsrn::eOk;
    mId.subErase(1);
    Base::subErase(erasing);
    return Tsrn::eOk;
}

template <class Base>
int TsFwDepIdBound<Base>::replicateId(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    // The template declares no runtime class of its own, so the C++ cast is used. A source bound
    // over another base gives 0 and leaves mId as it was.
    const auto* from = dynamic_cast<const TsFwDepIdBound<Base>*>(&source);
    if (from == nullptr)
        return 0;
    TsFwDepRefId sourceId = from->mId;
    return mId.replicateGeometryID(resolver, &sourceId);
}

template <class Base>
Tsrn::ErrorStatus TsFwDepIdBound<Base>::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = Base::dwgOutFields(filer);
    // A filer that does not take the own fields leaves here with eOk, so the id is neither written
    // nor, in the same test below, read.
    if (es != Tsrn::eOk || !TsFwVirtualGeometry::filesOwnFields(filer))
        return es;
    mId.dwgOutFields(filer);
    return filer->filerStatus();
}

template <class Base>
Tsrn::ErrorStatus TsFwDepIdBound<Base>::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = Base::dwgInFields(filer);
    if (es != Tsrn::eOk || !TsFwVirtualGeometry::filesOwnFields(filer))
        return es;
    mId.dwgInFields(filer);
    return filer->filerStatus();
}

// The template's out-of-line members are defined in this source file only, so each base needs a
// line here; records over a base without one would fail to link.
template class TsFwDepIdBound<TsFwVirtualPoint>;
template class TsFwDepIdBound<TsFwVirtualLine>;
template class TsFwDepIdBound<TsFwVirtualCircle>;
template class TsFwDepIdBound<TsFwVirtualEllipse>;
template class TsFwDepIdBound<TsFwVirtualSpline>;

// --- point -------------------------------------------------------------------------

int TsFwVirtualPointDepId::initCache(const TsGeMatrix3d& w, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    position p(mPoint.x, mPoint.y, mPoint.z);
    Fw::Status st = kFailed;
    DbRef<TsFwDepId> id(mId.ref().id(), TsDb::kForRead);
    if (const auto* hv = TsFwHVRefId::cast(id.get()))
        st = hv->getTarget(sketchToModel(w), &p, 0);
    else if (const auto* corner = TsFwCornerId::cast(id.get()))
        st = corner->getTarget(sketchToModel(w), &p, 0);
    else if (const auto* sil = TsFwSilhouettePointId::cast(id.get())) {
        // The outline's end, seen along the sketch's normal.
        SilhouetteEdge edge;
        // The edge comes along with the point and is not used here; the holder is there to release
        // it.
        st = sil->getTarget(sketchToModel(w), edge.edge, &p);
    }
    // The target is in model coordinates, so w brings it into the sketch. An id of none of the
    // three kinds still has kFailed here and keeps the cached x and y.
    if (!failed(st))
        mPoint = w * toGe(p);
    mPoint.z = 0.0;
    return failed(st) ? 0 : 1;
}

Tsrn::ErrorStatus TsFwVirtualPointDepId::setPoint(const TsGePoint3d& p)
{
    // Checked ahead of the flag, so a bad point is refused even when the move would have been
    // ignored.
    if (!sketchFinite(p))
        return Tsrn::eInvalidInput;
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    // Without document data or with the flag off the point stays put, yet the result is eOk:
    // success does not mean that the point moved.
    if (info != nullptr && info->staticData().bEnableSetPoint() != 0)
        mPoint = p;
    return Tsrn::eOk;
}

int TsFwVirtualPointDepId::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualPoint::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualPointDepId::cast(&source))
        mPoint = from->mPoint;
    return replicateId(resolver, source);
}

Tsrn::ErrorStatus TsFwVirtualPointDepId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepIdBound<TsFwVirtualPoint>::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    // These follow the id written by the shared part; dwgInFields must read x, y and z in this
    // order after it.
    filer->writeDouble(mPoint.x);
    filer->writeDouble(mPoint.y);
    filer->writeDouble(mPoint.z);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualPointDepId::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDepIdBound<TsFwVirtualPoint>::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    TsGePoint3d p;
    filer->readDouble(&p.x);
    filer->readDouble(&p.y);
    filer->readDouble(&p.z);
    // The values are read into a local first, so neither a failed read nor a point refused by
    // sketchFinite overwrites the cached one. The refused point also marks the filer as failed,
    // which tells the caller.
    if (filer->filerStatus() == Tsrn::eOk) {
        if (sketchFinite(p))
            mPoint = p;
        else
            filer->setFilerStatus(Tsrn::eInvalidInput);
    }
    return filer->filerStatus();
}

// --- line --------------------------------------------------------------------------

int TsFwVirtualLineDepId::initCache(const TsGeMatrix3d& w, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    DbRef<TsFwDepId> id(mId.ref().id(), TsDb::kForRead);
    TsGePoint3d root;
    TsGeVector3d dir;
    Fw::Status st = kFailed;
    straight s;
    if (const auto* ref = TsFwStraightRefId::cast(id.get())) {
        st = ref->getTarget(sketchToModel(w), &s, 0);
    } else if (const auto* ray = TsFwRayRefId::cast(id.get())) {
        st = ray->getTarget(sketchToModel(w), &s, 0);
    } else if (const auto* sil = TsFwSilhouetteCurveId::cast(id.get())) {
        SilhouetteEdge e;
        e.status = sil->getTarget(sketchToModel(w), e.edge);
        const curve* c = e.equation();
        // A silhouette can be some other kind of curve; only a straight one can be cached as a
        // line, whatever the status says.
        st = c != nullptr && c->type() == straight_type ? e.status : kFailed;
        // Copied by value, because the edge that owns the curve is released at the end of this
        // branch.
        if (!failed(st))
            s = *static_cast<const straight*>(c);
    } else {
        return 0;
    }
    if (failed(st))
        return 0;
    root = w * toGe(s.root_point);
    dir = w * toGe(s.direction);
    root.z = 0.0;
    dir.z = 0.0;
    // A direction of (3,4,12) flattens to (3,4,0) and is stored as (0.6,0.8,0). One of (0,0,12)
    // flattens to nothing and falls back to x. The negated test also catches a length that is not
    // a number.
    if (!(dir.length() > resabs))
        dir = TsGeVector3d(1, 0, 0);
    setLine(root, dir.normal());
    return 1;
}

int TsFwVirtualLineDepId::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualLine::replicateVirtualGeometry(resolver, source);
    return replicateId(resolver, source);
}

// --- circle ------------------------------------------------------------------------

int TsFwVirtualCircleDepId::initCache(const TsGeMatrix3d& w, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    DbRef<TsFwDepId> id(mId.ref().id(), TsDb::kForRead);
    Fw::Status st = kFailed;
    ellipse e;
    if (const auto* ref = TsFwCircleRefId::cast(id.get())) {
        st = ref->getTarget(sketchToModel(w), e, 0);
    } else if (const auto* sil = TsFwSilhouetteCurveId::cast(id.get())) {
        SilhouetteEdge edge;
        edge.status = sil->getTarget(sketchToModel(w), edge.edge);
        const curve* c = edge.equation();
        // The kernel has one type for circles and ellipses, so a circle is an ellipse with a ratio
        // of exactly 1; anything else leaves st at kFailed.
        if (c != nullptr && c->type() == ellipse_type && static_cast<const ellipse*>(c)->radius_ratio == 1.0) {
            st = edge.status;
            e = *static_cast<const ellipse*>(c);
        }
    } else {
        return 0;
    }
    if (failed(st))
        return 0;
    TsGePoint3d centre = w * toGe(e.centre);
    TsGeVector3d n = w * toGe(e.normal);
    // Measured on the full transformed vector, before anything is flattened, so a circle tilted
    // against the sketch plane keeps its true radius.
    const double radius = (w * toGe(e.major_axis)).length();
    centre.z = 0.0;
    // Only the side is chosen here: (0,0,-1) becomes (0,0,1), while a tilted normal keeps its
    // tilt.
    if (n.z < 0.0)
        n = -n;
    setCircArc(TsGeCircArc3d(centre, n.normal(), radius));
    return 1;
}

int TsFwVirtualCircleDepId::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualCircle::replicateVirtualGeometry(resolver, source);
    return replicateId(resolver, source);
}

// --- ellipse -----------------------------------------------------------------------

int TsFwVirtualEllipseDepId::initCache(const TsGeMatrix3d& w, const TsGeMatrix3d&)
{
    assertWriteEnabled();
    DbRef<TsFwDepId> id(mId.ref().id(), TsDb::kForRead);
    if (const auto* ref = TsFwEllipseRefId::cast(id.get())) {
        ellipse e;
        if (failed(ref->getTarget(e, 0)))
            return 0;
        cacheEllipse(*this, e, w);
    } else if (const auto* sil = TsFwSilhouetteCurveId::cast(id.get())) {
        SilhouetteEdge edge;
        edge.status = sil->getTarget(sketchToModel(w), edge.edge);
        const curve* c = edge.equation();
        if (c == nullptr || c->type() != ellipse_type || edge.status == kFailed)
            return 0;
        // Has to run inside this branch, since c points into the edge that the holder releases at
        // its end.
        cacheEllipse(*this, *static_cast<const ellipse*>(c), w);
    } else {
        return 0;
    }
    TsGePoint3d centre = centerPoint();
    centre.z = 0.0;
    setCenterPoint(centre);
    // Replaces the transformed normal that cacheEllipse stored, because the axes have been
    // projected and the ellipse now lies flat in the sketch plane.
    setNormal(TsGeVector3d(0, 0, 1));
    return 1;
}

int TsFwVirtualEllipseDepId::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualEllipse::replicateVirtualGeometry(resolver, source);
    return replicateId(resolver, source);
}

bool TsFwVirtualEllipseDepId::isPartEdgeBounded() const
{
    DbRef<TsFwDepId> id(mId.ref().id(), TsDb::kForRead);
    const auto* ref = id.isOpen() ? TsFwEllipseRefId::cast(id.get()) : nullptr;
    if (ref == nullptr || ref->body() == nullptr)
        return false;
    CURVE* target = nullptr;
    if (ref->getTarget(target) == kFailed || target == nullptr)
        return false;
    // The first edge on that very curve tells: different ends make an arc.
    for (ENTITY* e : ref->body()->entities(GK_EDGE)) {
        // Edges are matched by the address of their curve, not by shape, so an equal ellipse
        // elsewhere on the body does not count. A whole ellipse starts and ends at the same vertex
        // and gives false.
        const auto* edge = static_cast<EDGE*>(e);
        if (edge->geometry() == target)
            return edge->start() != edge->end();
    }
    return false;
}
