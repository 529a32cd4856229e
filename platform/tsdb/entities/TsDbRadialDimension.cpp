/*
 * Files and describes a radius dimension whose points and leader length live in the chord
 * dimension base. The centre is that base's inner point, so setCenter moves the same value that
 * filing writes out. DWG writing and reading must go through the three values in the same order,
 * while DXF output tags them with group codes instead.
 */
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>

TSRX_DXF_DEFINE_MEMBERS(TsDbRadialDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDbRadialDimension::TsDbRadialDimension() = default;

TsDbRadialDimension::TsDbRadialDimension(const TsGePoint3d& center, const TsGePoint3d& chordPoint, double leaderLength, const char* dimText, const TsDbObjectId& dimStyle)
    : TsDbChordDimension(center, chordPoint, leaderLength, dimText, dimStyle)
{
}

TsGePoint3d TsDbRadialDimension::center() const { assertReadEnabled(); return mInnerPoint; }
Tsrn::ErrorStatus TsDbRadialDimension::setCenter(const TsGePoint3d& p) { assertWriteEnabled(); mInnerPoint = p; return Tsrn::eOk; }

// In DXF, dimension type 4 is a radius. The class registers under the shared name DIMENSION, so
// this number tells the kinds apart.
int TsDbRadialDimension::dxfType() const
{
    return 4;
}

void TsDbRadialDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    filer->writeSubclassMarker("TsDbRadialDimension");
    filer->writePoint3d(10, mInnerPoint);
    filer->writePoint3d(15, mChordPoint);
    filer->writeDouble(40, mLeaderLength);
}

// Calls TsDbDimension directly, so the chord fields are filed here. dwgInFields must read them
// back in this order: centre, chord point, leader length.
Tsrn::ErrorStatus TsDbRadialDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mInnerPoint);
    filer->writePoint3d(mChordPoint);
    filer->writeDouble(mLeaderLength);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbRadialDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mInnerPoint);
    filer->readPoint3d(&mChordPoint);
    filer->readDouble(&mLeaderLength);
    return filer->filerStatus();
}
