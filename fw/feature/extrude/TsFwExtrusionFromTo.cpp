#include "feature/extrude/TsFwExtrusionFromTo.h"

#include "app/msgfile/MessageFile.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwPlaneTermination.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <gkr/api.h>
#include <gkr/sheets.h>
#include <gkr/topology.h>
#include <tsrn/TsUtil.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwExtrusionFromTo, TsFwBasicExtrusion, "FWEXTRUSIONFROMTO")

namespace {
double along(const position& p, const unit_vector& d) { return p.x() * d.x() + p.y() * d.y() + p.z() * d.z(); }

// Where the line through `at` along d meets the plane, as a distance along d;
// false when they are parallel.
bool lineMeets(const position& at, const unit_vector& d, const plane& pl, double& t)
{
    const double dn = d % pl.normal;
    if (std::fabs(dn) < resnor)
        return false;
    t = ((pl.root_point - at) % pl.normal) / dn;
    return true;
}

position boxCentre(BODY* body)
{
    const box b = get_body_box(body);
    return b.low() + 0.5 * (b.high() - b.low());
}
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
    const position centre = boxCentre(tool);
    const box b = get_body_box(tool);
    double high = -HUGE_VAL;
    for (int i = 0; i < 8; ++i)
        high = std::fmax(high, along(position((i & 1) ? b.high().x() : b.low().x(), (i & 2) ? b.high().y() : b.low().y(),
                                              (i & 4) ? b.high().z() : b.low().z()),
                                     d));
    for (int which : {1, 0}) {
        plane pl;
        if (!TsFwToPlaneExtrusion::planeOfBound(*bounds[which], pl))
            continue;
        double t = 0;
        if (!lineMeets(centre, d, pl, t))
            return std::fabs((pl.root_point - centre) % pl.normal) < resabs ? Fw::Status(5025) : Fw::Status(5026);
        if (along(centre, d) + t - resabs > high)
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
    plane planes[2];
    const bool isPlane[2] = {TsFwToPlaneExtrusion::planeOfBound(*bounds[0], planes[0]),
                             TsFwToPlaneExtrusion::planeOfBound(*bounds[1], planes[1])};
    if (!isPlane[0] && !isPlane[1])
        return Fw::eOk;
    BODY* tool = data.toolBody();
    unit_vector d(0, 0, 1);
    if (tool == nullptr || getStartDirection(d) != Fw::eOk)
        return Fw::eGenericError;
    if (isPlane[0] != isPlane[1])
        return trimAtPlaneAndFace(data, isPlane[1] ? 1 : 0, planes[isPlane[1] ? 1 : 0], *bounds[isPlane[1] ? 0 : 1],
                                  d);
    // Along the tool's centre line each plane is met once; the tool keeps what lies
    // between the two meetings.
    const position centre = boxCentre(tool);
    double t[2] = {0, 0};
    for (int which : {1, 0})
        if (!lineMeets(centre, d, planes[which], t[which])) {
            tsutPrintf("%s", messageOrDefault("\nWARNING - the termination plane is parallel to extrusion direction.",
                                              14, which == 1 ? 31 : 32));
            return Fw::eGenericError;
        }
    if (std::fabs(t[0] - t[1]) < resabs)
        return Fw::eGenericError;  // both planes meet the line at one point: no slab
    const DbRef__TsFwFeature owner(feature().id());
    for (int which : {1, 0}) {
        const plane& pl = planes[which];
        // The side of this plane away from the other plane's meeting goes.
        const bool otherBeyond = t[1 - which] > t[which];
        const double dn = d % pl.normal;
        const bool normalAlong = dn >= 0;
        const unit_vector out = normalAlong != otherBeyond
                                    ? pl.normal
                                    : unit_vector(-pl.normal.x(), -pl.normal.y(), -pl.normal.z());
        if (Fw::Status st = TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, pl, out, owner, which == 1 ? 0 : 1);
            st != Fw::eOk)
            return st;
    }
    return Fw::eOk;
}

Fw::Status TsFwExtrusionFromTo::trimAtPlaneAndFace(TsFwVolTrimComputeData& data, int planeBound, const plane& pl,
                                                   const TsFwBoundInfo& faceBound, const unit_vector& d)
{
    BODY* tool = data.toolBody();
    const double dn = d % pl.normal;
    if (std::fabs(dn) < resnor) {
        tsutPrintf("%s", messageOrDefault("\nWARNING - the termination plane is parallel to extrusion direction.", 14,
                                          31));
        return Fw::eGenericError;
    }
    FACE* face = nullptr;
    if (Fw::Status st = faceBound.getAsFace(face); st != Fw::eOk)
        return st;
    int side = 0;
    if (Fw::Status st = FwVolume::sideMeetingFace(tool, pl, d, face, side); st != Fw::eOk)
        return st;
    if (side == 0)
        return Fw::eGenericError;  // the face is met on both sides of the plane, or on neither
    const unit_vector alongD = dn >= 0 ? pl.normal : -pl.normal;
    // The disc's mark points away from the cells to keep: those towards the face.
    const unit_vector away = side == 1 ? -alongD : alongD;
    const DbRef__TsFwFeature owner(feature().id());
    if (side == -1) {
        // The face lies before the plane: the terminations run against the
        // direction, and the start cap is named as the second end.
        ENTITY_LIST start, end;
        data.getStartAndEndEntities(start, end);
        FACE* startFace = nullptr;
        for (ENTITY* e = start.first(); e != nullptr && startFace == nullptr; e = start.next())
            startFace = dynamic_cast<FACE*>(e);
        if (startFace == nullptr || startFace->geometry() == nullptr)
            return Fw::eGenericError;
        if (ATTRIB* old = find_attrib(startFace->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
            old->lose();
        new ATTRIB_STAG(startFace->geometry(), TsFwDepMgr::currentParentFeatureIdList(), owner, 1);
        data.setReverseXSectCandidateIndexRequired();
    }
    // The disc: where the tool's box corners, carried along the direction, meet
    // the plane, 5 % wider.
    const box b = get_body_box(tool);
    position meets[8];
    position centre(0, 0, 0);
    for (int i = 0; i < 8; ++i) {
        const position corner((i & 1) ? b.high().x() : b.low().x(), (i & 2) ? b.high().y() : b.low().y(),
                              (i & 4) ? b.high().z() : b.low().z());
        double t = 0;
        lineMeets(corner, d, pl, t);
        meets[i] = corner + d * t;
        centre = centre + (meets[i] - position(0, 0, 0)) * 0.125;
    }
    double radius = 0;
    for (const position& m : meets)
        radius = std::fmax(radius, (m - centre).len());
    FACE* disc = nullptr;
    if (outcome r = api_make_planar_disk(centre, away, radius * 1.05, disc); !r.ok() || disc == nullptr) {
        TsFwErrorMgr::registerAcisError(r.ok() ? outcome(GKR_EMPTY_RESULT) : r);
        return Fw::eAcisError;
    }
    new ATTRIB_STAG(disc->geometry(), TsFwDepMgr::currentParentFeatureIdList(), owner, 0);
    return FwVolume::embedPlaneTermination(tool, disc->body(), planeBound == 1 ? 1 : 2, pl.root_point, away);
}
