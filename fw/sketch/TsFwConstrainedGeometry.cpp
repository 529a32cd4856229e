/*
 * Stands between the sketch records and the dimension solver. loadWorkingCopy reads a record into
 * mWork (0-1 position, 2-3 direction, 4-5 radii) and clears the accumulated move; the solver reads
 * and changes mWork through the DCM calls; applySolvedMove, also the first step of commitUpdate,
 * writes the result to the record through applyMove and reloads. Lines, circles and ellipses refer
 * to one record through mGeometry, while a point keeps a list in mPoints and so overrides the
 * methods that touch records. The nodes also file their record ids, erase records along with
 * themselves, copy them and build kernel curves from them.
 */
#include "sketch/TsFwConstrainedGeometry.h"

#include "sketch/SketchResolverDb.h"

#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/GroupMembers.h"

#include <dcm/dimension_system.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwConstrainedGeometry, TsMeUGrNode)
FW_DEFINE_DATABASE(TsFwConstrainedPoint, TsFwConstrainedGeometry, "TSRNCONSPOINT")
FW_DEFINE_DATABASE(TsFwConstrainedLine, TsFwConstrainedGeometry, "TSRNCONSLINE")
FW_DEFINE_DATABASE(TsFwConstrainedCircle, TsFwConstrainedGeometry, "TSRNCONSCIRCLE")
FW_DEFINE_DATABASE(TsFwConstrainedEllipse, TsFwConstrainedGeometry, "TSRNCONSELL")

namespace {
// Refuses NaN and infinity as well as finite values beyond the coordinate limit, so a diverged
// solution does not reach a record.
bool finite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > kSketchCoordinateLimit)
            return false;
    return true;
}

// Writing and reading both ask this, so the two sides agree on whether record ids are in the
// stream. With any other filer the node keeps the record references it has, and replicateNode
// gives a copy records of its own.
bool filesRecords(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

// Widens the solver's plane matrix to space: its third column, the translation, goes to the fourth
// column here. The z row and z column stay as the default constructor sets them.
TsGeMatrix3d planeMove(const double m[3][3])
{
    TsGeMatrix3d t;
    t.entry[0][0] = m[0][0];
    t.entry[0][1] = m[0][1];
    t.entry[0][3] = m[0][2];
    t.entry[1][0] = m[1][0];
    t.entry[1][1] = m[1][1];
    t.entry[1][3] = m[1][2];
    return t;
}
} // namespace

void TsFwConstrainedGeometry::DCM_point(double pt[2]) const
{
    pt[0] = mWork[0];
    pt[1] = mWork[1];
}

void TsFwConstrainedGeometry::DCM_direction(double dir[2]) const
{
    dir[0] = mWork[2];
    dir[1] = mWork[3];
}

// Called any number of times during a solve. It moves the working copy at once and folds the move
// into mMove, since the record itself is changed only later, by applyMove.
void TsFwConstrainedGeometry::DCM_transform(const double m[3][3])
{
    // The old values are taken first because each new coordinate needs both of them.
    const double x = mWork[0], y = mWork[1], dx = mWork[2], dy = mWork[3];
    mWork[0] = m[0][0] * x + m[0][1] * y + m[0][2];
    mWork[1] = m[1][0] * x + m[1][1] * y + m[1][2];
    // A direction turns with the matrix but takes no translation.
    mWork[2] = m[0][0] * dx + m[0][1] * dy;
    mWork[3] = m[1][0] * dx + m[1][1] * dy;
    double acc[3][3];
    // The new move goes on the left, so it acts after the earlier ones. A shift by (1,0) followed
    // by a quarter turn gives the translation column (0,1), which is where the origin ends up; the
    // other order would give (1,0).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            acc[r][c] = m[r][0] * mMove[0][c] + m[r][1] * mMove[1][c] + m[r][2] * mMove[2][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mMove[r][c] = acc[r][c];
    mMoved = true;
}

// A new radius is not part of mMove. mResized makes applySolvedMove go on even when nothing moved,
// and the circle's or ellipse's applyMove then takes the radius from mWork.
void TsFwConstrainedGeometry::DCM_setRadius(double r)
{
    mWork[4] = r;
    mResized = true;
}

void TsFwConstrainedGeometry::DCM_setMinorRadius(double r)
{
    mWork[5] = r;
    mResized = true;
}

// -1 means there was nothing to ask: no solver, or no solver node for this geometry.
int TsFwConstrainedGeometry::toggleFixedness(dimension_system* solver)
{
    return solver != nullptr && mHandle != nullptr ? solver->DCM_fix(mHandle) : -1;
}

bool TsFwConstrainedGeometry::isReadOnly() const
{
    // Asked of every node by the walks of a solve: the record is read in place.
    thread_local FwRxKind<TsFwVirtualGeometry> kind;
    // Stays false when the record cannot be read.
    bool readOnly = false;
    sketchGroup::withMember(refTsFwVirtualGeometry().id(), kind,
                            [&](const TsFwVirtualGeometry& g) { readOnly = g.isReadOnly() != 0; });
    return readOnly;
}

bool TsFwConstrainedGeometry::loadWorkingCopy()
{
    // The move and its flags are cleared before the read, so they are gone even when the read
    // fails. mWork is replaced only by a complete and finite set of values, and otherwise keeps
    // its old ones.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mMove[r][c] = r == c ? 1.0 : 0.0;
    mMoved = false;
    mResized = false;
    // Each kind fills just the slots it has. A point at (3,4) leaves direction (1,0) and both
    // radii 0.
    double work[6] = {0, 0, 1, 0, 0, 0};
    if (!readGeometry(work) || !finite(work, 6))
        return false;
    for (int i = 0; i < 6; ++i)
        mWork[i] = work[i];
    return true;
}

// The version for a kind without radii: the matrix alone carries the whole change to the record.
bool TsFwConstrainedGeometry::applyMove(const TsGeMatrix3d& m)
{
    DbRef<TsFwVirtualGeometry> g(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    return g.isOpen() && g->transform(m) != 0;
}

bool TsFwConstrainedGeometry::applySolvedMove()
{
    // Nothing was solved for this node, so the record is not opened for write.
    if (!mMoved && !mResized)
        return true;
    // A bad solution is refused before the record is touched.
    if (!finite(mWork, 6))
        return false;
    const bool ok = applyMove(planeMove(mMove));
    // The record now contains the move, so the accumulated one has to be cleared or the next call
    // would apply it twice. Reloading also brings mWork back in line with the record when
    // applyMove failed.
    loadWorkingCopy();
    return ok;
}

// Writes the solved move to the record but, unlike applySolvedMove, keeps the move and its flags.
// A later apply would therefore start from the moved record, unless the record is put back or the
// working copy reloaded first.
bool TsFwConstrainedGeometry::previewSolvedMove()
{
    if (!mMoved && !mResized)
        return true;
    return finite(mWork, 6) && applyMove(planeMove(mMove));
}

int TsFwConstrainedGeometry::commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance)
{
    // The record must hold the solved geometry before it commits itself. 0 means that the move
    // could not be applied or the record did not open; any other outcome is the record's own.
    if (!applySolvedMove())
        return 0;
    // Asked of every node at every commit: the record's kind is told by its tag.
    thread_local FwRxKind<TsFwVirtualGeometry> kind;
    sketchGroup::OpenMember<TsFwVirtualGeometry> g(refTsFwVirtualGeometry().id(), TsDb::kForWrite, kind);
    if (!g.isOpen())
        return 0;
    return g->commitUpdate(localToWorld, partInstance);
}

// False takes an open record whose own audit says false. A null reference, or a record that does
// not open, gives true.
bool TsFwConstrainedGeometry::auditNode() const
{
    if (mGeometry.isNull())
        return true;
    DbRef<TsFwVirtualGeometry> g(mGeometry.id(), TsDb::kForWrite);
    return !g.isOpen() || g->auditNode();
}

// Appends to the list without clearing it. The empty callback is enough, because withMember's
// result alone tells whether the neighbour is a constraint.
void TsFwConstrainedGeometry::getConnectedConstraints(TsFwGeomConstraintTsMeDbRefArray& out) const
{
    // Asked of every node by the walks of a sketch: the constraints that
    // would open are told by their type tags, not opened.
    thread_local FwRxKind<TsFwGeomConstraint> kind;
    const auto& adjacent = adjacentNodes();
    for (int i = 0; i < adjacent.length(); ++i)
        if (sketchGroup::withMember(adjacent[i].id(), kind, [](const TsFwGeomConstraint&) {}))
            out.append(adjacent[i].id());
}

Tsrn::ErrorStatus TsFwConstrainedGeometry::transferInputDepNode(DGrNodeResolveDb* resolver)
{
    DbRef<TsFwVirtualGeometry> g(mGeometry.id(), TsDb::kForWrite);
    return g.isOpen() ? g->transferInputDepNode(resolver) : Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwConstrainedGeometry::subErase(bool erasing)
{
    // Erasing passes on to the record, except while undoing or while a transaction aborts. The
    // solver node is forgotten in the same step.
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        if (!mGeometry.isNull()) {
            DbRef<TsFwVirtualGeometry> g(mGeometry.id(), TsDb::kForWrite);
            if (g.isOpen() && !g->isErased())
                g->erase(true);
        }
        mHandle = nullptr;
    }
    return TsMeUGrNode::subErase(erasing);
}

Tsrn::ErrorStatus TsFwConstrainedGeometry::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeUGrNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesRecords(filer))
        filer->writeSoftPointerId(mGeometry.id());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstrainedGeometry::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeUGrNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The id follows the base class fields, in the order dwgOutFields wrote them.
    if (filesRecords(filer)) {
        TsDbObjectId id;
        filer->readObjectId(&id);
        mGeometry.setId(id);
    }
    // Handles belong to a solver object, which is never filed.
    mHandle = nullptr;
    return filer->filerStatus();
}

// --- point -----------------------------------------------------------------------------

TsFwConstrainedPoint::TsFwConstrainedPoint(const DbRef<TsFwVirtualPoint>& point)
{
    mPoints.append(point.id());
    loadWorkingCopy();
}

TsGePoint3d TsFwConstrainedPoint::thePoint() const
{
    if (mPoints.length() == 0)
        return TsGePoint3d();
    DbRef<TsFwVirtualPoint> p(mPoints[0].id(), TsDb::kForRead);
    return p.isOpen() ? p->thePoint() : TsGePoint3d();
}

// True when each record is construction geometry and the node has at most one neighbour in the
// graph. One record that does not open is enough for false; a node without records is judged by
// its neighbours alone.
bool TsFwConstrainedPoint::bIsConstructionPointOnly() const
{
    for (int i = 0; i < mPoints.length(); ++i) {
        DbRef<TsFwVirtualPoint> p(mPoints[i].id(), TsDb::kForRead);
        if (!p.isOpen() || p->isConstruction() == 0)
            return false;
    }
    return numAdjacentNodes() <= 1;
}

void TsFwConstrainedPoint::addPoint(const DbRef<TsFwVirtualPoint>& point)
{
    assertWriteEnabled();
    mPoints.append(point.id());
}

// Drops every entry with this id, so a point that addPoint appended twice goes completely.
void TsFwConstrainedPoint::removePoint(const DbRef<TsFwVirtualPoint>& point)
{
    assertWriteEnabled();
    DbRefTsMeValArray<TsFwVirtualPoint> kept;
    for (int i = 0; i < mPoints.length(); ++i)
        if (mPoints[i].id() != point.id())
            kept.append(mPoints[i].id());
    mPoints = kept;
}

void TsFwConstrainedPoint::getPointList(DbRefTsMeValArray<TsFwVirtualPoint>& out) const
{
    for (int i = 0; i < mPoints.length(); ++i)
        out.append(mPoints[i].id());
}

void TsFwConstrainedPoint::setPoints(const DbRefTsMeValArray<TsFwVirtualPoint>& points)
{
    assertWriteEnabled();
    mPoints = points;
}

// Merges this node into the other: its records are set to the other's position and join the
// other's list, and this list ends empty. When the other node does not open, nothing has changed
// yet.
void TsFwConstrainedPoint::transferPoints(const DbRef<TsFwConstrainedPoint>& other)
{
    assertWriteEnabled();
    TsGePoint3d at;
    {
        // The inner scope closes the read access before the same node is opened for write below.
        DbRef<TsFwConstrainedPoint> o(other.id(), TsDb::kForRead);
        if (!o.isOpen())
            return;
        at = o->thePoint();
    }
    DbRef<TsFwConstrainedPoint> o(other.id(), TsDb::kForWrite);
    if (!o.isOpen())
        return;
    for (int i = 0; i < mPoints.length(); ++i) {
        DbRef<TsFwVirtualPoint> p(mPoints[i].id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setPoint(at);
        o->addPoint(DbRef<TsFwVirtualPoint>(mPoints[i].id()));
    }
    mPoints = DbRefTsMeValArray<TsFwVirtualPoint>();
}

// The first record stands for the whole node, as it does in thePoint and readGeometry.
DbRef<TsFwVirtualGeometry> TsFwConstrainedPoint::refTsFwVirtualGeometry() const
{
    return mPoints.length() > 0 ? DbRef<TsFwVirtualGeometry>(mPoints[0].id()) : DbRef<TsFwVirtualGeometry>();
}

void TsFwConstrainedPoint::setTsFwVirtualGeometry(const DbRef<TsFwConstrainedGeometry>& other)
{
    assertWriteEnabled();
    // Cleared first because getPointList appends. If the other node does not open as a point, this
    // one is left without records.
    mPoints = DbRefTsMeValArray<TsFwVirtualPoint>();
    DbRef<TsFwConstrainedPoint> o(other.id(), TsDb::kForRead);
    if (o.isOpen())
        o->getPointList(mPoints);
}

bool TsFwConstrainedPoint::readGeometry(double work[6]) const
{
    if (mPoints.length() == 0)
        return false;
    // Read at every solve, of every point: the record is read in place.
    thread_local FwRxKind<TsFwVirtualPoint> kind;
    return sketchGroup::withMember(mPoints[0].id(), kind, [&](const TsFwVirtualPoint& p) {
        const TsGePoint3d pt = p.thePoint();
        work[0] = pt.x;
        work[1] = pt.y;
    });
}

// Every record is set to the moved position of the first one instead of being moved on its own, so
// the points of a node coincide afterwards. With records at (1,0) and (1,0.1) and a shift by
// (2,0), both end at (3,0).
bool TsFwConstrainedPoint::applyMove(const TsGeMatrix3d& m)
{
    TsGePoint3d at = thePoint();
    at.transformBy(m);
    bool ok = true;
    for (int i = 0; i < mPoints.length(); ++i) {
        DbRef<TsFwVirtualPoint> p(mPoints[i].id(), TsDb::kForWrite);
        // ok stands last so that a failure does not keep the remaining records from being set.
        ok = p.isOpen() && p->setPoint(at) == Tsrn::eOk && ok;
    }
    return ok;
}

int TsFwConstrainedPoint::commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance)
{
    if (!applySolvedMove())
        return 0;
    for (int i = 0; i < mPoints.length(); ++i) {
        DbRef<TsFwVirtualPoint> p(mPoints[i].id(), TsDb::kForWrite);
        const int r = p.isOpen() ? p->commitUpdate(localToWorld, partInstance) : 0;
        // Only 1 lets the loop go on; the first other result is returned, with 0 for a record that
        // does not open. The records before it have already committed.
        if (r != 1)
            return r;
    }
    return 1;
}

// One record that does not open or whose audit gives true decides for the whole node, and so does
// an empty list.
bool TsFwConstrainedPoint::auditNode() const
{
    if (mPoints.length() == 0)
        return true;
    for (int i = 0; i < mPoints.length(); ++i) {
        DbRef<TsFwVirtualPoint> p(mPoints[i].id(), TsDb::kForWrite);
        if (!p.isOpen() || p->auditNode())
            return true;
    }
    return false;
}

Tsrn::ErrorStatus TsFwConstrainedPoint::transferInputDepNode(DGrNodeResolveDb* resolver)
{
    for (int i = 0; i < mPoints.length(); ++i) {
        DbRef<TsFwVirtualPoint> p(mPoints[i].id(), TsDb::kForWrite);
        if (!p.isOpen())
            continue;
        const Tsrn::ErrorStatus es = p->transferInputDepNode(resolver);
        if (es != Tsrn::eOk)
            return es;
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwConstrainedPoint::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        for (int i = 0; i < mPoints.length(); ++i) {
            DbRef<TsFwVirtualPoint> p(mPoints[i].id(), TsDb::kForWrite);
            if (p.isOpen() && !p->isErased())
                p->erase(true);
        }
    }
    // The base class still has to run: it clears the solver handle and passes the erase to the
    // graph node.
    return TsFwConstrainedGeometry::subErase(erasing);
}

Tsrn::ErrorStatus TsFwConstrainedPoint::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwConstrainedGeometry::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesRecords(filer)) {
        // The count comes before the ids because dwgInFields needs it to know how many to read.
        filer->writeInt32(mPoints.length());
        for (int i = 0; i < mPoints.length(); ++i)
            filer->writeSoftPointerId(mPoints[i].id());
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstrainedPoint::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwConstrainedGeometry::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesRecords(filer))
        return es;
    std::int32_t n = 0;
    filer->readInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A damaged count: the filer ends before it, and the node keeps what it read.
    if (n < 0 || n > 1000000)
        return Tsrn::eInvalidInput;
    // Read into a local list and taken over only when every id arrived. If the filer fails at the
    // second of three, mPoints is unchanged.
    DbRefTsMeValArray<TsFwVirtualPoint> points;
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        TsDbObjectId id;
        filer->readObjectId(&id);
        points.append(id);
    }
    if (filer->filerStatus() == Tsrn::eOk)
        mPoints = points;
    return filer->filerStatus();
}

// --- line ------------------------------------------------------------------------------

TsFwConstrainedLine::TsFwConstrainedLine(const DbRef<TsFwVirtualLine>& line)
    : TsFwConstrainedGeometry(DbRef<TsFwVirtualGeometry>(line.id()))
{
    loadWorkingCopy();
}

// Either pointer may be null. When the record does not open, the outputs are not written, so the
// caller's values remain; the circle and ellipse getters work the same way.
void TsFwConstrainedLine::getLineData(TsGePoint3d* root, TsGeVector3d* direction) const
{
    DbRef<TsFwVirtualLine> l(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!l.isOpen())
        return;
    if (root != nullptr)
        *root = l->rootPoint();
    if (direction != nullptr)
        *direction = l->direction();
}

bool TsFwConstrainedLine::readGeometry(double work[6]) const
{
    // Read at every solve, of every line: the record is read in place.
    thread_local FwRxKind<TsFwVirtualLine> kind;
    bool read = false;
    sketchGroup::withMember(refTsFwVirtualGeometry().id(), kind, [&](const TsFwVirtualLine& l) {
        const TsGePoint3d p = l.rootPoint();
        const TsGeVector3d d = l.direction();
        work[0] = p.x;
        work[1] = p.y;
        work[2] = d.x;
        work[3] = d.y;
        // Only the part in the sketch plane counts: a direction of (0,0,1) has length 0 here, and
        // the line is not loaded.
        read = std::hypot(d.x, d.y) > 1e-12;
    });
    return read;
}

// Finds the points by walking the line's point-on-curve constraints and collecting the point nodes
// they hold. The array is appended to and its total length decides the result, so it must come in
// empty. With three points found the result is 0, although the array holds them.
int TsFwConstrainedLine::getEndPoints(TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getConnectedConstraints(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        if (!c.isOpen() || TsFwPointCurveConstr::cast(c.get()) == nullptr)
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray held;
        c->getConnectedGeometry(held);
        for (int k = 0; k < held.length(); ++k) {
            DbRef<TsFwConstrainedGeometry> g(held[k].id(), TsDb::kForRead);
            if (g.isOpen() && TsFwConstrainedPoint::cast(g.get()) != nullptr)
                out.append(held[k].id());
        }
    }
    return out.length() == 2 ? 1 : 0;
}

// --- circle ----------------------------------------------------------------------------

TsFwConstrainedCircle::TsFwConstrainedCircle(const DbRef<TsFwVirtualCircle>& circle)
    : TsFwConstrainedGeometry(DbRef<TsFwVirtualGeometry>(circle.id()))
{
    loadWorkingCopy();
}

void TsFwConstrainedCircle::getCircleData(TsGePoint3d* centre, double* radius) const
{
    DbRef<TsFwVirtualCircle> c(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!c.isOpen())
        return;
    if (centre != nullptr)
        *centre = c->centerPoint();
    if (radius != nullptr)
        *radius = c->radius();
}

bool TsFwConstrainedCircle::readGeometry(double work[6]) const
{
    // Read at every solve, of every circle: the record is read in place.
    thread_local FwRxKind<TsFwVirtualCircle> kind;
    bool read = false;
    sketchGroup::withMember(refTsFwVirtualGeometry().id(), kind, [&](const TsFwVirtualCircle& c) {
        const TsGePoint3d p = c.centerPoint();
        work[0] = p.x;
        work[1] = p.y;
        work[4] = c.radius();
        read = c.radius() > 0.0;
    });
    return read;
}

bool TsFwConstrainedCircle::applyMove(const TsGeMatrix3d& m)
{
    DbRef<TsFwVirtualCircle> c(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    if (!c.isOpen() || c->transform(m) == 0 || !(mWork[4] > 0.0))
        return false;
    // The solver changes a radius without a matrix. If it turns radius 5 into 8 and moves nothing,
    // the transform is the identity and this line alone changes the record.
    c->setRadius(mWork[4]);
    return true;
}

// --- ellipse ---------------------------------------------------------------------------

TsFwConstrainedEllipse::TsFwConstrainedEllipse(const DbRef<TsFwVirtualEllipse>& ellipse)
    : TsFwConstrainedGeometry(DbRef<TsFwVirtualGeometry>(ellipse.id()))
{
    loadWorkingCopy();
}

void TsFwConstrainedEllipse::getEllipseData(TsGePoint3d* centre, TsGeVector3d* majorAxis, double* ratio) const
{
    DbRef<TsFwVirtualEllipse> e(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!e.isOpen())
        return;
    if (centre != nullptr)
        *centre = e->centerPoint();
    if (majorAxis != nullptr)
        *majorAxis = e->majorAxis();
    if (ratio != nullptr)
        *ratio = e->radiusRatio();
}

bool TsFwConstrainedEllipse::readGeometry(double work[6]) const
{
    // Read at every solve, of every ellipse: the record is read in place.
    thread_local FwRxKind<TsFwVirtualEllipse> kind;
    bool read = false;
    sketchGroup::withMember(refTsFwVirtualGeometry().id(), kind, [&](const TsFwVirtualEllipse& e) {
        const TsGePoint3d p = e.centerPoint();
        const TsGeVector3d a = e.majorAxis();
        const double len = a.length();
        // Written as a negation so that a NaN length is refused too; leaving here keeps read
        // false.
        if (!(len > 1e-12))
            return;
        work[0] = p.x;
        work[1] = p.y;
        // The axis is split into a unit direction and a length. Axis (3,4,0) with ratio 0.5 gives
        // direction (0.6,0.8) and radii 5 and 2.5.
        work[2] = a.x / len;
        work[3] = a.y / len;
        work[4] = len;
        work[5] = len * e.radiusRatio();
        read = work[5] > 0.0;
    });
    return read;
}

bool TsFwConstrainedEllipse::applyMove(const TsGeMatrix3d& m)
{
    DbRef<TsFwVirtualEllipse> e(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    if (!e.isOpen() || e->transform(m) == 0 || !(mWork[4] > 0.0) || !(mWork[5] > 0.0))
        return false;
    // The direction comes from the record just transformed, while the lengths come from mWork,
    // where the solver put them.
    const TsGeVector3d axis = e->majorAxis();
    if (axis.length() < 1e-12)
        return false;
    e->setMajorAxis(axis.normal() * mWork[4]); // keeps the minor radius
    // Has to follow the axis, whose setter changes the ratio. From radii 5 and 2.5 to solved radii
    // 10 and 4, the axis step leaves ratio 0.25, and this sets it to 0.4.
    e->setRadiusRatio(mWork[5] / mWork[4]);
    return true;
}

// --- kernel curves ---------------------------------------------------------------------

namespace {
position kernelPoint(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }
// Asked before normal() is taken, since a zero or non-finite vector has no unit direction.
bool usable(const TsGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.length() > 1e-12;
}
} // namespace

// The curve is newly allocated and not kept here, so it is the caller's to delete. Null when the
// record does not open or its direction cannot be normalised. The circle and ellipse versions
// follow the same rule.
curve* TsFwConstrainedLine::pMakeAcisCurve() const
{
    DbRef<TsFwVirtualLine> l(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!l.isOpen() || !usable(l->direction()))
        return nullptr;
    const TsGeVector3d d = l->direction().normal();
    return new straight(kernelPoint(l->rootPoint()), unit_vector(d.x, d.y, d.z));
}

curve* TsFwConstrainedCircle::pMakeAcisCurve() const
{
    DbRef<TsFwVirtualCircle> c(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!c.isOpen() || !usable(c->normal()) || !(c->radius() > 0.0))
        return nullptr;
    const TsGeVector3d n = c->normal().normal();
    // A circle is a kernel ellipse of ratio 1. Its major axis is laid along x, which is at right
    // angles to the normal as long as the circle lies in the sketch's xy plane.
    return new ellipse(kernelPoint(c->centerPoint()), unit_vector(n.x, n.y, n.z), vector(c->radius(), 0, 0), 1.0);
}

curve* TsFwConstrainedEllipse::pMakeAcisCurve() const
{
    DbRef<TsFwVirtualEllipse> e(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!e.isOpen() || !usable(e->normal()) || !usable(e->majorAxis()) || !(e->radiusRatio() > 0.0))
        return nullptr;
    const TsGeVector3d n = e->normal().normal();
    TsGeVector3d axis = e->majorAxis();
    double ratio = e->radiusRatio();
    // With normal z, axis (2,0,0) and ratio 3, the longer axis becomes (0,6,0) and the ratio 1/3,
    // which gives back the shorter radius 2. The axis is computed first because it needs the ratio
    // before it is inverted.
    if (ratio > 1.0) {
        // The stored axis is the shorter one: the kernel's major axis runs across it.
        axis = n.crossProduct(axis).normal() * (axis.length() * ratio);
        ratio = 1.0 / ratio;
    }
    return new ellipse(kernelPoint(e->centerPoint()), unit_vector(n.x, n.y, n.z), vector(axis.x, axis.y, axis.z),
                       ratio);
}

// Makes a record of the source's own class in this node's database, so the node has to be in one
// already. A null id means failure. If the new record was already in the database by then, its id
// goes to `unfinished` when the caller asks for it.
TsDbObjectId TsFwConstrainedGeometry::replicateRecord(SketchResolverDb* resolver, const TsDbObjectId& source,
                                                      TsDbObjectId* unfinished) const
{
    DbRef<TsFwVirtualGeometry> from(source, TsDb::kForRead);
    TsDbDatabase* db = database();
    if (!from.isOpen() || db == nullptr)
        return TsDbObjectId();
    TsRxObject* made = from->isA() != nullptr ? from->isA()->create() : nullptr;
    auto* record = TsFwVirtualGeometry::cast(made);
    if (record == nullptr) {
        delete made;
        return TsDbObjectId();
    }
    TsDbObjectId id;
    if (db->addTsDbObject(id, record) != Tsrn::eOk) {
        // The database did not take the record, so it is still ours to delete. Once it has been
        // added it may only be closed.
        delete record;
        return TsDbObjectId();
    }
    // The filed fields first; the record then finishes itself from its source.
    const bool done =
        record->copyFrom(from.get()) == Tsrn::eOk && record->replicateVirtualGeometry(resolver, *from.get()) != 0;
    record->close();
    if (!done) {
        if (unfinished != nullptr)
            *unfinished = id;
        return TsDbObjectId();
    }
    // The pair of copy and source is registered only for a finished record.
    if (resolver != nullptr)
        resolver->addPair(DbRef<TsMeObject>(id), DbRef<TsMeObject>(source));
    return id;
}

int TsFwConstrainedGeometry::replicateNode(SketchResolverDb* resolver, const TsFwConstrainedGeometry& source)
{
    assertWriteEnabled();
    TsDbObjectId unfinished;
    const TsDbObjectId copy = replicateRecord(resolver, source.mGeometry.id(), &unfinished);
    // A half-made record is kept as well, so that erasing this node also erases it through
    // subErase.
    mGeometry = DbRef<TsFwVirtualGeometry>(copy.isNull() ? unfinished : copy);
    return copy.isNull() ? kRecordNotReplicated : TsMe::eOk;
}

int TsFwConstrainedPoint::replicateNode(SketchResolverDb* resolver, const TsFwConstrainedGeometry& source)
{
    assertWriteEnabled();
    const auto* from = TsFwConstrainedPoint::cast(&source);
    if (from == nullptr)
        return kRecordNotReplicated;
    // Collected aside, so a failure leaves mPoints as it was. The order is kept, and with it the
    // first record, which gives the node its position.
    DbRefTsMeValArray<TsFwVirtualPoint> copies;
    for (int i = 0; i < from->mPoints.length(); ++i) {
        const TsDbObjectId copy = replicateRecord(resolver, from->mPoints[i].id());
        if (copy.isNull())
            return kRecordNotReplicated;
        copies.append(copy);
    }
    setPoints(copies);
    return TsMe::eOk;
}
