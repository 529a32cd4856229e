#include "feature/hole/CIStdThreadCmd.h"

Klvx::StandardThreads::Standards CIStdThreadCmd::mStandards(false);

CIStdThreadCmd::CIStdThreadCmd(const CI_Str& name, const CI_Bitfield& types) : CI_Command(name.c_str(), types)
{
    loadStandards(false);
}

void CIStdThreadCmd::loadStandards(bool force)
{
    if (force || mStandards.empty())
        mStandards.load();
}

const Klvx::StandardThreads::Standard* CIStdThreadCmd::findStandard(const std::string& name)
{
    return mStandards.findStandard(name);
}

std::string CIStdThreadCmd::findNomsz(double diameter, Klvx::StandardThreads::NomSize::Units units)
{
    return mStandards.findNomsz(diameter, units);
}
