// Cutting a sweep's tool back to its work-plane terminations. The side of a
// plane that stays is the one that meets a cap the termination does not remove:
// a to-plane keeps the start cap's side, a from-plane the end cap's side.
#include "feature/sweeploft/TsFwBasicSweep.h"

#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/sweeploft/FwSweepGeometry.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/FwPlaneTermination.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <gkr/api.h>
#include <tsrn/TsUtil.h>

namespace {

// Warns (a warning only) when the whole tool lies on one side of the plane.
void warnWhenNotThrough(BODY* tool, const plane& pl)
{
    const box b = get_body_box(tool);
    bool below = false, above = false;
    for (int i = 0; i < 8; ++i) {
        const position c((i & 1) ? b.high().x() : b.low().x(), (i & 2) ? b.high().y() : b.low().y(),
                         (i & 4) ? b.high().z() : b.low().z());
        const double s = (c - pl.root_point) % pl.normal;
        below = below || s < -resabs;
        above = above || s > resabs;
    }
    if (!(below && above))
        tsutPrintf("%s", messageOrDefault("\nWARNING - The tool may not go through the termination plane.", 40, 20));
}

// The side of the plane the tool keeps: the one that meets the face alone; 5000
// when the plane does not separate it (both sides or neither).
Fw::Status sideToRemove(BODY* tool, const plane& pl, FACE* keep, unit_vector& out)
{
    int side = 0;
    if (Fw::Status st = FwVolume::sideMeetingFace(tool, pl, pl.normal, keep, side); st != Fw::eOk)
        return st;
    if (side == 0)
        return Fw::eGenericError;
    out = side > 0 ? -pl.normal : pl.normal;
    return Fw::eOk;
}

bool stillIn(BODY* tool, FACE* face)
{
    if (face == nullptr)
        return false;
    ENTITY_LIST faces;
    api_get_faces(tool, faces);
    return faces.lookup(face) >= 0;
}

// A work plane at one end and a face at the other: a disc on the plane, sized for
// the tool, divides it, and the selective boolean keeps the cells on the side that
// leads to the face. The disc's faces are the end the plane makes (1 from, 2 to).
Fw::Status embedPlaneBesideFace(BODY* tool, const TsFwBoundInfo& faceBound, const plane& pl, bool fromPlane,
                                const DbRef__TsFwFeature& owner)
{
    FACE* face = nullptr;
    if (Fw::Status st = faceBound.getAsFace(face); st != Fw::eOk || face == nullptr)
        return st != Fw::eOk ? st : Fw::eGenericError;
    BODY* disc = nullptr;
    if (outcome made = FwSweep::makePlaneDiskBody(pl, tool, disc); !made.ok() || disc == nullptr) {
        TsFwErrorMgr::registerAcisError(made.ok() ? outcome(GKR_EMPTY_RESULT) : made);
        return Fw::eAcisError;
    }
    unit_vector away(0, 0, 1);
    bool found = false;
    Fw::Status st = FwVolume::sheetSideMeetingFace(tool, disc, pl, face, away, found);
    if (st == Fw::eOk && !found)
        st = Fw::eGenericError; // the face is met on both sides of the plane, or on neither
    if (st != Fw::eOk) {
        api_del_entity(disc);
        return st;
    }
    const int end = fromPlane ? 1 : 2;
    ENTITY_LIST discFaces;
    api_get_faces(disc, discFaces);
    for (ENTITY* e = discFaces.first(); e != nullptr; e = discFaces.next())
        if (auto* f = static_cast<FACE*>(e); f->geometry() != nullptr)
            new ATTRIB_STAG(f->geometry(), TsFwDepMgr::currentParentFeatureIdList(), owner, end);
    return FwVolume::embedPlaneTermination(tool, disc, end, pl.root_point, away);
}

} // namespace

Fw::Status TsFwSweepTo::trimToolBody(TsFwVolTrimComputeData& data)
{
    const TsFwComputeContext* context = data.context();
    if (context == nullptr)
        return Fw::eGenericError;
    if (getTrimType() == 7)
        return Fw::eOk;
    BODY* tool = data.toolBody();
    if (tool == nullptr)
        return Fw::eGenericError;
    TsFwBoundInfo* bound = nullptr;
    if (Fw::Status st = getBoundInfo(bound, 0); st != Fw::eOk)
        return st;
    plane pl;
    if (bound == nullptr || !FwSweep::terminationPlane(*bound, *context, pl))
        return Fw::eOk; // a face termination: the selective boolean's
    ENTITY_LIST start, end;
    data.getStartAndEndEntities(start, end);
    FACE* s = FwVolume::firstFaceOfList(start);
    FACE* e = FwVolume::firstFaceOfList(end);
    if (s == nullptr)
        return Fw::eGenericError;
    unit_vector out;
    if (Fw::Status st = sideToRemove(tool, pl, s, out); st != Fw::eOk)
        return st;
    warnWhenNotThrough(tool, pl);
    FACE* cap = nullptr;
    if (Fw::Status st =
            TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, pl, out, DbRef__TsFwFeature(feature().id()), 0, &cap);
        st != Fw::eOk)
        return st;
    ENTITY_LIST newStart, newEnd;
    if (cap != nullptr)
        newStart.add(cap);
    if (stillIn(tool, e))
        newEnd.add(e);
    data.setStartAndEndEntities(newStart, newEnd);
    return Fw::eOk;
}

Fw::Status TsFwSweepFromTo::trimToolBody(TsFwVolTrimComputeData& data)
{
    const TsFwComputeContext* context = data.context();
    BODY* tool = data.toolBody();
    if (context == nullptr || tool == nullptr)
        return Fw::eGenericError;
    TsFwBoundInfo* to = nullptr;
    TsFwBoundInfo* from = nullptr;
    if (Fw::Status st = getBoundInfo(to, 0); st != Fw::eOk)
        return st;
    if (Fw::Status st = getBoundInfo(from, 1); st != Fw::eOk)
        return st;
    plane toPlane, fromPlane;
    const bool cutTo = to != nullptr && FwSweep::terminationPlane(*to, *context, toPlane);
    const bool cutFrom = from != nullptr && FwSweep::terminationPlane(*from, *context, fromPlane);
    if (!cutTo && !cutFrom)
        return Fw::eOk;
    if (cutTo != cutFrom)
        return embedPlaneBesideFace(tool, cutFrom ? *to : *from, cutFrom ? fromPlane : toPlane, cutFrom,
                                    DbRef__TsFwFeature(feature().id()));
    ENTITY_LIST start, end;
    data.getStartAndEndEntities(start, end);
    FACE* s = FwVolume::firstFaceOfList(start);
    FACE* e = FwVolume::firstFaceOfList(end);
    if (s == nullptr || e == nullptr)
        return Fw::eGenericError;
    // Both sides are found before either cut takes a cap away.
    unit_vector outTo, outFrom;
    if (cutTo)
        if (Fw::Status st = sideToRemove(tool, toPlane, s, outTo); st != Fw::eOk)
            return st;
    if (cutFrom)
        if (Fw::Status st = sideToRemove(tool, fromPlane, e, outFrom); st != Fw::eOk)
            return st;
    const DbRef__TsFwFeature owner(feature().id());
    ENTITY_LIST newStart, newEnd;
    if (cutFrom) {
        FACE* cap = nullptr;
        warnWhenNotThrough(tool, fromPlane);
        if (Fw::Status st = TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, fromPlane, outFrom, owner, 1, &cap);
            st != Fw::eOk)
            return st;
        if (cap != nullptr)
            newStart.add(cap);
    } else if (stillIn(tool, s)) {
        newStart.add(s);
    }
    if (cutTo) {
        FACE* cap = nullptr;
        warnWhenNotThrough(tool, toPlane);
        if (Fw::Status st = TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, toPlane, outTo, owner, 2, &cap);
            st != Fw::eOk)
            return st;
        if (cap != nullptr)
            newEnd.add(cap);
    } else if (stillIn(tool, e)) {
        newEnd.add(e);
    }
    data.setStartAndEndEntities(newStart, newEnd);
    return Fw::eOk;
}
