/*
 * Computes, draws, moves and stores an angle dimension given by two lines and a point on its arc.
 * Only the five definition points are kept here; the crossing of the lines is worked out afresh by
 * vertex() whenever the angle, the graphics or the text position is needed. Each of those callers
 * has its own answer for lines without a crossing. The DXF and DWG methods put the base class data
 * first or hand unknown items back to it, and their write and read sides must change together.
 */
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsge/TsGeLine3d.h>
#include "src/TsDbEntityGeometry.h"

#include <cmath>

// TsDb3PointAngularDimension registers the same DXF name, DIMENSION, so the name alone does not
// tell the two classes apart; dxfType() and the subclass marker do.
TSRX_DXF_DEFINE_MEMBERS(TsDb2LineAngularDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDb2LineAngularDimension::TsDb2LineAngularDimension() = default;

TsDb2LineAngularDimension::TsDb2LineAngularDimension(const TsGePoint3d& xLine1Start, const TsGePoint3d& xLine1End, const TsGePoint3d& xLine2Start, const TsGePoint3d& xLine2End, const TsGePoint3d& arcPoint, const char* dimText, const TsDbObjectId& dimStyle)
{
    mXLine1Start = xLine1Start; mXLine1End = xLine1End; mXLine2Start = xLine2Start; mXLine2End = xLine2End; mArcPoint = arcPoint;
    // A null text or a null style id means "not given", and the base class keeps what it already
    // has.
    if (dimText)
        setDimensionText(dimText);
    if (!dimStyle.isNull())
        setDimensionStyle(dimStyle);
}

// Accessors assert the open mode before touching the field. The setters accept any point, even one
// that makes a line zero-length or parallel to the other; vertex() deals with such input later.
TsGePoint3d TsDb2LineAngularDimension::xLine1Start() const { assertReadEnabled(); return mXLine1Start; }
Tsrn::ErrorStatus TsDb2LineAngularDimension::setXLine1Start(const TsGePoint3d& p) { assertWriteEnabled(); mXLine1Start = p; return Tsrn::eOk; }
TsGePoint3d TsDb2LineAngularDimension::xLine1End() const { assertReadEnabled(); return mXLine1End; }
Tsrn::ErrorStatus TsDb2LineAngularDimension::setXLine1End(const TsGePoint3d& p) { assertWriteEnabled(); mXLine1End = p; return Tsrn::eOk; }
TsGePoint3d TsDb2LineAngularDimension::xLine2Start() const { assertReadEnabled(); return mXLine2Start; }
Tsrn::ErrorStatus TsDb2LineAngularDimension::setXLine2Start(const TsGePoint3d& p) { assertWriteEnabled(); mXLine2Start = p; return Tsrn::eOk; }
TsGePoint3d TsDb2LineAngularDimension::xLine2End() const { assertReadEnabled(); return mXLine2End; }
Tsrn::ErrorStatus TsDb2LineAngularDimension::setXLine2End(const TsGePoint3d& p) { assertWriteEnabled(); mXLine2End = p; return Tsrn::eOk; }
TsGePoint3d TsDb2LineAngularDimension::arcPoint() const { assertReadEnabled(); return mArcPoint; }
Tsrn::ErrorStatus TsDb2LineAngularDimension::setArcPoint(const TsGePoint3d& p) { assertWriteEnabled(); mArcPoint = p; return Tsrn::eOk; }

// Treats both lines as infinite, so the crossing may lie outside the given segments: (0,0)-(1,0)
// and (2,1)-(2,3) give (2,0). On false, center is left as the caller passed it.
bool TsDb2LineAngularDimension::vertex(TsGePoint3d& center) const
{
    const TsGeLine3d a(mXLine1Start, mXLine1End), b(mXLine2Start, mXLine2End);
    // A line with equal ends has no direction, so both lengths are tested before isParallelTo is
    // asked.
    if (mXLine1Start.isEqualTo(mXLine1End) || mXLine2Start.isEqualTo(mXLine2End) || a.isParallelTo(b))
        return false;
    TsGePoint3d onB;
    // For lines that pass each other in space without touching, this is the point of closest
    // approach on the first line; onB, its partner on the second, is not used.
    center = a.closestPointTo(b, onB);
    return true;
}

double TsDb2LineAngularDimension::measurement() const
{
    TsGePoint3d c;
    if (!vertex(c))
        return 0.0;
    // Directions run from start to end, so swapping the ends of a line reverses what angleBetween
    // gets. The 0.0 returned above therefore means "no crossing", not a measured angle.
    return angleBetween(mXLine1End - mXLine1Start, mXLine2End - mXLine2Start, c, mArcPoint, mNormal);
}

void TsDb2LineAngularDimension::buildGraphics(Graphics& g) const
{
    TsGePoint3d c;
    // Without a crossing there is no centre for the arc, so nothing is added to g.
    if (!vertex(c))
        return;
    angularGraphics(g, c, mXLine1End - mXLine1Start, mXLine2End - mXLine2Start, mArcPoint, mXLine1End, mXLine2End);
}

TsGePoint3d TsDb2LineAngularDimension::defaultTextPosition() const
{
    TsGePoint3d c;
    // The arc point stands in when there is no centre to work from, so the text still has a
    // position.
    if (!vertex(c))
        return mArcPoint;
    return angularTextPoint(c, mXLine1End - mXLine1Start, mXLine2End - mXLine2Start, mArcPoint, mNormal);
}

// All five points must move together; leaving one out would change the angle or the arc instead of
// just placing the dimension elsewhere.
void TsDb2LineAngularDimension::transformDefinitionPoints(const TsGeMatrix3d& xform)
{
    mXLine1Start.transformBy(xform);
    mXLine1End.transformBy(xform);
    mXLine2Start.transformBy(xform);
    mXLine2End.transformBy(xform);
    mArcPoint.transformBy(xform);
}

int TsDb2LineAngularDimension::dxfType() const
{
    // The DXF number for an angular dimension between two lines; the three-point class returns 5.
    return 2;
}

void TsDb2LineAngularDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    filer->writeSubclassMarker("TsDb2LineAngularDimension");
    filer->writePoint3d(13, mXLine1Start);
    filer->writePoint3d(14, mXLine1End);
    filer->writePoint3d(15, mXLine2Start);
    // The end of the second line travels as code 10, out of sequence with the others. dxfInItem()
    // uses the same mapping, so a code changed here must change there too.
    filer->writePoint3d(10, mXLine2End);
    filer->writePoint3d(16, mArcPoint);
}

bool TsDb2LineAngularDimension::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 13: mXLine1Start = item.asPoint(); return true;
    case 14: mXLine1End = item.asPoint(); return true;
    case 15: mXLine2Start = item.asPoint(); return true;
    case 10: mXLine2End = item.asPoint(); return true;
    case 16: mArcPoint = item.asPoint(); return true;
    // True means the item was consumed. Codes not claimed above are offered to the base class,
    // whose answer is passed on.
    default: return TsDbDimension::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDb2LineAngularDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The points carry no tags in this format, so their order is the only thing that identifies
    // them; dwgInFields() reads in the same order.
    filer->writePoint3d(mXLine1Start);
    filer->writePoint3d(mXLine1End);
    filer->writePoint3d(mXLine2Start);
    filer->writePoint3d(mXLine2End);
    filer->writePoint3d(mArcPoint);
    // The single writes are not checked; the filer's status is asked once at the end.
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDb2LineAngularDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    // If the base part fails, the points keep their earlier values, since the read position could
    // no longer be relied on.
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mXLine1Start);
    filer->readPoint3d(&mXLine1End);
    filer->readPoint3d(&mXLine2Start);
    filer->readPoint3d(&mXLine2End);
    filer->readPoint3d(&mArcPoint);
    return filer->filerStatus();
}
