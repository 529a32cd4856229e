/*
 * Holds the editable texts, references and flag bits of polar and axial patterns, and computes
 * from them the axis, the angle and axial steps, and one transform per instance. The setters store
 * a value and set the flag bits that decide how it is read; the axis and step methods branch on
 * those bits, so a stored axis has no effect until its bit is on. getInstIdsAndTransf ties these
 * together: axis first, then angle step, axial step and count, then a loop over the ids. The axial
 * class overrides the two step methods and leaves that loop as it is. Expressions are evaluated on
 * each call, so nothing computed is cached.
 */
#include "feature/pattern/TsFwPolarInstSchedTraits.h"

#include "depid/TsFwEdgeId.h"
#include "depid/TsFwFaceId.h"
#include "feature/FwPartRead.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPolarInstSched.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumAxisEllipticalFace.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsge/TsGeContext.h>

#include <cmath>

FW_DEFINE_CONSTRUCTIBLE(TsFwPolarInstSchedTraits, TsFwInstanceScheduleTraits)
FW_DEFINE_CONSTRUCTIBLE(TsFwAxialInstSchedTraits, TsFwPolarInstSchedTraits)

namespace {
// Radians in one degree. Steps stay in degrees throughout and are converted where the rotation
// matrix is built.
constexpr double kDegree = 0.017453292519943295;

TsGePoint3d toGe(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d toGe(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }
} // namespace

TsFwPolarInstSchedTraits::TsFwPolarInstSchedTraits(TsFwFeatureTraits* patternTraits)
    : TsFwInstanceScheduleTraits(patternTraits)
{
    setDefaults();
}

TsFwPolarInstSchedTraits::TsFwPolarInstSchedTraits(TsFwInstanceScheduleTraits* previous)
    : TsFwInstanceScheduleTraits(previous)
{
    setDefaults();
}

// Adds its bits to those the base constructor left, rather than replacing them. No axis bit is set
// here, and getAxisDirection fails while none is on.
void TsFwPolarInstSchedTraits::setDefaults()
{
    mAngle = "360";
    mCount = "2";
    setBitFlags(bitFlags() | kFullCircle | kRotate);
}

TsFwPolarInstSchedTraits::TsFwPolarInstSchedTraits(const TsFwPolarInstSchedTraits& other)
    : TsFwInstanceScheduleTraits(other)
{
    *this = other;
}

// Written out because the picked edge and face are held by unique_ptr, which cannot be copied
// member by member. A new member must be added here and, if copies should carry it, in makeCopy
// too.
TsFwPolarInstSchedTraits& TsFwPolarInstSchedTraits::operator=(const TsFwPolarInstSchedTraits& other)
{
    if (this == &other)
        return *this;
    TsFwInstanceScheduleTraits::operator=(other);
    mAngle = other.mAngle;
    mAngleParam = other.mAngleParam;
    mCount = other.mCount;
    mCountParam = other.mCountParam;
    mAxis = other.mAxis;
    mAxisWorkPoint = other.mAxisWorkPoint;
    // Gives this object its own copy of the name, since both objects delete theirs. With no pick
    // in the other, an earlier pick here is dropped.
    mAxisEdge.reset(other.mAxisEdge ? new TsFwEdgeId(*other.mAxisEdge) : nullptr);
    mAxisFace.reset(other.mAxisFace ? new TsFwFaceId(*other.mAxisFace) : nullptr);
    mTranslationWorkPoint = other.mTranslationWorkPoint;
    return *this;
}

// Defined here rather than in the header, because deleting the edge and face ids needs their
// complete types and the header only declares them.
TsFwPolarInstSchedTraits::~TsFwPolarInstSchedTraits() = default;

std::string TsFwPolarInstSchedTraits::angle() const { return isFlagBitOn(kFullCircle) ? "360" : mAngle; }

// Looks the name up again on each call. Use the pointer at once and do not store it, as a
// recompute of the body can end its life.
EDGE* TsFwPolarInstSchedTraits::axisEdge() const
{
    EDGE* edge = nullptr;
    return mAxisEdge != nullptr && mAxisEdge->getTarget(edge, 0) == Fw::eOk ? edge : nullptr;
}

FACE* TsFwPolarInstSchedTraits::axisFace() const
{
    FACE* face = nullptr;
    return mAxisFace != nullptr && mAxisFace->getTarget(face, 0) == Fw::eOk ? face : nullptr;
}

Fw::Status TsFwPolarInstSchedTraits::setNumInstances(const std::string& text)
{
    setTraitsIsDirty(true);
    mCount = text;
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::setAngle(const std::string& text)
{
    setTraitsIsDirty(true);
    mAngle = text;
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::setAxisEdge(EDGE* edge)
{
    if (Fw::Status st = isValidAxisEdge(edge); st != Fw::eOk)
        return st;
    // The part is needed because the name is recorded against the id of the part's body; without a
    // readable part the pick fails and the earlier axis stays.
    FwPartRead p(part().id());
    if (!p)
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    // A kernel edge does not outlive a recompute of the body: keep its name.
    mAxisEdge = std::make_unique<TsFwEdgeId>(DbRef__TsFwBodyId(p->bodyId()), edge);
    // The old source bit must go before the new one is set. getAxisDirection takes the first bit
    // it finds on, so a leftover edge bit would win over a face, work point or work axis chosen
    // later.
    clearAxisFlags();
    setFlagBitOn(kAxisFromEdge);
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::setAxisFace(FACE* face)
{
    if (Fw::Status st = isValidAxisFace(face); st != Fw::eOk)
        return st;
    FwPartRead p(part().id());
    if (!p)
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    mAxisFace = std::make_unique<TsFwFaceId>(DbRef__TsFwBodyId(p->bodyId()), face);
    clearAxisFlags();
    setFlagBitOn(kAxisFromFace);
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::setAxisWorkPoint(const DbRef<TsFwWorkPointSketch>& point)
{
    setTraitsIsDirty(true);
    mAxisWorkPoint = point;
    clearAxisFlags();
    setFlagBitOn(kAxisFromWorkPoint);
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::setAxisDatumAxis(const DbRef<TsFwDatumAxis>& axis)
{
    setTraitsIsDirty(true);
    mAxis = axis;
    clearAxisFlags();
    setFlagBitOn(kAxisFromWorkAxis);
    return Fw::eOk;
}

// The rotate bit goes off even for a null point, unlike the schedule's setter of the same name,
// where a null point turns rotation on.
Fw::Status TsFwPolarInstSchedTraits::setTranslationWorkPoint(const DbRef<TsFwWorkPointSketch>& point)
{
    setTraitsIsDirty(true);
    mTranslationWorkPoint = point;
    setFlagBitOff(kRotate);
    return Fw::eOk;
}

// Clears the bits alone; the stored edge, face, work point and work axis stay in their members,
// unused by getAxisDirection until their bit is set again.
void TsFwPolarInstSchedTraits::clearAxisFlags()
{
    setFlagBitOff(kAxisFromEdge);
    setFlagBitOff(kAxisFromFace);
    setFlagBitOff(kAxisFromWorkPoint);
    setFlagBitOff(kAxisFromWorkAxis);
}

// Flag bits are not touched here, so the axis references take effect through whatever axis bit is
// set separately.
void TsFwPolarInstSchedTraits::setFromSchedule(const DbRef<TsFwParam>& count, const DbRef<TsFwParam>& angle,
                                               const DbRef<TsFwDatumAxis>& axis,
                                               const DbRef<TsFwWorkPointSketch>& axisPoint,
                                               const DbRef<TsFwWorkPointSketch>& translation)
{
    // A parameter that cannot be opened leaves the text as it was, so the default or earlier
    // expression remains, while its reference is still taken over.
    const auto text = [](const DbRef<TsFwParam>& ref, std::string& out) {
        DbRef<TsFwParam> p(ref.id(), TsDb::kForRead);
        if (p.isOpen())
            out = p->valueString();
    };
    text(count, mCount);
    mCountParam = count;
    text(angle, mAngle);
    mAngleParam = angle;
    mAxis = axis;
    mAxisWorkPoint = axisPoint;
    mTranslationWorkPoint = translation;
}

Fw::Status TsFwPolarInstSchedTraits::isValidAxisEdge(EDGE* edge) const
{
    straight line;
    FACE* face = nullptr;
    return edge != nullptr && TsFwDatumAxisEllipticalFace::getAxisFromEdge(edge, line, face) == Fw::eOk
               ? Fw::eOk
               : Fw::eGenericError;
}

Fw::Status TsFwPolarInstSchedTraits::isValidAxisFace(FACE* face) const
{
    straight line;
    return getAxisFromFace(face, line);
}

// The axis runs through this point, and a point on the axis stays put under any turn. Using it as
// the translation point too would give every instance a zero move, so the two must differ.
Fw::Status TsFwPolarInstSchedTraits::isValidAxisWorkPoint(const DbRef<TsFwWorkPointSketch>& point) const
{
    return point.id() == mTranslationWorkPoint.id() ? Fw::eGenericError : Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::isValidTranslationWorkPoint(const DbRef<TsFwWorkPointSketch>& point) const
{
    return point.id() == mAxisWorkPoint.id() ? Fw::eGenericError : Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::getAxisFromFace(FACE* face, straight& line)
{
    // getAxisDirection passes the result of axisFace straight in, so the null test here also
    // covers a picked face that is no longer found.
    if (face == nullptr || face->geometry() == nullptr)
        return Fw::eGenericError;
    const surface& s = face->geometry()->equation();
    // The kernel describes a cylinder as a cone with no taper, so this branch serves both.
    if (s.type() == cone_type) {
        const auto& c = static_cast<const cone&>(s);
        line = straight(c.base.centre, c.base.normal);
        return Fw::eOk;
    }
    if (s.type() == torus_type) {
        const auto& t = static_cast<const torus&>(s);
        line = straight(t.centre, t.normal);
        return Fw::eOk;
    }
    return Fw::eGenericError;
}

// The outputs are written only on success. The direction leaves with unit length, which the axial
// shift and getAxisPoints rely on to measure distances along it.
Fw::Status TsFwPolarInstSchedTraits::getAxisDirection(TsGePoint3d& point, TsGeVector3d& dir) const
{
    straight line;
    TsGePoint3d p;
    TsGeVector3d d;
    if (isFlagBitOn(kAxisFromEdge)) {
        FACE* face = nullptr;
        EDGE* edge = axisEdge();
        if (edge == nullptr)
            return Fw::eGenericError;
        if (Fw::Status st = TsFwDatumAxisEllipticalFace::getAxisFromEdge(edge, line, face); st != Fw::eOk)
            return st;
        p = toGe(line.root_point);
        d = toGe(line.direction);
    } else if (isFlagBitOn(kAxisFromFace)) {
        if (Fw::Status st = getAxisFromFace(axisFace(), line); st != Fw::eOk)
            return st;
        p = toGe(line.root_point);
        d = toGe(line.direction);
    } else if (isFlagBitOn(kAxisFromWorkPoint)) {
        DbRef<TsFwWorkPointSketch> wp(mAxisWorkPoint.id(), TsDb::kForRead);
        position at;
        if (!wp.isOpen() || !wp->getPoint(at))
            return Fw::eGenericError;
        // The work point gives only a position; the direction is the z axis of its sketch plane,
        // which getCoordSystem writes into d.
        DbRef<TsFwDatumOrientedPlane> plane(wp->sketchPlane(), TsDb::kForRead);
        if (!plane.isOpen())
            return Fw::eGenericError;
        TsGePoint3d origin;
        TsGeVector3d x, y;
        plane->getTransform().getCoordSystem(origin, x, y, d);
        p = toGe(at);
    } else if (isFlagBitOn(kAxisFromWorkAxis)) {
        DbRef<TsFwDatumAxis> axis(mAxis.id(), TsDb::kForRead);
        if (!axis.isOpen() || !axis->getAxis(line))
            return Fw::eGenericError;
        p = toGe(line.root_point);
        d = toGe(line.direction);
    } else {
        return Fw::eGenericError;
    }
    // A direction of no length cannot be normalized and would give a meaningless axis, so it is
    // refused first. Reversal comes last and so applies alike to every axis source.
    if (d.length() <= TsGeContext::gTol.equalVector())
        return Fw::eGenericError;
    d.normalize();
    point = p;
    dir = isFlagBitOn(kAxisReversed) ? -d : d;
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::count(int& n, std::string* refusal) const
{
    double v = 0.0;
    if (TsFwInstanceSchedule::evaluateText(mCount, v) != Fw::eOk) {
        if (refusal != nullptr)
            *refusal = "the count does not evaluate";
        return Fw::eGenericError;
    }
    return TsFwInstanceSchedule::countOf(v, n, refusal);
}

// The bits are tested in order: step, full circle, total. The angle text must evaluate even for a
// full circle, which then does not use its value.
Fw::Status TsFwPolarInstSchedTraits::getAngleStep(double& step) const
{
    double angle = 0.0;
    if (TsFwInstanceSchedule::evaluateText(mAngle, angle) != Fw::eOk)
        return Fw::eGenericError;
    if (isFlagBitOn(kAngleReversed))
        angle = -angle;
    // Returns before the count is read, so a per-instance angle does not depend on the count.
    if (isFlagBitOn(kAngleIsStep)) {
        step = angle;
        return Fw::eOk;
    }
    double n = 0.0;
    if (TsFwInstanceSchedule::evaluateText(mCount, n) != Fw::eOk || n == 0.0)
        return Fw::eGenericError;
    // Divides by the count, not by the gaps, so that the last instance does not land on the first:
    // 6 instances give 60 degrees and the last stands at 300.
    if (isFlagBitOn(kFullCircle)) {
        step = 360.0 / n;
        return Fw::eOk;
    }
    if (!isFlagBitOn(kAngleTotal) || n != std::floor(n))
        return Fw::eGenericError;
    // A total angle spans the gaps between instances: 90 degrees over 4 instances gives 30. One
    // instance has no gap, and the separate case avoids dividing by zero.
    step = n > 1.0 ? angle / (n - 1.0) : (n == 1.0 ? angle : 0.0);
    return Fw::eOk;
}

// Everything that can fail comes before the lists are cleared, so a failure leaves the caller's
// lists as they were. On success the two lists run in parallel, entry for entry.
Fw::Status TsFwPolarInstSchedTraits::getInstIdsAndTransf(std::vector<std::uint32_t>& ids,
                                                         std::vector<TsGeMatrix3d>& transforms,
                                                         bool includeSuppressed) const
{
    TsGePoint3d point;
    TsGeVector3d dir;
    double step = 0.0, axial = 0.0;
    if (Fw::Status st = getAxisDirection(point, dir); st != Fw::eOk)
        return st;
    if (Fw::Status st = getAngleStep(step); st != Fw::eOk)
        return st;
    if (Fw::Status st = getAxialStep(axial); st != Fw::eOk)
        return st;
    double n = 0.0;
    if (TsFwInstanceSchedule::evaluateText(mCount, n) != Fw::eOk)
        return Fw::eGenericError;
    // Ids pack into 16 bits in every kind; no preview of more instances than a schedule takes.
    if (n > TsFwInstanceSchedule::kMaxCount)
        return Fw::eGenericError;
    TsGePoint3d moved;
    if (!isFlagBitOn(kRotate)) {
        DbRef<TsFwWorkPointSketch> wp(mTranslationWorkPoint.id(), TsDb::kForRead);
        position at;
        if (!wp.isOpen() || !wp->getPoint(at))
            return Fw::eGenericError;
        moved = toGe(at);
    }
    ids.clear();
    transforms.clear();
    // A count of zero or less succeeds with empty lists if the steps could be worked out; a polar
    // full circle with count 0 has already failed in getAngleStep.
    if (n <= 0.0)
        return Fw::eOk;
    for (std::uint32_t i = 1;; ++i) {
        // A suppressed instance is left out but keeps its number, so the others hold their places
        // and ids can have gaps.
        if (includeSuppressed || !isInstSuppressed(i)) {
            const TsGeMatrix3d turn = TsGeMatrix3d::rotation(double(i - 1) * step * kDegree, dir, point);
            // Without rotation the instance takes just the displacement of the work point. With
            // the axis along z through the origin, a step of 90 degrees and the point at (10, 0,
            // 0), instance 2 moves by (-10, 10, 0) and keeps its orientation.
            const TsGeMatrix3d m = isFlagBitOn(kRotate) ? turn : TsGeMatrix3d::translation(turn * moved - moved);
            ids.push_back(i);
            // The axial shift runs along the turning axis, so for a rotating instance the order of
            // shift and turn makes no difference. Instance 1 has factor zero in both and stays in
            // place.
            transforms.push_back(TsGeMatrix3d::translation(double(i - 1) * axial * dir) * m);
        }
        if (!(double(i) < n))
            break;
    }
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::getAxisPoints(std::vector<TsGePoint3d>& points) const
{
    points.clear();
    // Even on failure the caller receives two points, a unit segment on the z axis, along with the
    // error status.
    const auto fallback = [&] {
        points = {TsGePoint3d(0, 0, 0), TsGePoint3d(0, 0, 1)};
        return Fw::eGenericError;
    };
    TsGePoint3d p;
    TsGeVector3d d;
    if (getAxisDirection(p, d) != Fw::eOk)
        return fallback();
    FwPartRead owner(part().id());
    BODY* body = owner ? owner->getBody() : nullptr;
    if (body == nullptr)
        return fallback();
    const box b = get_body_box(body);
    const TsGePoint3d lo = toGe(b.low()), hi = toGe(b.high());
    const TsGePoint3d centre = lo + (hi - lo) * 0.5;
    // Distance along the axis from its point to the foot of the body box's centre; the segment is
    // centred there, however far away the axis point itself lies.
    const double t = (centre - p).dotProduct(d);
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    double length = 0.0;
    // Uses the largest direction component, so that the segment spans the box in that coordinate
    // and the divisor is never close to zero. For direction (0.6, 0, 0.8) and a box 8 high in z,
    // the length is 8 / 0.8 = 10.
    if (ax > resabs && ax >= ay && az <= ax)
        length = std::fabs(hi.x - lo.x) / ax;
    else if (ay > resabs && ax <= ay && az <= ay)
        length = std::fabs(hi.y - lo.y) / ay;
    else if (az > resabs)
        length = std::fabs(hi.z - lo.z) / az;
    else
        return fallback();
    points.push_back(p + d * (t + length / 2));
    points.push_back(p + d * (t - length / 2));
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::makeCopy(TsFwInstanceScheduleTraits* target) const
{
    if (Fw::Status st = TsFwInstanceScheduleTraits::makeCopy(target); st != Fw::eOk)
        return st;
    // The target may be of a derived kind. The expression texts are copied but not the count and
    // angle parameter references, which operator= does copy.
    auto* to = dynamic_cast<TsFwPolarInstSchedTraits*>(target);
    if (to == nullptr)
        return Fw::eGenericError;
    to->mCount = mCount;
    to->mAngle = mAngle;
    to->mAxis = mAxis;
    to->mAxisWorkPoint = mAxisWorkPoint;
    to->mAxisEdge.reset(mAxisEdge ? new TsFwEdgeId(*mAxisEdge) : nullptr);
    to->mAxisFace.reset(mAxisFace ? new TsFwFaceId(*mAxisFace) : nullptr);
    to->mTranslationWorkPoint = mTranslationWorkPoint;
    return Fw::eOk;
}

Fw::Status TsFwPolarInstSchedTraits::convertBREPEntities(int)
{
    // The picked edge and face are kept by name, not as entities of one body.
    return part().isNull() ? Fw::eGenericError : Fw::eOk;
}

// Names the class of the schedule these traits describe, not the class of the traits.
TsRxClass* TsFwPolarInstSchedTraits::featureDesc() const { return TsFwPolarInstSched::desc(); }

// --- axial ------------------------------------------------------------------------

TsFwAxialInstSchedTraits::TsFwAxialInstSchedTraits(TsFwFeatureTraits* patternTraits)
    : TsFwPolarInstSchedTraits(patternTraits)
{
    // The polar constructor has just set the text to 360. Here the full circle bit makes the text
    // a number of turns, so it must be replaced or the pattern would make 360 turns.
    setAngleText("1");
    setBitFlags(bitFlags() | kFullCircle);
}

TsFwAxialInstSchedTraits::TsFwAxialInstSchedTraits(TsFwInstanceScheduleTraits* previous)
    : TsFwPolarInstSchedTraits(previous)
{
    setAngleText("1");
    setBitFlags(bitFlags() | kFullCircle);
}

Fw::Status TsFwAxialInstSchedTraits::setAxialSpacing(const std::string& text)
{
    setTraitsIsDirty(true);
    mAxialSpacing = text;
    return Fw::eOk;
}

// Unlike setAxialSpacing this does not mark the traits dirty. The text changes only if the
// parameter opens, but the reference is taken either way.
void TsFwAxialInstSchedTraits::setAxialSpacingFromSchedule(const DbRef<TsFwParam>& spacing)
{
    DbRef<TsFwParam> p(spacing.id(), TsDb::kForRead);
    if (p.isOpen())
        mAxialSpacing = p->valueString();
    mAxialSpacingParam = spacing;
}

Fw::Status TsFwAxialInstSchedTraits::getAngleStep(double& step) const
{
    // Without the full circle bit the text is an angle in degrees and the polar rules for step and
    // total apply.
    if (!isFlagBitOn(kFullCircle))
        return TsFwPolarInstSchedTraits::getAngleStep(step);
    double turns = 0.0, n = 0.0;
    if (TsFwInstanceSchedule::evaluateText(angleText(), turns) != Fw::eOk ||
        TsFwInstanceSchedule::evaluateText(numInstances(), n) != Fw::eOk)
        return Fw::eGenericError;
    if (isFlagBitOn(kAngleReversed))
        turns = -turns;
    // Turns are spread over the gaps, so the last instance ends the final turn: 2 turns over 5
    // instances give 720 / 4 = 180 degrees. The polar full circle divides by the count instead,
    // but here the axial shift can keep the first and last apart.
    step = n > 1.0 ? turns * 360.0 / (n - 1.0) : 0.0;
    return Fw::eOk;
}

Fw::Status TsFwAxialInstSchedTraits::getAxialStep(double& step) const
{
    double spacing = 0.0;
    if (TsFwInstanceSchedule::evaluateText(mAxialSpacing, spacing) != Fw::eOk)
        return Fw::eGenericError;
    if (!isFlagBitOn(kAxialSpacingTotal)) {
        step = spacing;
        return Fw::eOk;
    }
    double n = 0.0;
    if (TsFwInstanceSchedule::evaluateText(numInstances(), n) != Fw::eOk)
        return Fw::eGenericError;
    // A total of 30 over 4 instances gives a step of 10. With one instance or fewer there is no
    // gap to divide, so the step is zero.
    step = n > 1.0 ? spacing / (n - 1.0) : 0.0;
    return Fw::eOk;
}

Fw::Status TsFwAxialInstSchedTraits::makeCopy(TsFwInstanceScheduleTraits* target) const
{
    TsFwPolarInstSchedTraits::makeCopy(target);
    // The cast alone would accept a class derived from the axial traits; the isA test narrows the
    // target to exactly this class.
    auto* to = dynamic_cast<TsFwAxialInstSchedTraits*>(target);
    if (to == nullptr || to->isA() != desc())
        return Fw::eGenericError;
    to->mAxialSpacing = mAxialSpacing;
    return Fw::eOk;
}

TsRxClass* TsFwAxialInstSchedTraits::featureDesc() const { return TsFwAxialInstSched::desc(); }
