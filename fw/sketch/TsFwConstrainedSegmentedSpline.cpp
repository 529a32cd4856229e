#include "sketch/TsFwConstrainedSegmentedSpline.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwConstrainedSegmentedSpline, TsFwConstrainedGeometry, "KLVX_CONSTRAINED_SPLINE")

namespace {
bool filesRecords(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

TsFwConstrainedSegmentedSpline::TsFwConstrainedSegmentedSpline(const DbRef<TsFwVirtualGeometry>& spline)
    : TsFwConstrainedGeometry(spline)
{
    loadWorkingCopy();
}

bool TsFwConstrainedSegmentedSpline::readGeometry(double work[6]) const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!s.isOpen())
        return false;
    const TsGePoint3d a = s->startPoint(), b = s->endPoint();
    work[0] = a.x;
    work[1] = a.y;
    // The solver's line needs a direction: a closed spline points along x.
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    work[2] = len > 1e-12 ? (b.x - a.x) / len : 1.0;
    work[3] = len > 1e-12 ? (b.y - a.y) / len : 0.0;
    return true;
}

curve* TsFwConstrainedSegmentedSpline::pMakeAcisCurve() const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->pMakeAcisCurve() : nullptr;
}

int TsFwConstrainedSegmentedSpline::commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance)
{
    loadWorkingCopy();  // forgets the solver's moves, which a spline never takes
    DbRef<TsFwVirtualGeometry> s(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    return s.isOpen() ? s->commitUpdate(localToWorld, partInstance) : 0;
}

int TsFwConstrainedSegmentedSpline::getSegmentCount() const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->getSegmentCount() : 0;
}

TsGePoint3d TsFwConstrainedSegmentedSpline::getStartPoint(int k) const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->getSegmentStart(k) : TsGePoint3d();
}

TsGePoint3d TsFwConstrainedSegmentedSpline::getEndPoint(int k) const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->getSegmentEnd(k) : TsGePoint3d();
}

void TsFwConstrainedSegmentedSpline::setStartPoint(int k, const TsGePoint3d& p)
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    if (s.isOpen())
        s->setSegmentStart(k, p);
}

void TsFwConstrainedSegmentedSpline::setEndPoint(int k, const TsGePoint3d& p)
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    if (s.isOpen())
        s->setSegmentEnd(k, p);
}

TsGePoint3d TsFwConstrainedSegmentedSpline::project(const TsGePoint3d& p) const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->project(p) : TsGePoint3d();
}

int TsFwConstrainedSegmentedSpline::findControlConstrainedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    out.removeAll();
    for (int i = 0; i < mSegments.length(); ++i)
        out.append(mSegments[i].id());
    return 1;
}

Tsrn::ErrorStatus TsFwConstrainedSegmentedSpline::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwConstrainedGeometry::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesRecords(filer))
        return es;
    filer->writeInt32(mSegments.length());
    for (int i = 0; i < mSegments.length(); ++i)
        filer->writeSoftPointerId(mSegments[i].id());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstrainedSegmentedSpline::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwConstrainedGeometry::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesRecords(filer))
        return es;
    std::int32_t n = 0;
    filer->readInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (n < 0 || n > 100000)
        return Tsrn::eBadDwgFile;
    mSegments.removeAll();
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        TsDbObjectId id;
        filer->readObjectId(&id);
        mSegments.append(id);
    }
    return filer->filerStatus();
}
