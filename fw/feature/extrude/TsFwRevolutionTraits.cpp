/*
 * Keeps a revolution's angle text and flip flag for the command and passes them on to the tool
 * body. Changing the flip drops the cached tool body first, because that body was built from the
 * old direction. Which values count depends on the kind from getTrimType: the flip turns the
 * direction for kinds 0, 1 and 3, and the angle decides closed() for kinds 0 and 4. makeToolBody
 * needs the base class step to succeed before TsFwBasicRevolution gets the traits.
 */
#include "feature/extrude/TsFwRevolutionTraits.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/extrude/FwToolBodyInputs.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstraintGroup.h"

#include <gkr/api.h>
#include <tsrn/TsApDocManager.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <strings.h>

FW_DEFINE_CONSTRUCTIBLE(TsFwRevolutionTraits, TsFwVolWithTrimTraits)

using FwToolBodyInputs::scopeOf;

TsFwRevolutionTraits::TsFwRevolutionTraits() { setToDefault(); }

TsFwRevolutionTraits::TsFwRevolutionTraits(const DbRef__TsFwPart& part, int mode) : TsFwVolWithTrimTraits(part, mode)
{
    setToDefault();
}

void TsFwRevolutionTraits::setToDefault()
{
    TsFwVolWithTrimTraits::setToDefault();
    setVolumeFeatureType(kRevolution);
    mAngle = "360.0";
    mFlags = 0;
}

// Exactly equal values: a revolution compares angles without a tolerance.
Fw::Status TsFwRevolutionTraits::setAngle(const std::string& text) { return setValueText(mAngle, text, true); }

Fw::Status TsFwRevolutionTraits::getAngle(DbRef<TsFwParam>& param) const
{
    return getFeatureParam(&TsFwVolFeatWithTrim::getAngle, param);
}

void TsFwRevolutionTraits::getMinMaxAngleValues(double& min, double& max)
{
    // Both limits are in radians although mAngle holds degrees: 0.0001 * pi / 180 is about
    // 1.745e-06, and 360 degrees is 2 * pi, about 6.2832.
    min = 1.7453292519943296e-06;
    max = 6.283185307179586;
}

Fw::Status TsFwRevolutionTraits::getAxis(straight& axis) const
{
    DbRef<TsFwClosedProfile2d> p(profile().id(), TsDb::kForRead);
    if (!p.isOpen() || TsFwClosedProfile2d::cast(p.get()) == nullptr)
        return Fw::eGenericError;
    return p->getAxisData(axis);
}

unit_vector TsFwRevolutionTraits::getRevolutionDirection() const
{
    unit_vector dir(0, 0, 0);
    if (profile().isNull())
        return dir;
    DbRef<TsFwClosedProfile2d> p(profile().id(), TsDb::kForRead);
    if (!p.isOpen())
        return dir;
    DbRef<TsFwConstraintGroup> group(p->refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return dir;
    const TsGeMatrix3d m = group->matLocalToWorldTrans();
    const int kind = getTrimType();
    const double s = isFlipOn() && (kind == 0 || kind == 1 || kind == 3) ? -1.0 : 1.0;
    // The third column of the sketch matrix is the sketch's z axis in model space: a sketch in the
    // xy plane gives (0, 0, 1), and with the flip on and kind 0 it gives (0, 0, -1).
    const vector n(m.entry[0][2], m.entry[1][2], m.entry[2][2]);
    return normalise(s * n);
}

Fw::Status TsFwRevolutionTraits::getStartDirection(unit_vector& dir) const
{
    dir = getRevolutionDirection();
    return Fw::eOk;
}

void TsFwRevolutionTraits::setFlipOn()
{
    if (isFlipOn())
        return;
    dropToolBody();
    mFlags |= kFlip;
}

void TsFwRevolutionTraits::setFlipOff()
{
    if (!isFlipOn())
        return;
    dropToolBody();
    mFlags &= static_cast<std::uint8_t>(~kFlip);
}

int TsFwRevolutionTraits::closed() const
{
    const int kind = getTrimType();
    if (kind == 1)
        return 1;
    if (kind != 0 && kind != 4)
        return 0;
    double value = 0;
    // Text that does not evaluate counts as 0 and so as not closed, since |0 - 360| is far above
    // resnor; the default "360.0" gives 0 and answers 1.
    if (TsFwParam::evaluate(value, mAngle, scopeOf(getPart())) != Fw::eOk)
        value = 0;
    return std::fabs(value - 360.0) <= resnor ? 1 : 0;
}

Fw::Status TsFwRevolutionTraits::apply() const { return newFeatureStatus(); }

void TsFwRevolutionTraits::reset() { resetFromFeature(); }

Fw::Status TsFwRevolutionTraits::makeCopy(TsFwVolWithTrimTraits*& copy) const
{
    auto* t = new (std::nothrow) TsFwRevolutionTraits;
    // The caller's pointer is set before the test, so a failed allocation hands back null with the
    // status.
    copy = t;
    if (t == nullptr)
        return Fw::Status(6);
    return makeCopy(*t);
}

Fw::Status TsFwRevolutionTraits::makeCopy(TsFwVolWithTrimTraits& target) const
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeCopy(target); st != Fw::eOk)
        return st;
    // A target of another class is no error: it keeps the base values copied above and gets no
    // angle or flip.
    auto* t = dynamic_cast<TsFwRevolutionTraits*>(&target);
    if (t == nullptr)
        return Fw::eOk;
    t->mFlags = mFlags;
    if (t != this)
        t->mAngle = mAngle;
    return Fw::eOk;
}

Fw::Status TsFwRevolutionTraits::makeToolBody(TsFwVolTrimComputeData& data)
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeToolBody(data); st != Fw::eOk)
        return st;
    return TsFwBasicRevolution::makeToolBodyFromTraits(*this, data);
}
