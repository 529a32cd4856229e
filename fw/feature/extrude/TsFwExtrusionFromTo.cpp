#include "feature/extrude/TsFwExtrusionFromTo.h"

#include "app/msgfile/MessageFile.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <gkr/api.h>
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
    if (!isPlane[0] || !isPlane[1])
        return Fw::eNotImplemented;
    BODY* tool = data.toolBody();
    unit_vector d(0, 0, 1);
    if (tool == nullptr || getStartDirection(d) != Fw::eOk)
        return Fw::eGenericError;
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
