/*
 * Cuts a fully turned tool body back at a work plane, so that the revolution runs from its profile
 * to that plane. trimToolBody gathers the bound's plane, the profile's plane and centre and the
 * turn direction, moves them along when an instance is computed, and removes the half-space beyond
 * the plane. When the cut leaves two faces on the plane, keepTurnAlongDirection splits the piece
 * at the profile and keeps the part on the direction's side. Failures travel back as a status, and
 * those of the split are also registered with TsFwErrorMgr.
 */
#include "feature/extrude/TsFwToPlaneRevolution.h"

#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/work/TsFwDatumPlane.h"
#include "profile/TsFwClosedProfile2d.h"

#include <gkr/api.h>
#include <gkr/cells.h>
#include <tsrn/TsUtil.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwToPlaneRevolution, TsFwBasicRevolution, "FWTOPLANEREVOLUTION")

namespace {
bool coincident(const plane& a, const plane& b)
{
    // In the kernel % is the dot product and * the cross product: the first test is the distance
    // of a's root from b, the second the sine of the angle between the normals. Opposed normals
    // pass too, since (0,0,1) and (0,0,-1) have a zero cross product.
    return std::fabs((a.root_point - b.root_point) % b.normal) < resabs && (a.normal * b.normal).len() < resnor;
}

// The average of the profile wire's vertices; false without a wire.
bool profileCentre(const DbRef<TsFwClosedProfile2d>& profile, position& centre)
{
    DbRef<TsFwClosedProfile2d> p(profile.id(), TsDb::kForRead);
    const TsFwClosedProfile2d* open = TsFwClosedProfile2d::cast(tsmePeekObject(profile.id()));
    BODY* wire = nullptr;
    // The peeked object serves when it already allows reading, otherwise the one p opened, so p
    // has to live until the wire is taken.
    if (open == nullptr || !open->isReadEnabled())
        open = p.isOpen() ? p.get() : nullptr;
    if (open == nullptr || const_cast<TsFwClosedProfile2d*>(open)->getWire(wire, 1, nullptr, -1) != Fw::eOk ||
        wire == nullptr)
        return false;
    ENTITY_LIST vertices;
    api_get_vertices(wire, vertices);
    vector sum(0, 0, 0);
    for (ENTITY* v = vertices.first(); v != nullptr; v = vertices.next())
        sum += static_cast<VERTEX*>(v)->coords() - position(0, 0, 0);
    const int n = vertices.iteration_count();
    // The wire is a temporary body, deleted before the empty check so that neither return leaks
    // it.
    api_del_entity(wire);
    if (n == 0)
        return false;
    // A mean of vertices, not of area: (0,0,0), (4,0,0), (4,2,0), (0,2,0) sum to (8,4,0), and a
    // quarter of that is (2,1,0).
    centre = position(0, 0, 0) + sum * (1.0 / n);
    return true;
}

// The tool's planar faces lying on the plane.
int facesOnPlane(BODY* tool, const plane& pl)
{
    ENTITY_LIST faces;
    api_get_faces(tool, faces);
    int n = 0;
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
        const auto* face = static_cast<FACE*>(e);
        // The type has to be tested before the cast to plane; curved faces and faces without
        // geometry do not count.
        if (face->geometry() == nullptr || face->geometry()->equation().type() != plane_type)
            continue;
        const auto& on = static_cast<const plane&>(face->geometry()->equation());
        n += coincident(on, pl) ? 1 : 0;
    }
    return n;
}

// A full turn that met the plane on both sides of the profile is one piece
// running from the plane round through the profile back to the plane. The
// revolution keeps what lies from the profile along d: the tool is split at the
// profile's covered face (named surface 3) and keeps the cells on d's side.
Fw::Status keepTurnAlongDirection(BODY* tool, const DbRef<TsFwClosedProfile2d>& profile, const transf* move,
                                  const plane& own, const unit_vector& d, const DbRef__TsFwFeature& feature)
{
    DbRef<TsFwClosedProfile2d> holder(profile.id(), TsDb::kForRead);
    auto* open = const_cast<TsFwClosedProfile2d*>(TsFwClosedProfile2d::cast(tsmePeekObject(profile.id())));
    if (open == nullptr || !open->isReadEnabled())
        open = holder.isOpen() ? holder.get() : nullptr;
    BODY* cover = nullptr;
    if (open == nullptr || open->getWire(cover, 1, nullptr, -1) != Fw::eOk || cover == nullptr)
        return Fw::eGenericError;
    // The cover has to meet the tool where the instance stands, so the wire gets the same
    // transform, which is then folded into its geometry.
    if (move != nullptr) {
        api_apply_transf(cover, *move);
        api_change_body_trans(cover, nullptr);
    }
    FwVolume::stripProfileTags(cover);
    ENTITY_LIST faces;
    // Covering can succeed and still give no face; that is reported as an empty result.
    if (outcome r = api_cover_wires(cover); !r.ok() || !api_get_faces(cover, faces).ok() || faces.count() == 0) {
        TsFwErrorMgr::registerAcisError(r.ok() ? outcome(GKR_EMPTY_RESULT) : r);
        api_del_entity(cover);
        return Fw::eAcisError;
    }
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next())
        if (auto* f = static_cast<FACE*>(e); f->geometry() != nullptr)
            new ATTRIB_STAG(f->geometry(), TsFwDepMgr::currentParentFeatureIdList(), feature, 3);
    generic_graph* cells = nullptr;
    // Stage 1 divides tool and cover into a graph of cells, and stage 2 builds the body from the
    // cells kept. Until stage 1 succeeds each failure deletes the cover here; afterwards it is
    // left alone.
    if (outcome r = api_selective_boolean_stage1(tool, cover, cells); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        api_del_entity(cover);
        return Fw::eAcisError;
    }
    generic_graph* ahead = nullptr;
    const outcome sub = api_subset_graph_with_plane(cells, own.root_point, d, ahead);
    cells->remove();
    ENTITY_LIST keep;
    if (sub.ok())
        for (ENTITY* cell : ahead->get_vertices())
            if (is_cell3d(cell))
                keep.add(cell);
    if (ahead != nullptr)
        ahead->remove();
    // Catches both a failed subset call and one that found no solid cell on d's side.
    if (keep.count() == 0) {
        TsFwErrorMgr::registerAcisError(sub.ok() ? outcome(GKR_EMPTY_RESULT) : sub);
        return Fw::eAcisError;
    }
    if (outcome r = api_selective_boolean_stage2(tool, keep); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    return Fw::eOk;
}
} // namespace

const char* TsFwToPlaneRevolution::uiName() const { return messageOrDefault("RevolutionToPlane", 39, 20); }
TsMeDBString TsFwToPlaneRevolution::userName() const
{
    return TsMeDBString(messageOrDefault("Revolution To plane", 39, 9));
}

Fw::Status TsFwToPlaneRevolution::unInstall()
{
    // The base class goes first, and its failure leaves the bound untouched. A missing bound is no
    // error here, whereas trimToolBody refuses it.
    if (Fw::Status st = TsFwBasicRevolution::unInstall(); st != Fw::eOk)
        return st;
    TsFwBoundInfo* bound = nullptr;
    if (Fw::Status st = getBoundInfo(bound, 0); st != Fw::eOk)
        return st;
    DbRef<TsFwVolFeatWithTrim> owner(feature().id());
    return bound != nullptr ? bound->unInstallInFeat(owner) : Fw::eOk;
}

Fw::Status TsFwToPlaneRevolution::trimToolBody(TsFwVolTrimComputeData& data)
{
    const TsFwComputeContext* context = data.context();
    BODY* tool = data.toolBody();
    if (context == nullptr || tool == nullptr)
        return Fw::eGenericError;
    TsFwBoundInfo* bound = nullptr;
    if (Fw::Status st = getBoundInfo(bound, 0); st != Fw::eOk)
        return st;
    plane termination, own;
    if (bound == nullptr || !TsFwToPlaneExtrusion::planeOfBound(*bound, termination) || profilePlane(profile(), own) != Fw::eOk)
        return Fw::eGenericError;
    position centre;
    if (!profileCentre(profile(), centre))
        return Fw::eGenericError;
    // Declared outside the block because move points at it until the last call.
    transf moved;
    const transf* move = nullptr;
    if (const auto* instance = TsFwComputeAsInstanceContext::cast(context)) {
        const transf t = FwDepId::kernelTransf(instance->instanceTransform());
        moved = t;
        move = &moved;
        // Both planes and the centre take one transform, so their positions relative to each other
        // hold.
        termination = plane(termination.root_point * t, termination.normal * t);
        own = plane(own.root_point * t, own.normal * t);
        centre = centre * t;
    }
    // The revolution direction: the profile plane's normal, turned by the flip.
    TsFwRevolutionTraits traits;
    // Read after the transform, so d already fits the instance.
    unit_vector d = own.normal;
    if (TsFwBasicRevolution::getTraits(traits, 0) == Fw::eOk && traits.isFlipOn())
        d = -d;
    // The half-space lies beyond the plane as seen from the profile; on the
    // profile's own plane, against the direction.
    const bool same = coincident(termination, own);
    const vector v = same ? vector(-d) : termination.root_point - centre;
    const unit_vector& n = termination.normal;
    // Turns the normal to point away from the profile. With the centre at the origin and a plane
    // at z = 10 whose normal is (0,0,-1), v % n is -10, so out becomes (0,0,1).
    const unit_vector out = v % n >= 0 ? n : unit_vector(-n.x(), -n.y(), -n.z());
    const box b = get_body_box(tool);
    // A tool wholly on one side does not go through the plane: told, the compute goes on.
    bool below = false, above = false;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick high or low per axis: i = 5 gives high x, low y, high z.
        const position c((i & 1) ? b.high().x() : b.low().x(), (i & 2) ? b.high().y() : b.low().y(),
                         (i & 4) ? b.high().z() : b.low().z());
        const double s = (c - termination.root_point) % n;
        below = below || s < -resabs;
        above = above || s > resabs;
    }
    // The box can be larger than the body, so corners on both sides do not prove that the tool
    // crosses the plane.
    if (!(below && above))
        tsutPrintf("%s", messageOrDefault("\nWARNING - The tool may not go through the termination plane.", 39, 25));
    const DbRef__TsFwFeature owner(feature().id());
    if (Fw::Status st = TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, termination, out, owner, 2); st != Fw::eOk)
        return st;
    // On the profile's own plane the cut alone leaves the wanted half turn. Elsewhere exactly two
    // faces on the plane mark a piece that starts and ends there; with any other count the tool
    // stays as cut.
    if (same || facesOnPlane(tool, termination) != 2)
        return Fw::eOk;
    return keepTurnAlongDirection(tool, profile(), move, own, d, owner);
}
