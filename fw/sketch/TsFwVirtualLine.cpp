/*
 * Keeps straight sketch geometry as a point with a direction, and for a segment two end points
 * stored beside them. setLine is the checked way in: transform, copying and setSegment pass
 * through it, so a refused value leaves the old carrier in place. Reading from a filer skips that
 * check, and the segment's auditNode tests what was read. Copying and filing run the base class
 * first and then add their own level's fields, so the writing and reading methods must keep the
 * same field order.
 */
#include "sketch/TsFwVirtualLine.h"

#include "depid/TsFwGeometryID.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwVirtualCurve, TsFwVirtualGeometry)
FW_DEFINE_RUNTIME(TsFwVirtualLine, TsFwVirtualCurve)
FW_DEFINE_RUNTIME(TsFwVirtualBoundedLine, TsFwVirtualLine)
FW_DEFINE_DATABASE(TsFwVirtualReferenceLine, TsFwVirtualLine, "TSRNREFLINETSRN")

bool sketchFinite(const TsGePoint3d& p)
{
    // The limit itself still passes: 1e10 is accepted, 1.1e10 is not, and one bad coordinate
    // refuses the whole point.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::fabs(p.x) <= kSketchCoordinateLimit && std::fabs(p.y) <= kSketchCoordinateLimit &&
           std::fabs(p.z) <= kSketchCoordinateLimit;
}

bool sketchFinite(const TsGeVector3d& v) { return sketchFinite(TsGePoint3d(v.x, v.y, v.z)); }

bool readSketchPoint(TsDbDwgFiler* filer, TsGePoint3d& p)
{
    TsGePoint3d read;
    if (filer->readPoint3d(&read) != Tsrn::eOk)
        return false;
    if (!sketchFinite(read)) {
        // Setting the status lets a caller that looks at filerStatus alone notice the refusal.
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return false;
    }
    p = read;
    return true;
}

Tsrn::ErrorStatus TsFwVirtualLine::setLine(const TsGePoint3d& point, const TsGeVector3d& vector)
{
    // Tested before anything is stored, since normalising a vector of almost no length gives no
    // usable direction.
    if (!sketchFinite(point) || !sketchFinite(vector) || vector.length() < 1e-12)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mPoint = point;
    mDir = vector.normal();
    return Tsrn::eOk;
}

double TsFwVirtualLine::arcLength(const TsGePoint3d* p1, const TsGePoint3d* p2) const
{
    // A null pointer stands for the line's own end. The points are not projected, so (0,0,0) and
    // (3,4,0) give 5 wherever the line runs.
    const TsGePoint3d a = p1 != nullptr ? *p1 : startPoint();
    const TsGePoint3d b = p2 != nullptr ? *p2 : endPoint();
    return (b - a).length();
}

int TsFwVirtualLine::transform(const TsGeMatrix3d& m)
{
    TsGePoint3d p = rootPoint();
    TsGeVector3d d = direction();
    p.transformBy(m);
    d.transformBy(m);
    // setLine makes the direction unit length again. Under a scale of 2 it would otherwise have
    // length 2, and paramAtPoint would no longer agree with pointAtParam.
    return setLine(p, d) == Tsrn::eOk ? 1 : 0;
}

int TsFwVirtualLine::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualCurve::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualLine::cast(&source))
        setLine(from->rootPoint(), from->direction());
    return 1;
}

Tsrn::ErrorStatus TsFwVirtualLine::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesOwnFields(filer)) {
        filer->writePoint3d(mPoint);
        filer->writeVector3d(mDir);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualLine::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualCurve::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    filer->readPoint3d(&mPoint);
    filer->readVector3d(&mDir);
    // A damaged carrier is kept as read; the audit refuses the record.
    return filer->filerStatus();
}

// The carrier is not recomputed here; setSegment sets ends and carrier together.
void TsFwVirtualBoundedLine::setStartPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mStart = p;
}

void TsFwVirtualBoundedLine::setEndPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mEnd = p;
}

void TsFwVirtualBoundedLine::setSegment(const TsGePoint3d& start, const TsGePoint3d& end)
{
    assertWriteEnabled();
    mStart = TsGePoint3d(start.x, start.y, 0.0);
    mEnd = TsGePoint3d(end.x, end.y, 0.0);
    const TsGeVector3d d = mEnd - mStart;
    // Coinciding ends take the x axis, because setLine would refuse a zero vector. Ends (0,0) and
    // (4,2) give the carrier point (2,1) and direction (0.894, 0.447).
    const TsGeVector3d dir = d.length() < 1e-10 ? TsGeVector3d(1, 0, 0) : d.normal();
    setLine(mStart + d * 0.5, dir);
}

int TsFwVirtualBoundedLine::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualLine::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualBoundedLine::cast(&source)) {
        mStart = from->mStart;
        mEnd = from->mEnd;
    }
    return 1;
}

bool TsFwVirtualBoundedLine::auditNode()
{
    if (TsFwVirtualLine::auditNode())
        return true;
    // True means broken. The 1e-10 length matches setSegment, so a segment given the substitute x
    // direction is reported here.
    return !sketchFinite(mStart) || !sketchFinite(mEnd) || !sketchFinite(rootPoint()) ||
           !sketchFinite(direction()) || direction().length() < 1e-12 || (mEnd - mStart).length() < 1e-10;
}

Tsrn::ErrorStatus TsFwVirtualBoundedLine::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualLine::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesOwnFields(filer)) {
        filer->writePoint3d(mStart);
        filer->writePoint3d(mEnd);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualBoundedLine::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualLine::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    filer->readPoint3d(&mStart);
    filer->readPoint3d(&mEnd);
    return filer->filerStatus();
}

const TsFwGeometryID& TsFwVirtualReferenceLine::getGeometryID() const { return TsFwGeometryID::nullID(); }
