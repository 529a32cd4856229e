#include "sketch/TsFwConstrainedGeometry.h"

#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwImplicitConstr.h"

#include <dcm/dimension_system.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwConstrainedGeometry, TsMeUGrNode)
FW_DEFINE_DATABASE(TsFwConstrainedPoint, TsFwConstrainedGeometry, "TSRNCONSPOINT")
FW_DEFINE_DATABASE(TsFwConstrainedLine, TsFwConstrainedGeometry, "TSRNCONSLINE")

namespace {
// Sketch coordinates beyond this lie outside any model; the solver would only
// lose precision on them.
constexpr double kSketchLimit = 1e10;
bool finite2(const double* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::fabs(v[0]) <= kSketchLimit &&
           std::fabs(v[1]) <= kSketchLimit;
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

void TsFwConstrainedGeometry::DCM_transform(const double m[3][3])
{
    const double x = mWork[0], y = mWork[1], dx = mWork[2], dy = mWork[3];
    mWork[0] = m[0][0] * x + m[0][1] * y + m[0][2];
    mWork[1] = m[1][0] * x + m[1][1] * y + m[1][2];
    mWork[2] = m[0][0] * dx + m[0][1] * dy;
    mWork[3] = m[1][0] * dx + m[1][1] * dy;
    double acc[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            acc[r][c] = m[r][0] * mMove[0][c] + m[r][1] * mMove[1][c] + m[r][2] * mMove[2][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mMove[r][c] = acc[r][c];
    mMoved = true;
}

int TsFwConstrainedGeometry::toggleFixedness(dimension_system* solver)
{
    return solver != nullptr && mHandle != nullptr ? solver->DCM_fix(mHandle) : -1;
}

bool TsFwConstrainedGeometry::isReadOnly() const
{
    DbRef<TsFwVirtualGeometry> g(mGeometry.id(), TsDb::kForRead);
    return g.isOpen() && g->isReadOnly();
}

bool TsFwConstrainedGeometry::loadWorkingCopy()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mMove[r][c] = r == c ? 1.0 : 0.0;
    mMoved = false;
    double work[4] = {0, 0, 1, 0};
    if (!readGeometry(work) || !finite2(work) || !finite2(work + 2))
        return false;
    for (int i = 0; i < 4; ++i)
        mWork[i] = work[i];
    return true;
}

int TsFwConstrainedGeometry::commitUpdate(const TsGeMatrix3d&, TsGeMatrix3d)
{
    if (!mMoved)
        return 1;
    DbRef<TsFwVirtualGeometry> g(mGeometry.id(), TsDb::kForWrite);
    if (!g.isOpen())
        return 0;
    TsGeMatrix3d m;
    m.entry[0][0] = mMove[0][0];
    m.entry[0][1] = mMove[0][1];
    m.entry[0][3] = mMove[0][2];
    m.entry[1][0] = mMove[1][0];
    m.entry[1][1] = mMove[1][1];
    m.entry[1][3] = mMove[1][2];
    if (g->transform(m) != Tsrn::eOk)
        return 0;
    loadWorkingCopy();
    return 1;
}

void TsFwConstrainedGeometry::getConnectedConstraints(TsFwGeomConstraintTsMeDbRefArray& out) const
{
    const auto& adjacent = adjacentNodes();
    for (int i = 0; i < adjacent.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(adjacent[i].id(), TsDb::kForRead);
        if (c.isOpen())
            out.append(adjacent[i].id());
    }
}

Tsrn::ErrorStatus TsFwConstrainedGeometry::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeUGrNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSoftPointerId(mGeometry.id());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstrainedGeometry::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeUGrNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbObjectId id;
    filer->readObjectId(&id);
    mGeometry.setId(id);
    // Handles belong to a solver object, which is never filed.
    mHandle = nullptr;
    return filer->filerStatus();
}

TsFwConstrainedPoint::TsFwConstrainedPoint(const DbRef<TsFwVirtualPoint>& point)
    : TsFwConstrainedGeometry(DbRef<TsFwVirtualGeometry>(point.id()))
{
    loadWorkingCopy();
}

TsGePoint3d TsFwConstrainedPoint::thePoint() const
{
    DbRef<TsFwVirtualPoint> p(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return p.isOpen() ? p->thePoint() : TsGePoint3d();
}

bool TsFwConstrainedPoint::bIsConstructionPointOnly() const
{
    DbRef<TsFwVirtualGeometry> g(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return g.isOpen() && g->isConstruction() && numAdjacentNodes() == 1;
}

bool TsFwConstrainedPoint::readGeometry(double work[4]) const
{
    DbRef<TsFwVirtualPoint> p(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!p.isOpen())
        return false;
    const TsGePoint3d pt = p->thePoint();
    work[0] = pt.x;
    work[1] = pt.y;
    return true;
}

TsFwConstrainedLine::TsFwConstrainedLine(const DbRef<TsFwVirtualLine>& line)
    : TsFwConstrainedGeometry(DbRef<TsFwVirtualGeometry>(line.id()))
{
    loadWorkingCopy();
}

bool TsFwConstrainedLine::readGeometry(double work[4]) const
{
    DbRef<TsFwVirtualLine> l(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!l.isOpen())
        return false;
    const TsGeLine3d line = l->theLine();
    const TsGePoint3d p = line.pointOnLine();
    const TsGeVector3d d = line.direction();
    work[0] = p.x;
    work[1] = p.y;
    work[2] = d.x;
    work[3] = d.y;
    return std::hypot(d.x, d.y) > 1e-12;
}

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
