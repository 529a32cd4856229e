#include "feature/pattern/TsFwRectangularInstSched.h"

#include "app/TsFwAppl.h"
#include "depid/TsFwOrientedStraightRefId.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeContext.h>
#include <tsme/TsMeAuditContext.h>
#include <tsrn/TsUtil.h>
#include <vmekcom/FwCustomFilters.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

FW_DEFINE_DATABASE(TsFwRectangularInstSched, TsFwInstanceSchedule, "TSRNRECTINSTSCHED");

namespace {
constexpr double kDegree = 0.017453292519943295;
constexpr unsigned kUserName = 1997;
constexpr unsigned kRowsFormat = 2012;
constexpr unsigned kColumnsFormat = 2013;

// The step between neighbouring instances; a total is divided among the gaps.
Fw::Status stepOf(double spacing, int count, bool total, double& step)
{
    step = total ? (count > 1 ? spacing / (count - 1) : 0.0) : spacing;
    // Several instances on one spot would be one instance made many times.
    if (count > 1 && std::fabs(step) <= TsGeContext::gTol.equalPoint())
        return Fw::eGenericError;
    return Fw::eOk;
}

TsGeVector3d toGe(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }
} // namespace

void TsFwRectangularInstSched::setParameters(const DbRef<TsFwParam>& rows, const DbRef<TsFwParam>& columns,
                                             const DbRef<TsFwParam>& rowSpacing, const DbRef<TsFwParam>& columnSpacing)
{
    mRows = rows;
    mColumns = columns;
    mRowSpacing = rowSpacing;
    mColumnSpacing = columnSpacing;
}

void TsFwRectangularInstSched::setColumnAngle(const DbRef<TsFwParam>& angle)
{
    mColumnAxis = {};
    mColumnEdgeId = {};
    mColumnAngle = angle;
    setFlagBitOff(kColumnFromAxis | kColumnFromEdge);
    setFlagBitOn(kColumnFromAngle);
}

void TsFwRectangularInstSched::setColumnAxis(const DbRef<TsFwDatumAxis>& axis)
{
    mColumnEdgeId = {};
    mColumnAngle = {};
    mColumnAxis = axis;
    setFlagBitOff(kColumnFromEdge | kColumnFromAngle);
    setFlagBitOn(kColumnFromAxis);
}

void TsFwRectangularInstSched::setColumnEdgeId(const DbRef<TsFwOrientedStraightRefId>& edgeId)
{
    mColumnAxis = {};
    mColumnAngle = {};
    mColumnEdgeId = edgeId;
    setFlagBitOff(kColumnFromAxis | kColumnFromAngle);
    setFlagBitOn(kColumnFromEdge);
}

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

bool TsFwRectangularInstSched::counts(int& rows, int& columns) const
{
    double v = 0.0;
    return valueOf(mRows, v) == Fw::eOk && countOf(v, rows) == Fw::eOk && valueOf(mColumns, v) == Fw::eOk &&
           countOf(v, columns) == Fw::eOk;
}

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
            const int row = highHalf(std::uint32_t(v)), column = lowHalf(std::uint32_t(v));
            suppressed += row >= 1 && row <= rows && column >= 1 && column <= columns;
        }
    const long long n = static_cast<long long>(rows) * columns - suppressed;
    return static_cast<int>(std::clamp<long long>(n, 0, INT_MAX));
}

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

std::uint32_t TsFwRectangularInstSched::nextInstId(std::uint32_t id, bool includeSuppressed) const
{
    int rows = 0, columns = 0;
    if (!counts(rows, columns))
        return NullInstId;
    const int row = highHalf(id), column = lowHalf(id);
    if (row < 1 || column < 1 || row > rows || column > columns)
        return NullInstId;
    for (int r = row, c = column + 1; r <= rows; ++r, c = 1)
        for (; c <= columns; ++c) {
            const std::uint32_t next = makeInstId(std::uint16_t(r), std::uint16_t(c));
            if (includeSuppressed || !isInstSuppressed(next))
                return next;
        }
    return NullInstId;
}

Fw::Status TsFwRectangularInstSched::planeFrame(TsGeVector3d& xAxis, TsGeVector3d& normal, TsGeMatrix3d* toModel) const
{
    DbRef<TsFwDatumOrientedPlane> plane(mSketchPlane.id(), TsDb::kForRead);
    if (!plane.isOpen())
        return Fw::eGenericError;
    const TsGeMatrix3d m = plane->getTransform();
    TsGePoint3d origin;
    TsGeVector3d y;
    m.getCoordSystem(origin, xAxis, y, normal);
    if (xAxis.length() <= TsGeContext::gTol.equalVector() || normal.length() <= TsGeContext::gTol.equalVector())
        return Fw::eGenericError;
    xAxis.normalize();
    normal.normalize();
    if (toModel != nullptr)
        *toModel = m;
    return Fw::eOk;
}

Fw::Status TsFwRectangularInstSched::getRowDirection(TsGeVector3d& dir) const
{
    TsGeVector3d x, normal;
    if (Fw::Status st = planeFrame(x, normal); st != Fw::eOk)
        return st;
    dir = isFlagBitOn(kRowReversed) ? -x : x;
    return Fw::eOk;
}

Fw::Status TsFwRectangularInstSched::getColumnDirection(TsGeVector3d& dir) const
{
    TsGeVector3d x, normal;
    TsGeMatrix3d toModel;
    if (Fw::Status st = planeFrame(x, normal, &toModel); st != Fw::eOk)
        return st;
    TsGeVector3d column;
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
        local.z = 0.0;
        if (local.length() < TsGeTol().equalVector())
            return Fw::eGenericError;
        local.normalize();
        column = toModel * local;
        column.normalize();
        if (!isFlagBitOn(kLegacyColumnSide) && x.crossProduct(column).dotProduct(normal) < 0.0)
            column = -column;
    }
    // Columns along the rows would put instances of different rows on one line
    // (an angle of 0 or 180 as well).
    if (column.isParallelTo(x))
        return Fw::eGenericError;
    dir = isFlagBitOn(kColumnReversed) ? -column : column;
    return Fw::eOk;
}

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
    xform = TsGeMatrix3d::translation((row - 1) * rowStep * v + (column - 1) * columnStep * u);
    return Fw::eOk;
}

void TsFwRectangularInstSched::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    for (const TsDbObjectId& id : {mColumns.id(), mRows.id(), mColumnSpacing.id(), mRowSpacing.id(), mColumnAxis.id(),
                                   mColumnEdgeId.id(), mColumnAngle.id(), mSketchPlane.id()})
        if (!id.isNull())
            set.add(id);
}

Tsrn::ErrorStatus TsFwRectangularInstSched::setScaleFlag()
{
    for (const DbRef<TsFwParam>* spacing : {&mColumnSpacing, &mRowSpacing}) {
        DbRef<TsFwParam> p(spacing->id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setScaleFlag(1);
    }
    return Tsrn::eOk;
}

TsFwInstanceScheduleTraits* TsFwRectangularInstSched::createDefaultTraits(TsFwPatternTraits*) const
{
    // The rectangular traits come with the pattern's creation command.
    return nullptr;
}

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
    static const std::string name = TsFwAppl::getMessage(kUserName);
    return name.c_str();
}

unsigned long TsFwRectangularInstSched::customFilter() const { return FW_RECT_PATTERN_FEAT; }

void TsFwRectangularInstSched::list() const
{
    int rows = 0, columns = 0;
    double rowStep = 0.0, columnStep = 0.0;
    if (evaluateParameters(rows, columns, rowStep, columnStep) != Fw::eOk)
        return;
    tsutPrintf(TsFwAppl::getMessage(kRowsFormat).c_str(), rows);
    tsutPrintf(TsFwAppl::getMessage(kColumnsFormat).c_str(), columns);
}

Fw::Status TsFwRectangularInstSched::removeInvalidInstIds(std::uint32_t first, std::uint32_t last)
{
    const int firstRow = highHalf(first), firstColumn = lowHalf(first);
    const int lastRow = highHalf(last), lastColumn = lowHalf(last);
    std::vector<std::int32_t> outside;
    for (std::int32_t v : suppressedIds().values()) {
        const int row = highHalf(std::uint32_t(v)), column = lowHalf(std::uint32_t(v));
        if (row < firstRow || row > lastRow || column < firstColumn || column > lastColumn)
            outside.push_back(v);
    }
    for (std::int32_t v : outside)
        rSuppressedIds().remove(v);
    return Fw::eOk;
}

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
