/*
 * Holds the editable values of a row-and-column pattern and works out from them the id and
 * translation of its instances. Counts, spacings and the column angle are kept as text and
 * evaluated only when a result is asked for, so a setter accepts text that fails later. Flag bits
 * pick the source of the column direction (angle, work axis, edge id or picked edge) and the
 * reversals. Directions are computed in the frame of the sketch plane, which has to be set before
 * any of them can be had. getInstIdsAndTransf joins directions, steps and counts and passes on the
 * first failing status.
 */
#include "feature/pattern/TsFwRectangularInstSchedTraits.h"

#include "depid/TsFwEdgeId.h"
#include "depid/TsFwOrientedStraightRefId.h"
#include "feature/FwPartRead.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/TsFwFeatureTraits.h"
#include "feature/pattern/TsFwRectangularInstSched.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsge/TsGeContext.h>

#include <cmath>
#include <cstdio>

FW_DEFINE_CONSTRUCTIBLE(TsFwRectangularInstSchedTraits, TsFwInstanceScheduleTraits)

namespace {
// Radians in one degree: multiplying turns a typed angle into radians (90 gives about 1.5708),
// dividing turns a measured one back.
constexpr double kDegree = 0.017453292519943295;

TsGeVector3d toGe(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// The plane's frame; 5000 without a plane or for a degenerate one.
Fw::Status planeFrame(const DbRef<TsFwDatumOrientedPlane>& ref, TsGeVector3d& x, TsGeVector3d& normal,
                      TsGeMatrix3d* toModel = nullptr)
{
    DbRef<TsFwDatumOrientedPlane> plane(ref.id(), TsDb::kForRead);
    if (!plane.isOpen())
        return Fw::eGenericError;
    const TsGeMatrix3d m = plane->getTransform();
    TsGePoint3d origin;
    TsGeVector3d y;
    m.getCoordSystem(origin, x, y, normal);
    // Tested before normalizing, because a vector of nearly zero length has no direction to
    // normalize.
    if (x.length() <= TsGeContext::gTol.equalVector() || normal.length() <= TsGeContext::gTol.equalVector())
        return Fw::eGenericError;
    x.normalize();
    normal.normalize();
    // The matrix is handed out unchanged, with its own scale and origin; only x and normal are
    // made unit length.
    if (toModel != nullptr)
        *toModel = m;
    return Fw::eOk;
}

// The direction of a straight edge; 5000 for another curve or none.
Fw::Status edgeDirection(const EDGE* edge, TsGeVector3d& dir)
{
    // The checks run from the outside in, since an edge may have no geometry; the type test is
    // what makes the cast to straight below valid.
    if (edge == nullptr || edge->geometry() == nullptr || edge->geometry()->equation().type() != straight_type)
        return Fw::eGenericError;
    dir = toGe(static_cast<const straight&>(edge->geometry()->equation()).direction);
    return Fw::eOk;
}
} // namespace

TsFwRectangularInstSchedTraits::TsFwRectangularInstSchedTraits(TsFwFeatureTraits* patternTraits)
    : TsFwInstanceScheduleTraits(patternTraits)
{
    setDefaults();
}

// The rectangular values start from the defaults here too; none of them is read from the previous
// traits.
TsFwRectangularInstSchedTraits::TsFwRectangularInstSchedTraits(TsFwInstanceScheduleTraits* previous)
    : TsFwInstanceScheduleTraits(previous)
{
    setDefaults();
}

void TsFwRectangularInstSchedTraits::setDefaults()
{
    mColumns = "2";
    mRows = "2";
    mColumnSpacing = "1.0";
    mRowSpacing = "1.0";
    mColumnAngle = "90";
    // Or-ed in, so that bits already set by the base class stay. Without a source bit
    // getColumnDirection would end in sourceDirection and fail.
    setBitFlags(bitFlags() | kColumnFromAngle);
}

TsFwRectangularInstSchedTraits::TsFwRectangularInstSchedTraits(const TsFwRectangularInstSchedTraits& other)
    : TsFwInstanceScheduleTraits(other)
{
    *this = other;
}

TsFwRectangularInstSchedTraits& TsFwRectangularInstSchedTraits::operator=(const TsFwRectangularInstSchedTraits& other)
{
    if (this == &other)
        return *this;
    TsFwInstanceScheduleTraits::operator=(other);
    mColumns = other.mColumns;
    mRows = other.mRows;
    mColumnSpacing = other.mColumnSpacing;
    mRowSpacing = other.mRowSpacing;
    mColumnAngle = other.mColumnAngle;
    mColumnAxis = other.mColumnAxis;
    mColumnEdgeId = other.mColumnEdgeId;
    // The edge name is owned by one object, so a copy gets its own duplicate, or none when the
    // other has none.
    mColumnEdge.reset(other.mColumnEdge ? new TsFwEdgeId(*other.mColumnEdge) : nullptr);
    mSketchPlane = other.mSketchPlane;
    // The parameter references travel with an assignment, whereas makeCopy leaves those of its
    // target as they are.
    mColumnsParam = other.mColumnsParam;
    mRowsParam = other.mRowsParam;
    mColumnSpacingParam = other.mColumnSpacingParam;
    mRowSpacingParam = other.mRowSpacingParam;
    mColumnAngleParam = other.mColumnAngleParam;
    return *this;
}

TsFwRectangularInstSchedTraits::~TsFwRectangularInstSchedTraits() = default;

// Looks the edge up from its stored name on every call, so the pointer is for immediate use and
// should not be kept. Null when no edge was named or the name no longer resolves.
EDGE* TsFwRectangularInstSchedTraits::columnEdge() const
{
    EDGE* edge = nullptr;
    if (mColumnEdge == nullptr || mColumnEdge->getTarget(edge, 0) != Fw::eOk)
        return nullptr;
    return edge;
}

// Stores the text without evaluating it, as the other text setters do; a bad expression first
// shows as a failing status from counts or stepOf.
Fw::Status TsFwRectangularInstSchedTraits::setNumRows(const std::string& text)
{
    setTraitsIsDirty(true);
    mRows = text;
    return Fw::eOk;
}

Fw::Status TsFwRectangularInstSchedTraits::setNumColumns(const std::string& text)
{
    setTraitsIsDirty(true);
    mColumns = text;
    return Fw::eOk;
}

Fw::Status TsFwRectangularInstSchedTraits::setRowSpacing(const std::string& text)
{
    setTraitsIsDirty(true);
    mRowSpacing = text;
    return Fw::eOk;
}

Fw::Status TsFwRectangularInstSchedTraits::setColumnSpacing(const std::string& text)
{
    setTraitsIsDirty(true);
    mColumnSpacing = text;
    return Fw::eOk;
}

Fw::Status TsFwRectangularInstSchedTraits::setColumnAngle(const std::string& text)
{
    setTraitsIsDirty(true);
    // The old source bit has to go first: sourceDirection takes the first bit it finds, and an
    // angle bit left on would win over all of the others.
    clearColumnFlags();
    setFlagBitOn(kColumnFromAngle);
    mColumnAngle = text;
    return Fw::eOk;
}

// Takes the axis as it comes; isValidDatumAxis is the separate test for whether it can give a
// column direction.
Fw::Status TsFwRectangularInstSchedTraits::setDatumAxis(const DbRef<TsFwDatumAxis>& axis)
{
    setTraitsIsDirty(true);
    clearColumnFlags();
    setFlagBitOn(kColumnFromAxis);
    mColumnAxis = axis;
    return Fw::eOk;
}

Fw::Status TsFwRectangularInstSchedTraits::setColumnEdge(EDGE* edge)
{
    setTraitsIsDirty(true);
    clearColumnFlags();
    // Set before the edge is known to be usable. After a failure the picked edge is still the
    // source but has no name, so getColumnDirection fails until another source is set.
    setFlagBitOn(kColumnFromPickedEdge);
    // A kernel edge does not outlive a recompute of the body: keep its name.
    mColumnEdge.reset();
    FwPartRead p(part().id());
    if (edge != nullptr && p)
        mColumnEdge = std::make_unique<TsFwEdgeId>(DbRef__TsFwBodyId(p->bodyId()), edge);
    return mColumnEdge != nullptr ? Fw::eOk : Fw::eGenericError;
}

void TsFwRectangularInstSchedTraits::clearColumnFlags()
{
    setFlagBitOff(kColumnFromAngle);
    setFlagBitOff(kColumnFromPickedEdge);
    setFlagBitOff(kColumnFromEdgeId);
    setFlagBitOff(kColumnFromAxis);
}

// Takes over the references of a schedule and the current texts of its parameters. Flag bits are
// not touched, so the source bit has to be set separately; otherwise the angle bit from the
// defaults stays in force.
void TsFwRectangularInstSchedTraits::setFromSchedule(
    const DbRef<TsFwParam>& rows, const DbRef<TsFwParam>& columns, const DbRef<TsFwParam>& rowSpacing,
    const DbRef<TsFwParam>& columnSpacing, const DbRef<TsFwParam>& columnAngle, const DbRef<TsFwDatumAxis>& axis,
    const DbRef<TsFwOrientedStraightRefId>& edgeId, const DbRef<TsFwDatumOrientedPlane>& plane)
{
    // A parameter that cannot be opened leaves the earlier text in place instead of emptying it.
    const auto text = [](const DbRef<TsFwParam>& ref, std::string& out) {
        DbRef<TsFwParam> p(ref.id(), TsDb::kForRead);
        if (p.isOpen())
            out = p->valueString();
    };
    mColumnAxis = axis;
    mSketchPlane = plane;
    mColumnEdgeId = edgeId;
    mColumnsParam = columns;
    mRowsParam = rows;
    mColumnSpacingParam = columnSpacing;
    mRowSpacingParam = rowSpacing;
    text(columns, mColumns);
    text(rows, mRows);
    text(columnSpacing, mColumnSpacing);
    text(rowSpacing, mRowSpacing);
    // With no angle parameter, as when an axis or edge gives the direction, the previous angle
    // text and reference are kept.
    if (!columnAngle.isNull()) {
        text(columnAngle, mColumnAngle);
        mColumnAngleParam = columnAngle;
    }
}

Fw::Status TsFwRectangularInstSchedTraits::getRowDirection(TsGeVector3d& dir, bool applyReversal) const
{
    TsGeVector3d x, normal;
    if (Fw::Status st = planeFrame(mSketchPlane, x, normal); st != Fw::eOk)
        return st;
    dir = applyReversal && isFlagBitOn(kRowReversed) ? -x : x;
    return Fw::eOk;
}

// Removes the part of v along the plane normal: with normal (0, 0, 1), (3, 4, 5) becomes (3, 4, 0)
// and then (0.6, 0.8, 0). Without a plane, or for a vector along the normal, v comes back
// unchanged and not normalized, so callers must test for the normal case themselves.
TsGeVector3d TsFwRectangularInstSchedTraits::projectVectorToSketchPlaneAndNormalize(const TsGeVector3d& v) const
{
    TsGeVector3d x, normal;
    if (planeFrame(mSketchPlane, x, normal) != Fw::eOk)
        return v;
    TsGeVector3d p = v - v.dotProduct(normal) * normal;
    if (p.length() < TsGeTol().equalVector())
        return v;
    return p.normalize();
}

// A line has no preferred sense, so the one lying counterclockwise from the plane's X axis, seen
// against the normal, is chosen. With X (1, 0, 0) and normal (0, 0, 1), w = (0, -1, 0) gives a
// cross product of (0, 0, -1), hence true. False is also the answer on failure, so status has to
// be checked.
bool TsFwRectangularInstSchedTraits::columnDirectionRequiresNegation(const TsGeVector3d& w, Fw::Status& status) const
{
    TsGeVector3d x, normal;
    if ((status = planeFrame(mSketchPlane, x, normal)) != Fw::eOk)
        return false;
    TsGeVector3d p = w - w.dotProduct(normal) * normal;
    if (p.length() < TsGeTol().equalVector()) {
        status = Fw::eGenericError;
        return false;
    }
    p.normalize();
    TsGeVector3d row;
    // The row is taken without its reversal, so that flipping the rows does not flip the columns
    // as well.
    if ((status = getRowDirection(row, false)) != Fw::eOk)
        return false;
    return row.crossProduct(p).dotProduct(normal) < 0.0;
}

// Gives the raw direction in model space, neither projected nor given a sense; getColumnDirection
// does both. An angle is not handled here and ends in the error at the bottom.
Fw::Status TsFwRectangularInstSchedTraits::sourceDirection(TsGeVector3d& dir) const
{
    if (isFlagBitOn(kColumnFromAxis)) {
        DbRef<TsFwDatumAxis> axis(mColumnAxis.id(), TsDb::kForRead);
        straight line;
        if (!axis.isOpen() || !axis->getAxis(line))
            return Fw::eGenericError;
        dir = toGe(line.direction);
        return Fw::eOk;
    }
    if (isFlagBitOn(kColumnFromEdgeId)) {
        DbRef<TsFwOrientedStraightRefId> edge(mColumnEdgeId.id(), TsDb::kForRead);
        straight line;
        if (!edge.isOpen() || edge->getTarget(line, 0) != Fw::eOk)
            return Fw::eGenericError;
        dir = toGe(line.direction);
        return Fw::eOk;
    }
    if (isFlagBitOn(kColumnFromPickedEdge))
        return edgeDirection(columnEdge(), dir);
    return Fw::eGenericError;
}

// Finds a unit vector in the sketch plane, from the angle or from a projected line, and applies
// the column reversal last. Reversing the rows changes only the sign of the vector used in the
// parallel test, not the result.
Fw::Status TsFwRectangularInstSchedTraits::getColumnDirection(TsGeVector3d& dir, bool applyReversal) const
{
    TsGeVector3d row;
    if (Fw::Status st = getRowDirection(row, applyReversal); st != Fw::eOk)
        return st;
    TsGeVector3d x, normal;
    TsGeMatrix3d toModel;
    if (Fw::Status st = planeFrame(mSketchPlane, x, normal, &toModel); st != Fw::eOk)
        return st;
    TsGeVector3d v;
    if (isFlagBitOn(kColumnFromAngle)) {
        double angle = 0.0;
        if (TsFwInstanceSchedule::evaluateText(mColumnAngle, angle) != Fw::eOk)
            return Fw::eGenericError;
        // The angle is measured from the unreversed X axis about the normal; 90 with X (1, 0, 0)
        // and normal (0, 0, 1) gives (0, 1, 0).
        v = TsGeMatrix3d::rotation(angle * kDegree, normal) * x;
    } else {
        TsGeVector3d w;
        if (Fw::Status st = sourceDirection(w); st != Fw::eOk)
            return st;
        Fw::Status st = Fw::eOk;
        if (columnDirectionRequiresNegation(w, st))
            w = -w;
        // Checked after the negation, which is harmless because a failing call returns false and
        // leaves w alone.
        if (st != Fw::eOk)
            return st;
        // In the plane's own coordinates the normal is Z, so clearing z projects the line onto the
        // plane. The result is normalized again after the way back, as the matrix may scale.
        TsGeVector3d local = toModel.inverse() * w;
        local.z = 0.0;
        if (local.length() < TsGeTol().equalVector())
            return Fw::eGenericError;
        local.normalize();
        v = (toModel * local).normalize();
    }
    // Columns along the rows would put every row on one line (an angle of 0 or
    // 180 as well, which the schedule refuses too).
    if (v.isParallelTo(row, TsGeTol(0.0001, 0.0001)))
        return Fw::eGenericError;
    dir = applyReversal && isFlagBitOn(kColumnReversed) ? -v : v;
    return Fw::eOk;
}

Fw::Status TsFwRectangularInstSchedTraits::isValidDatumAxis(const DbRef<TsFwDatumAxis>& ref) const
{
    TsGeVector3d row;
    if (Fw::Status st = getRowDirection(row, true); st != Fw::eOk)
        return st;
    DbRef<TsFwDatumAxis> axis(ref.id(), TsDb::kForRead);
    straight line;
    if (!axis.isOpen() || !axis->getAxis(line))
        return Fw::eGenericError;
    const TsGeVector3d w = toGe(line.direction);
    const TsGeVector3d p = projectVectorToSketchPlaneAndNormalize(w);
    TsGeVector3d x, normal;
    // The status can be ignored: getRowDirection above has already read the same frame
    // successfully.
    planeFrame(mSketchPlane, x, normal);
    // The first test is needed because a line along the normal comes back from the projection
    // unchanged and would pass the parallel test. The limit corresponds to about 1.4e-6 radians
    // from the normal.
    if (std::fabs(w.normal().dotProduct(normal)) > 1.0 - 1e-12 || p.isParallelTo(row, TsGeTol(0.0001, 0.0001)))
        return Fw::eGenericError;
    return Fw::eOk;
}

// Applies the same two tests as isValidDatumAxis, after refusing an edge that is not straight. It
// works on the edge passed in and does not store it.
Fw::Status TsFwRectangularInstSchedTraits::isValidColumnEdge(const EDGE* edge) const
{
    TsGeVector3d row;
    if (Fw::Status st = getRowDirection(row, true); st != Fw::eOk)
        return st;
    TsGeVector3d w;
    if (Fw::Status st = edgeDirection(edge, w); st != Fw::eOk)
        return st;
    const TsGeVector3d p = projectVectorToSketchPlaneAndNormalize(w);
    TsGeVector3d x, normal;
    planeFrame(mSketchPlane, x, normal);
    if (std::fabs(w.normal().dotProduct(normal)) > 1.0 - 1e-12 || p.isParallelTo(row, TsGeTol(0.0001, 0.0001)))
        return Fw::eGenericError;
    return Fw::eOk;
}

// Evaluates both texts before converting either. When only the column count is refused, rows has
// already been written, so neither output should be used after a failure. The refusal text is
// optional.
Fw::Status TsFwRectangularInstSchedTraits::counts(int& rows, int& columns, std::string* refusal) const
{
    double r = 0.0, c = 0.0;
    if (TsFwInstanceSchedule::evaluateText(mRows, r) != Fw::eOk ||
        TsFwInstanceSchedule::evaluateText(mColumns, c) != Fw::eOk) {
        if (refusal != nullptr)
            *refusal = "a count does not evaluate";
        return Fw::eGenericError;
    }
    if (Fw::Status st = TsFwInstanceSchedule::countOf(r, rows, refusal); st != Fw::eOk)
        return st;
    return TsFwInstanceSchedule::countOf(c, columns, refusal);
}

namespace {
Fw::Status stepOf(const std::string& spacingText, const std::string& countText, bool total, double& step)
{
    double spacing = 0.0;
    if (TsFwInstanceSchedule::evaluateText(spacingText, spacing) != Fw::eOk)
        return Fw::eGenericError;
    if (!total) {
        step = spacing;
        return Fw::eOk;
    }
    double count = 0.0;
    if (TsFwInstanceSchedule::evaluateText(countText, count) != Fw::eOk)
        return Fw::eGenericError;
    // A total spacing is shared among the gaps, one fewer than the instances: 10 over 5 instances
    // gives 2.5. A single instance has no gap, and the step of 0 avoids dividing by zero.
    step = count > 1.0 ? spacing / (count - 1.0) : 0.0;
    return Fw::eOk;
}
} // namespace

Fw::Status TsFwRectangularInstSchedTraits::getRowStep(double& step) const
{
    return stepOf(mRowSpacing, mRows, isFlagBitOn(kRowSpacingTotal), step);
}

Fw::Status TsFwRectangularInstSchedTraits::getColumnStep(double& step) const
{
    return stepOf(mColumnSpacing, mColumns, isFlagBitOn(kColumnSpacingTotal), step);
}

// Returns the typed text when the angle is the source. Otherwise it measures from row to column
// about the normal, both without reversal, so the number matches what setColumnAngle would need
// for the same direction; a perpendicular edge gives "90.000000". Failure is told by the text
// "ERROR", not by a status.
std::string TsFwRectangularInstSchedTraits::columnAngle() const
{
    if (isFlagBitOn(kColumnFromAngle))
        return mColumnAngle;
    TsGeVector3d row, column, x, normal;
    if (getRowDirection(row, false) != Fw::eOk || getColumnDirection(column, false) != Fw::eOk ||
        planeFrame(mSketchPlane, x, normal) != Fw::eOk)
        return "ERROR";
    char text[64];
    std::snprintf(text, sizeof text, "%f", row.angleTo(column, normal) / kDegree);
    return text;
}

Fw::Status TsFwRectangularInstSchedTraits::makeCopy(TsFwInstanceScheduleTraits* target) const
{
    if (Fw::Status st = TsFwInstanceScheduleTraits::makeCopy(target); st != Fw::eOk)
        return st;
    auto* to = dynamic_cast<TsFwRectangularInstSchedTraits*>(target);
    // The class must match exactly, so a derived target is refused as well. The base part has been
    // copied by then.
    if (to == nullptr || to->isA() != desc())
        return Fw::eGenericError;
    to->mColumns = mColumns;
    to->mRows = mRows;
    to->mColumnSpacing = mColumnSpacing;
    to->mRowSpacing = mRowSpacing;
    to->mColumnAngle = mColumnAngle;
    to->mColumnAxis = mColumnAxis;
    to->mColumnEdgeId = mColumnEdgeId;
    to->mColumnEdge.reset(mColumnEdge ? new TsFwEdgeId(*mColumnEdge) : nullptr);
    to->mSketchPlane = mSketchPlane;
    return Fw::eOk;
}

Fw::Status TsFwRectangularInstSchedTraits::convertBREPEntities(int)
{
    // The picked edge is kept by name, not as an entity of one body.
    return part().isNull() ? Fw::eGenericError : Fw::eOk;
}

TsRxClass* TsFwRectangularInstSchedTraits::featureDesc() const { return TsFwRectangularInstSched::desc(); }

// Lists instances row by row, so ids ascend and ids[k] belongs to transforms[k]. Both lists are
// cleared only once every input has been worked out, so a failure leaves the caller's contents
// alone. A count of 0 gives empty lists and eOk.
Fw::Status TsFwRectangularInstSchedTraits::getInstIdsAndTransf(std::vector<std::uint32_t>& ids,
                                                               std::vector<TsGeMatrix3d>& transforms,
                                                               bool includeSuppressed) const
{
    TsGeVector3d u, v;
    double rowStep = 0.0, columnStep = 0.0;
    if (Fw::Status st = getRowDirection(u, true); st != Fw::eOk)
        return st;
    if (Fw::Status st = getColumnDirection(v, true); st != Fw::eOk)
        return st;
    if (Fw::Status st = getRowStep(rowStep); st != Fw::eOk)
        return st;
    if (Fw::Status st = getColumnStep(columnStep); st != Fw::eOk)
        return st;
    int rows = 0, columns = 0;
    if (Fw::Status st = counts(rows, columns); st != Fw::eOk)
        return st;
    ids.clear();
    transforms.clear();
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) {
            // The row fills the high 16 bits and the column the low 16: row 2, column 3 gives
            // 0x20003. Numbering starts at 1, and a column above 65535 would run into the row
            // bits.
            const std::uint32_t id = (std::uint32_t(i) << 16) | std::uint32_t(j);
            if (!includeSuppressed && isInstSuppressed(id))
                continue;
            ids.push_back(id);
            // Columns advance along the row direction u and rows along the column direction v, so
            // row 2, column 3 moves by 2 * columnStep * u + rowStep * v. Instance (1, 1) stays in
            // place.
            transforms.push_back(TsGeMatrix3d::translation((j - 1) * columnStep * u + (i - 1) * rowStep * v));
        }
    return Fw::eOk;
}
