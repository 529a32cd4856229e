/*
 * Implements the dimension that measures between two opposite points of a circle. It keeps its
 * geometry in the chord-dimension base, where mInnerPoint serves as the far chord point, and
 * supplies the type number, the DXF definition points and the DWG fields. TsDbDimension calls the
 * DXF parts from its own dxfOutFields.
 */
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>

TSRX_DXF_DEFINE_MEMBERS(TsDbDiametricDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDbDiametricDimension::TsDbDiametricDimension() = default;

// The base takes the far point first, the reverse of this constructor's own order.
TsDbDiametricDimension::TsDbDiametricDimension(const TsGePoint3d& chordPoint, const TsGePoint3d& farChordPoint, double leaderLength, const char* dimText, const TsDbObjectId& dimStyle)
    : TsDbChordDimension(farChordPoint, chordPoint, leaderLength, dimText, dimStyle)
{
}

TsGePoint3d TsDbDiametricDimension::farChordPoint() const { assertReadEnabled(); return mInnerPoint; }
// The anonymous block keeps its old graphics until recomputeDimBlock runs.
Tsrn::ErrorStatus TsDbDiametricDimension::setFarChordPoint(const TsGePoint3d& p) { assertWriteEnabled(); mInnerPoint = p; return Tsrn::eOk; }

int TsDbDiametricDimension::dxfType() const
{
    // dxfOutFields combines this with 32, so group 70 holds 35.
    return 3;
}

void TsDbDiametricDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    filer->writeSubclassMarker("TsDbDiametricDimension");
    filer->writePoint3d(15, mChordPoint);
    filer->writePoint3d(10, mInnerPoint);
    filer->writeDouble(40, mLeaderLength);
}

Tsrn::ErrorStatus TsDbDiametricDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // dwgInFields reads these three values back in exactly this order.
    filer->writePoint3d(mChordPoint);
    filer->writePoint3d(mInnerPoint);
    filer->writeDouble(mLeaderLength);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbDiametricDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mChordPoint);
    filer->readPoint3d(&mInnerPoint);
    filer->readDouble(&mLeaderLength);
    return filer->filerStatus();
}
