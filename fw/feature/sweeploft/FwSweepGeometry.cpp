/*
 * Geometry helpers for sweeping a profile along a path wire: they test the path against the
 * profile plane, retag side faces of the tool body, find the nearest point on the path, and cut or
 * slice bodies by planes and faces. They keep no state of their own and can be called separately;
 * terminationPlane works out a bound's plane where the running instance or array computation needs
 * it. Failures come back as a status, an outcome or false, while the retagging just leaves the
 * tags alone.
 */
#include "feature/sweeploft/FwSweepGeometry.h"

#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwPlaneTermination.h"
#include "feature/volume/FwToolBodyAttribs.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/sheets.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace FwSweep {
namespace {

WIRE* pathWireOf(BODY* body)
{
    if (body == nullptr)
        return nullptr;
    return body->wire();
}

unit_vector coedgeEndDir(COEDGE* c) { return coedge_end_dir(c); }

// The faces across the coedges of the face's loops.
std::vector<FACE*> facesAcross(FACE* face)
{
    std::vector<FACE*> out;
    ENTITY_LIST coedges;
    api_get_coedges(face, coedges);
    for (ENTITY* e = coedges.first(); e != nullptr; e = coedges.next()) {
        COEDGE* partner = static_cast<COEDGE*>(e)->partner();
        LOOP* loop = partner != nullptr ? partner->loop() : nullptr;
        FACE* other = loop != nullptr ? loop->face() : nullptr;
        // A face that meets the given one along several edges is listed once; coedges without a
        // partner add nothing.
        if (other != nullptr && std::find(out.begin(), out.end(), other) == out.end())
            out.push_back(other);
    }
    return out;
}

// The tag is looked up on the face's surface, not on the face itself.
ATTRIB_STAG* firstStag(FACE* face)
{
    if (face == nullptr || face->geometry() == nullptr)
        return nullptr;
    return static_cast<ATTRIB_STAG*>(find_attrib(face->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
}

} // namespace

// Walks the path from its first coedge and compares the end tangents with the profile's normal. A
// profile that is not planar is refused even without a path, and a null path then passes.
Fw::Status checkParallelSweepPath(FACE* profileFace, COEDGE* first)
{
    if (profileFace == nullptr || profileFace->geometry() == nullptr ||
        profileFace->geometry()->equation().type() != plane_type)
        return Fw::eGenericError;
    const unit_vector n = static_cast<const plane&>(profileFace->geometry()->equation()).normal;
    if (first == nullptr)
        return Fw::eOk;
    COEDGE* c = first;
    while (c != nullptr) {
        const unit_vector ds = coedge_start_dir(c);
        const unit_vector de = coedgeEndDir(c);
        // Catches a closed edge, such as a full circle, as well as one of no length.
        if ((c->start()->coords() - c->end()->coords()).len() < resabs)
            return Fw::Status(5108);
        const CURVE* geom = c->edge() != nullptr ? c->edge()->geometry() : nullptr;
        if (geom != nullptr && geom->equation().type() == ellipse_type) {
            // These are the cosines between the end tangents and the normal. An arc that starts
            // along the normal and turns 60 degrees gives 1 and 0.5 and passes; after 90 degrees
            // the second is 0 and the arc is refused.
            const double s = ds % n, e = de % n;
            if (std::fabs(s) < resnor || std::fabs(e) < resnor || s * e < 0)
                return Fw::Status(5106);
        }
        COEDGE* next = c->next();
        if (next == nullptr || next == c)
            break;
        // The path may bend at a corner but not turn back through the profile plane. A product of
        // exactly 0 passes.
        if ((coedge_start_dir(next) % n) * (de % n) < 0)
            return Fw::Status(5107);
        // Tested after the corner check, so the corner that closes a closed path is checked too.
        if (next == first)
            break;
        c = next;
    }
    return Fw::eOk;
}

// Acts only on a path of exactly two coedges, and only when each face around the start cap also
// borders the end cap, so that single faces run the whole length.
void retagSideFacesBetweenCaps(BODY* toolBody, FACE* startCap, FACE* endCap, BODY* pathWire)
{
    if (toolBody == nullptr || startCap == nullptr || endCap == nullptr)
        return;
    ENTITY_LIST pathCoedges;
    api_get_coedges(pathWire, pathCoedges);
    if (pathCoedges.count() != 2)
        return;
    const std::vector<FACE*> atStart = facesAcross(startCap);
    const std::vector<FACE*> atEnd = facesAcross(endCap);
    // One side face that stops short of the end cap is enough to leave all tags alone, which is
    // why this runs before the first tag is made.
    for (FACE* f : atStart)
        if (std::find(atEnd.begin(), atEnd.end(), f) == atEnd.end())
            return;
    for (FACE* f : atStart) {
        const ATTRIB_STAG* found = firstStag(f);
        if (found == nullptr)
            continue;
        // The new tag keeps the leaf feature of the found one, but takes the current parent list
        // and a surface id derived from the old. It attaches itself to the surface, so no pointer
        // is kept.
        new ATTRIB_STAG(f->geometry(), TsFwDepMgr::currentParentFeatureIdList(), found->featureId().leafFeature(),
                        static_cast<int>(FwDepId::passOnSurfaceId(found->featureId().surfaceId())));
    }
}

Fw::Status closestPointOnPathWire(BODY* pathWire, const position& p, position& closest, unit_vector& direction)
{
    WIRE* wire = pathWireOf(pathWire);
    COEDGE* first = wire != nullptr ? wire->coedge() : nullptr;
    COEDGE* kept = nullptr;
    position bestPoint;
    vector bestTangent;
    double best = 0;
    for (COEDGE* c = first; c != nullptr;) {
        EDGE* e = c->edge();
        const CURVE* geom = e != nullptr ? e->geometry() : nullptr;
        if (geom != nullptr) {
            position q;
            double t = 0;
            // The foot of the perpendicular is taken on the whole curve and counts only if it
            // falls in the edge's range. On a line with range 0 to 10, a foot at 4 is a candidate
            // and one at 12 is not.
            geom->equation().point_perp(p, q, &t);
            const interval range = e->param_range();
            const bool onEdge = t >= range.start_pt() - resabs && t <= range.end_pt() + resabs;
            const double d = (q - p).len();
            // The strict comparison keeps the earlier coedge when two are equally near.
            if (onEdge && (kept == nullptr || d < best)) {
                kept = c;
                best = d;
                bestPoint = q;
                bestTangent = geom->equation().eval_direction(t);
            }
        }
        COEDGE* next = c->next();
        if (next == nullptr || next == c || next == first)
            break;
        c = next;
    }
    // Reached when the wire is missing or no edge has a perpendicular foot within its range; the
    // outputs are then untouched.
    if (kept == nullptr)
        return Fw::eGenericError;
    if (kept->sense() == REVERSED)
        bestTangent = -bestTangent;
    closest = bestPoint;
    direction = normalise(bestTangent);
    return Fw::eOk;
}

// Projects the corners of the body's box into the plane, centres the disk on their mean and
// reaches past the farthest one. A box from -1 to 1 on each axis with the plane z = 0 gives radius
// 1.414, so a disk of about 1.697.
outcome makePlaneDiskBody(const plane& pl, BODY* body, BODY*& disk)
{
    disk = nullptr;
    if (body == nullptr)
        return outcome(GKR_BAD_ARGUMENT);
    const box b = get_body_box(body);
    position corners[8];
    vector sum(0, 0, 0);
    for (int i = 0; i < 8; ++i) {
        const position c((i & 1) ? b.high().x() : b.low().x(), (i & 2) ? b.high().y() : b.low().y(),
                         (i & 4) ? b.high().z() : b.low().z());
        corners[i] = c - pl.normal * ((c - pl.root_point) % pl.normal);
        sum += corners[i] - position(0, 0, 0);
    }
    const position centre = position(0, 0, 0) + sum * 0.125;
    double radius = 0;
    for (const position& c : corners)
        radius = std::max(radius, (c - centre).len());
    FACE* face = nullptr;
    // The lower limit resabs keeps the radius above zero when all corners fall on one point.
    const outcome made = api_make_planar_disk(centre, pl.normal, 1.2 * std::max(radius, resabs), face);
    if (made.ok())
        disk = get_owning_body(face);
    return made;
}

Fw::Status cutBodyByPlaneSide(const plane& pl, BODY* body, int side)
{
    if (body == nullptr)
        return Fw::eAcisError;
    // Side 0 loses what lies along the normal, side 1 what lies against it.
    const unit_vector out = side == 0 ? pl.normal : -pl.normal;
    const outcome cut = FwVolume::cutAwayHalfSpace(body, pl, out);
    // Done before the outcome is looked at, so the attributes come off after a failed cut as well.
    FwVolume::removeToolFaceAttribs(body);
    if (!cut.ok()) {
        TsFwErrorMgr::registerAcisError(cut);
        return Fw::eAcisError;
    }
    return Fw::eOk;
}

Fw::Status sliceBodyWithFaceSheet(BODY* body, FACE* face)
{
    if (body == nullptr || face == nullptr)
        return Fw::eAcisError;
    FACE* faces[] = {face};
    BODY* sheet = nullptr;
    if (!api_sheet_from_ff(1, faces, sheet).ok() || sheet == nullptr)
        return Fw::eAcisError;
    BODY* graph = nullptr;
    // The sheet and the graph are temporary and go whether or not the slice succeeds. A failed
    // slice answers eGenericError, a failure to make the sheet eAcisError.
    const outcome sliced = api_slice(body, sheet, unit_vector(0, 0, 1), graph);
    if (graph != nullptr)
        api_del_entity(graph);
    api_del_entity(sheet);
    return sliced.ok() ? Fw::eOk : Fw::eGenericError;
}

// The instance transform is applied first and the array transform to its result. A root at the
// origin, moved by (0, 0, 5) and then by (10, 0, 0), ends at (10, 0, 5); translations leave the
// normal as it is.
bool terminationPlane(const TsFwBoundInfo& bound, const TsFwComputeContext& context, plane& pl)
{
    if (!TsFwToPlaneExtrusion::planeOfBound(bound, pl))
        return false;
    if (const auto* instance = TsFwComputeAsInstanceContext::cast(&context)) {
        const transf t = FwDepId::kernelTransf(instance->instanceTransform());
        pl = plane(pl.root_point * t, pl.normal * t);
    }
    if (FwVolume::getActiveFeatureArrayContext()) {
        TsGeMatrix3d m;
        FwDepId::copyArrayInstanceTransform(m);
        const transf t = FwDepId::kernelTransf(m);
        pl = plane(pl.root_point * t, pl.normal * t);
    }
    return true;
}

} // namespace FwSweep
