/*
 * Finds the sweep depth for an extrusion that ends at a work plane, then tests and trims the tool
 * against that plane. The depth passes from NullToolBToPlaneExt to confirmPlaneDepth, which adds a
 * margin and proves it with a trial sweep. testToolBody and trimToolBody each take bound 0, read
 * its plane and bring it into computation space before comparing it with the tool; the first only
 * warns about a short tool, and the second cuts. The static functions get what they need as
 * arguments, so other termination kinds can call them.
 */
#include "feature/extrude/TsFwToPlaneExtrusion.h"

#include "app/msgfile/MessageFile.h"
#include "acisutil/AcisGeomUtil.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/extrude/FwExtrusionFrame.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/extrude/FwToolBodyDepth.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/volume/FwPlaneTermination.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/work/TsFwDatumPlane.h"

#include <gkr/api.h>
#include <gkr/sheets.h>
#include <gkr/sweep.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwToPlaneExtrusion, TsFwBasicExtrusion, "FWTOPLANEEXTRUSION")

namespace {
// How far past the plane the sweep runs, so the trim always has something to cut.
constexpr double kBeyondPlane = 1.1;

// The plane of a work-plane bound; false for any other bound.
bool planeOfBound(const TsFwBoundInfo& bound, plane& out)
{
    DbRef<TsFwDatumPlane> ref;
    if (!bound.isAdp() || bound.getAsDPlane(ref) != Fw::eOk || ref.isNull())
        return false;
    // A plane already open for reading is used through the peeked pointer; otherwise it is opened
    // just for this call.
    if (const auto* open = TsFwDatumPlane::cast(tsmePeekObject(ref.id())); open != nullptr && open->isReadEnabled())
        return open->getPlane(out);
    DbRef<TsFwDatumPlane> p(ref.id(), TsDb::kForRead);
    return p.isOpen() && p->getPlane(out);
}

} // namespace

const char* TsFwToPlaneExtrusion::uiName() const
{
    return isThinInfoPresent() ? messageOrDefault("ThinExtrusionToPlane", 14, 48)
                               : messageOrDefault("ExtrusionToPlane", 14, 36);
}

TsMeDBString TsFwToPlaneExtrusion::userName() const
{
    return TsMeDBString(isThinInfoPresent() ? messageOrDefault("Thin ExtrusionToPlane", 14, 59)
                                            : messageOrDefault("Extrusion To plane", 14, 19));
}

Fw::Status TsFwToPlaneExtrusion::unInstall()
{
    if (Fw::Status st = TsFwBasicExtrusion::unInstall(); st != Fw::eOk)
        return st;
    TsFwBoundInfo* bound = nullptr;
    if (Fw::Status st = getBoundInfo(bound, 0); st != Fw::eOk)
        return st;
    DbRef<TsFwVolFeatWithTrim> owner(feature().id());
    return bound != nullptr ? bound->unInstallInFeat(owner) : Fw::eOk;
}

bool TsFwToPlaneExtrusion::isPre50Feature(const DbRef__TsFwFeature& feature)
{
    // The feature is open for write while it computes.
    FwObjectRead<TsFwVolFeatWithTrim> f(feature.id());
    // A feature that cannot be read counts as not old, so confirmPlaneDepth then reports the
    // failure instead of using the older search.
    return f && f->IsAPreKLV50Feature();
}

// The depth comes in as the geometric distance and goes out as the distance to sweep. When a step
// fails and the older search is not used, it goes out as 0.
Fw::Status TsFwToPlaneExtrusion::confirmPlaneDepth(const DbRef__TsFwFeature& feature, const TsFwExtrusionTraits& traits,
                                                   const TsFwComputeContext& context, const sweep_options& options,
                                                   const unit_vector& dir, FACE* backFace, Fw::Status geometric,
                                                   double& depth)
{
    Fw::Status st = geometric;
    if (st == Fw::eOk) {
        // A geometric depth of 10 is swept as 11, and the surplus is what trimToolBody later cuts
        // off.
        depth *= kBeyondPlane;
        BODY* wire = nullptr;
        if (st = TsFwGenericTrimVol::getWire(context, traits.profile(), traits, wire); st != Fw::eOk) {
            if (wire != nullptr)
                api_del_entity(wire);
            depth = 0;
            return st;
        }
        // The trial's status replaces the geometric one, so the return at the end carries
        // whichever of the two steps failed.
        st = FwToolBodyDepth::sweepProfileByDepth(wire, options, dir, depth);
        // The trial body is not used further.
        api_del_entity(wire);
        if (st == Fw::eOk)
            return Fw::eOk;
    }
    bool partHasBody = false;
    {
        // The block releases the part before the older search runs, which makes its own reference
        // from the id.
        FwPartRead part(traits.getPart().id());
        partHasBody = part && part->getBody() != nullptr;
    }
    // The older search starts again from 0 and sizes the sweep by the part rather than by the
    // plane.
    if (partHasBody && isPre50Feature(feature))
        return TsFwThruExtrusion::getToolBodyDepthPre50(traits, context, options, dir, backFace, depth);
    depth = 0;
    return st;
}

Fw::Status TsFwToPlaneExtrusion::getToolBodyDepth(const DbRef__TsFwFeature& feature, const TsFwExtrusionTraits& traits,
                                                  const TsFwComputeContext& context, const sweep_options& options,
                                                  BODY* sheet, const unit_vector& dir, FACE* backFace,
                                                  const vector& dirVector, double& depth)
{
    depth = 0;
    // The status is not tested here, because a geometric failure may still be answered by the
    // older search inside confirmPlaneDepth.
    const Fw::Status st =
        NullToolBToPlaneExt(traits, context, sheet, backFace, dirVector, options.get_draft_angle(), depth);
    return confirmPlaneDepth(feature, traits, context, options, dir, backFace, st, depth);
}

Fw::Status TsFwToPlaneExtrusion::testToolBody(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr)
        return Fw::eGenericError;
    TsFwBoundInfo* bound = nullptr;
    if (Fw::Status st = getBoundInfo(bound, 0); st != Fw::eOk)
        return st;
    plane pl;
    unit_vector d(0, 0, 1);
    BODY* tool = data.toolBody();
    if (bound == nullptr || !planeOfBound(*bound, pl) || tool == nullptr || getStartDirection(d) != Fw::eOk)
        return Fw::eGenericError;
    // In the extrusion frame the tool runs along +Z; the test line rises from the
    // centre of its box's lowest face.
    const transf frame = FwExtrude::extrusionFrame(d);
    box b;
    if (Fw::Status st = FwExtrude::frameBox(tool, frame, b); st != Fw::eOk)
        return st;
    // The plane has to be in the space of the tool before it is taken into the frame, or the two
    // could not be compared.
    if (Fw::Status st = FwExtrude::planeInComputationSpace(data.context(), pl); st != Fw::eOk)
        return st;
    const transf toFrame = frame.inverse();
    const plane inFrame(pl.root_point * toFrame, pl.normal * toFrame);
    // For a tool box from (0,0,0) to (4,2,10) the line starts at (2,1,0). Only this centre line is
    // tested, so a tilted plane is judged by where it crosses the middle of the tool and not by
    // the box's corners.
    const straight line(position(0.5 * (b.low().x() + b.high().x()), 0.5 * (b.low().y() + b.high().y()), b.low().z()),
                        unit_vector(0, 0, 1));
    position meet;
    // A plane parallel to the line has no single meeting point, and the status of the intersection
    // is then returned as the result.
    if (const int st = AcisGeomUtil::intersectionPoint(line, inFrame, meet); st != AcisGeomUtil::kOk)
        return Fw::Status(st);
    // With the box above, a plane met at z = 12 lies beyond the tool's end at 10 and gives the
    // warning; one met at 10 does not.
    if (meet.z() - resabs > b.high().z())
        tsutPrintf("%s", messageOrDefault("\nWARNING - The tool may not go through the termination plane.", 14, 17));
    return Fw::eOk;
}

Fw::Status TsFwToPlaneExtrusion::trimToolBody(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr)
        return Fw::eGenericError;
    TsFwBoundInfo* bound = nullptr;
    if (Fw::Status st = getBoundInfo(bound, 0); st != Fw::eOk)
        return st;
    plane pl;
    unit_vector d(0, 0, 1);
    BODY* tool = data.toolBody();
    if (bound == nullptr || !planeOfBound(*bound, pl) || tool == nullptr || getStartDirection(d) != Fw::eOk)
        return Fw::eGenericError;
    if (Fw::Status st = FwExtrude::planeInComputationSpace(data.context(), pl, true); st != Fw::eOk)
        return st;
    // The dot product of two unit vectors shows how squarely the direction meets the plane: near 0
    // it runs along the plane and no cut is possible. Its sign orients the cut: for d = (0,0,1)
    // and a normal of (0,0,-1) it is -1, so `out` becomes (0,0,1) and still points away from the
    // sketch side.
    const double dn = d % pl.normal;
    if (std::fabs(dn) < resnor) {
        tsutPrintf("%s", messageOrDefault("\nTermination plane is parallel to extrusion direction.", 14, 18));
        return Fw::eGenericError;
    }
    // What lies beyond the plane, seen along the direction, goes.
    const unit_vector out = dn >= 0 ? pl.normal : unit_vector(-pl.normal.x(), -pl.normal.y(), -pl.normal.z());
    return cutAwayBeyondPlane(tool, pl, out, DbRef__TsFwFeature(feature().id()), 2);
}

// The leading :: selects the file-local function; without it the name would find this member again
// and recurse without end.
bool TsFwToPlaneExtrusion::planeOfBound(const TsFwBoundInfo& bound, plane& out) { return ::planeOfBound(bound, out); }

Fw::Status TsFwToPlaneExtrusion::cutAwayBeyondPlane(BODY* tool, const plane& pl, const unit_vector& out,
                                                    const DbRef__TsFwFeature& feature, long surfaceId, FACE** cap)
{
    // Cleared before the cut, so a failed cut gives the caller null rather than an old pointer.
    if (cap != nullptr)
        *cap = nullptr;
    if (const outcome cut = FwVolume::cutAwayHalfSpace(tool, pl, out); !cut.ok()) {
        TsFwErrorMgr::registerAcisError(cut);
        return Fw::eAcisError;
    }
    // The cap the cut made is the one face of the tool without a name.
    ENTITY_LIST faces;
    api_get_faces(tool, faces);
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
        auto* face = static_cast<FACE*>(e);
        // The name sits on the face's geometry, not on the face itself, so faces that already
        // carry one keep it and a face without geometry is passed over. Each unnamed geometry gets
        // the same surfaceId.
        if (face->geometry() != nullptr && find_attrib(face->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE) == nullptr) {
            new ATTRIB_STAG(face->geometry(), TsFwDepMgr::currentParentFeatureIdList(), feature, surfaceId);
            // If the cut left several new faces, all are named but only the first is handed back.
            if (cap != nullptr && *cap == nullptr)
                *cap = face;
        }
    }
    FwVolume::removeToolFaceAttribs(tool);
    return Fw::eOk;
}
