/*
 * Joins an update state to the host's ordinate dimension, with the state's fields filed after
 * those of the base class. The filing methods pass a base class error straight back, and the
 * setters assert write access before they touch mUpdate.
 */
#include <tsme/KlvxOrdinateDimension.h>

TSRX_DXF_DEFINE_MEMBERS(KlvxOrdinateDimension, TsDbOrdinateDimension, 25, 0, 0, "KLVXORDINATEDIMENSION", "TsMe");

KlvxOrdinateDimension::KlvxOrdinateDimension(bool useXAxis, const TsGePoint3d& definingPoint,
                                             const TsGePoint3d& leaderEndPoint, const char* dimText,
                                             const TsDbObjectId& dimStyle)
    : TsDbOrdinateDimension(useXAxis, definingPoint, leaderEndPoint, dimText, dimStyle)
{}

void KlvxOrdinateDimension::setInitialised(bool on)
{
    assertWriteEnabled();
    mUpdate.setInitialised(on);
}

void KlvxOrdinateDimension::setUpdateMatrix(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    mUpdate.setUpdateMatrix(m);
}

Tsrn::ErrorStatus KlvxOrdinateDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbOrdinateDimension::dwgOutFields(filer);
    // Nothing of the update state is written after a failed base part, since a reader expects it
    // only behind complete host fields.
    return es != Tsrn::eOk ? es : mUpdate.dwgOutFields(filer);
}

Tsrn::ErrorStatus KlvxOrdinateDimension::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbOrdinateDimension::dwgInFields(filer);
    return es != Tsrn::eOk ? es : mUpdate.dwgInFields(filer);
}
