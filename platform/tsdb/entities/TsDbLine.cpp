/*
 * Implements a straight segment stored as two end points, a thickness and a unit normal.
 * Parameters run from 0 to the segment's length, and geCurve, getStartParam, getEndParam and
 * makePiece have to agree on that. The stored points are the only source of geometry: curves,
 * lengths and grips are computed from them on each call, so no cache needs refreshing after a
 * change. The DWG pair depends on field order, whereas DXF input is dispatched by group code, one
 * item at a time.
 */
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGeNurbCurve3d.h>
#include "src/TsDbEntityGeometry.h"

TSRX_DXF_DEFINE_MEMBERS(TsDbLine, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "LINE", nullptr);

TsDbLine::TsDbLine() = default;

TsDbLine::TsDbLine(const TsGePoint3d& start, const TsGePoint3d& end) : mStart(start), mEnd(end) {}

TsGePoint3d TsDbLine::startPoint() const { assertReadEnabled(); return mStart; }
TsGePoint3d TsDbLine::endPoint() const { assertReadEnabled(); return mEnd; }
double TsDbLine::thickness() const { assertReadEnabled(); return mThickness; }
TsGeVector3d TsDbLine::normal() const { assertReadEnabled(); return mNormal; }

Tsrn::ErrorStatus TsDbLine::setStartPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mStart = p;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLine::setEndPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mEnd = p;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLine::setThickness(double t)
{
    assertWriteEnabled();
    mThickness = t;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLine::setNormal(const TsGeVector3d& n)
{
    // Refused before assertWriteEnabled and before any assignment, so a zero vector leaves the
    // line as it was. Storing the unit vector matters because worldDraw and transformBy use its
    // length as a factor on the thickness.
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mNormal = n.normal();
    return Tsrn::eOk;
}

// Degree 1 with two control points needs four knots, and placing them at 0 and the length makes
// the parameter a distance. From (0,0,0) to (3,4,0) the length is 5, and parameter 2.5 evaluates
// to (1.5,2,0). Coincident ends give a null pointer, since the knot interval would be empty, so
// callers must test the result.
std::unique_ptr<TsGeCurve3d> TsDbLine::geCurve() const
{
    const double len = mStart.distanceTo(mEnd);
    if (len <= 0.0)
        return nullptr;
    // A linear NURBS over [0, length] carries the distance parameter.
    return std::make_unique<TsGeNurbCurve3d>(1, TsGeKnotVector({0.0, 0.0, len, len}),
                                             std::vector<TsGePoint3d>{mStart, mEnd});
}

Tsrn::ErrorStatus TsDbLine::getStartParam(double& param) const
{
    assertReadEnabled();
    param = 0.0;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLine::getEndParam(double& param) const
{
    assertReadEnabled();
    // Must match the last knot used in geCurve; a zero-length line reports 0 for both ends.
    param = mStart.distanceTo(mEnd);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLine::getStartPoint(TsGePoint3d& point) const
{
    assertReadEnabled();
    point = mStart;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLine::getEndPoint(TsGePoint3d& point) const
{
    assertReadEnabled();
    point = mEnd;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLine::reverseCurve()
{
    assertWriteEnabled();
    // Only the ends change places, so thickness and normal keep their side. A point at parameter p
    // is afterwards at length minus p.
    std::swap(mStart, mEnd);
    return Tsrn::eOk;
}

TsDbCurve* TsDbLine::makePiece(double fromParam, double toParam) const
{
    const auto c = geCurve();
    if (!c)
        return nullptr;
    // The piece is a bare heap object that nothing here keeps, so the caller has to take it over.
    // If fromParam is the larger, the piece runs backwards. Thickness and normal are copied by
    // hand because the constructor takes points only.
    auto* piece = new TsDbLine(c->evalPoint(fromParam), c->evalPoint(toParam));
    piece->mThickness = mThickness;
    piece->mNormal = mNormal;
    return piece;
}

bool TsDbLine::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    const TsGePoint3d pts[2] = {mStart, mEnd};
    wd->geometry().polyline(2, pts, &mNormal);
    // A thick line is drawn as an outline: the base above, a copy shifted along the normal, and
    // two sides joining the ends. A negative thickness shifts against the normal.
    if (mThickness != 0.0) {
        const TsGeVector3d up = mNormal * mThickness;
        const TsGePoint3d top[2] = {mStart + up, mEnd + up};
        wd->geometry().polyline(2, top);
        const TsGePoint3d s[2] = {mStart, mStart + up};
        const TsGePoint3d e[2] = {mEnd, mEnd + up};
        wd->geometry().polyline(2, s);
        wd->geometry().polyline(2, e);
    }
    return true;
}

Tsrn::ErrorStatus TsDbLine::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                          std::vector<int>&) const
{
    assertReadEnabled();
    // Both vectors are appended to, never cleared, and stay in step: one snap mode per point. The
    // order start, middle, end fixes the indices 0, 1 and 2 that moveGripPointsAt accepts.
    gripPoints.push_back(mStart);
    gripPoints.push_back(mStart + (mEnd - mStart) * 0.5);
    gripPoints.push_back(mEnd);
    osnapModes.insert(osnapModes.end(), {TsDb::kOsModeEnd, TsDb::kOsModeMid, TsDb::kOsModeEnd});
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLine::moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset)
{
    // Flags are collected first so that each end moves at most once: indices 0 and 1 together
    // shift the start by one offset, not two. It also means that an unknown index returns before
    // anything has moved.
    bool start = false, end = false;
    for (int i : indices) {
        if (i == 0) start = true;
        else if (i == 1) start = end = true;
        else if (i == 2) end = true;
        else return Tsrn::eInvalidIndex;
    }
    assertWriteEnabled();
    if (start)
        mStart += offset;
    if (end)
        mEnd += offset;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbLine::transformBy(const TsGeMatrix3d& xform)
{
    assertWriteEnabled();
    mStart.transformBy(xform);
    mEnd.transformBy(xform);
    // The transformed normal's length tells how much the matrix stretches the extrusion direction,
    // so it scales the thickness: under a uniform scale of 2, thickness 3 becomes 6. It must be
    // read before the normal is made unit length again. If the normal collapses to zero, the old
    // one is kept.
    const TsGeVector3d n = xform * mNormal;
    mThickness *= n.length();
    if (!n.isZeroLength())
        mNormal = n.normal();
    return Tsrn::eOk;
}

void TsDbLine::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "LINE");
    out += "              from point, " + formatPoint(mStart) + "\n";
    out += "                to point, " + formatPoint(mEnd) + "\n";
    out += "          Length = " + formatDouble(mStart.distanceTo(mEnd)) + "\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbLine::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // dwgInFields reads these values by position, so any change of order or type here has to be
    // made there too.
    filer->writePoint3d(mStart);
    filer->writePoint3d(mEnd);
    filer->writeDouble(mThickness);
    filer->writeVector3d(mNormal);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbLine::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mStart);
    filer->readPoint3d(&mEnd);
    filer->readDouble(&mThickness);
    filer->readVector3d(&mNormal);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbLine::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbLine");
    filer->writeDouble(39, mThickness);
    filer->writePoint3d(10, mStart);
    filer->writePoint3d(11, mEnd);
    filer->writeVector3d(210, mNormal);
    return filer->filerStatus();
}

bool TsDbLine::dxfInItem(const TsResBufItem& item)
{
    // Each code handled here is one that dxfOutFields writes. Everything else goes to the base
    // class, which has its own fields to recognise.
    switch (item.code) {
    case 10: mStart = item.asPoint(); return true;
    case 11: mEnd = item.asPoint(); return true;
    case 39: mThickness = item.asReal(); return true;
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    default: return TsDbCurve::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbLine::getClosestPointTo(const TsGePoint3d& givenPoint, TsGePoint3d& pointOnCurve, bool extend) const
{
    assertReadEnabled();
    if (!extend)
        return TsDbCurve::getClosestPointTo(givenPoint, pointOnCurve, false);
    // Coincident ends define no direction for the infinite line below, so the start point is the
    // answer.
    if (mStart.isEqualTo(mEnd)) {
        pointOnCurve = mStart;
        return Tsrn::eOk;
    }
    // The result may lie beyond either end: for a line from (0,0,0) to (1,0,0), the point (5,2,0)
    // gives (5,0,0).
    pointOnCurve = TsGeLine3d(mStart, mEnd).closestPointTo(givenPoint);
    return Tsrn::eOk;
}
