/*
 * Joins an update state to the host's radial dimension: setters assert write access and pass the
 * value on to mUpdate, and filing runs the base class first and mUpdate second.
 */
#include <tsme/KlvxRadialDimension.h>

TSRX_DXF_DEFINE_MEMBERS(KlvxRadialDimension, TsDbRadialDimension, 25, 0, 0, "KLVXRADIALDIMENSION", "TsMe");

KlvxRadialDimension::KlvxRadialDimension(const TsGePoint3d& center, const TsGePoint3d& chordPoint, double leaderLength,
                                         const char* dimText, const TsDbObjectId& dimStyle)
    : TsDbRadialDimension(center, chordPoint, leaderLength, dimText, dimStyle)
{}

void KlvxRadialDimension::setInitialised(bool on)
{
    assertWriteEnabled();
    mUpdate.setInitialised(on);
}

void KlvxRadialDimension::setUpdateMatrix(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    mUpdate.setUpdateMatrix(m);
}

Tsrn::ErrorStatus KlvxRadialDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbRadialDimension::dwgOutFields(filer);
    return es != Tsrn::eOk ? es : mUpdate.dwgOutFields(filer);
}

Tsrn::ErrorStatus KlvxRadialDimension::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbRadialDimension::dwgInFields(filer);
    // The state is read only when the base part succeeded, because only then does the filer stand
    // at the state's flag.
    return es != Tsrn::eOk ? es : mUpdate.dwgInFields(filer);
}
