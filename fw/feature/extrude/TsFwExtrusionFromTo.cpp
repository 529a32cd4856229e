#include "feature/extrude/TsFwExtrusionFromTo.h"

#include "acisutil/AcisGeomUtil.h"
#include "app/msgfile/MessageFile.h"
#include "feature/extrude/FwExtrusionFrame.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/TsFwFeature.h"
#include "feature/volume/FwPlaneTermination.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <gkr/api.h>
#include <gkr/sheets.h>
#include <gkr/topology.h>
#include <gkr/volume_ops.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwExtrusionFromTo, TsFwBasicExtrusion, "FWEXTRUSIONFROMTO")

namespace {
unit_vector reversed(const unit_vector& v) { return unit_vector(-v.x(), -v.y(), -v.z()); }

} // namespace

const char* TsFwExtrusionFromTo::uiName() const
{
    return isThinInfoPresent() ? messageOrDefault("ThinExtrusionFromTo", 14, 52)
                               : messageOrDefault("ExtrusionFromTo", 14, 39);
}

TsMeDBString TsFwExtrusionFromTo::userName() const
{
    return TsMeDBString(isThinInfoPresent() ? messageOrDefault("Thin ExtrusionFromTo", 14, 63)
                                            : messageOrDefault("Extrusion Midplane from-to", 14, 25));
}

Fw::Status TsFwExtrusionFromTo::unInstall()
{
    if (Fw::Status st = TsFwBasicExtrusion::unInstall(); st != Fw::eOk)
        return st;
    return unInstallAllBounds();
}

Fw::Status TsFwExtrusionFromTo::testToolBody(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr)
        return Fw::eGenericError;
    TsFwBoundInfo* bounds[2] = {nullptr, nullptr};
    for (int which : {1, 0})
        if (Fw::Status st = getBoundInfo(bounds[which], which); st != Fw::eOk)
            return st;
    BODY* tool = data.toolBody();
    unit_vector d(0, 0, 1);
    if (tool == nullptr || getStartDirection(d) != Fw::eOk)
        return Fw::eGenericError;
    // In the extrusion frame the tool runs along +Z; the test line rises through
    // its box's centre.
    const transf frame = FwExtrude::extrusionFrame(d);
    box b;
    if (Fw::Status st = FwExtrude::frameBox(tool, frame, b); st != Fw::eOk)
        return st;
    const straight line(b.low() + 0.5 * (b.high() - b.low()), unit_vector(0, 0, 1));
    const transf toFrame = frame.inverse();
    for (int which : {1, 0}) {
        plane pl;
        if (bounds[which] == nullptr || !TsFwToPlaneExtrusion::planeOfBound(*bounds[which], pl))
            continue;
        if (Fw::Status st = FwExtrude::planeInComputationSpace(data.context(), pl); st != Fw::eOk)
            return st;
        position meet;
        if (const int st =
                AcisGeomUtil::intersectionPoint(line, plane(pl.root_point * toFrame, pl.normal * toFrame), meet);
            st != AcisGeomUtil::kOk)
            return Fw::Status(st);
        if (meet.z() - resabs > b.high().z())
            tsutPrintf("%s", messageOrDefault("\nWARNING - The tool may not go through the termination plane.", 14,
                                              which == 1 ? 29 : 30));
    }
    return Fw::eOk;
}

Fw::Status TsFwExtrusionFromTo::trimToolBody(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr)
        return Fw::eGenericError;
    TsFwBoundInfo* bounds[2] = {nullptr, nullptr};
    for (int which : {1, 0})
        if (Fw::Status st = getBoundInfo(bounds[which], which); st != Fw::eOk)
            return st;
    if (bounds[0] == nullptr || bounds[1] == nullptr)
        return Fw::eGenericError;
    plane planes[2];
    const bool isPlane[2] = {TsFwToPlaneExtrusion::planeOfBound(*bounds[0], planes[0]),
                             TsFwToPlaneExtrusion::planeOfBound(*bounds[1], planes[1])};
    if (!isPlane[0] && !isPlane[1])
        return Fw::eOk; // two faces: the selective boolean
    BODY* tool = data.toolBody();
    unit_vector d(0, 0, 1);
    if (tool == nullptr || getStartDirection(d) != Fw::eOk)
        return Fw::eGenericError;
    const bool mixed = isPlane[0] != isPlane[1];
    // The first plane: termination 1's when it is one, else termination 0's.
    const int first = isPlane[1] ? 1 : 0;
    const int sideCode = first == 1 ? 1 : 2;
    plane pl = planes[first];
    if (Fw::Status st = FwExtrude::planeInComputationSpace(data.context(), pl); st != Fw::eOk)
        return st;
    const unit_vector& n = pl.normal;
    if (std::fabs(n % d) < resnor) {
        tsutPrintf("%s",
                   messageOrDefault("\nWARNING - the termination plane is parallel to extrusion direction.", 14, 31));
        return Fw::eGenericError;
    }
    // The plane's side along the direction, and the one against it.
    const unit_vector beyondSide = n % d >= 0 ? n : reversed(n);
    // The other termination: the second plane, or the face.
    plane other;
    FACE* otherFace = nullptr;
    if (mixed) {
        if (Fw::Status st = bounds[1 - first]->getAsFace(otherFace); st != Fw::eOk)
            return st;
    } else {
        other = planes[0];
        if (Fw::Status st = FwExtrude::planeInComputationSpace(data.context(), other); st != Fw::eOk)
            return st;
    }
    // Which side of the plane leads to the other termination: exactly one must.
    bool metBefore = false, metBeyond = false;
    if (Fw::Status st = FwVolume::halfMeetsEnd(tool, pl, beyondSide, otherFace, mixed ? nullptr : &other, metBefore); st != Fw::eOk)
        return st;
    if (Fw::Status st = FwVolume::halfMeetsEnd(tool, pl, reversed(beyondSide), otherFace, mixed ? nullptr : &other, metBeyond);
        st != Fw::eOk)
        return st;
    if (metBefore == metBeyond)
        return Fw::eGenericError;
    ENTITY_LIST start, end;
    data.getStartAndEndEntities(start, end);
    FACE* startFace = FwVolume::firstFaceOfList(start);
    FACE* endFace = FwVolume::firstFaceOfList(end);
    const DbRef__TsFwFeature owner(feature().id());
    if (metBefore) {
        // The other termination lies before the plane: the terminations run
        // against the direction, and the start cap is named as the far end.
        if (startFace == nullptr || startFace->geometry() == nullptr)
            return Fw::eGenericError;
        if (ATTRIB* old = find_attrib(startFace->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
            old->lose();
        new ATTRIB_STAG(startFace->geometry(), TsFwDepMgr::currentParentFeatureIdList(), owner, 1);
        if (!mixed) {
            ENTITY_LIST held;
            if (data.getFace(held, 1) == Fw::eOk)
                data.setFace(FwVolume::firstFaceOfList(held), 0);
        }
        data.setReverseXSectCandidateIndexRequired();
    }
    // Towards the other termination: the side of the plane that stays.
    const unit_vector keep = metBeyond ? beyondSide : reversed(beyondSide);
    if (!mixed) {
        // Two planes: the tool keeps the slab between them.
        FACE* cap = nullptr;
        if (Fw::Status st = TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, pl, reversed(keep), owner, 0, &cap);
            st != Fw::eOk)
            return st;
        data.setFace(cap, 1);
        if (std::fabs(other.normal % d) < resnor) {
            tsutPrintf("%s", messageOrDefault("\nWARNING - the termination plane is parallel to extrusion direction.",
                                              14, 32));
            return Fw::eGenericError;
        }
        // The second plane keeps the side towards the first: against the
        // direction when the order stands, along it when it was exchanged.
        const bool keepAlong = metBefore;
        const unit_vector keepOther = keepAlong == (other.normal % d >= 0) ? other.normal : reversed(other.normal);
        if (Fw::Status st = TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, other, reversed(keepOther), owner, 1, &cap);
            st != Fw::eOk)
            return st;
        data.setFace(cap, 0);
        return Fw::eOk;
    }
    // A plane with a face: a disc on the plane, sized for the tool, divides the
    // tool; its mark carries the plane and the side away from the cells that lead
    // to the face, which the selective boolean keeps.
    TsFwExtrusionTraits traits(DbRef__TsFwPart(partOfFeature()), 0);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    position centre;
    double radius = 0;
    if (traits.toolBodyPlaneIntersection(data, startFace, endFace, pl, tool, centre, radius) != Fw::eOk)
        return Fw::eGenericError;
    const unit_vector away = reversed(keep);
    FACE* disc = nullptr;
    if (outcome r = api_make_planar_disk(centre, away, radius, disc); !r.ok() || disc == nullptr) {
        TsFwErrorMgr::registerAcisError(r.ok() ? outcome(GKR_EMPTY_RESULT) : r);
        return Fw::eAcisError;
    }
    new ATTRIB_STAG(disc->geometry(), TsFwDepMgr::currentParentFeatureIdList(), owner, 0);
    return FwVolume::embedPlaneTermination(tool, disc->body(), sideCode, pl.root_point, away);
}
