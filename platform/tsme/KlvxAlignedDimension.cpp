/*
 * Joins an update state to the host's aligned dimension and files it directly behind the host's
 * own fields. Changes to the state go through setters that first assert write access, while the
 * filing methods chain the base class and then mUpdate.
 */
#include <tsme/KlvxAlignedDimension.h>

TSRX_DXF_DEFINE_MEMBERS(KlvxAlignedDimension, TsDbAlignedDimension, 25, 0, 0, "KLVXALIGNEDDIMENSION", "TsMe");

KlvxAlignedDimension::KlvxAlignedDimension(const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point,
                                           const TsGePoint3d& dimLinePoint, const char* dimText,
                                           const TsDbObjectId& dimStyle)
    : TsDbAlignedDimension(xLine1Point, xLine2Point, dimLinePoint, dimText, dimStyle)
{}

void KlvxAlignedDimension::setInitialised(bool on)
{
    assertWriteEnabled();
    mUpdate.setInitialised(on);
}

void KlvxAlignedDimension::setUpdateMatrix(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    mUpdate.setUpdateMatrix(m);
}

Tsrn::ErrorStatus KlvxAlignedDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbAlignedDimension::dwgOutFields(filer);
    return es != Tsrn::eOk ? es : mUpdate.dwgOutFields(filer);
}

Tsrn::ErrorStatus KlvxAlignedDimension::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbAlignedDimension::dwgInFields(filer);
    // The base part must come first, as it was filed first; if it fails, mUpdate is not read and
    // keeps its former values.
    return es != Tsrn::eOk ? es : mUpdate.dwgInFields(filer);
}
