#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsge/TsGeLine3d.h>
#include "TsDbEntityGeometry.h"

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsDbDiametricDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDbDiametricDimension::TsDbDiametricDimension() = default;

TsDbDiametricDimension::TsDbDiametricDimension(const TsGePoint3d& chordPoint, const TsGePoint3d& farChordPoint, double leaderLength, const char* dimText, const TsDbObjectId& dimStyle)
{
    mChordPoint = chordPoint; mFarChordPoint = farChordPoint; mLeaderLength = leaderLength;
    if (dimText)
        setDimensionText(dimText);
    if (!dimStyle.isNull())
        setDimensionStyle(dimStyle);
}

TsGePoint3d TsDbDiametricDimension::chordPoint() const { assertReadEnabled(); return mChordPoint; }
Tsrn::ErrorStatus TsDbDiametricDimension::setChordPoint(const TsGePoint3d& p) { assertWriteEnabled(); mChordPoint = p; return Tsrn::eOk; }
TsGePoint3d TsDbDiametricDimension::farChordPoint() const { assertReadEnabled(); return mFarChordPoint; }
Tsrn::ErrorStatus TsDbDiametricDimension::setFarChordPoint(const TsGePoint3d& p) { assertWriteEnabled(); mFarChordPoint = p; return Tsrn::eOk; }
double TsDbDiametricDimension::leaderLength() const { assertReadEnabled(); return mLeaderLength; }
Tsrn::ErrorStatus TsDbDiametricDimension::setLeaderLength(double v) { assertWriteEnabled(); mLeaderLength = v; return Tsrn::eOk; }


double TsDbDiametricDimension::measurement() const
{
    return mChordPoint.distanceTo(mFarChordPoint);
}

void TsDbDiametricDimension::buildGraphics(Graphics& g) const
{
    const TsGeVector3d d = (mChordPoint - mFarChordPoint).normal();
    g.lines.emplace_back(mFarChordPoint, mChordPoint + d * mLeaderLength);
    if (!d.isZeroLength()) {
        g.arrows.emplace_back(mChordPoint, d);
        g.arrows.emplace_back(mFarChordPoint, -d);
    }
    g.textPoint = effectiveTextPosition();
    g.text = "%%c" + measurementText();
}

TsGePoint3d TsDbDiametricDimension::defaultTextPosition() const
{
    return mChordPoint + (mChordPoint - mFarChordPoint).normal() * mLeaderLength;
}

void TsDbDiametricDimension::transformDefinitionPoints(const TsGeMatrix3d& xform)
{
    mChordPoint.transformBy(xform);
    mFarChordPoint.transformBy(xform);
    mLeaderLength *= (xform * mNormal.perpVector()).length();
}

int TsDbDiametricDimension::dxfType() const
{
    return 3;
}

void TsDbDiametricDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    filer->writeSubclassMarker("TsDbDiametricDimension");
    filer->writePoint3d(15, mChordPoint);
    filer->writePoint3d(10, mFarChordPoint);
    filer->writeDouble(40, mLeaderLength);
}

bool TsDbDiametricDimension::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 15: mChordPoint = item.asPoint(); return true;
    case 10: mFarChordPoint = item.asPoint(); return true;
    case 40: mLeaderLength = item.asReal(); return true;
    default: return TsDbDimension::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbDiametricDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mChordPoint);
    filer->writePoint3d(mFarChordPoint);
    filer->writeDouble(mLeaderLength);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbDiametricDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mChordPoint);
    filer->readPoint3d(&mFarChordPoint);
    filer->readDouble(&mLeaderLength);
    return filer->filerStatus();
}
