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
#include <tsrn/TsUtil.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwToPlaneRevolution, TsFwBasicRevolution, "FWTOPLANEREVOLUTION")

namespace {
bool coincident(const plane& a, const plane& b)
{
    return std::fabs((a.root_point - b.root_point) % b.normal) < resabs && (a.normal * b.normal).len() < resnor;
}

// The average of the profile wire's vertices; false without a wire.
bool profileCentre(const DbRef<TsFwClosedProfile2d>& profile, position& centre)
{
    DbRef<TsFwClosedProfile2d> p(profile.id(), TsDb::kForRead);
    const TsFwClosedProfile2d* open = TsFwClosedProfile2d::cast(tsmePeekObject(profile.id()));
    BODY* wire = nullptr;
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
    api_del_entity(wire);
    if (n == 0)
        return false;
    centre = position(0, 0, 0) + sum * (1.0 / n);
    return true;
}
} // namespace

const char* TsFwToPlaneRevolution::uiName() const { return messageOrDefault("RevolutionToPlane", 39, 20); }
TsMeDBString TsFwToPlaneRevolution::userName() const
{
    return TsMeDBString(messageOrDefault("Revolution To plane", 39, 9));
}

Fw::Status TsFwToPlaneRevolution::unInstall()
{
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
    if (const auto* instance = TsFwComputeAsInstanceContext::cast(context)) {
        const transf t = FwDepId::kernelTransf(instance->instanceTransform());
        termination = plane(termination.root_point * t, termination.normal * t);
        own = plane(own.root_point * t, own.normal * t);
        centre = centre * t;
    }
    // The revolution direction: the profile plane's normal, turned by the flip.
    TsFwRevolutionTraits traits;
    unit_vector d = own.normal;
    if (TsFwBasicRevolution::getTraits(traits, 0) == Fw::eOk && traits.isFlipOn())
        d = -d;
    // The half-space lies beyond the plane as seen from the profile; on the
    // profile's own plane, against the direction.
    const bool same = coincident(termination, own);
    const vector v = same ? vector(-d) : termination.root_point - centre;
    const unit_vector& n = termination.normal;
    const unit_vector out = v % n >= 0 ? n : unit_vector(-n.x(), -n.y(), -n.z());
    const box b = get_body_box(tool);
    // A tool wholly on one side does not go through the plane: told, the compute goes on.
    bool below = false, above = false;
    for (int i = 0; i < 8; ++i) {
        const position c((i & 1) ? b.high().x() : b.low().x(), (i & 2) ? b.high().y() : b.low().y(),
                         (i & 4) ? b.high().z() : b.low().z());
        const double s = (c - termination.root_point) % n;
        below = below || s < -resabs;
        above = above || s > resabs;
    }
    if (!(below && above))
        tsutPrintf("%s", messageOrDefault("\nWARNING - The tool may not go through the termination plane.", 39, 25));
    return TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, termination, out, DbRef__TsFwFeature(feature().id()), 2);
}
