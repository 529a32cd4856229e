// The polar feature array: its count and step, centre and turn, and record.
#include "feature/pattern/TsFwPolarFeatArray.h"

#include "acisutil/AcisGeomUtil.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPolarInstSched.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlane.h"
#include "params/TsFwParam.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

FW_DEFINE_DATABASE(TsFwPolarFeatArray, TsFwFeatureArray, "FWFEATPOLRARRAY")

namespace {
// Radians in one degree, pi / 180.
constexpr double kDegree = 0.017453292519943295;
// Database versions from which a file holds each later group of fields. dwgInFields compares
// against them and keeps its defaults for older files.
const TsFwVersion kAngleTypeFiled(2, 0, 0, 20);
const TsFwVersion kRotateFiled(2, 0, 0, 26);
const TsFwVersion kNormalChoiceFiled(2, 0, 0, 31);
} // namespace

TsFwPolarFeatArray::TsFwPolarFeatArray() = default;

TsFwPolarFeatArray::TsFwPolarFeatArray(const DbRef__TsFwPart& part) : TsFwFeatureArray(part) {}

TsFwPolarFeatArray::~TsFwPolarFeatArray() = default;

void TsFwPolarFeatArray::SetPolarArrayParam(const DbRef<TsFwParam>& count, PolarAngleType angleType,
                                            const DbRef<TsFwParam>& angle, const DbRef<TsFwWorkPointSketch>& centre,
                                            const DbRef<TsFwDatumAxis>& axis, bool rotate,
                                            const DbRef<TsFwWorkPointSketch>& reference,
                                            const DbRef<TsFwDatumOrientedPlane>& plane)
{
    // An object not yet in a database has a null id and can be filled in without being open for
    // write.
    if (!objectId().isNull())
        assertWriteEnabled();
    mCount = count;
    mAngleType = angleType;
    mAngle = angle;
    mCentre = centre;
    mAxis = axis;
    mRotate = rotate;
    mReference = reference;
    mPlane = plane;
    // Setting the parameters returns the direction choice to the oriented plane's own normal,
    // which matters for arrays read from old files, where the flag defaults to 1.
    mUseWorkPlaneNormal = 0;
}

void TsFwPolarFeatArray::GetPolarArrayParam(DbRef<TsFwParam>& count, PolarAngleType& angleType,
                                            DbRef<TsFwParam>& angle, DbRef<TsFwWorkPointSketch>& centre,
                                            DbRef<TsFwDatumAxis>& axis, bool& rotate,
                                            DbRef<TsFwWorkPointSketch>& reference,
                                            DbRef<TsFwDatumOrientedPlane>& plane) const
{
    count = mCount;
    angleType = static_cast<PolarAngleType>(mAngleType);
    angle = mAngle;
    centre = mCentre;
    axis = mAxis;
    rotate = mRotate;
    reference = mReference;
    plane = mPlane;
}

Fw::Status TsFwPolarFeatArray::count(int& n) const
{
    // The parameter yields a double; countOf turns it into the integer count or reports why it
    // cannot.
    double value = 0.0;
    if (const Fw::Status st = TsFwInstanceSchedule::valueOf(mCount, value); st != Fw::eOk)
        return st;
    return TsFwInstanceSchedule::countOf(value, n);
}

Fw::Status TsFwPolarFeatArray::stepAngle(double& degrees) const
{
    int n = 0;
    if (const Fw::Status st = count(n); st != Fw::eOk)
        return st;
    // A full circle ignores the angle parameter. The last instance must not fall on the first, so
    // the circle is divided by n: 6 instances give 60 degrees.
    if (mAngleType == kFullCircle) {
        degrees = n < 2 ? 0.0 : 360.0 / n;
        return Fw::eOk;
    }
    double angle = 0.0;
    if (const Fw::Status st = TsFwInstanceSchedule::valueOf(mAngle, angle); st != Fw::eOk)
        return st;
    // The angle spans from the first instance to the last, which leaves n - 1 gaps: 90 degrees
    // over 4 instances gives steps of 30. The test for n below 2 avoids dividing by zero. For
    // other types the parameter is the step itself.
    if (mAngleType == kWholeAngle)
        degrees = n < 2 ? 0.0 : angle / (n - 1);
    else
        degrees = angle;
    return Fw::eOk;
}

// Finds the line to turn about: the direction is a plane normal, and the centre is either the work
// point or the spot where the datum axis meets the plane. Both come from the current state of the
// referenced objects at each call, so nothing is cached. The outputs are complete only when eOk is
// returned.
Fw::Status TsFwPolarFeatArray::centreAndDirection(TsGePoint3d& centre, TsGeVector3d& direction) const
{
    DbRef<TsFwDatumOrientedPlane> oriented(mPlane.id(), TsDb::kForRead);
    if (!oriented.isOpen())
        return Fw::eGenericError;
    TsGePoint3d origin;
    TsGeVector3d x, y, z;
    oriented->getTransform().getCoordSystem(origin, x, y, z);
    plane sketchPlane(position(origin.x, origin.y, origin.z), unit_vector(z.x, z.y, z.z));
    unit_vector normal = sketchPlane.normal;
    // With the flag set, the datum plane replaces sketchPlane as a whole, so the axis intersection
    // below uses it too. Otherwise only the normal is taken from the oriented plane, and the
    // intersection keeps the plane built from its transform.
    if (mUseWorkPlaneNormal != 0) {
        DbRef<TsFwDatumPlane> work(oriented->rDatumPlane(), TsDb::kForRead);
        if (!work.isOpen() || !work->getPlane(sketchPlane))
            return Fw::eGenericError;
        normal = sketchPlane.normal;
    } else if (!oriented->getPlaneNormal(normal)) {
        return Fw::eGenericError;
    }
    direction.set(normal.x(), normal.y(), normal.z());
    // The work point wins over the axis when both are set; connectFeatureArray follows the same
    // order, and the two must agree.
    if (!mCentre.isNull()) {
        DbRef<TsFwWorkPointSketch> point(mCentre.id(), TsDb::kForRead);
        position at;
        if (!point.isOpen() || !point->getPoint(at))
            return Fw::eGenericError;
        centre.set(at.x(), at.y(), at.z());
        return Fw::eOk;
    }
    DbRef<TsFwDatumAxis> axis(mAxis.id(), TsDb::kForRead);
    straight line;
    if (!axis.isOpen() || !axis->getAxis(line))
        return Fw::eGenericError;
    position at;
    // The axis needs exactly one meeting point with the plane. A coincident or parallel axis
    // prints a message for the user, and any result other than kOk is passed on as the status.
    const int st = AcisGeomUtil::intersectionPoint(line, sketchPlane, at);
    if (st == AcisGeomUtil::kCoincident)
        tsutPrintf("%s", messageOrDefault("\nThe polar array axis is coincident with the array sketch plane.", 52, 6));
    else if (st == AcisGeomUtil::kNoIntersection)
        tsutPrintf("%s", messageOrDefault("\nThe polar array axis is parallel to the array sketch plane.", 52, 7));
    if (st != AcisGeomUtil::kOk)
        return Fw::Status(st);
    centre.set(at.x(), at.y(), at.z());
    return Fw::eOk;
}

// Here k is a double because displayDimensions also asks for positions halfway between instances,
// to place the dimension arc. With a step of 30 degrees, k = 2 turns by 60 and k = 0.5 by 15; k =
// 0 gives no turn.
Fw::Status TsFwPolarFeatArray::calcPatternTransform(double k, TsGeMatrix3d& out) const
{
    double step = 0.0;
    if (const Fw::Status st = stepAngle(step); st != Fw::eOk)
        return st;
    TsGePoint3d centre;
    TsGeVector3d direction;
    if (const Fw::Status st = centreAndDirection(centre, direction); st != Fw::eOk)
        return st;
    const TsGeMatrix3d turn = TsGeMatrix3d::rotation(step * k * kDegree, direction, centre);
    // The full turn goes in together with mRotate and the reference point, and the shared schedule
    // helper derives the final placement from them.
    return TsFwPolarInstSched::turnedOrMoved(turn, mRotate, mReference.id(), out);
}

Fw::Status TsFwPolarFeatArray::arrayInstanceTransform(std::uint32_t instance, TsGeMatrix3d& out) const
{
    return calcPatternTransform(static_cast<double>(instance), out);
}

Fw::Status TsFwPolarFeatArray::instanceOrder(std::vector<std::uint32_t>& out) const
{
    out.clear();
    int n = 0;
    if (const Fw::Status st = count(n); st != Fw::eOk)
        return st;
    Int32TsMeValSet independent;
    getIndependentInstances(independent);
    // Instance 0 is the base itself, so numbering starts at 1. Independent instances are left out:
    // a count of 4 with instance 2 independent gives 1 and 3.
    for (int k = 1; k < n; ++k)
        if (!independent.contains(k))
            out.push_back(static_cast<std::uint32_t>(k));
    return Fw::eOk;
}

int TsFwPolarFeatArray::nNumInstances() const
{
    std::vector<std::uint32_t> order;
    // Counts what instanceOrder lists, so the base and independent instances are not included. A
    // failure to read the count also gives 0, which callers cannot tell from an array with nothing
    // to place.
    return instanceOrder(order) == Fw::eOk ? static_cast<int>(order.size()) : 0;
}

int TsFwPolarFeatArray::getMinInstance() const
{
    Int32TsMeValSet used;
    getModifiedInstances(used);
    // An empty set is tested first because at(length - 1) would have no element to return.
    // Negative values are raised to 0.
    return used.isEmpty() ? 0 : std::max(0, used.at(used.length() - 1));
}

Fw::Status TsFwPolarFeatArray::connectFeatureArray()
{
    std::vector<TsDbObjectId> inputs{mCount.id(), mAngle.id()};
    // Only the input that centreAndDirection would use is connected, so an axis overridden by a
    // work point does not drive the array.
    if (!mCentre.isNull())
        inputs.push_back(mCentre.id());
    else if (!mAxis.isNull())
        inputs.push_back(mAxis.id());
    // The reference point plays a part only when the instances keep their orientation, so a
    // rotating array does not depend on it.
    if (!mRotate && !mReference.isNull())
        inputs.push_back(mReference.id());
    inputs.push_back(mPlane.id());
    // Stops at the first input that cannot be connected; those before it stay connected.
    for (const TsDbObjectId& input : inputs)
        if (const Fw::Status st = connectDepNode(DbRef__TsFwDepNode(input)); st != Fw::eOk)
            return st;
    return Fw::eOk;
}

Fw::Status TsFwPolarFeatArray::compute(const TsFwComputeContext& context)
{
    // The base class's compute must succeed before the instances are computed.
    if (const Fw::Status st = TsFwFeatureArray::compute(context); st != Fw::eOk)
        return st;
    return computeInstances();
}

int TsFwPolarFeatArray::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwFeatureArray::replicateFrom(source, resolver); st != 0)
        return st;
    const auto* from = TsFwPolarFeatArray::cast(&source);
    if (from == nullptr || resolver == nullptr)
        return TsMe::eFail;
    // Null references stay null and never reach the resolver, since a polar array normally has
    // only one of centre and axis.
    const auto map = [&](const TsDbObjectId& id) {
        return id.isNull() ? TsDbObjectId() : resolver->refNewInput(DbRef<TsMeDGrNode>(id)).id();
    };
    mCount = DbRef<TsFwParam>(map(from->mCount.id()));
    mAngleType = from->mAngleType;
    mAngle = DbRef<TsFwParam>(map(from->mAngle.id()));
    mCentre = DbRef<TsFwWorkPointSketch>(map(from->mCentre.id()));
    mAxis = DbRef<TsFwDatumAxis>(map(from->mAxis.id()));
    mRotate = from->mRotate;
    // Matches connectFeatureArray, which connects no reference for a rotating array, so the copy
    // gets none either.
    mReference = DbRef<TsFwWorkPointSketch>(from->mRotate ? TsDbObjectId() : map(from->mReference.id()));
    mPlane = DbRef<TsFwDatumOrientedPlane>(map(from->mPlane.id()));
    // The shown dimension and count text belong to the source, so the copy starts without names
    // for them.
    tdsNameClear(mCountText);
    tdsNameClear(mAngleDim);
    return 0;
}

Tsrn::ErrorStatus TsFwPolarFeatArray::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwFeatureArray::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Other kinds of filer get only the base class's fields. dwgInFields makes the same test, and
    // the two must change together.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // The order is fixed by existing files: fields added later stand at the end, so an old record
    // is a shorter prefix of a new one. A new field belongs after the last one, with its own
    // version test in dwgInFields.
    filer->writeSoftPointerId(mCount.id());
    filer->writeSoftPointerId(mAngle.id());
    filer->writeSoftPointerId(mCentre.id());
    filer->writeSoftPointerId(mPlane.id());
    filer->writeUInt8(mAngleType);
    filer->writeSoftPointerId(mAxis.id());
    filer->writeBoolean(mRotate ? 1 : 0);
    filer->writeSoftPointerId(mReference.id());
    filer->writeUInt8(mUseWorkPlaneNormal);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPolarFeatArray::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwFeatureArray::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    const bool file = kind == TsDb::kFileFiler;
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database());
    TsDbSoftPointerId count, angle, centre, plane, axis, reference;
    // Values for files that lack the later fields: the angle is taken as the step between
    // instances, the direction comes from the datum plane, and the instances rotate.
    std::uint8_t angleType = kLegacyStep, useWorkPlaneNormal = 1;
    std::int32_t rotate = 1;
    filer->readSoftPointerId(&count);
    filer->readSoftPointerId(&angle);
    filer->readSoftPointerId(&centre);
    filer->readSoftPointerId(&plane);
    if (!file || !(version < kAngleTypeFiled)) {
        filer->readUInt8(&angleType);
        filer->readSoftPointerId(&axis);
    }
    if (!file || !(version < kRotateFiled)) {
        filer->readBoolean(&rotate);
        filer->readSoftPointerId(&reference);
    }
    if (!file || !(version < kNormalChoiceFiled))
        filer->readUInt8(&useWorkPlaneNormal);
    // Everything is read into locals first, so a failed read or an angle type out of range leaves
    // this class's members as they were.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (angleType > kLegacyStep)
        return Tsrn::eInvalidInput;
    mCount = DbRef<TsFwParam>(count);
    mAngle = DbRef<TsFwParam>(angle);
    mCentre = DbRef<TsFwWorkPointSketch>(centre);
    mPlane = DbRef<TsFwDatumOrientedPlane>(plane);
    mAngleType = angleType;
    mAxis = DbRef<TsFwDatumAxis>(axis);
    mRotate = rotate != 0;
    mReference = DbRef<TsFwWorkPointSketch>(reference);
    mUseWorkPlaneNormal = useWorkPlaneNormal;
    // Undo can bring back a state whose displayed dimensions no longer apply, so their names are
    // dropped.
    if (kind == TsDb::kUndoFiler) {
        tdsNameClear(mCountText);
        tdsNameClear(mAngleDim);
    }
    return filer->filerStatus();
}

void TsFwPolarFeatArray::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    TsFwFeatureArray::scanRefs(set);
    for (const TsDbObjectId& id : {mCount.id(), mAngle.id(), mCentre.id(), mAxis.id(), mPlane.id()})
        set.add(id);
}

const char* TsFwPolarFeatArray::uiName() const { return messageOrDefault("PolarArray", 52, 5); }

TsMeDBString TsFwPolarFeatArray::userName() const { return TsMeDBString(messageOrDefault("Polar array", 52, 1)); }
