/*
 * Ties distance constraints to the host dimensions that show them. commitUpdate reads the two
 * connected geometries in sketch coordinates, reduces each to a point, maps both through the two
 * matrices and moves the host dimension, with updateGeneral called last. The parallel kind has its
 * own commitUpdate, since it measures from a chosen point on each line, and it can also hand
 * references to drawing views. The name of the host dimension, a subclass's own bytes and the
 * dimension info are filed in that fixed order.
 */
#include "sketch/TsFwDistanceConstr.h"

#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwSketchGeomRes.h"
#include "sketch/TsFwVirtualLine.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeTdsName.h>

FW_DEFINE_DATABASE(TsFwDistanceConstr, TsFwExplicitBinaryConstr, "FWDISTCNS")
FW_DEFINE_DATABASE(TsFwTsrnDistanceConstr, TsFwDistanceConstr, "FWTSRNDISTCNS")
FW_DEFINE_DATABASE(TsFwHorizontalDistanceConstr, TsFwTsrnDistanceConstr, "FWHDISTCNS")
FW_DEFINE_DATABASE(TsFwVerticalDistanceConstr, TsFwTsrnDistanceConstr, "FWVDISTCNS")
FW_DEFINE_DATABASE(TsFwLinearDistanceConstr, TsFwTsrnDistanceConstr, "FWLDISTCNS")
FW_DEFINE_DATABASE(TsFwLinearDiameterConstr, TsFwTsrnDistanceConstr, "FWLINDIACNS")
FW_DEFINE_DATABASE(TsFwParallelDistanceConstr, TsFwTsrnDistanceConstr, "FWPDISTCNS")


bool TsFwDistanceConstr::hasValidValue() const { return TsFwExplicitConstr::hasValidValue() && dimValue() > 0.0; }

TsFwTsrnDistanceConstr::TsFwTsrnDistanceConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension)
    : TsFwDistanceConstr(parameter)
{
    tdsNameSet(dimension, mDimension);
}

int TsFwTsrnDistanceConstr::getTdsName(TdsName& name) const
{
    tdsNameSet(mDimension, name);
    return 1;
}

Tsrn::ErrorStatus TsFwTsrnDistanceConstr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDistanceConstr::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    writeTdsName(filer, mDimension);
    // A subclass's own bytes sit between the name and the dimension info; for the parallel kind
    // these are its two point types. dwgInFields has to read in the same order.
    ownBytesOut(filer);
    return dimInfoOut(filer);
}

Tsrn::ErrorStatus TsFwTsrnDistanceConstr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDistanceConstr::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    readTdsName(filer, mDimension);
    ownBytesIn(filer);
    // Stops before the dimension info is parsed when the name or the own bytes could not be read.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    return dimInfoIn(filer);
}

int TsFwHorizontalDistanceConstr::DCM_dimension_direction(TsGeVector3d& direction) const
{
    direction = TsGeVector3d(1, 0, 0);
    return 1;
}

int TsFwVerticalDistanceConstr::DCM_dimension_direction(TsGeVector3d& direction) const
{
    direction = TsGeVector3d(0, 1, 0);
    return 1;
}

// The direction belongs to the class and not to a field, so exchanging X and Y calls for a
// constraint of the other class.
Fw::Status TsFwHorizontalDistanceConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    return swappedKind<TsFwVerticalDistanceConstr>(replacement);
}

Fw::Status TsFwVerticalDistanceConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    return swappedKind<TsFwHorizontalDistanceConstr>(replacement);
}

// Reaches the axis through a neighbour: the first geometry's connected constraints are searched
// for one other than this, and the third geometry it holds is the axis. The result is true even
// when none is found, and `axis` then stays as the caller passed it, so test `axis` itself.
bool TsFwLinearDiameterConstr::getAxis(DbRef<TsFwConstrainedGeometry>& axis) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getConnectedGeometry(geometry);
    if (geometry.isEmpty())
        return true;
    DbRef<TsFwConstrainedGeometry> first(geometry[0].id(), TsDb::kForRead);
    TsFwGeomConstraintTsMeDbRefArray constraints;
    if (first.isOpen())
        first->getConnectedConstraints(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        if (constraints[i].id() == objectId())
            continue;
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray held;
        if (c.isOpen())
            c->getConnectedGeometry(held);
        if (held.length() >= 3)
            axis.setId(held[2].id());
        break;
    }
    return true;
}

TsFwParallelDistanceConstr::TsFwParallelDistanceConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension,
                                                       DimPointType first, DimPointType second)
    : TsFwTsrnDistanceConstr(parameter, dimension), mFirst(first), mSecond(second)
{
    // The record must be a rotated dimension's, the only host class this kind's commitUpdate
    // accepts.
    bindInfo<TsFwRotatedDimInfo>(dimension);
}

void TsFwParallelDistanceConstr::ownBytesOut(TsDbDwgFiler* filer) const
{
    filer->writeUInt8(mFirst);
    filer->writeUInt8(mSecond);
}

void TsFwParallelDistanceConstr::ownBytesIn(TsDbDwgFiler* filer)
{
    std::uint8_t a = 0, b = 0;
    filer->readUInt8(&a);
    filer->readUInt8(&b);
    // Unknown values measure from the root point, as 0 does.
    mFirst = a <= kEndPoint ? static_cast<DimPointType>(a) : kRootPoint;
    mSecond = b <= kEndPoint ? static_cast<DimPointType>(b) : kRootPoint;
}

// Moves the host dimension, of class D, onto the two ends. Each return of 0 comes before the first
// change to the entity, so a failure leaves it as it was.
template <class D>
int TsFwTsrnDistanceConstr::commitTwoPoints(const TsGeMatrix3d& first, const TsGeMatrix3d& second,
                                            const char* prefix) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getConnectedGeometry(geometry);
    if (geometry.length() != 2)
        return 0;
    // A point stands for itself; a line for the foot of the other end on it (a line
    // first: its root point when the other is a line too).
    TsGePoint3d at[2];
    bool isLine[2] = {false, false};
    TsGeVector3d dir[2];
    for (int i = 0; i < 2; ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            return 0;
        if (const auto* line = TsFwConstrainedLine::cast(g.get())) {
            isLine[i] = true;
            line->getLineData(&at[i], &dir[i]);
            const double n = dir[i].length();
            // Written as a negation so that a NaN length is refused along with zero before the
            // division below.
            if (!(n > 0))
                return 0;
            dir[i] = dir[i] / n;
        } else if (const auto* point = TsFwConstrainedPoint::cast(g.get())) {
            at[i] = point->thePoint();
        } else {
            return 0;
        }
    }
    // Needs the unit direction made above. For a line through (0, 0) along (1, 0) and p at (3, 4)
    // the dot product is 3 and the foot is (3, 0).
    auto foot = [&](int onLine, const TsGePoint3d& p) {
        return at[onLine] + dir[onLine] * (p - at[onLine]).dotProduct(dir[onLine]);
    };
    // For two lines the first keeps its root point and the second takes the foot of it: with y = 0
    // rooted at (1, 0) and y = 5, the ends are (1, 0) and (1, 5), 5 apart.
    if (isLine[1])
        at[1] = foot(1, at[0]);
    else if (isLine[0])
        at[0] = foot(0, at[1]);
    // The feet are worked out before this mapping because `dir` stays in sketch coordinates. The
    // product applies `first` before `second`.
    for (TsGePoint3d& p : at)
        p.transformBy(second * first);
    DbRef<TsDbDimension> entity;
    if (dimEntity(entity) != Fw::eOk)
        return 0;
    auto* dimension = D::cast(entity.get());
    if (dimension == nullptr)
        return 0; // a host dimension of another class is left as it is
    if (isLine[0] || isLine[1]) {
        // Where along a line its extension line starts says nothing of how the
        // sketch moved: the dimension line stays where it is.
        if (pointMoved(dimension->xLine1Point(), at[0]))
            dimension->setXLine1Point(at[0]);
        if (pointMoved(dimension->xLine2Point(), at[1]))
            dimension->setXLine2Point(at[1]);
    } else {
        placeLinearDimension(dimension, at[0], at[1]);
    }
    updateGeneral(dimension, prefix, nullptr);
    return 1;
}

int TsFwHorizontalDistanceConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    // A rotated dimension measures along its own fixed direction, so the two points need not be
    // level with each other.
    return commitTwoPoints<TsDbRotatedDimension>(first, second, nullptr);
}

int TsFwVerticalDistanceConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    return commitTwoPoints<TsDbRotatedDimension>(first, second, nullptr);
}

int TsFwLinearDistanceConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    return commitTwoPoints<TsDbAlignedDimension>(first, second, nullptr);
}

int TsFwLinearDiameterConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    // %%c is the drawing text code for the diameter sign.
    return commitTwoPoints<TsDbAlignedDimension>(first, second, "%%c");
}

namespace {
// The rotated host dimension onto the two points, measuring along `across`
// (both mapped by m); without a direction it keeps its own.
void updateParallelDimPoints(TsGePoint3d first, TsGePoint3d second, const TsGeMatrix3d& m, TsGeVector3d across,
                             TsDbRotatedDimension* dimension)
{
    first.transformBy(m);
    second.transformBy(m);
    across = m * across;
    TsFwExplicitConstr::placeLinearDimension(dimension, first, second, across.isZeroLength() ? nullptr : &across);
}
} // namespace

// Takes a chosen point on each line and not a foot, so the ends need not face each other and the
// measuring direction must be given. Lines y = 0 and y = 5 measured from (0, 0) to (8, 5) give
// `across` (0, 1) and a distance of 5, not the 9.43 between the points.
int TsFwParallelDistanceConstr::commitUpdate(const TsGeMatrix3d& first, TsGeMatrix3d second)
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getConnectedGeometry(geometry);
    if (geometry.length() != 2)
        return 0;
    TsGePoint3d at[2];
    TsGeVector3d across(0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            return 0;
        if (const auto* point = TsFwConstrainedPoint::cast(g.get())) {
            at[i] = point->thePoint();
            continue;
        }
        if (TsFwConstrainedLine::cast(g.get()) == nullptr)
            return 0;
        DbRef<TsFwVirtualGeometry> record(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        const auto* line = TsFwVirtualLine::cast(record.get());
        if (line == nullptr)
            return 0;
        const TsGeVector3d d = line->direction();
        // The first line with a usable direction in the plane settles `across`, its unit
        // perpendicular: d = (3, 4) gives (-0.8, 0.6). Two points leave it zero, and the dimension
        // keeps its direction.
        if (across.isZeroLength() && TsGeVector3d(d.x, d.y, 0).length() > TsGeContext::gTol.equalPoint())
            across = TsGeVector3d(-d.y, d.x, 0).normal();
        // A line without ends is measured from its root point whatever its type says.
        const bool bounded = line->isBounded() != 0;
        const DimPointType type = pointType(i);
        at[i] = bounded && type == kStartPoint ? line->startPoint()
                : bounded && type == kEndPoint ? line->endPoint()
                                               : line->rootPoint();
    }
    DbRef<TsDbDimension> entity;
    if (dimEntity(entity) != Fw::eOk)
        return 0;
    auto* dimension = TsDbRotatedDimension::cast(entity.get());
    if (dimension == nullptr)
        return 0; // a host dimension of another class is left as it is
    updateParallelDimPoints(at[0], at[1], second * first, across, dimension);
    updateGeneral(dimension, nullptr, nullptr);
    return 1;
}

// Fills the two end references, then the direction. A false return can leave some of `out.refs`
// already set, so `out` counts only when the result is true.
bool TsFwParallelDistanceConstr::drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                                                   const std::vector<TsDbObjectId>& path, DrawingRefs& out) const
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    getConnectedGeometry(nodes);
    if (nodes.length() < 2)
        return false;
    TsDbObjectId firstLine;
    for (int i = 0; i < 2; ++i) {
        if (firstLine.isNull() && DbRef<TsFwConstrainedLine>(nodes[i].id(), TsDb::kForRead).isOpen())
            firstLine = nodes[i].id();
        out.refs[i] = pointReference(db, sketch, path, nodes[i].id(), pointType(i) == kEndPoint ? 2 : 1);
        if (out.refs[i] == nullptr)
            return false;
    }
    // Two points have no line to take a direction from, so the method then returns false.
    std::unique_ptr<TsRfLine> direction =
        firstLine.isNull() ? nullptr : lineReference(db, sketch, path, firstLine);
    if (direction == nullptr)
        return false;
    out.refs[2] = std::move(direction);
    out.type = 3;
    return true;
}
