// Thin walls of open profiles: the offsets of the profile's chains closed into
// outlines, with the thicknesses of the traits' thin info.
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include "feature/volume/TsFwThinInfo.h"

#include "feature/FwPartRead.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "profile/FwProfileKernel.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/WireOffsetAndCloseVisitor.h"

#include <gkr/api.h>

#include <cmath>
#include <string>

namespace {
constexpr Fw::Status kFailed = static_cast<Fw::Status>(5000);

// The thickness in the part's parameter scope; a thickness must be a positive finite number.
Fw::Status thickness(const TsFwThinInfo& thin, const TsDbObjectId& part, bool first, double& out)
{
    std::string text;
    Fw::Status st = thin.getThickness(text, first);
    if (st != Fw::eOk)
        return st;
    DbRef<TsFwParamScope> scope;
    {
        FwPartRead p(part);
        if (!p)
            return kFailed;
        // Only the scope leaves this block, so the part is no longer open for reading when the
        // text is evaluated.
        scope = p->paramScope();
    }
    if ((st = TsFwParam::evaluate(out, text, scope)) != Fw::eOk)
        return st;
    return std::isfinite(out) && out > 0 ? Fw::eOk : kFailed;
}

} // namespace

// Crosses the chain's start direction with the sketch plane's normal. With normal (0,0,1), a chain
// starting along (1,0,0) gives (0,-1,0). dir is left as it came when there is no profile, wire or
// open plane, so callers preset a default.
Fw::Status TsFwVolWithTrimTraits::getThinDirection(unit_vector& dir) const
{
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* p = profile().isNull() ? nullptr : KlvxOpenProfile::openForRead(profile(), opened);
    if (p == nullptr)
        return Fw::eOk;
    BODY* wire = nullptr;
    // No visitor is passed, so this is the profile's own chain and not an offset outline. The wire
    // is ours and is deleted at the end.
    const Fw::Status st = p->getWire(wire, 1, nullptr, -1);
    if (st != Fw::eOk)
        return st;
    if (wire == nullptr)
        return Fw::eOk;
    WIRE* w = FwProfile::firstWire(wire);
    COEDGE* c = w != nullptr ? w->coedge() : nullptr;
    DbRef<TsFwDatumOrientedPlane> plane(p->sketchPlane(), TsDb::kForRead);
    if (c != nullptr && plane.isOpen()) {
        TsGeVector3d z(0, 0, 1);
        z.transformBy(plane->getTransform());
        const vector d = coedge_start_dir(c) * unit_vector(z.x, z.y, z.z);
        // A start direction along the normal gives a product of almost no length, which has no
        // usable direction to normalise.
        if (d.len() > resnor) {
            dir = normalise(d);
            // Reversal counts for the one-sided type only; the other types keep the computed side.
            if (mpThin != nullptr && mpThin->getThinType() == TsFwThinInfo::kOneSide && mpThin->isReversed())
                dir = -dir;
        }
    }
    api_del_entity(wire);
    return Fw::eOk;
}

// Turns the thin info into visitor settings. A first thickness of 4 gives 2 and 2 for the midplane
// type, and 4 and 0 for the default; two sides with 4 and 3 give 4 and 3.
Fw::Status TsFwVolWithTrimTraits::getOffsetVisitor(WireOffsetAndCloseVisitor& visitor) const
{
    if (mpThin == nullptr)
        return kFailed;
    double first = 0, second = 0;
    Fw::Status st = thickness(*mpThin, getPart().id(), true, first);
    if (st != Fw::eOk)
        return st;
    switch (mpThin->getThinType()) {
    // The second thickness is evaluated only for this type, so a bad second value does not fail
    // the others.
    case TsFwThinInfo::kTwoSides:
        if ((st = thickness(*mpThin, getPart().id(), false, second)) != Fw::eOk)
            return st;
        visitor.setBothSides(true);
        visitor.setThicknesses(first, second);
        break;
    case TsFwThinInfo::kMidplane:
        visitor.setBothSides(true);
        visitor.setThicknesses(0.5 * first, 0.5 * first);
        break;
    default:
        visitor.setThicknesses(first, 0);
        break;
    }
    if (mpThin->isExtendOn())
        visitor.setExtendToBox(true);
    unit_vector dir(0, 1, 0);
    if ((st = getThinDirection(dir)) != Fw::eOk)
        return st;
    visitor.setDirection(dir);
    return Fw::eOk;
}

Fw::Status TsFwVolWithTrimTraits::makeOffsetWire(BODY*& wire) const
{
    wire = nullptr;
    WireOffsetAndCloseVisitor visitor(0, 0, false, vector(0, 1, 0), false, false);
    Fw::Status st = getOffsetVisitor(visitor);
    if (st != Fw::eOk)
        return st;
    // This has to follow getOffsetVisitor, which may have switched the extension on; the offset
    // wire is made without it.
    visitor.setExtendToBox(false);
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* p = KlvxOpenProfile::openForRead(profile(), opened);
    if (p == nullptr)
        return kFailed;
    if ((st = p->getWire(wire, 1, &visitor, -1)) != Fw::eOk)
        return st;
    return wire != nullptr ? Fw::eOk : kFailed;
}

// Tests one thickness by a trial offset on a single side, the second one along the opposite
// direction. The thickness is valid if the profile yields a wire, which is then thrown away.
bool TsFwVolWithTrimTraits::isThicknessValid(bool first) const
{
    double value = 0;
    if (mpThin == nullptr || thickness(*mpThin, getPart().id(), first, value) != Fw::eOk)
        return false;
    unit_vector dir(0, 1, 0);
    if (getThinDirection(dir) != Fw::eOk)
        return false;
    WireOffsetAndCloseVisitor visitor(value, 0, false, first ? dir : -dir, false, false);
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* p = KlvxOpenProfile::openForRead(profile(), opened);
    BODY* wire = nullptr;
    const bool ok = p != nullptr && p->getWire(wire, 1, &visitor, -1) == Fw::eOk && wire != nullptr;
    // The wire is checked apart from ok, so one handed back along with a failure is deleted too.
    if (wire != nullptr)
        api_del_entity(wire);
    return ok;
}
