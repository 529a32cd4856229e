#include "feature/extrude/TsFwExtrusionTraits.h"

#include "depmgr/TsFwDepMgr.h"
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

// A text that is a plain decimal number, nothing else.
bool plainNumber(const std::string& text)
{
    const char* s = text.c_str();
    char* end = nullptr;
    std::strtod(s, &end);
    if (end == s)
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0';
}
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

void TsFwExtrusionTraits::dropToolBody()
{
    if (TsFwTrimBrep* trim = trimBrep())
        trim->resetToolBody();
}

Fw::Status TsFwExtrusionTraits::setText(std::string& stored, const std::string& text)
{
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> part(getPart().id(), TsDb::kForRead);
        if (part.isOpen())
            scope = part->paramScope();
    }
    double now = 0, before = 0;
    if (Fw::Status st = TsFwParam::evaluate(now, text, scope); st != Fw::eOk)
        return st;
    if (Fw::Status st = TsFwParam::evaluate(before, stored, scope); st != Fw::eOk)
        return st;
    const bool same = std::fabs(now - before) <= resabs;
    if (same && ((plainNumber(text) && plainNumber(stored)) || strcasecmp(text.c_str(), stored.c_str()) == 0))
        return Fw::eOk;
    if (!same)
        dropToolBody();
    if (&stored != &text)
        stored = text;
    return Fw::eOk;
}

Fw::Status TsFwExtrusionTraits::setDepth(const std::string& text) { return setText(mDepth, text); }
Fw::Status TsFwExtrusionTraits::setDraftAngle(const std::string& text) { return setText(mDraftAngle, text); }

Fw::Status TsFwExtrusionTraits::getDepth(DbRef<TsFwParam>& param) const
{
    DbRef__TsFwFeature f;
    getFeature(f);
    DbRef<TsFwVolFeatWithTrim> feature(f.id(), TsDb::kForRead);
    if (!feature.isOpen() || TsFwVolFeatWithTrim::cast(feature.get()) == nullptr)
        return Fw::eGenericError;
    return feature->getDepth(param);
}

Fw::Status TsFwExtrusionTraits::getDraftAngle(DbRef<TsFwParam>& param) const
{
    DbRef__TsFwFeature f;
    getFeature(f);
    DbRef<TsFwVolFeatWithTrim> feature(f.id(), TsDb::kForRead);
    if (!feature.isOpen() || TsFwVolFeatWithTrim::cast(feature.get()) == nullptr)
        return Fw::eGenericError;
    return feature->getDraftAngle(param);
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

Fw::Status TsFwExtrusionTraits::apply() const
{
    DbRef__TsFwFeature f;
    getFeature(f);
    return f.isNull() ? Fw::Status(3) : Fw::eOk;
}

void TsFwExtrusionTraits::reset()
{
    const int rollback = isRollbackMode();
    setToDefault();
    DbRef__TsFwFeature f;
    getFeature(f);
    if (f.isNull())
        return;
    DbRef<TsFwVolFeatWithTrim> feature(f.id(), TsDb::kForRead);
    if (!feature.isOpen() || TsFwVolFeatWithTrim::cast(feature.get()) == nullptr)
        return;
    const Fw::Status st = feature->getTraits(*this, 0);
    feature.release();
    if (st == Fw::eOk && rollback) {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(tsrnCurrentDatabase()).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            mgr->updateModel(1, 1, nullptr);
    }
}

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
