/*
 * Lays out the instances of a rectangular pattern: it turns count, spacing and direction
 * parameters into one translation for each instance id, and keeps the set of suppressed ids in
 * step with the grid. An id packs row and column, both counted from 1, and ids are walked row by
 * row. Row instances follow the sketch plane's x axis, while the column direction comes from one
 * of an angle, a datum axis or an edge, with flag bits telling which. Edits arrive through
 * applyTraits, which updates parameters, plane, direction and flags in turn and then drops
 * suppressed ids that fell off the grid; getTraits goes the other way. The references pass through
 * filing, replication and scanRefs, so each of these has to know every one of them.
 */
#include "feature/pattern/TsFwRectangularInstSched.h"

#include "app/TsFwAppl.h"
#include "depid/TsFwOrientedStraightRefId.h"
#include "feature/FwDisconnectInput.h"
#include "feature/FwPartRead.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPatternTraits.h"
#include "feature/pattern/TsFwRectangularInstSchedTraits.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeContext.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>
#include <vmekcom/FwCustomFilters.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

FW_DEFINE_DATABASE(TsFwRectangularInstSched, TsFwInstanceSchedule, "TSRNRECTINSTSCHED");

namespace {
// Radians in one degree: the column angle parameter holds degrees, the rotation takes radians.
constexpr double kDegree = 0.017453292519943295;
constexpr unsigned kUserName = 1997;
constexpr unsigned kRowsFormat = 2012;
constexpr unsigned kColumnsFormat = 2013;

// The step between neighbouring instances; a total is divided among the gaps.
Fw::Status stepOf(double spacing, int count, bool total, double& step)
{
    // A total spans the gaps, one fewer than the instances: 20 over 5 instances gives a step of 5.
    // A single instance has no gap, and the test on count avoids a division by zero.
    step = total ? (count > 1 ? spacing / (count - 1) : 0.0) : spacing;
    // Several instances on one spot would be one instance made many times.
    if (count > 1 && std::fabs(step) <= TsGeContext::gTol.equalPoint())
        return Fw::eGenericError;
    return Fw::eOk;
}

TsGeVector3d toGe(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }
} // namespace

// Only stores the references; applyTraits is the path that also sets the parameters through the
// feature.
void TsFwRectangularInstSched::setParameters(const DbRef<TsFwParam>& rows, const DbRef<TsFwParam>& columns,
                                             const DbRef<TsFwParam>& rowSpacing, const DbRef<TsFwParam>& columnSpacing)
{
    mRows = rows;
    mColumns = columns;
    mRowSpacing = rowSpacing;
    mColumnSpacing = columnSpacing;
}

// The three column sources exclude each other: the other two references are emptied and their bits
// cleared before this bit is set. getColumnDirection tests the bits in a fixed order, so two set
// at once would hide one source. The dependency graph is not touched here; clearColumnDirection
// does that.
void TsFwRectangularInstSched::setColumnAngle(const DbRef<TsFwParam>& angle)
{
    mColumnAxis = {};
    mColumnEdgeId = {};
    mColumnAngle = angle;
    setFlagBitOff(kColumnFromAxis | kColumnFromEdge);
    setFlagBitOn(kColumnFromAngle);
}

// The same exclusive switch as setColumnAngle, with the axis as the source that stays.
void TsFwRectangularInstSched::setColumnAxis(const DbRef<TsFwDatumAxis>& axis)
{
    mColumnEdgeId = {};
    mColumnAngle = {};
    mColumnAxis = axis;
    setFlagBitOff(kColumnFromEdge | kColumnFromAngle);
    setFlagBitOn(kColumnFromAxis);
}

// The same exclusive switch again, with the edge reference as the source that stays.
void TsFwRectangularInstSched::setColumnEdgeId(const DbRef<TsFwOrientedStraightRefId>& edgeId)
{
    mColumnAxis = {};
    mColumnAngle = {};
    mColumnEdgeId = edgeId;
    setFlagBitOff(kColumnFromAxis | kColumnFromAngle);
    setFlagBitOn(kColumnFromEdge);
}

// Each step runs only while the status is still eOk, and the counts come before the spacings
// because stepOf needs them to divide a total. The outputs are written together at the end, so a
// failure leaves the caller's values alone.
Fw::Status TsFwRectangularInstSched::evaluateParameters(int& rows, int& columns, double& rowStep,
                                                        double& columnStep) const
{
    double v = 0.0;
    int r = 0, c = 0;
    Fw::Status st = valueOf(mRows, v);
    if (st == Fw::eOk)
        st = countOf(v, r);
    if (st == Fw::eOk)
        st = valueOf(mColumns, v);
    if (st == Fw::eOk)
        st = countOf(v, c);
    double rs = 0.0, cs = 0.0;
    if (st == Fw::eOk && (st = valueOf(mRowSpacing, v)) == Fw::eOk)
        st = stepOf(v, r, isFlagBitOn(kRowSpacingTotal), rs);
    if (st == Fw::eOk && (st = valueOf(mColumnSpacing, v)) == Fw::eOk)
        st = stepOf(v, c, isFlagBitOn(kColumnSpacingTotal), cs);
    if (st != Fw::eOk)
        return st;
    rows = r;
    columns = c;
    rowStep = rs;
    columnStep = cs;
    return Fw::eOk;
}

// Looks at the counts alone, so numbering and walking the ids keep working while a spacing is
// invalid. On false, rows may already have been overwritten.
bool TsFwRectangularInstSched::counts(int& rows, int& columns) const
{
    double v = 0.0;
    return valueOf(mRows, v) == Fw::eOk && countOf(v, rows) == Fw::eOk && valueOf(mColumns, v) == Fw::eOk &&
           countOf(v, columns) == Fw::eOk;
}

// Covers counts and spacings. A bad column direction is not noticed here but by
// getColumnDirection.
Fw::Status TsFwRectangularInstSched::checkParameters() const
{
    int rows = 0, columns = 0;
    double rowStep = 0.0, columnStep = 0.0;
    return evaluateParameters(rows, columns, rowStep, columnStep);
}

int TsFwRectangularInstSched::numberOfInstances(bool includeSuppressed) const
{
    int rows = 0, columns = 0;
    if (!counts(rows, columns))
        return 0;
    // Only suppressed ids inside the grid count: a damaged record may hold others.
    long long suppressed = 0;
    if (!includeSuppressed)
        for (std::int32_t v : suppressedIds().values()) {
            // Ids are kept as signed numbers; the cast to unsigned comes first so that rows from
            // 32768 up, which set the sign bit, split correctly.
            const int row = highHalf(std::uint32_t(v)), column = lowHalf(std::uint32_t(v));
            suppressed += row >= 1 && row <= rows && column >= 1 && column <= columns;
        }
    // Multiplied in 64 bits and then clamped: a product such as 50000 by 50000 is 2500000000, more
    // than an int holds.
    const long long n = static_cast<long long>(rows) * columns - suppressed;
    return static_cast<int>(std::clamp<long long>(n, 0, INT_MAX));
}

// With suppressed ones included, the answer is (1,1) without reading the counts. Otherwise the
// grid must be readable and not empty, and nextInstId finds the first unsuppressed id after the
// corner.
std::uint32_t TsFwRectangularInstSched::firstInstId(bool includeSuppressed) const
{
    if (includeSuppressed)
        return makeInstId(1, 1);
    int rows = 0, columns = 0;
    if (!counts(rows, columns) || rows < 1 || columns < 1)
        return NullInstId;
    if (!isInstSuppressed(makeInstId(1, 1)))
        return makeInstId(1, 1);
    return nextInstId(makeInstId(1, 1), false);
}

// Walks back from the far corner, the reverse of the order in nextInstId, so it ends where a
// forward walk would end. An empty or fully suppressed grid gives NullInstId.
std::uint32_t TsFwRectangularInstSched::lastInstId(bool includeSuppressed) const
{
    int rows = 0, columns = 0;
    if (!counts(rows, columns))
        return NullInstId;
    // At most one more candidate than there are suppressed ids.
    for (int r = rows; r >= 1; --r)
        for (int c = columns; c >= 1; --c) {
            const std::uint32_t id = makeInstId(std::uint16_t(r), std::uint16_t(c));
            if (includeSuppressed || !isInstSuppressed(id))
                return id;
        }
    return NullInstId;
}

// Steps along the row and then to the start of the next: in a grid of 2 rows and 3 columns, (1,3)
// is followed by (2,1). NullInstId ends the walk after the last id, and is also the answer for an
// id outside the grid or for unreadable counts.
std::uint32_t TsFwRectangularInstSched::nextInstId(std::uint32_t id, bool includeSuppressed) const
{
    int rows = 0, columns = 0;
    if (!counts(rows, columns))
        return NullInstId;
    const int row = highHalf(id), column = lowHalf(id);
    if (row < 1 || column < 1 || row > rows || column > columns)
        return NullInstId;
    // Only the first row starts behind the given column; the step expression puts c back to 1 for
    // each later row.
    for (int r = row, c = column + 1; r <= rows; ++r, c = 1)
        for (; c <= columns; ++c) {
            const std::uint32_t next = makeInstId(std::uint16_t(r), std::uint16_t(c));
            if (includeSuppressed || !isInstSuppressed(next))
                return next;
        }
    return NullInstId;
}

// Gives the plane's x axis and normal as unit vectors in model space. The matrix, if asked for, is
// passed on as the plane holds it, without that normalising.
Fw::Status TsFwRectangularInstSched::planeFrame(TsGeVector3d& xAxis, TsGeVector3d& normal, TsGeMatrix3d* toModel) const
{
    DbRef<TsFwDatumOrientedPlane> plane(mSketchPlane.id(), TsDb::kForRead);
    if (!plane.isOpen())
        return Fw::eGenericError;
    const TsGeMatrix3d m = plane->getTransform();
    TsGePoint3d origin;
    TsGeVector3d y;
    m.getCoordSystem(origin, xAxis, y, normal);
    // Tested before normalising, since a vector of no length has no direction to keep.
    if (xAxis.length() <= TsGeContext::gTol.equalVector() || normal.length() <= TsGeContext::gTol.equalVector())
        return Fw::eGenericError;
    xAxis.normalize();
    normal.normalize();
    if (toModel != nullptr)
        *toModel = m;
    return Fw::eOk;
}

// The direction along which the instances of one row follow each other, so it is the column number
// that advances along it.
Fw::Status TsFwRectangularInstSched::getRowDirection(TsGeVector3d& dir) const
{
    TsGeVector3d x, normal;
    if (Fw::Status st = planeFrame(x, normal); st != Fw::eOk)
        return st;
    dir = isFlagBitOn(kRowReversed) ? -x : x;
    return Fw::eOk;
}

// The direction from one row to the next, as a unit vector in the sketch plane. It is found in
// three steps: the raw direction from the active source, the choice of side for a line, and last
// the reversal bit. dir is written only when all of them succeed.
Fw::Status TsFwRectangularInstSched::getColumnDirection(TsGeVector3d& dir) const
{
    TsGeVector3d x, normal;
    TsGeMatrix3d toModel;
    if (Fw::Status st = planeFrame(x, normal, &toModel); st != Fw::eOk)
        return st;
    TsGeVector3d column;
    // An angle carries its own side, so it skips the side rule below: 90 gives the plane's y axis
    // and 270 its opposite.
    if (isFlagBitOn(kColumnFromAngle)) {
        double angle = 0.0;
        if (Fw::Status st = valueOf(mColumnAngle, angle); st != Fw::eOk)
            return st;
        // Measured from the unreversed X axis.
        column = TsGeMatrix3d::rotation(angle * kDegree, normal) * x;
    } else {
        straight line;
        if (isFlagBitOn(kColumnFromAxis)) {
            DbRef<TsFwDatumAxis> axis(mColumnAxis.id(), TsDb::kForRead);
            if (!axis.isOpen() || !axis->getAxis(line))
                return Fw::eGenericError;
        } else if (isFlagBitOn(kColumnFromEdge)) {
            DbRef<TsFwOrientedStraightRefId> edge(mColumnEdgeId.id(), TsDb::kForRead);
            if (!edge.isOpen())
                return Fw::eGenericError;
            if (Fw::Status st = edge->getTarget(line, 0); st != Fw::eOk)
                return st;
        } else {
            return Fw::eGenericError;
        }
        // Into the plane: drop the normal component.
        TsGeVector3d local = toModel.inverse() * toGe(line.direction);
        // In plane coordinates z is the part along the normal, so clearing it projects the line
        // into the plane.
        local.z = 0.0;
        // A line square to the plane leaves nothing after the projection and so gives no
        // direction.
        if (local.length() < TsGeTol().equalVector())
            return Fw::eGenericError;
        local.normalize();
        column = toModel * local;
        column.normalize();
        // A line's direction may point either way, so it is turned to the positive side of the
        // rows: (0,-1,0) in the plane becomes (0,1,0). The comparison uses the unreversed x axis,
        // which keeps a row reversal from flipping the columns too. With the legacy bit the line's
        // own side stands.
        if (!isFlagBitOn(kLegacyColumnSide) && x.crossProduct(column).dotProduct(normal) < 0.0)
            column = -column;
    }
    // Columns along the rows would put instances of different rows on one line
    // (an angle of 0 or 180 as well).
    if (column.isParallelTo(x))
        return Fw::eGenericError;
    // Applied last, so that the reversal is relative to the side chosen above and is not undone by
    // it.
    dir = isFlagBitOn(kColumnReversed) ? -column : column;
    return Fw::eOk;
}

// Fails for an id outside the grid, but does not ask whether the id is suppressed; that is left to
// the caller.
Fw::Status TsFwRectangularInstSched::getInstTransform(std::uint32_t id, TsGeMatrix3d& xform) const
{
    int rows = 0, columns = 0;
    double rowStep = 0.0, columnStep = 0.0;
    if (Fw::Status st = evaluateParameters(rows, columns, rowStep, columnStep); st != Fw::eOk)
        return st;
    const int row = highHalf(id), column = lowHalf(id);
    if (row < 1 || column < 1 || row > rows || column > columns)
        return Fw::eGenericError;
    TsGeVector3d u, v;
    if (Fw::Status st = getRowDirection(u); st != Fw::eOk)
        return st;
    if (Fw::Status st = getColumnDirection(v); st != Fw::eOk)
        return st;
    // Numbers start at 1, so (1,1) gets no shift. With a row step of 10 and a column step of 5,
    // row 2 and column 3 move by 10 along v and 10 along u. The two directions need not be square
    // to each other.
    xform = TsGeMatrix3d::translation((row - 1) * rowStep * v + (column - 1) * columnStep * u);
    return Fw::eOk;
}

void TsFwRectangularInstSched::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    // The null test matters here because at least two of the three column sources are normally
    // empty.
    for (const TsDbObjectId& id : {mColumns.id(), mRows.id(), mColumnSpacing.id(), mRowSpacing.id(), mColumnAxis.id(),
                                   mColumnEdgeId.id(), mColumnAngle.id(), mSketchPlane.id()})
        if (!id.isNull())
            set.add(id);
}

// Only the two spacings are lengths; counts and the column angle must not change with scale. A
// spacing that cannot be opened is passed over.
Tsrn::ErrorStatus TsFwRectangularInstSched::setScaleFlag()
{
    for (const DbRef<TsFwParam>* spacing : {&mColumnSpacing, &mRowSpacing}) {
        DbRef<TsFwParam> p(spacing->id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setScaleFlag(1);
    }
    return Tsrn::eOk;
}

// Returns null when memory runs out, as the allocation does not throw.
TsFwInstanceScheduleTraits* TsFwRectangularInstSched::createDefaultTraits(TsFwPatternTraits* patternTraits) const
{
    return new (std::nothrow) TsFwRectangularInstSchedTraits(patternTraits);
}

Fw::Status TsFwRectangularInstSched::getTraits(TsFwInstanceScheduleTraits& traits, int flag) const
{
    auto* rect = dynamic_cast<TsFwRectangularInstSchedTraits*>(&traits);
    // The class must match exactly: traits of a derived class pass the cast but are refused by the
    // second test.
    if (rect == nullptr || rect->isA() != TsFwRectangularInstSchedTraits::desc())
        return Fw::eGenericError;
    TsFwInstanceSchedule::getTraits(traits, flag);
    rect->setFromSchedule(mRows, mColumns, mRowSpacing, mColumnSpacing, mColumnAngle, mColumnAxis, mColumnEdgeId,
                          mSketchPlane);
    // Older drawings keep the column direction on the side its line gives: the
    // traits always put it on the positive side of the rows, so a column on the
    // other side is told by the reversal bit instead.
    if (isFlagBitOn(kLegacyColumnSide) && !isFlagBitOn(kColumnFromAngle)) {
        // The traits have no legacy side, so the rule is tested on the directions themselves. If
        // one of them cannot be worked out, the reversal bit stays as it was copied.
        TsGeVector3d row, column, x, normal;
        if (getRowDirection(row) == Fw::eOk && getColumnDirection(column) == Fw::eOk &&
            planeFrame(x, normal) == Fw::eOk) {
            // Both getters have applied the reversal bits already; taking them off again leaves
            // the raw directions, the ones the side rule is about.
            if (isFlagBitOn(kRowReversed))
                row = -row;
            if (isFlagBitOn(kColumnReversed))
                column = -column;
            if (row.crossProduct(column).dotProduct(normal) < 0.0) {
                // The bit is toggled and not just set: a legacy column on the negative side that
                // was also reversed points to the positive side, so its traits must end up
                // unreversed.
                if (rect->isFlagBitOn(kColumnReversed))
                    rect->setFlagBitOff(kColumnReversed);
                else
                    rect->setFlagBitOn(kColumnReversed);
            }
        }
    }
    return Fw::eOk;
}

// Takes the active column source out of the dependency graph and only then empties the member and
// its bit, so a failed disconnect leaves the schedule still naming its source. Without an active
// source there is nothing to do and the result is eOk.
Fw::Status TsFwRectangularInstSched::clearColumnDirection(TsFwPatternFeat& feature)
{
    DbRef<TsMeDGrNode> node;
    // The angle parameter and the edge reference are disconnected and erased; the datum axis is
    // only disconnected and stays in the drawing.
    int erase = 1;
    std::uint32_t bit = 0;
    if (isFlagBitOn(kColumnFromAngle)) {
        node = DbRef<TsMeDGrNode>(mColumnAngle.id());
        bit = kColumnFromAngle;
    } else if (isFlagBitOn(kColumnFromAxis)) {
        node = DbRef<TsMeDGrNode>(mColumnAxis.id());
        erase = 0;
        bit = kColumnFromAxis;
    } else if (isFlagBitOn(kColumnFromEdge)) {
        node = DbRef<TsMeDGrNode>(mColumnEdgeId.id());
        bit = kColumnFromEdge;
    } else {
        return Fw::eOk;
    }
    if (!node.isNull())
        if (Fw::Status st = FwFeature::disconnectAndErase(feature, node, erase); st != Fw::eOk)
            return st;
    if (bit == kColumnFromAngle)
        mColumnAngle = {};
    else if (bit == kColumnFromAxis)
        mColumnAxis = {};
    else
        mColumnEdgeId = {};
    setFlagBitOff(bit);
    return Fw::eOk;
}

// Brings the column source in line with the traits. A change of source goes through
// clearColumnDirection first, so that the old input is disconnected before the new one is stored.
// A source that stays the same is kept, together with its connection.
Fw::Status TsFwRectangularInstSched::setColumnDirection(const TsFwRectangularInstSchedTraits& traits,
                                                        TsFwPatternFeat& feature)
{
    if (traits.isFlagBitOn(kColumnFromAngle)) {
        // If the angle is the source already, its parameter is kept and setParameter below works
        // on it; clearing would erase it.
        if (!isFlagBitOn(kColumnFromAngle))
            if (Fw::Status st = clearColumnDirection(feature); st != Fw::eOk)
                return st;
        setFlagBitOn(kColumnFromAngle);
        return feature.setParameter(traits.columnAngle(), mColumnAngle);
    }
    if (traits.isFlagBitOn(kColumnFromAxis)) {
        // The same axis needs neither clearing nor a second connection; another axis needs both.
        const bool same = isFlagBitOn(kColumnFromAxis) && mColumnAxis.id() == traits.datumAxis().id();
        if (!same)
            if (Fw::Status st = clearColumnDirection(feature); st != Fw::eOk)
                return st;
        setFlagBitOn(kColumnFromAxis);
        if (same)
            return Fw::eOk;
        mColumnAxis = traits.datumAxis();
        return feature.connectDepNode(DbRef__TsFwDepNode(mColumnAxis.id()), true);
    }
    // This bit stands for the edge the schedule already refers to, so nothing changes. A newly
    // picked edge comes with the separate bit tested next.
    if (traits.isFlagBitOn(kColumnFromEdge))
        return Fw::eOk;
    if (traits.isFlagBitOn(TsFwRectangularInstSchedTraits::kColumnFromPickedEdge)) {
        if (Fw::Status st = clearColumnDirection(feature); st != Fw::eOk)
            return st;
        setFlagBitOn(kColumnFromEdge);
        EDGE* edge = traits.columnEdge();
        // Only a straight edge has one direction to give; an edge without geometry is refused as
        // well.
        if (edge == nullptr || edge->geometry() == nullptr || edge->geometry()->equation().type() != straight_type)
            return Fw::eGenericError;
        FACE* faces[2] = {nullptr, nullptr};
        edge_manifold_faces(edge, faces[0], faces[1]);
        DbRef<TsFwBodyId> bodyId;
        {
            // The inner block ends the read access to the part before the new reference is built
            // and connected.
            FwPartRead part(feature.part().id());
            if (!part)
                return Fw::eGenericError;
            bodyId = part->bodyId();
        }
        auto* id = new (std::nothrow) TsFwOrientedStraightRefId(DbRef__TsFwBodyId(bodyId.id()), edge, faces[0]);
        // Until it is in the database the object belongs to this function and must be deleted on
        // failure. Once added it belongs to the database and may only be closed.
        if (id == nullptr || id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
            delete id;
            return Fw::eGenericError;
        }
        mColumnEdgeId = DbRef<TsFwOrientedStraightRefId>(id->objectId());
        id->close();
        return feature.connectDepNode(DbRef__TsFwDepNode(mColumnEdgeId.id()), true);
    }
    return Fw::eGenericError;
}

// Parameters come first, then the plane, the column direction and the flags, and last the
// suppressed ids, which need the final counts. Steps are not rolled back: an early return leaves
// the earlier ones applied.
Fw::Status TsFwRectangularInstSched::applyTraits(TsFwPatternTraits* patternTraits, bool)
{
    const auto* traits = patternTraits != nullptr
                             ? dynamic_cast<const TsFwRectangularInstSchedTraits*>(patternTraits->scheduleTraits())
                             : nullptr;
    // Declared at function level so that what beginApplyTraits puts in it lives until the changes
    // below are done.
    std::unique_ptr<TsMeWriteAccess> access;
    TsFwPatternFeat* feature = beginApplyTraits(patternTraits, traits, access);
    if (feature == nullptr)
        return Fw::eGenericError;
    if (Fw::Status st = feature->setParameter(traits->numRows(), mRows); st != Fw::eOk)
        return st;
    if (Fw::Status st = feature->setParameter(traits->numColumns(), mColumns); st != Fw::eOk)
        return st;
    if (Fw::Status st = feature->setParameter(traits->rowSpacing(), mRowSpacing); st != Fw::eOk)
        return st;
    if (Fw::Status st = feature->setParameter(traits->columnSpacing(), mColumnSpacing); st != Fw::eOk)
        return st;
    // An unchanged plane keeps its connection. A replaced one is disconnected but not erased, as
    // it is an object in its own right.
    if (traits->sketchPlane().id() != mSketchPlane.id()) {
        if (!mSketchPlane.isNull())
            FwFeature::disconnectAndErase(*feature, DbRef<TsMeDGrNode>(mSketchPlane.id()), 0);
        mSketchPlane = traits->sketchPlane();
        if (Fw::Status st = feature->connectDepNode(DbRef__TsFwDepNode(mSketchPlane.id()), true); st != Fw::eOk)
            return st;
    }
    // The status is held back and returned at the end, so the flags and the suppressed ids are
    // brought up to date even if the direction failed.
    const Fw::Status direction = setColumnDirection(*traits, *feature);
    for (std::uint32_t bit : {kColumnReversed, kRowReversed, kRowSpacingTotal, kColumnSpacingTotal}) {
        if (traits->isFlagBitOn(bit))
            setFlagBitOn(bit);
        else
            setFlagBitOff(bit);
    }
    // Traits state the column by the positive side rule, and getTraits has already turned a legacy
    // side into the reversal bit. Leaving the legacy bit on would apply the old side as well.
    setFlagBitOff(kLegacyColumnSide);
    int rows = 0, columns = 0;
    if (traits->counts(rows, columns) != Fw::eOk)
        return Fw::eGenericError;
    // A grid cut from 4 by 4 to 3 by 3 loses a suppressed id such as (4,1), which would otherwise
    // come back into effect when the grid grows again.
    removeInvalidInstIds(makeInstId(1, 1), makeInstId(std::uint16_t(rows), std::uint16_t(columns)));
    return direction;
}

// The order of the eight references is the record format, with columns before rows, and
// dwgInFields reads them in the same order. Filers other than file and undo get the base class
// fields only.
Tsrn::ErrorStatus TsFwRectangularInstSched::dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* db) const
{
    if (Tsrn::ErrorStatus es = TsFwInstanceSchedule::dwgOutFields(filer, db); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler) {
        mColumns.dwgOutFields(filer, 0);
        mRows.dwgOutFields(filer, 0);
        mColumnSpacing.dwgOutFields(filer, 0);
        mRowSpacing.dwgOutFields(filer, 0);
        mColumnAxis.dwgOutFields(filer, 0);
        mColumnEdgeId.dwgOutFields(filer, 0);
        mColumnAngle.dwgOutFields(filer, 0);
        mSketchPlane.dwgOutFields(filer, 0);
    }
    return filer->filerStatus();
}

// Must mirror dwgOutFields reference by reference; a mismatch would put ids into the wrong members
// without any error from the filer.
Tsrn::ErrorStatus TsFwRectangularInstSched::dwgInFields(TsDbDwgFiler* filer, TsDbDatabase* db)
{
    if (Tsrn::ErrorStatus es = TsFwInstanceSchedule::dwgInFields(filer, db); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler) {
        mColumns.dwgInFields(filer, 0);
        mRows.dwgInFields(filer, 0);
        mColumnSpacing.dwgInFields(filer, 0);
        mRowSpacing.dwgInFields(filer, 0);
        mColumnAxis.dwgInFields(filer, 0);
        mColumnEdgeId.dwgInFields(filer, 0);
        mColumnAngle.dwgInFields(filer, 0);
        mSketchPlane.dwgInFields(filer, 0);
    }
    if (kind == TsDb::kFileFiler && db != nullptr && filer->filerStatus() == Tsrn::eOk &&
        TsFwAppl::getDatabaseVersion(db) < TsFwVersion(5, 0, 0, 12))
        setFlagBitOn(kLegacyColumnSide);
    return filer->filerStatus();
}

// The base class goes first, then each reference is mapped through the resolver. The last argument
// is false for the three column sources, of which normally just one is set, and true for the rest.
// The chain stops at the first failure, with the references before it already mapped.
int TsFwRectangularInstSched::replicateNode(DGrNodeResolveDb* resolver, const TsFwInstanceSchedule* source)
{
    if (int st = TsFwInstanceSchedule::replicateNode(resolver, source); st != 0)
        return st;
    const auto* from = dynamic_cast<const TsFwRectangularInstSched*>(source);
    if (from == nullptr)
        return kReplicateFailed;
    const bool ok = mapRef(resolver, from->mColumns, mColumns, true) && mapRef(resolver, from->mRows, mRows, true) &&
                    mapRef(resolver, from->mColumnSpacing, mColumnSpacing, true) &&
                    mapRef(resolver, from->mRowSpacing, mRowSpacing, true) &&
                    mapRef(resolver, from->mColumnAxis, mColumnAxis, false) &&
                    mapRef(resolver, from->mColumnEdgeId, mColumnEdgeId, false) &&
                    mapRef(resolver, from->mColumnAngle, mColumnAngle, false) &&
                    mapRef(resolver, from->mSketchPlane, mSketchPlane, true);
    return ok ? 0 : kReplicateFailed;
}

TsMeDBString TsFwRectangularInstSched::userName() const
{
    return TsMeDBString(TsFwAppl::getMessage(kUserName).c_str());
}

const char* TsFwRectangularInstSched::uiName() const
{
    // Static because the caller gets a bare pointer: the string has to outlive the call. The
    // message is therefore read once, on first use.
    static const std::string name = TsFwAppl::getMessage(kUserName);
    return name.c_str();
}

unsigned long TsFwRectangularInstSched::customFilter() const { return FW_RECT_PATTERN_FEAT; }

// Prints the counts only, but goes through the full evaluation, so an invalid spacing suppresses
// the output too.
void TsFwRectangularInstSched::list() const
{
    int rows = 0, columns = 0;
    double rowStep = 0.0, columnStep = 0.0;
    if (evaluateParameters(rows, columns, rowStep, columnStep) != Fw::eOk)
        return;
    tsutPrintf(TsFwAppl::getMessage(kRowsFormat).c_str(), rows);
    tsutPrintf(TsFwAppl::getMessage(kColumnsFormat).c_str(), columns);
}

// Removes the suppressed ids outside the rectangle spanned by the two corner ids, both corners
// included.
Fw::Status TsFwRectangularInstSched::removeInvalidInstIds(std::uint32_t first, std::uint32_t last)
{
    const int firstRow = highHalf(first), firstColumn = lowHalf(first);
    const int lastRow = highHalf(last), lastColumn = lowHalf(last);
    // Collected first and removed afterwards, so that the set does not change while it is being
    // walked.
    std::vector<std::int32_t> outside;
    for (std::int32_t v : suppressedIds().values()) {
        const int row = highHalf(std::uint32_t(v)), column = lowHalf(std::uint32_t(v));
        // Row and column are tested apart because comparing whole ids is not enough: with a last
        // id of (3,3), the id (2,5) is the smaller number and still lies outside.
        if (row < firstRow || row > lastRow || column < firstColumn || column > lastColumn)
            outside.push_back(v);
    }
    for (std::int32_t v : outside)
        rSuppressedIds().remove(v);
    return Fw::eOk;
}

// Repairs one thing, suppressed ids off the grid, and reports each as both found and fixed. With
// unreadable counts the grid is unknown, so nothing is removed. The result is 1 in either case.
int TsFwRectangularInstSched::audit(TsMeAuditContext& context)
{
    int rows = 0, columns = 0;
    if (!counts(rows, columns))
        return 1;
    const int before = suppressedIds().length();
    removeInvalidInstIds(makeInstId(1, 1), makeInstId(std::uint16_t(rows), std::uint16_t(columns)));
    if (const int removed = before - suppressedIds().length(); removed > 0) {
        context.errorsFound(removed);
        context.errorsFixed(removed);
    }
    return 1;
}
