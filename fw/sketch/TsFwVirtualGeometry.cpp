#include "sketch/TsFwVirtualGeometry.h"

#include "sketch/TsFwVirtualLine.h"
#include "sketch/TsFwVirtualPoint.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwVirtualGeometry, TsMeObject)
FW_DEFINE_RUNTIME(TsFwVirtualCurve, TsFwVirtualGeometry)
FW_DEFINE_RUNTIME(TsFwVirtualPoint, TsFwVirtualGeometry)
FW_DEFINE_RUNTIME(TsFwVirtualLine, TsFwVirtualCurve)
FW_DEFINE_DATABASE(TsFwVirtualReferenceLine, TsFwVirtualLine, "TSRNREFLINETSRN")

namespace {
bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

void TsFwVirtualGeometry::setConstruction(bool on)
{
    assertWriteEnabled();
    mConstruction = on;
}

Tsrn::ErrorStatus TsFwVirtualGeometry::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeBool(mConstruction);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualGeometry::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readBool(&mConstruction);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualPoint::transform(const TsGeMatrix3d& m)
{
    TsGePoint3d p = thePoint();
    p.transformBy(m);
    return setPoint(p);
}

Tsrn::ErrorStatus TsFwVirtualLine::transform(const TsGeMatrix3d& m)
{
    TsGeLine3d line = theLine();
    TsGePoint3d p = line.pointOnLine();
    TsGePoint3d q = p + line.direction();
    p.transformBy(m);
    q.transformBy(m);
    return setLine(TsGeLine3d(p, q - p));
}

TsFwVirtualReferenceLine::TsFwVirtualReferenceLine(const TsGeLine3d& line)
    : mPoint(line.pointOnLine()), mDir(line.direction())
{}

Tsrn::ErrorStatus TsFwVirtualReferenceLine::setLine(const TsGeLine3d& line)
{
    const TsGePoint3d p = line.pointOnLine();
    const TsGeVector3d d = TsGeVector3d(line.direction());
    if (!finite(p) || !finite(d) || d.length() < 1e-12)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mPoint = p;
    mDir = d;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwVirtualReferenceLine::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualLine::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mPoint);
    filer->writeVector3d(mDir);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualReferenceLine::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualLine::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsGePoint3d p;
    TsGeVector3d d;
    filer->readPoint3d(&p);
    filer->readVector3d(&d);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (!finite(p) || !finite(d) || d.length() < 1e-12)
        return Tsrn::eInvalidInput; // a damaged record: keep what the object had
    mPoint = p;
    mDir = d;
    return Tsrn::eOk;
}
