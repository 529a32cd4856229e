#include "feature/extrude/TsFwExtrusionTraits.h"

#include "depmgr/TsFwDepMgr.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "app/TsFwAppl.h"

#include <gkr/api.h>
#include <tsrn/TsApDocManager.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <strings.h>

FW_DEFINE_CONSTRUCTIBLE(TsFwExtrusionTraits, TsFwVolWithTrimTraits)

namespace {
constexpr double kDegree = 0.017453292519943295;

} // namespace

TsFwExtrusionTraits::TsFwExtrusionTraits() { setToDefault(); }

TsFwExtrusionTraits::TsFwExtrusionTraits(const DbRef__TsFwPart& part, int mode) : TsFwVolWithTrimTraits(part, mode)
{
    setToDefault();
}

void TsFwExtrusionTraits::setToDefault()
{
    TsFwVolWithTrimTraits::setToDefault();
    setVolumeFeatureType(kExtrusion);
    mDraftAngle = "0.0";
    mDepth = "1.0";
    mFlags = 0;
}

Fw::Status TsFwExtrusionTraits::setDepth(const std::string& text) { return setValueText(mDepth, text, false); }
Fw::Status TsFwExtrusionTraits::setDraftAngle(const std::string& text) { return setValueText(mDraftAngle, text, false); }

Fw::Status TsFwExtrusionTraits::getDepth(DbRef<TsFwParam>& param) const
{
    return getFeatureParam(&TsFwVolFeatWithTrim::getDepth, param);
}

Fw::Status TsFwExtrusionTraits::getDraftAngle(DbRef<TsFwParam>& param) const
{
    return getFeatureParam(&TsFwVolFeatWithTrim::getDraftAngle, param);
}

void TsFwExtrusionTraits::getMinMaxDepthValues(double& min, double& max)
{
    min = 0.0001;
    max = 1000000.0;
}

void TsFwExtrusionTraits::getMinMaxDraftAngleValues(double& min, double& max)
{
    max = 89 * kDegree;
    min = -max;
}

void TsFwExtrusionTraits::getDefaultsForThinInfo(std::string& thickness, int& type, bool& first, bool& second)
{
    thickness = "0.1";
    type = 1;
    first = second = false;
}

void TsFwExtrusionTraits::setFlipOn()
{
    if (isFlipOn())
        return;
    dropToolBody();
    mFlags |= kFlip;
}

void TsFwExtrusionTraits::setFlipOff()
{
    if (!isFlipOn())
        return;
    dropToolBody();
    mFlags &= static_cast<std::uint8_t>(~kFlip);
}

Fw::Status TsFwExtrusionTraits::getExtrusionDirection(unit_vector& dir) const
{
    if (profile().isNull())
        return Fw::eOk;
    // The sketch's group stands where the sketch plane placed it.
    DbRef<TsFwConstrainedSketch> sketch(profile().id(), TsDb::kForRead);
    if (!sketch.isOpen() || TsFwConstrainedSketch::cast(sketch.get()) == nullptr)
        return Fw::eOk;
    DbRef<TsFwConstraintGroup> group(sketch->refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return Fw::eOk;
    const TsGeMatrix3d m = group->matLocalToWorldTrans();
    const double s = isFlipOn() ? -1.0 : 1.0;
    dir = unit_vector(s * m.entry[0][2], s * m.entry[1][2], s * m.entry[2][2]);
    return Fw::eOk;
}

Fw::Status TsFwExtrusionTraits::apply() const { return newFeatureStatus(); }

void TsFwExtrusionTraits::reset() { resetFromFeature(); }

Fw::Status TsFwExtrusionTraits::makeCopy(TsFwVolWithTrimTraits*& copy) const
{
    auto* t = new (std::nothrow) TsFwExtrusionTraits;
    copy = t;
    if (t == nullptr)
        return Fw::Status(6);
    return makeCopy(*t);
}

Fw::Status TsFwExtrusionTraits::makeCopy(TsFwVolWithTrimTraits& target) const
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeCopy(target); st != Fw::eOk)
        return st;
    auto* t = dynamic_cast<TsFwExtrusionTraits*>(&target);
    if (t == nullptr)
        return Fw::eOk;
    if (t != this) {
        t->mDraftAngle = mDraftAngle;
        t->mDepth = mDepth;
    }
    t->mFlags = mFlags;
    return Fw::eOk;
}

Fw::Status TsFwExtrusionTraits::makeToolBody(TsFwVolTrimComputeData& data)
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeToolBody(data); st != Fw::eOk)
        return st;
    return TsFwBasicExtrusion::makeToolBodyFromTraits(*this, data);
}
