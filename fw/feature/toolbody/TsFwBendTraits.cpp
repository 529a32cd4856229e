/*
 * Holds the values of a bend between its feature and the bend command, and turns them into bend
 * geometry. reset pulls the values from the feature set by setFeature, and apply hands them back
 * through applyTraits. In between, two parameter slots carry the values and the combination flags
 * decide which kind each slot stands for; readers and setters share slotOf for that choice. The
 * geometry form of get builds on those readers and on the bend line's points and sketch normal,
 * fetched at each call and not cached. Angles are degrees in the parameters and radians in the
 * geometry.
 */
#include "feature/toolbody/TsFwBendTraits.h"

#include "feature/toolbody/FwBendPreview.h"
#include "feature/toolbody/TsFwBendFeat.h"

#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/FwObjectRead.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "profile/KlvxOpenProfile.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>

FW_DEFINE_CONSTRUCTIBLE(TsFwBendTraits, TsFwFeatureTraits)

namespace {
constexpr double kDegree = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;
} // namespace

TsFwBendTraits::TsFwBendTraits() = default;
TsFwBendTraits::TsFwBendTraits(const DbRef__TsFwPart& part, int mode) : TsFwFeatureTraits(part, mode) {}

TsFwBendTraits::TsFwBendTraits(const DbRef<TsFwBendFeat>& feature)
{
    // The part id is copied out in a scope of its own, so the read access ends before reset opens
    // the same feature again. The id stays null if the feature does not open.
    TsDbObjectId part;
    {
        FwObjectRead<TsFwBendFeat> f(feature.id());
        if (f)
            part = f->partId();
    }
    // Assigns the base part only, from a temporary holding part and mode; mInfo and the defaults
    // keep their initial values until reset fills them. setFeature must come before reset, which
    // looks the feature up through getFeature.
    TsFwFeatureTraits::operator=(TsFwBendTraits(DbRef__TsFwPart(part), 0));
    setFeature(DbRef__TsFwFeature(feature.id()));
    reset();
}

// Written by hand because the unique_ptr mPreview cannot be copied; the new object starts without
// a preview.
TsFwBendTraits::TsFwBendTraits(const TsFwBendTraits& other)
    : TsFwFeatureTraits(other), mInfo(other.mInfo), mPartDefToWorld(other.mPartDefToWorld),
      mDefaultAngle(other.mDefaultAngle), mDefaultRadius(other.mDefaultRadius)
{
}

TsFwBendTraits& TsFwBendTraits::operator=(const TsFwBendTraits& other)
{
    // mPreview is left out here too, so the target keeps the symbols it has already drawn.
    if (this != &other) {
        TsFwFeatureTraits::operator=(other);
        mInfo = other.mInfo;
        mPartDefToWorld = other.mPartDefToWorld;
        mDefaultAngle = other.mDefaultAngle;
        mDefaultRadius = other.mDefaultRadius;
    }
    return *this;
}

// Defined here and not in the header, where FwBendPreview is only declared: the unique_ptr needs
// the full type to delete it.
TsFwBendTraits::~TsFwBendTraits() { eraseAllTempGraphics(); }

void TsFwBendTraits::reset()
{
    DbRef__TsFwFeature feature;
    getFeature(feature);
    FwObjectRead<TsFwBendFeat> f(feature.id());
    // A feature that does not open leaves the traits as they were, without any report to the
    // caller.
    if (f)
        f->getTraits(*this, 0);
}

Fw::Status TsFwBendTraits::apply() const
{
    DbRef__TsFwFeature feature;
    getFeature(feature);
    DbRef<TsFwBendFeat> f(feature.id(), TsDb::kForWrite);
    if (!f.isOpen())
        return kFailed;
    return f->applyTraits(*this, true);
}

// --- combination and values -------------------------------------------------------------------

int TsFwBendTraits::currentCombination() const
{
    // With neither flag set the combination is angle and radius, so a fresh info needs no setup.
    // Should both be set, angle and width wins.
    if (mInfo.isSet(FwBendInfo::kAngleWidth))
        return kAngleWidth;
    return mInfo.isSet(FwBendInfo::kRadiusWidth) ? kRadiusWidth : kAngleRadius;
}

void TsFwBendTraits::setCurrentCombination(int c)
{
    // Both flags are cleared first so that at most one is set afterwards; any other value of c
    // thus means angle and radius. The slots are not touched: a second parameter of 2 read as the
    // radius is read as a width of 2 after a change to angle and width.
    mInfo.unset(FwBendInfo::kAngleWidth);
    mInfo.unset(FwBendInfo::kRadiusWidth);
    if (c == kAngleWidth)
        mInfo.set(FwBendInfo::kAngleWidth);
    else if (c == kRadiusWidth)
        mInfo.set(FwBendInfo::kRadiusWidth);
}

// Which parameter holds each kind: angle and radius, angle and width, radius and width.
Fw::Status TsFwBendTraits::slotOf(int kind, DbRef<TsFwParam>*& slot)
{
    const DbRef<TsFwParam>* c = nullptr;
    // The lookup lives in the const overload alone. Casting the const away is sound because this
    // object is not const here.
    const Fw::Status st = static_cast<const TsFwBendTraits*>(this)->slotOf(kind, c);
    slot = const_cast<DbRef<TsFwParam>*>(c);
    return st;
}

Fw::Status TsFwBendTraits::slotOf(int kind, const DbRef<TsFwParam>*& slot) const
{
    slot = nullptr;
    const int c = currentCombination();
    // The first slot holds the angle, except in radius and width, where the radius moves there.
    // The second holds the radius or the width. The kind left over matches neither test and leaves
    // slot null.
    const bool first = (c == kAngleRadius && kind == kAngle) || (c == kAngleWidth && kind == kAngle) ||
                       (c == kRadiusWidth && kind == kRadius);
    const bool second = (c == kAngleRadius && kind == kRadius) || (c == kAngleWidth && kind == kWidth) ||
                        (c == kRadiusWidth && kind == kWidth);
    if (first)
        slot = &mInfo.firstParam();
    else if (second)
        slot = &mInfo.secondParam();
    return slot != nullptr ? Fw::eOk : kFailed;
}

Fw::Status TsFwBendTraits::get(double& value, int kind) const
{
    const DbRef<TsFwParam>* slot = nullptr;
    if (slotOf(kind, slot) != Fw::eOk) {
        // Angle and radius answer the width they make (the defaults' while unset).
        if (currentCombination() != kAngleRadius || kind != kWidth)
            return kFailed;
        double a = 0, r = 0;
        if (const Fw::Status st = get(a, kAngle); st != Fw::eOk)
            return st;
        if (const Fw::Status st = get(r, kRadius); st != Fw::eOk)
            return st;
        // The width is the arc length: radius 2 and angle 90 give 2 * 90 * pi / 180, about 3.1416.
        value = r * a * kPi / 180.0;
        return Fw::eOk;
    }
    if (!slot->isNull()) {
        FwObjectRead<TsFwParam> p(slot->id());
        if (!p)
            return kFailed;
        return p->getResult(value);
    }
    // Only angle and radius has defaults to fall back on; an empty slot in another combination is
    // an error.
    if (currentCombination() != kAngleRadius)
        return kFailed;
    value = kind == kAngle ? mDefaultAngle : kind == kRadius ? mDefaultRadius : mDefaultRadius * mDefaultAngle * kPi / 180.0;
    return Fw::eOk;
}

Fw::Status TsFwBendTraits::get(std::string& value, int kind) const
{
    const DbRef<TsFwParam>* slot = nullptr;
    const bool held = slotOf(kind, slot) == Fw::eOk;
    if (held && !slot->isNull()) {
        FwObjectRead<TsFwParam> p(slot->id());
        if (!p)
            return kFailed;
        // A held parameter answers with its own text. Derived or default values go through the
        // numeric get and print with six decimals, such as 90.000000.
        value = p->valueString();
        return Fw::eOk;
    }
    double v = 0;
    if (const Fw::Status st = get(v, kind); st != Fw::eOk)
        return st;
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    value = text;
    return Fw::eOk;
}

Fw::Status TsFwBendTraits::getAngleInRadians(double& v) const
{
    const Fw::Status st = get(v, kAngle);
    if (st == Fw::eOk)
        v *= kDegree;
    return st;
}

void TsFwBendTraits::getMinMaxAngleValues(double& lo, double& hi)
{
    lo = 0.0001;
    hi = 2 * kPi;
}
void TsFwBendTraits::getMinMaxRadiusValues(double& lo, double& hi)
{
    lo = 0.0001;
    hi = 99999999.0 - 1.0;
}
void TsFwBendTraits::getMinMaxWidthValues(double& lo, double& hi) { getMinMaxRadiusValues(lo, hi); }

Fw::Status TsFwBendTraits::set(const std::string& value, int kind)
{
    DbRef<TsFwParam>* slot = nullptr;
    // The caller sees success here although nothing was stored.
    if (slotOf(kind, slot) != Fw::eOk)
        return Fw::eOk; // a kind the combination does not hold is ignored
    return setParam(value, *slot);
}

Fw::Status TsFwBendTraits::setParam(const std::string& value, DbRef<TsFwParam>& slot)
{
    if (slot.isNull()) {
        DbRef<TsFwParamScope> scope;
        {
            // The part is read only for its scope and released before that scope is opened for
            // writing, which getNextName is called under.
            FwObjectRead<TsFwPart> part(getPart().id());
            if (!part)
                return kFailed;
            scope = part->paramScope();
        }
        std::string name;
        {
            DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
            if (!s.isOpen())
                return kFailed;
            name = s->getNextName();
        }
        DbRef<TsFwParam> made;
        if (const Fw::Status st = TsFwParam::make(made, name, scope, value); st != Fw::eOk)
            return st;
        // The slot is bound only after make succeeds, so a failure leaves it null and the values
        // keep their fallback.
        slot = DbRef<TsFwParam>(made.id());
        return Fw::eOk;
    }
    // A parameter already in the slot is changed in place and keeps its id. compute follows
    // setNewValue to evaluate the new text, and its status is the one returned.
    DbRef<TsFwParam> p(slot.id(), TsDb::kForWrite);
    if (!p.isOpen())
        return kFailed;
    if (const Fw::Status st = p->setNewValue(value, 0); st != Fw::eOk)
        return st;
    const Fw::Status st = p->compute(TsFwComputeAsNormalContext::defaultContext());
    setTraitsIsDirty(true);
    return st;
}

Fw::Status TsFwBendTraits::setAngle(double v)
{
    // v is in degrees. It goes through text so that numbers and typed expressions share one path
    // into the parameter; the stored value is as exact as that text.
    char text[64];
    tsutRToS(v, -1, -1, text);
    return setAngle(std::string(text));
}

Fw::Status TsFwBendTraits::setRadius(double v)
{
    char text[64];
    tsutRToS(v, -1, -1, text);
    return setRadius(std::string(text));
}

void TsFwBendTraits::setAxis(const DbRef<KlvxOpenProfile>& bendLine) { mInfo.rBendLine() = bendLine; }

// --- bend line and geometry -------------------------------------------------------------------

Fw::Status TsFwBendTraits::get(std::vector<position>& points) const
{
    return TsFwBendFeat::bendLinePoints(mInfo.bendLine().id(), points);
}

Fw::Status TsFwBendTraits::get(position& root, unit_vector& axis, unit_vector& direction, double& radius,
                               double& angle) const
{
    if (mInfo.bendLine().isNull())
        return kFailed;
    std::vector<position> p;
    if (get(p) != Fw::eOk || p.size() != 2)
        return kFailed;
    unit_vector normal;
    if (TsFwBendFeat::sketchNormal(mInfo.bendLine().id(), normal) != Fw::eOk)
        return kFailed;
    // The outputs are filled from here on, before the values are read, so they count only when eOk
    // is returned.
    axis = normalise(p[1] - p[0]);
    // The side of the bend is the cross product of axis and direction, so reversing the axis alone
    // moves the bend to the other side of the line.
    if (mInfo.isSet(FwBendInfo::kFlipWidth))
        axis = -axis;
    root = interpolate(0.5, p[0], p[1]);
    direction = mInfo.isSet(FwBendInfo::kFlipArc) ? -normal : normal;
    double a = 0, r = 0, w = 0;
    switch (currentCombination()) {
    case kAngleWidth:
        if (const Fw::Status st = get(a, kAngle); st != Fw::eOk)
            return st;
        if (const Fw::Status st = get(w, kWidth); st != Fw::eOk)
            return st;
        // The angle must be in radians before the division, since width = radius * angle. Angle 90
        // and width 3.1416 give 1.5708 and so radius 2.
        angle = a * kDegree;
        radius = w / angle;
        break;
    case kRadiusWidth:
        if (const Fw::Status st = get(r, kRadius); st != Fw::eOk)
            return st;
        if (const Fw::Status st = get(w, kWidth); st != Fw::eOk)
            return st;
        radius = r;
        // The same relation solved for the angle, already in radians: width 3.1416 over radius 2
        // is 1.5708, or 90 degrees.
        angle = w / radius;
        break;
    default:
        if (const Fw::Status st = get(r, kRadius); st != Fw::eOk)
            return st;
        if (const Fw::Status st = get(a, kAngle); st != Fw::eOk)
            return st;
        radius = r;
        angle = a * kDegree;
        break;
    }
    return Fw::eOk;
}
