// The thread size name of a tapped hole, looked up from its major diameter.
#include "feature/hole/TsFwHoleFeat.h"

#include "feature/hole/CIStdThreadCmd.h"
#include "feature/hole/TsFwHoleInput.h"

#include "feature/FwObjectRead.h"
#include "params/TsFwParam.h"

#include <cmath>

Fw::Status TsFwHoleFeat::computeNominalSize()
{
    if (mMajorDia.isNull())
        return Fw::eOk;
    double value = 0;
    {
        FwObjectRead<TsFwParam> p(mMajorDia.id());
        if (!p)
            return Fw::eGenericError;
        if (const Fw::Status st = p->getResult(value); st != Fw::eOk)
            return st;
    }
    if (!std::isfinite(value))
        return Fw::eBadInput;
    CIStdThreadCmd::loadStandards(false);
    // Into the thread's own units from the drawing's.
    if (TsFwHoleInput::curdwgmetric())
        value *= mUnits == kInch ? 1 / 25.4 : 1.0;
    else
        value *= mUnits == kMillimetre ? 25.4 : 1.0;
    using Klvx::StandardThreads::NomSize;
    const std::string name = CIStdThreadCmd::findNomsz(value, mUnits == kInch ? NomSize::kInch : NomSize::kMillimetre);
    if (name != mNominalSize) {
        assertWriteEnabled();
        mNominalSize = name;
    }
    return Fw::eOk;
}
