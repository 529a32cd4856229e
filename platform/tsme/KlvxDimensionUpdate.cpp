/*
 * Files the update state as a flag, followed by sixteen doubles only when the flag is set. Reading
 * follows the flag the same way, so both directions must keep the same order and condition.
 */
#include <tsme/KlvxDimensionUpdate.h>

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

Tsrn::ErrorStatus KlvxDimensionUpdate::writeMatrix(TsDbDwgFiler* filer, const TsGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->writeDouble(m.entry[r][c]);
    return filer->filerStatus();
}

Tsrn::ErrorStatus KlvxDimensionUpdate::readMatrix(TsDbDwgFiler* filer, TsGeMatrix3d& m)
{
    TsGeMatrix3d read;
    bool finite = true;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Reading goes on past a value that is not finite, so the filer ends up behind the
            // whole matrix and later fields stay aligned.
            filer->readDouble(&read.entry[r][c]);
            finite = finite && std::isfinite(read.entry[r][c]);
        }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (!finite)
        return Tsrn::eInvalidInput;
    m = read;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus KlvxDimensionUpdate::dwgOutFields(TsDbDwgFiler* filer) const
{
    filer->writeBool(mInitialised);
    if (mInitialised)
        writeMatrix(filer, mMatrix);
    return filer->filerStatus();
}

Tsrn::ErrorStatus KlvxDimensionUpdate::dwgInFields(TsDbDwgFiler* filer)
{
    bool initialised = false;
    filer->readBool(&initialised);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Reset once the flag is read: an unset flag, a damaged matrix or a failed read then all leave
    // the identity and no initialised mark.
    mInitialised = false;
    mMatrix = TsGeMatrix3d();
    if (!initialised)
        return Tsrn::eOk;
    const Tsrn::ErrorStatus es = readMatrix(filer, mMatrix);
    if (es == Tsrn::eInvalidInput)
        return Tsrn::eOk; // a damaged matrix: the dimension is updated afresh
    mInitialised = es == Tsrn::eOk;
    return es;
}
