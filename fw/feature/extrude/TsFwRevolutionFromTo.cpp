#include "feature/extrude/TsFwRevolutionFromTo.h"

#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/FwPlaneTermination.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwToPlaneAsBdInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <gkr/api.h>
#include <gkr/cells.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstring>
#include <vector>

FW_DEFINE_DATABASE(TsFwRevolutionFromTo, TsFwBasicRevolution, "FWREVOLUTIONFROMTO")

namespace {
bool coincident(const plane& a, const plane& b)
{
    return std::fabs((a.root_point - b.root_point) % b.normal) < resabs && (a.normal * b.normal).len() < resnor;
}

void deleteAll(ENTITY_LIST& bodies)
{
    for (ENTITY* b = bodies.first(); b != nullptr; b = bodies.next())
        api_del_entity(b);
    bodies.clear();
}

// Steps through the loops until one is accepted; -1 on a cancel.
int chooseTerminationLoop(const ENTITY_LIST& loops)
{
    const int n = loops.count();
    for (int k = 0;; k = (k + 1) % n) {
        const box b = get_body_box(static_cast<BODY*>(loops[k]));
        tsutPrintf("\nLoop %d of %d: from (%g, %g, %g) to (%g, %g, %g)", k + 1, n, b.low().x(), b.low().y(),
                   b.low().z(), b.high().x(), b.high().y(), b.high().z());
        char answer[133] = {};
        tsedInitGet(0, messageOrDefault("Accept Next", 124, 11));
        const int rc =
            tsedGetKword(messageOrDefault("\nSelect termination loop. [Next/Accept] <Accept>: ", 124, 12), answer);
        if (rc == TSRT_NORM && std::strcmp(answer, "Next") == 0)
            continue;
        if (rc == TSRT_NONE || rc == TSRT_NORM)
            return k;
        return -1;
    }
}

// The loop in which the plane cuts the tool, covered by a planar sheet: one loop
// is taken as it is; of several, the one chosen before (the last when the choice
// lies beyond them), else the user's choice, which the bound keeps. Null with 0
// when the plane misses the tool; a failure status otherwise.
Fw::Status terminationSheet(BODY* tool, const plane& pl, TsFwToPlaneAsBdInfo* bound, BODY*& sheet)
{
    sheet = nullptr;
    BODY* infinite = nullptr;
    if (outcome r = api_make_plane_sheet(pl.root_point, pl.normal, infinite); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    BODY* wires = nullptr;
    const outcome sliced = api_slice(tool, infinite, pl.normal, wires);
    api_del_entity(infinite);
    if (!sliced.ok() || wires == nullptr)
        return Fw::eOk;
    ENTITY_LIST loops;
    if (outcome r = api_separate_body(wires, loops); !r.ok()) {
        api_del_entity(wires);
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    int count = 0, index = -1;
    if (bound != nullptr)
        bound->getCandidates(count, index);
    int chosen = 0;
    if (loops.count() > 1) {
        chosen = index >= 0 ? std::min(index, loops.count() - 1) : chooseTerminationLoop(loops);
        if (chosen < 0) {
            deleteAll(loops);
            return Fw::eCancelled;
        }
        if (bound != nullptr && index < 0)
            bound->setCandidates(2, chosen);
    }
    sheet = static_cast<BODY*>(loops[chosen]);
    loops.remove(sheet);
    deleteAll(loops);
    ENTITY_LIST faces;
    if (outcome r = api_cover_wires(sheet); !r.ok() || !api_get_faces(sheet, faces).ok() || faces.count() == 0) {
        TsFwErrorMgr::registerAcisError(r.ok() ? outcome(GKR_EMPTY_RESULT) : r);
        api_del_entity(sheet);
        sheet = nullptr;
        return Fw::eAcisError;
    }
    return Fw::eOk;
}

// Whether the cell has a face on the plane.
bool cellMeetsPlane(ENTITY* cell, const plane& pl)
{
    ENTITY_LIST faces;
    api_cell_faces(cell, faces);
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
        const auto* face = static_cast<FACE*>(e);
        if (face->geometry() != nullptr && face->geometry()->equation().type() == plane_type &&
            coincident(static_cast<const plane&>(face->geometry()->equation()), pl))
            return true;
    }
    return false;
}
} // namespace

const char* TsFwRevolutionFromTo::uiName() const { return messageOrDefault("RevolutionFromTo", 39, 24); }

TsMeDBString TsFwRevolutionFromTo::userName() const
{
    return TsMeDBString(messageOrDefault("Revolution Midplane from-to", 39, 14));
}

Fw::Status TsFwRevolutionFromTo::unInstall()
{
    if (Fw::Status st = TsFwBasicRevolution::unInstall(); st != Fw::eOk)
        return st;
    return unInstallAllBounds();
}

Fw::Status TsFwRevolutionFromTo::trimToolBody(TsFwVolTrimComputeData& data)
{
    const TsFwComputeContext* context = data.context();
    BODY* tool = data.toolBody();
    if (context == nullptr || tool == nullptr)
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
        return Fw::eOk;  // two faces: the selective boolean
    if (const auto* instance = TsFwComputeAsInstanceContext::cast(context)) {
        const transf t = FwDepId::kernelTransf(instance->instanceTransform());
        for (plane& pl : planes)
            pl = plane(pl.root_point * t, pl.normal * t);
    }
    if (isPlane[0] != isPlane[1]) {
        // One plane and one face: the plane's loop, covered, divides the tool and
        // the selective boolean keeps the side that leads to the face.
        const int p = isPlane[1] ? 1 : 0;
        FACE* face = nullptr;
        if (Fw::Status st = bounds[1 - p]->getAsFace(face); st != Fw::eOk)
            return st;
        BODY* sheet = nullptr;
        if (Fw::Status st = terminationSheet(tool, planes[p], dynamic_cast<TsFwToPlaneAsBdInfo*>(bounds[p]), sheet);
            st != Fw::eOk || sheet == nullptr)
            return st;  // a plane that misses the tool leaves it whole
        unit_vector away(0, 0, 1);
        bool found = false;
        Fw::Status st = FwVolume::sheetSideMeetingFace(tool, sheet, planes[p], face, away, found);
        if (st == Fw::eOk && !found)
            st = Fw::eGenericError;  // the face is met on both sides of the plane, or on neither
        if (st != Fw::eOk) {
            api_del_entity(sheet);
            return st;
        }
        const DbRef__TsFwFeature owner(feature().id());
        // The plane's face takes surface 0: the tool's face named 0 so far is
        // named 1, on the face itself.
        ENTITY_LIST toolFaces;
        api_get_faces(tool, toolFaces);
        for (ENTITY* e = toolFaces.first(); e != nullptr; e = toolFaces.next()) {
            auto* f = static_cast<FACE*>(e);
            auto* tag = f->geometry() != nullptr ? static_cast<ATTRIB_STAG*>(find_attrib(
                                                       f->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
                                                 : nullptr;
            if (tag != nullptr && tag->featureId().surfaceId() == 0) {
                tag->lose();
                new ATTRIB_STAG(f, TsFwDepMgr::currentParentFeatureIdList(), owner, 1);
                break;
            }
        }
        ENTITY_LIST sheetFaces;
        api_get_faces(sheet, sheetFaces);
        for (ENTITY* e = sheetFaces.first(); e != nullptr; e = sheetFaces.next())
            if (auto* f = static_cast<FACE*>(e); f->geometry() != nullptr)
                new ATTRIB_STAG(f->geometry(), TsFwDepMgr::currentParentFeatureIdList(), owner, 0);
        return FwVolume::embedPlaneTermination(tool, sheet, p == 1 ? 1 : 2, planes[p].root_point, away);
    }
    // Each plane's loop, covered, is set into the tool as an inner face; the tool
    // keeps the cell that both faces bound.
    BODY* sheets = nullptr;
    for (int which : {1, 0}) {
        BODY* sheet = nullptr;
        const Fw::Status st =
            terminationSheet(tool, planes[which], dynamic_cast<TsFwToPlaneAsBdInfo*>(bounds[which]), sheet);
        if (st != Fw::eOk || sheet == nullptr) {
            if (sheets != nullptr)
                api_del_entity(sheets);
            // The start plane missing the tool leaves the tool whole.
            return st != Fw::eOk ? st : which == 1 ? Fw::eOk : Fw::eGenericError;
        }
        if (sheets == nullptr)
            sheets = sheet;
        else if (outcome r = api_combine_body(sheet, sheets); !r.ok()) {
            api_del_entity(sheet);
            api_del_entity(sheets);
            TsFwErrorMgr::registerAcisError(r);
            return Fw::eAcisError;
        }
    }
    generic_graph* cells = nullptr;
    if (outcome r = api_selective_boolean_stage1(tool, sheets, cells); !r.ok()) {
        api_del_entity(sheets);
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    ENTITY_LIST keep;
    for (ENTITY* cell : cells->get_vertices())
        if (is_cell3d(cell) && cellMeetsPlane(cell, planes[0]) && cellMeetsPlane(cell, planes[1]))
            keep.add(cell);
    cells->remove();
    if (keep.count() != 1)
        return Fw::eGenericError;  // no cell, or several, between the two loops
    if (outcome r = api_selective_boolean_stage2(tool, keep); !r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::eAcisError;
    }
    // The faces the planes made are named surface 2.
    const DbRef__TsFwFeature owner(feature().id());
    ENTITY_LIST faces;
    api_get_faces(tool, faces);
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
        auto* face = static_cast<FACE*>(e);
        if (face->geometry() != nullptr && find_attrib(face->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE) == nullptr)
            new ATTRIB_STAG(face->geometry(), TsFwDepMgr::currentParentFeatureIdList(), owner, 2);
    }
    return Fw::eOk;
}
