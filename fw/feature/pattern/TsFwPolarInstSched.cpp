/*
 * Works out where the instances of a circular or helical pattern go, giving each instance id from
 * 1 up to the count a transform about an axis. The count and angle parameters become a count and a
 * signed step in degrees, the axis comes from a work axis or a sketched work point, and
 * polarTransform combines them. The axial schedule builds on that result by adding a shift along
 * the same axis. Shared flag bits decide how the angle is read, where the axis comes from and
 * whether instances turn, so a reference and its flag must change together. Edits arrive as traits
 * objects through applyTraits.
 */
#include "feature/pattern/TsFwPolarInstSched.h"

#include "app/TsFwAppl.h"
#include "feature/FwDisconnectInput.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPatternTraits.h"
#include "feature/pattern/TsFwPolarInstSchedTraits.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumAxisCenter.h"
#include "feature/work/TsFwDatumAxisEllipticalFace.h"
#include "feature/work/TsFwDatumAxisTraits.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeContext.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>
#include <vmekcom/FwCustomFilters.h>

#include <climits>
#include <cmath>
#include <new>

FW_DEFINE_DATABASE(TsFwPolarInstSched, TsFwInstanceSchedule, "TSRNPOLRINSTSCHED");
FW_DEFINE_DATABASE(TsFwAxialInstSched, TsFwPolarInstSched, "TSRNAXILINSTSCHED");

namespace {
// Radians in one degree. Steps stay in degrees until polarTransform builds the rotation.
constexpr double kDegree = 0.017453292519943295;
constexpr unsigned kPolarName = 1996;
constexpr unsigned kAxialName = 1998;
constexpr unsigned kInstancesFormat = 2014;

// Guards the schedule's own fields on both the writing and the reading side. The two sides must
// use the same test, or a reader would expect fields that were not written.
bool fileOrUndo(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

void TsFwPolarInstSched::setParameters(const DbRef<TsFwParam>& count, const DbRef<TsFwParam>& angle)
{
    mCount = count;
    mAngle = angle;
}

// getAxisDirection tests this bit before the work point bit, so a work axis wins when both are
// set.
void TsFwPolarInstSched::setAxis(const DbRef<TsFwDatumAxis>& axis)
{
    mAxis = axis;
    setFlagBitOn(kAxisFromWorkAxis);
}

void TsFwPolarInstSched::setAxisWorkPoint(const DbRef<TsFwWorkPointSketch>& point)
{
    mAxisWorkPoint = point;
    setFlagBitOn(kAxisFromWorkPoint);
}

// Makes a datum axis from the face and adopts it as the work axis. `made` hands the new axis back
// so that the caller can connect it to the feature. On failure neither `made` nor the schedule's
// axis changes.
Fw::Status TsFwPolarInstSched::setAxisFromFace(const DbRef__TsFwPart& part, FACE* face, DbRef<TsFwDatumAxis>& made)
{
    TsFwDatumAxisTraits traits(part, 0);
    traits.setFaceForAxis(face);
    DbRef__TsFwDatumAxisCenter axis;
    const Fw::Status st = TsFwDatumAxisCenter::make(axis, traits);
    if (st != Fw::eOk)
        return st;
    made = DbRef<TsFwDatumAxis>(axis.id());
    setAxis(made);
    return Fw::eOk;
}

// Works as setAxisFromFace does, but from an edge: the new axis is adopted and handed back only
// when it could be made.
Fw::Status TsFwPolarInstSched::setAxisFromEdge(const DbRef__TsFwPart& part, EDGE* edge, DbRef<TsFwDatumAxis>& made)
{
    DbRef__TsFwDatumAxisEllipticalFace axis;
    const Fw::Status st = TsFwDatumAxisEllipticalFace::make(axis, part, edge, 1, 1);
    if (st != Fw::eOk)
        return st;
    made = DbRef<TsFwDatumAxis>(axis.id());
    setAxis(made);
    return Fw::eOk;
}

// The point decides the mode: a null point means instances turn, any other means they are only
// moved. This keeps kRotate off only while there is a point for turnedOrMoved to follow.
void TsFwPolarInstSched::setTranslationWorkPoint(const DbRef<TsFwWorkPointSketch>& point)
{
    mTranslationWorkPoint = point;
    if (point.isNull())
        setFlagBitOn(kRotate);
    else
        setFlagBitOff(kRotate);
}

// Folds an unreadable parameter and an unusable value into one false. Callers that need the status
// itself go through evaluateParameters.
bool TsFwPolarInstSched::count(int& n) const
{
    double v = 0.0;
    return valueOf(mCount, v) == Fw::eOk && countOf(v, n) == Fw::eOk;
}

// Gives the count and the signed angle between neighbours in degrees. Both outputs are written
// only on success, so a caller's values survive a failure.
Fw::Status TsFwPolarInstSched::evaluateParameters(int& count, double& angleStep) const
{
    double v = 0.0;
    int n = 0;
    Fw::Status st = valueOf(mCount, v);
    if (st == Fw::eOk)
        st = countOf(v, n);
    if (st != Fw::eOk)
        return st;
    double step = 0.0;
    // The angle parameter is not read here, and the reversed and total bits have no effect. A
    // count of 8 gives 45 degrees; a count of 0 gives a step of 0 instead of a division by zero.
    if (isFlagBitOn(kFullCircle)) {
        step = n > 0 ? 360.0 / n : 0.0;
    } else {
        if ((st = valueOf(mAngle, step)) != Fw::eOk)
            return st;
        if (isFlagBitOn(kAngleReversed))
            step = -step;
        // A total angle runs from the first to the last instance, so it is shared by n - 1 gaps:
        // 90 degrees over 4 instances gives 30. A single instance has no gap and keeps the angle
        // undivided, which does no harm because instance 1 is turned zero steps.
        if (isFlagBitOn(kAngleTotal))
            step = n <= 0 ? 0.0 : (n > 1 ? step / (n - 1) : step);
    }
    count = n;
    angleStep = step;
    return Fw::eOk;
}

int TsFwPolarInstSched::numberOfInstances(bool includeSuppressed) const
{
    int n = 0;
    // A count that cannot be read is answered as no instances, not as an error.
    if (!count(n))
        return 0;
    // Only suppressed ids of the schedule count: a damaged record may hold others.
    int left = n;
    // The comparison yields 0 or 1, so each id within 1 to n takes one away. With n = 6 and
    // suppressed ids 2 and 9 the result is 5.
    if (!includeSuppressed)
        for (std::int32_t v : suppressedIds().values())
            left -= v >= 1 && v <= n;
    // An id listed twice would be taken off twice, so the result is held at zero or above.
    return left > 0 ? left : 0;
}

// Runs the full evaluation for its status alone; the values are dropped.
Fw::Status TsFwPolarInstSched::checkParameters() const
{
    int n = 0;
    double step = 0.0;
    return evaluateParameters(n, step);
}

// Removes suppressed ids outside 1 to n and reports the drop in list length as both found and
// fixed.
int TsFwPolarInstSched::audit(TsMeAuditContext& context)
{
    int n = 0;
    // Without a count the valid range is unknown, so the suppressed ids are left as they are.
    if (!count(n))
        return 1;
    const int before = suppressedIds().length();
    removeInvalidInstIds(1, std::uint32_t(n));
    if (const int removed = before - suppressedIds().length(); removed > 0) {
        context.errorsFound(removed);
        context.errorsFixed(removed);
    }
    return 1;
}

// Ids start at 1, so the count is needed only when suppressed ids have to be skipped.
std::uint32_t TsFwPolarInstSched::firstInstId(bool includeSuppressed) const
{
    if (includeSuppressed)
        return 1;
    int n = 0;
    return count(n) ? firstInRange(1, std::uint32_t(n), false) : NullInstId;
}

std::uint32_t TsFwPolarInstSched::lastInstId(bool includeSuppressed) const
{
    int n = 0;
    return count(n) ? lastInRange(1, std::uint32_t(n), includeSuppressed) : NullInstId;
}

// Continues a walk begun with firstInstId; NullInstId ends it. With a count of 4, id 4 has no
// successor, and a null id passed in stays null.
std::uint32_t TsFwPolarInstSched::nextInstId(std::uint32_t id, bool includeSuppressed) const
{
    int n = 0;
    if (!count(n) || id == NullInstId || id + 1 > std::uint32_t(n))
        return NullInstId;
    return firstInRange(id + 1, std::uint32_t(n), includeSuppressed);
}

// Gives a point on the axis and a unit direction. The outputs are written only at the end, so they
// are untouched on failure. With neither axis source bit set there is no axis and the answer is an
// error.
Fw::Status TsFwPolarInstSched::getAxisDirection(TsGePoint3d& point, TsGeVector3d& dir) const
{
    TsGePoint3d p;
    TsGeVector3d d;
    if (isFlagBitOn(kAxisFromWorkAxis)) {
        DbRef<TsFwDatumAxis> axis(mAxis.id(), TsDb::kForRead);
        straight line;
        if (!axis.isOpen() || !axis->getAxis(line))
            return Fw::eGenericError;
        p.set(line.root_point.x(), line.root_point.y(), line.root_point.z());
        d.set(line.direction.x(), line.direction.y(), line.direction.z());
    } else if (isFlagBitOn(kAxisFromWorkPoint)) {
        DbRef<TsFwWorkPointSketch> wp(mAxisWorkPoint.id(), TsDb::kForRead);
        position at;
        if (!wp.isOpen() || !wp->getPoint(at))
            return Fw::eGenericError;
        // A point has no direction of its own, so the axis is the normal of the plane it is
        // sketched on, taken as the Z axis of that plane's coordinate system.
        DbRef<TsFwDatumOrientedPlane> plane(wp->sketchPlane(), TsDb::kForRead);
        if (!plane.isOpen())
            return Fw::eGenericError;
        TsGePoint3d origin;
        TsGeVector3d x, y;
        plane->getTransform().getCoordSystem(origin, x, y, d);
        p.set(at.x(), at.y(), at.z());
    } else {
        return Fw::eGenericError;
    }
    // A direction of almost no length cannot be normalized, so it is refused first. Callers rely
    // on the unit length: the axial schedule multiplies the direction by a distance.
    if (d.length() <= TsGeContext::gTol.equalVector())
        return Fw::eGenericError;
    d.normalize();
    point = p;
    // Flipping the axis reverses the sense of the turn and also the side to which an axial
    // schedule moves its instances. kAngleReversed changes only the turn.
    dir = isFlagBitOn(kAxisReversed) ? -d : d;
    return Fw::eOk;
}

// Also returns the axis point and direction, so that the axial schedule can shift along the same
// axis without finding it again.
Fw::Status TsFwPolarInstSched::polarTransform(std::uint32_t id, TsGeMatrix3d& xform, TsGePoint3d& point,
                                              TsGeVector3d& dir) const
{
    int n = 0;
    double step = 0.0;
    if (Fw::Status st = evaluateParameters(n, step); st != Fw::eOk)
        return st;
    // Id 0 has to be refused before the subtraction below, because the unsigned id would wrap
    // round to a huge value.
    if (id < 1 || id > std::uint32_t(n))
        return Fw::eGenericError;
    if (Fw::Status st = getAxisDirection(point, dir); st != Fw::eOk)
        return st;
    // Instance 1 is turned by nothing and stays on the base. With a step of 30 degrees, id 4 is
    // turned 3 steps, or 90 degrees.
    const TsGeMatrix3d turn = TsGeMatrix3d::rotation(double(id - 1) * step * kDegree, dir, point);
    return turnedOrMoved(turn, isFlagBitOn(kRotate), mTranslationWorkPoint.id(), xform);
}

// Uses only its arguments, no schedule state. In the moved case the orientation is kept: a work
// point at (10, 0, 0) turned 90 degrees about Z through the origin lands at (0, 10, 0), so the
// instance is shifted by (-10, 10, 0). A work point that cannot be opened or read is an error.
Fw::Status TsFwPolarInstSched::turnedOrMoved(const TsGeMatrix3d& turn, bool rotate, const TsDbObjectId& workPoint,
                                             TsGeMatrix3d& out)
{
    if (rotate) {
        out = turn;
        return Fw::eOk;
    }
    // Moved, not turned: the work point lands where the turn takes it.
    DbRef<TsFwWorkPointSketch> wp(workPoint, TsDb::kForRead);
    position at;
    if (!wp.isOpen() || !wp->getPoint(at))
        return Fw::eGenericError;
    const TsGePoint3d p(at.x(), at.y(), at.z());
    out = TsGeMatrix3d::translation(turn * p - p);
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSched::getInstTransform(std::uint32_t id, TsGeMatrix3d& xform) const
{
    TsGePoint3d point;
    TsGeVector3d dir;
    return polarTransform(id, xform, point, dir);
}

// Reports the count and angle parameters only, not the axis or the work points. Null ids are left
// out of the set.
void TsFwPolarInstSched::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    for (const TsDbObjectId& id : {mCount.id(), mAngle.id()})
        if (!id.isNull())
            set.add(id);
}

// A count and an angle do not depend on drawing scale, so there is nothing to mark. The axial
// schedule overrides this for its spacing, which is a length.
Tsrn::ErrorStatus TsFwPolarInstSched::setScaleFlag() { return Tsrn::eOk; }

// Returns null when memory runs out instead of throwing, so the caller has to test the result.
TsFwInstanceScheduleTraits* TsFwPolarInstSched::createDefaultTraits(TsFwPatternTraits* patternTraits) const
{
    return new (std::nothrow) TsFwPolarInstSchedTraits(patternTraits);
}

// The type is tested before anything is copied, so traits of another kind are refused unchanged.
Fw::Status TsFwPolarInstSched::getTraits(TsFwInstanceScheduleTraits& traits, int flag) const
{
    auto* polar = dynamic_cast<TsFwPolarInstSchedTraits*>(&traits);
    if (polar == nullptr)
        return Fw::eGenericError;
    TsFwInstanceSchedule::getTraits(traits, flag);
    polar->setFromSchedule(mCount, mAngle, mAxis, mAxisWorkPoint, mTranslationWorkPoint);
    return Fw::eOk;
}

// Takes the axis from the first source bit found in the traits, in the order face, edge, work
// axis, work point. A face or edge leads to a new datum axis in the feature's part; an existing
// axis or point is connected to the feature first and stored only if that succeeds.
Fw::Status TsFwPolarInstSched::setAxisDirection(const TsFwPolarInstSchedTraits& traits, TsFwPatternFeat& feature)
{
    DbRef<TsFwDatumAxis> made;
    Fw::Status st = Fw::eOk;
    if (traits.isFlagBitOn(kAxisFromFace)) {
        FACE* face = traits.axisFace();
        if (face == nullptr)
            return Fw::eGenericError;
        st = setAxisFromFace(feature.part(), face, made);
    } else if (traits.isFlagBitOn(kAxisFromEdge)) {
        EDGE* edge = traits.axisEdge();
        if (edge == nullptr)
            return Fw::eGenericError;
        st = setAxisFromEdge(feature.part(), edge, made);
    } else if (traits.isFlagBitOn(kAxisFromWorkAxis)) {
        // A schedule that already runs on a work axis accepts the same axis again as nothing to do
        // and refuses a different one.
        if (isFlagBitOn(kAxisFromWorkAxis))
            return mAxis.id() == traits.axisDatumAxis().id() ? Fw::eOk : Fw::eGenericError;
        if ((st = feature.connectDepNode(DbRef__TsFwDepNode(traits.axisDatumAxis().id()), true)) != Fw::eOk)
            return st;
        setAxis(traits.axisDatumAxis());
        return Fw::eOk;
    } else if (traits.isFlagBitOn(kAxisFromWorkPoint)) {
        if ((st = feature.connectDepNode(DbRef__TsFwDepNode(traits.axisWorkPoint().id()), true)) != Fw::eOk)
            return st;
        mAxisWorkPoint = traits.axisWorkPoint();
        setFlagBitOn(kAxisFromWorkPoint);
        return Fw::eOk;
    } else {
        return Fw::eGenericError;
    }
    if (st != Fw::eOk)
        return st;
    // The new axis is already stored by setAxisFromFace or setAxisFromEdge; what remains is to
    // make the feature depend on it.
    return feature.connectDepNode(DbRef__TsFwDepNode(made.id()), true);
}

// Applies the edit in order: parameters, turn or move, axis, flags, suppressed ids. Nothing is
// rolled back, so a step that returns early leaves the earlier ones in force.
Fw::Status TsFwPolarInstSched::applyTraits(TsFwPatternTraits* patternTraits, bool)
{
    const auto* traits = patternTraits != nullptr
                             ? dynamic_cast<const TsFwPolarInstSchedTraits*>(patternTraits->scheduleTraits())
                             : nullptr;
    std::unique_ptr<TsMeWriteAccess> access;
    TsFwPatternFeat* feature = beginApplyTraits(patternTraits, traits, access);
    if (feature == nullptr)
        return Fw::eGenericError;
    if (Fw::Status st = feature->setParameter(traits->numInstances(), mCount); st != Fw::eOk)
        return st;
    if (Fw::Status st = feature->setParameter(traits->angle(), mAngle); st != Fw::eOk)
        return st;
    // Three changes need work: from turning to moving, from moving to turning, and moving by a
    // different point. When the mode and the point are unchanged, the dependencies are left alone.
    const bool rotates = isFlagBitOn(kRotate), traitsRotate = traits->isFlagBitOn(kRotate);
    if (rotates && !traitsRotate) {
        mTranslationWorkPoint = traits->translationWorkPoint();
        if (Fw::Status st = feature->connectDepNode(DbRef__TsFwDepNode(mTranslationWorkPoint.id()), true);
            st != Fw::eOk)
            return st;
        setFlagBitOff(kRotate);
    } else if (!rotates && traitsRotate) {
        // The old point is released while its id is still held; clearing the member first would
        // lose it.
        if (!mTranslationWorkPoint.isNull())
            FwFeature::disconnectAndErase(*feature, DbRef<TsMeDGrNode>(mTranslationWorkPoint.id()), 0);
        mTranslationWorkPoint = {};
        setFlagBitOn(kRotate);
    } else if (!rotates && traits->translationWorkPoint().id() != mTranslationWorkPoint.id()) {
        // The old point is let go before the new one takes its place, since both use the same
        // member.
        if (!mTranslationWorkPoint.isNull())
            FwFeature::disconnectAndErase(*feature, DbRef<TsMeDGrNode>(mTranslationWorkPoint.id()), 0);
        mTranslationWorkPoint = traits->translationWorkPoint();
        if (Fw::Status st = feature->connectDepNode(DbRef__TsFwDepNode(mTranslationWorkPoint.id()), true);
            st != Fw::eOk)
            return st;
    }
    // An axis that fails is answered after the flags and suppressed ids are taken.
    const Fw::Status axis = setAxisDirection(*traits, *feature);
    // These bits are copied as they stand. kRotate and the axis source bits are not in the list
    // because they were set above, together with the references they describe.
    for (std::uint32_t bit : {kAxisReversed, kAngleReversed, kAngleTotal, kAngleIsStep, kFullCircle}) {
        if (traits->isFlagBitOn(bit))
            setFlagBitOn(bit);
        else
            setFlagBitOff(bit);
    }
    int n = 0;
    // A smaller count makes some suppressed ids meaningless: going from 8 to 5 drops ids 6 to 8.
    if (traits->count(n) != Fw::eOk)
        return Fw::eGenericError;
    removeInvalidInstIds(1, std::uint32_t(n));
    return axis;
}

// Names only the work points now in use: the axis point when the axis comes from it, and the
// translation point when instances are moved. A reference left over from another mode is not
// reported.
Fw::Status TsFwPolarInstSched::getConsumedSketch(DbRefTsMeValArray<TsFwFeature>& sketches) const
{
    if (isFlagBitOn(kAxisFromWorkPoint) && !mAxisWorkPoint.isNull())
        sketches.append(mAxisWorkPoint.id());
    if (!isFlagBitOn(kRotate) && !mTranslationWorkPoint.isNull())
        sketches.append(mTranslationWorkPoint.id());
    return Fw::eOk;
}

// The base fields come first, then the five references. Their order is the record layout, so it
// must match dwgInFields exactly.
Tsrn::ErrorStatus TsFwPolarInstSched::dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* db) const
{
    if (Tsrn::ErrorStatus es = TsFwInstanceSchedule::dwgOutFields(filer, db); es != Tsrn::eOk)
        return es;
    if (fileOrUndo(filer)) {
        mCount.dwgOutFields(filer, 0);
        mAngle.dwgOutFields(filer, 0);
        mAxis.dwgOutFields(filer, 0);
        mAxisWorkPoint.dwgOutFields(filer, 0);
        mTranslationWorkPoint.dwgOutFields(filer, 0);
    }
    return filer->filerStatus();
}

// Reads in the order dwgOutFields writes. A failure in the base fields stops here, before the
// schedule's own references are touched.
Tsrn::ErrorStatus TsFwPolarInstSched::dwgInFields(TsDbDwgFiler* filer, TsDbDatabase* db)
{
    if (Tsrn::ErrorStatus es = TsFwInstanceSchedule::dwgInFields(filer, db); es != Tsrn::eOk)
        return es;
    if (fileOrUndo(filer)) {
        mCount.dwgInFields(filer, 0);
        mAngle.dwgInFields(filer, 0);
        mAxis.dwgInFields(filer, 0);
        mAxisWorkPoint.dwgInFields(filer, 0);
        mTranslationWorkPoint.dwgInFields(filer, 0);
    }
    return filer->filerStatus();
}

// Maps each reference of the source to its counterpart in this copy. The chain stops at the first
// reference that fails, leaving the later ones unmapped. Zero means success.
int TsFwPolarInstSched::replicateNode(DGrNodeResolveDb* resolver, const TsFwInstanceSchedule* source)
{
    if (int st = TsFwInstanceSchedule::replicateNode(resolver, source); st != 0)
        return st;
    const auto* from = dynamic_cast<const TsFwPolarInstSched*>(source);
    if (from == nullptr)
        return kReplicateFailed;
    const bool ok = mapRef(resolver, from->mCount, mCount, true) && mapRef(resolver, from->mAngle, mAngle, true) &&
                    mapRef(resolver, from->mAxis, mAxis, false) &&
                    mapRef(resolver, from->mAxisWorkPoint, mAxisWorkPoint, false) &&
                    mapRef(resolver, from->mTranslationWorkPoint, mTranslationWorkPoint, false);
    return ok ? 0 : kReplicateFailed;
}

TsMeDBString TsFwPolarInstSched::userName() const { return TsMeDBString(TsFwAppl::getMessage(kPolarName).c_str()); }

const char* TsFwPolarInstSched::uiName() const
{
    // The static string keeps the returned pointer valid after the call; the message is looked up
    // once, on first use.
    static const std::string name = TsFwAppl::getMessage(kPolarName);
    return name.c_str();
}

unsigned long TsFwPolarInstSched::customFilter() const { return FW_POLAR_PATTERN_FEAT; }

// Prints only the count, but an angle that fails to evaluate also keeps the line from being
// printed.
void TsFwPolarInstSched::list() const
{
    int n = 0;
    double step = 0.0;
    if (evaluateParameters(n, step) != Fw::eOk)
        return;
    tsutPrintf(TsFwAppl::getMessage(kInstancesFormat).c_str(), n);
}

// With kFullCircle on, the angle parameter is read as a number of turns from the first to the last
// instance, unlike the polar schedule, which ignores it. Two turns over 5 instances give 2 * 360 /
// 4 = 180 degrees a step. Without the bit the polar reading applies.
Fw::Status TsFwAxialInstSched::evaluateParameters(int& count, double& angleStep) const
{
    if (!isFlagBitOn(kFullCircle))
        return TsFwPolarInstSched::evaluateParameters(count, angleStep);
    int n = 0;
    // count() answers only true or false, so the parameter is read again to recover its own
    // status. If it reads well, the value was not a usable count and the generic error is given.
    if (!TsFwPolarInstSched::count(n)) {
        double v = 0.0;
        const Fw::Status st = valueOf(rCount(), v);
        return st != Fw::eOk ? st : Fw::eGenericError;
    }
    double turns = 0.0;
    if (Fw::Status st = valueOf(rAngle(), turns); st != Fw::eOk)
        return st;
    if (isFlagBitOn(kAngleReversed))
        turns = -turns;
    count = n;
    angleStep = n <= 1 ? 0.0 : turns * 360.0 / (n - 1);
    return Fw::eOk;
}

// Gives the distance between neighbours along the axis. A total spacing is shared by n - 1 gaps,
// so 30 over 4 instances gives 10, and one instance or none gives 0. The count is read only for a
// total spacing.
Fw::Status TsFwAxialInstSched::getAxialStep(double& step) const
{
    double v = 0.0;
    if (Fw::Status st = valueOf(mAxialSpacing, v); st != Fw::eOk)
        return st;
    if (isFlagBitOn(kAxialSpacingTotal)) {
        int n = 0;
        if (!count(n))
            return Fw::eGenericError;
        v = n <= 1 ? 0.0 : v / (n - 1);
    }
    step = v;
    return Fw::eOk;
}

Fw::Status TsFwAxialInstSched::getInstTransform(std::uint32_t id, TsGeMatrix3d& xform) const
{
    TsGeMatrix3d turn;
    TsGePoint3d point;
    TsGeVector3d dir;
    if (Fw::Status st = polarTransform(id, turn, point, dir); st != Fw::eOk)
        return st;
    double step = 0.0;
    if (Fw::Status st = getAxialStep(step); st != Fw::eOk)
        return st;
    // The turn is applied first, then the shift along the axis. With a spacing of 5, id 3 moves 10
    // along the unit direction. polarTransform has already refused id 0, so the subtraction cannot
    // wrap.
    xform = TsGeMatrix3d::translation(double(id - 1) * step * dir) * turn;
    return Fw::eOk;
}

void TsFwAxialInstSched::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    TsFwPolarInstSched::scanRefs(set);
    if (!mAxialSpacing.isNull())
        set.add(mAxialSpacing.id());
}

// Passes the mark on to the spacing parameter, which must be opened for writing. One that cannot
// be opened is skipped and the answer is still eOk.
Tsrn::ErrorStatus TsFwAxialInstSched::setScaleFlag()
{
    DbRef<TsFwParam> p(mAxialSpacing.id(), TsDb::kForWrite);
    if (p.isOpen())
        p->setScaleFlag(1);
    return Tsrn::eOk;
}

TsFwInstanceScheduleTraits* TsFwAxialInstSched::createDefaultTraits(TsFwPatternTraits* patternTraits) const
{
    return new (std::nothrow) TsFwAxialInstSchedTraits(patternTraits);
}

Fw::Status TsFwAxialInstSched::getTraits(TsFwInstanceScheduleTraits& traits, int flag) const
{
    auto* axial = dynamic_cast<TsFwAxialInstSchedTraits*>(&traits);
    // Besides the cast, the exact class is required, so traits of a class derived further are
    // refused too.
    if (axial == nullptr || axial->isA() != TsFwAxialInstSchedTraits::desc())
        return Fw::eGenericError;
    TsFwPolarInstSched::getTraits(traits, flag);
    axial->setAxialSpacingFromSchedule(mAxialSpacing);
    return Fw::eOk;
}

// The polar part goes first. It returns an axis failure after taking its own flags and ids, and in
// that case the spacing is not applied.
Fw::Status TsFwAxialInstSched::applyTraits(TsFwPatternTraits* patternTraits, bool flag)
{
    if (Fw::Status st = TsFwPolarInstSched::applyTraits(patternTraits, flag); st != Fw::eOk)
        return st;
    const auto* traits = dynamic_cast<const TsFwAxialInstSchedTraits*>(patternTraits->scheduleTraits());
    // The write access held by the polar part ended when that call returned, so it is asked for
    // again here.
    std::unique_ptr<TsMeWriteAccess> access;
    TsFwPatternFeat* feature = beginApplyTraits(patternTraits, traits, access);
    if (feature == nullptr)
        return Fw::eGenericError;
    if (Fw::Status st = feature->setParameter(traits->axialSpacing(), mAxialSpacing); st != Fw::eOk)
        return st;
    if (traits->isFlagBitOn(kAxialSpacingTotal))
        setFlagBitOn(kAxialSpacingTotal);
    else
        setFlagBitOff(kAxialSpacingTotal);
    return Fw::eOk;
}

// The spacing follows the polar fields in the record, and dwgInFields has to read it from the same
// place.
Tsrn::ErrorStatus TsFwAxialInstSched::dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* db) const
{
    if (Tsrn::ErrorStatus es = TsFwPolarInstSched::dwgOutFields(filer, db); es != Tsrn::eOk)
        return es;
    if (fileOrUndo(filer))
        mAxialSpacing.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwAxialInstSched::dwgInFields(TsDbDwgFiler* filer, TsDbDatabase* db)
{
    if (Tsrn::ErrorStatus es = TsFwPolarInstSched::dwgInFields(filer, db); es != Tsrn::eOk)
        return es;
    if (fileOrUndo(filer))
        mAxialSpacing.dwgInFields(filer, 0);
    return filer->filerStatus();
}

// The polar references are mapped first; the source must also be an axial schedule, since a polar
// one has no spacing to map.
int TsFwAxialInstSched::replicateNode(DGrNodeResolveDb* resolver, const TsFwInstanceSchedule* source)
{
    if (int st = TsFwPolarInstSched::replicateNode(resolver, source); st != 0)
        return st;
    const auto* from = dynamic_cast<const TsFwAxialInstSched*>(source);
    if (from == nullptr)
        return kReplicateFailed;
    return mapRef(resolver, from->mAxialSpacing, mAxialSpacing, true) ? 0 : kReplicateFailed;
}

TsMeDBString TsFwAxialInstSched::userName() const { return TsMeDBString(TsFwAppl::getMessage(kAxialName).c_str()); }

const char* TsFwAxialInstSched::uiName() const
{
    static const std::string name = TsFwAppl::getMessage(kAxialName);
    return name.c_str();
}

unsigned long TsFwAxialInstSched::customFilter() const { return FW_AXIAL_PATTERN_FEAT; }
