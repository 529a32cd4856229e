#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsge/TsGeLine3d.h>
#include "TsDbEntityGeometry.h"

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsDbRadialDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDbRadialDimension::TsDbRadialDimension() = default;

TsDbRadialDimension::TsDbRadialDimension(const TsGePoint3d& center, const TsGePoint3d& chordPoint, double leaderLength, const char* dimText, const TsDbObjectId& dimStyle)
{
    mCenter = center; mChordPoint = chordPoint; mLeaderLength = leaderLength;
    if (dimText)
        setDimensionText(dimText);
    if (!dimStyle.isNull())
        setDimensionStyle(dimStyle);
}

TsGePoint3d TsDbRadialDimension::center() const { assertReadEnabled(); return mCenter; }
Tsrn::ErrorStatus TsDbRadialDimension::setCenter(const TsGePoint3d& p) { assertWriteEnabled(); mCenter = p; return Tsrn::eOk; }
TsGePoint3d TsDbRadialDimension::chordPoint() const { assertReadEnabled(); return mChordPoint; }
Tsrn::ErrorStatus TsDbRadialDimension::setChordPoint(const TsGePoint3d& p) { assertWriteEnabled(); mChordPoint = p; return Tsrn::eOk; }
double TsDbRadialDimension::leaderLength() const { assertReadEnabled(); return mLeaderLength; }
Tsrn::ErrorStatus TsDbRadialDimension::setLeaderLength(double v) { assertWriteEnabled(); mLeaderLength = v; return Tsrn::eOk; }


double TsDbRadialDimension::measurement() const
{
    return mCenter.distanceTo(mChordPoint);
}

void TsDbRadialDimension::buildGraphics(Graphics& g) const
{
    const TsGeVector3d d = (mChordPoint - mCenter).normal();
    const TsGePoint3d outer = mChordPoint + d * mLeaderLength;
    g.lines.emplace_back(mCenter, outer);
    if (!d.isZeroLength())
        g.arrows.emplace_back(mChordPoint, d);
    g.textPoint = effectiveTextPosition();
    g.text = "R" + measurementText();
}

TsGePoint3d TsDbRadialDimension::defaultTextPosition() const
{
    return mChordPoint + (mChordPoint - mCenter).normal() * mLeaderLength;
}

void TsDbRadialDimension::transformDefinitionPoints(const TsGeMatrix3d& xform)
{
    mCenter.transformBy(xform);
    mChordPoint.transformBy(xform);
    mLeaderLength *= (xform * mNormal.perpVector()).length();
}

int TsDbRadialDimension::dxfType() const
{
    return 4;
}

void TsDbRadialDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    filer->writeSubclassMarker("TsDbRadialDimension");
    filer->writePoint3d(10, mCenter);
    filer->writePoint3d(15, mChordPoint);
    filer->writeDouble(40, mLeaderLength);
}

bool TsDbRadialDimension::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 10: mCenter = item.asPoint(); return true;
    case 15: mChordPoint = item.asPoint(); return true;
    case 40: mLeaderLength = item.asReal(); return true;
    default: return TsDbDimension::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbRadialDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mCenter);
    filer->writePoint3d(mChordPoint);
    filer->writeDouble(mLeaderLength);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbRadialDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mCenter);
    filer->readPoint3d(&mChordPoint);
    filer->readDouble(&mLeaderLength);
    return filer->filerStatus();
}
