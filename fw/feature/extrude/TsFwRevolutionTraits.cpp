#include "feature/extrude/TsFwRevolutionTraits.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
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

namespace {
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

DbRef<TsFwParamScope> scopeOf(const DbRef__TsFwPart& part)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    return p.isOpen() ? p->paramScope() : DbRef<TsFwParamScope>();
}
} // namespace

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

void TsFwRevolutionTraits::dropToolBody()
{
    if (TsFwTrimBrep* trim = trimBrep())
        trim->resetToolBody();
}

Fw::Status TsFwRevolutionTraits::setAngle(const std::string& text)
{
    const DbRef<TsFwParamScope> scope = scopeOf(getPart());
    double now = 0, before = 0;
    if (Fw::Status st = TsFwParam::evaluate(now, text, scope); st != Fw::eOk)
        return st;
    if (Fw::Status st = TsFwParam::evaluate(before, mAngle, scope); st != Fw::eOk)
        return st;
    // Exactly equal values: a revolution compares angles without a tolerance.
    const bool same = now == before;
    if (same && ((plainNumber(text) && plainNumber(mAngle)) || strcasecmp(text.c_str(), mAngle.c_str()) == 0))
        return Fw::eOk;
    if (!same)
        dropToolBody();
    if (&mAngle != &text)
        mAngle = text;
    return Fw::eOk;
}

Fw::Status TsFwRevolutionTraits::getAngle(DbRef<TsFwParam>& param) const
{
    DbRef__TsFwFeature f;
    getFeature(f);
    DbRef<TsFwVolFeatWithTrim> feature(f.id(), TsDb::kForRead);
    if (!feature.isOpen() || TsFwVolFeatWithTrim::cast(feature.get()) == nullptr)
        return Fw::eGenericError;
    return feature->getAngle(param);
}

void TsFwRevolutionTraits::getMinMaxAngleValues(double& min, double& max)
{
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
    if (TsFwParam::evaluate(value, mAngle, scopeOf(getPart())) != Fw::eOk)
        value = 0;
    return std::fabs(value - 360.0) <= resnor ? 1 : 0;
}

Fw::Status TsFwRevolutionTraits::apply() const
{
    DbRef__TsFwFeature f;
    getFeature(f);
    return f.isNull() ? Fw::Status(3) : Fw::eOk;
}

void TsFwRevolutionTraits::reset()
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

Fw::Status TsFwRevolutionTraits::makeCopy(TsFwVolWithTrimTraits*& copy) const
{
    auto* t = new (std::nothrow) TsFwRevolutionTraits;
    copy = t;
    if (t == nullptr)
        return Fw::Status(6);
    return makeCopy(*t);
}

Fw::Status TsFwRevolutionTraits::makeCopy(TsFwVolWithTrimTraits& target) const
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeCopy(target); st != Fw::eOk)
        return st;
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
