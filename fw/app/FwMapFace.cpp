// Mapping a face picked on an occurrence of a feature to the face of the
// feature itself: the point picked must lie on the picked face (or just off it
// across an edge), and the feature's own face is the related face holding it.
#include "app/FwModellerInterface.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/FwFeatureFaces.h"
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPart.h"

#include "acisutil/FwKernelBulletin.h"

#include <tsme/TsMeService.h>

#include <gkr/api.h>
#include <gkr/intersect.h>

#include <cmath>
#include <limits>

namespace {

// How far off the face, across an edge, a picked point may lie.
constexpr double kEdgeStep = 0.01;
// How near the surface a point counts as lying on it.
constexpr double kOnSurface = 1e-6;

position toPosition(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }

// Face and edge geometry is in the coordinates of its body; containment
// queries answer in model space.
position toBody(const position& p, const FACE* face)
{
    const BODY* body = face->body();
    const transf* t = body ? body->transform() : nullptr;
    return t ? p * t->inverse() : p;
}

position toModel(const position& p, const FACE* face)
{
    const BODY* body = face->body();
    const transf* t = body ? body->transform() : nullptr;
    return t ? p * *t : p;
}

bool insideFace(const position& p, FACE* face)
{
    point_face_containment where = point_unknown_face;
    return api_point_in_face(p, face, where).ok() && where == point_inside_face;
}

bool onSurface(const position& p, FACE* face)
{
    const SURFACE* geometry = face->geometry();
    if (!geometry)
        return false;
    const position local = toBody(p, face);
    position foot;
    geometry->equation().point_perp(local, foot);
    return (foot - local).len() <= kOnSurface;
}

// The coedge of the edge that bounds the face (walking the edge's coedges).
COEDGE* coedgeOnFace(EDGE* edge, FACE* face)
{
    COEDGE* first = edge->coedge();
    for (COEDGE* c = first; c;) {
        if (c->loop() && c->loop()->face() == face)
            return c;
        c = c->partner();
        if (c == first)
            break;
    }
    return nullptr;
}

// The picked point (model space) moved onto the face: itself when it lies inside, else the
// foot on the nearest edge whose perpendicular lands on it, stepped into the
// face by kEdgeStep and projected onto its surface. False when neither works.
bool placeOnFace(const position& p, FACE* face)
{
    if (insideFace(p, face))
        return true;
    const position local = toBody(p, face);
    ENTITY_LIST edges;
    if (!api_get_edges(face, edges).ok())
        return false;
    EDGE* nearest = nullptr;
    position nearestFoot;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < edges.count(); ++i) {
        auto* edge = dynamic_cast<EDGE*>(edges[i]);
        if (!edge || !edge->geometry())
            continue;
        position foot;
        edge->geometry()->equation().point_perp(local, foot);
        const double distance = (foot - local).len();
        if (pointOnEdge(edge, foot) && distance < nearestDistance) {
            nearest = edge;
            nearestFoot = foot;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return false;
    COEDGE* coedge = coedgeOnFace(nearest, face);
    if (!coedge || !face->geometry())
        return false;
    const curve& path = nearest->geometry()->equation();
    vector along = path.eval_direction(path.param(nearestFoot));
    if (coedge->sense() == REVERSED)
        along = -along;
    unit_vector normal;
    position onSurf;
    face->geometry()->equation().point_perp(nearestFoot, onSurf, &normal);
    if (face->sense() == REVERSED)
        normal = -normal;
    // A loop runs anticlockwise about the face's normal: the face lies to the
    // left of the coedge.
    const vector inward = normal * along;
    if (inward.is_zero())
        return false;
    position stepped;
    face->geometry()->equation().point_perp(nearestFoot + kEdgeStep * normalise(inward), stepped);
    return insideFace(toModel(stepped, face), face);
}

} // namespace

namespace FwModellerInterface {

bool mapFaceToFeature(const DbRef<TsFwFeature>& primitive, const TsGePoint3d& point, FACE*& face,
                      const TsGeMatrix3d& instance, const TsGeMatrix3d& transform)
{
    if (!face)
        return false;
    for (double c : {point.x, point.y, point.z})
        if (!std::isfinite(c))
            return false;
    const position picked = toPosition(instance.inverse() * point);
    // Nothing here changes a body: the board only keeps the kernel's log tidy.
    outcome result;
    FwAcisUtil::FwKernelBulletin board(result);
    if (!placeOnFace(picked, face))
        return false;
    ENTITY_LIST related;
    if (FwFeature::getFeatureAllRelatedFaces(primitive, related) == 0)
        return false;
    DbRef<TsFwPart> part;
    {
        DbRef<TsFwFeature> feature(primitive.id(), TsDb::kForRead);
        if (!feature.isOpen())
            return false;
        part = DbRef<TsFwPart>(feature->part().id());
    }
    DbRef<TsFwPart> owner(part.id(), TsDb::kForRead);
    const position target = toPosition(transform.inverse() * point);
    for (int i = 0; i < related.count(); ++i) {
        ENTITY* e = related[i];
        if (!e)
            continue;
        ENTITY* logical = owner.isOpen() ? owner->toLogical(e) : e;
        auto* candidate = dynamic_cast<FACE*>(logical ? logical : e);
        if (candidate && onSurface(target, candidate) && insideFace(target, candidate)) {
            face = candidate;
            return true;
        }
    }
    return false;
}

} // namespace FwModellerInterface

namespace Klvx::Fw {

void mapFace(const TsFwFeatureId& id, const TsGePoint3d& point, FACE*& face, const TsGeMatrix3d& transform)
{
    const TsFwParentFeatureIdList& parents = id.parentFeatures();
    if (parents.nbrParents() == 0 || !face)
        return;
    // The primitive feature: the first parent link that is no combine, else
    // the leaf. Only a combine's link leads to another occurrence's face.
    DbRef<TsFwFeature> primitive = id.leafFeature();
    const TsRxClass* combine = tsrxClassByName("TsFwParametricBoolean");
    bool firstIsPrimitive = false;
    for (const TsFwParentFeatureId* link = parents.start(); link; link = link->next()) {
        const TsDbObjectId feature = link->feature().id();
        TsDbObject* obj = nullptr;
        bool isCombine = false;
        if (tsdbOpenObject(obj, feature, TsDb::kForRead) == Tsrn::eOk) {
            isCombine = combine && obj->isKindOf(combine);
            obj->close();
        }
        if (!isCombine) {
            primitive = DbRef<TsFwFeature>(feature);
            firstIsPrimitive = link == parents.start();
            break;
        }
    }
    if (firstIsPrimitive)
        return;
    TsGeMatrix3d instance;
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())) {
        DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
        if (appl.isOpen())
            appl->activePartInst().transform(instance);
    }
    FwModellerInterface::mapFaceToFeature(primitive, point, face, instance, transform);
}

} // namespace Klvx::Fw
