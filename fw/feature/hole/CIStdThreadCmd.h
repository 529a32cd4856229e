#pragma once
// Base of the commands that size a thread (tapped holes, cosmetic threads): owns the
// process-wide collection of thread standards that the hole, its input record and
// the thread features read.
#include "feature/hole/StandardThreads.h"

#include <qit/CI_Command.h>
#include <qit/CI_Str.h>

#include <string>

class CIStdThreadCmd : public CI_Command {
public:
    // Loads the standards when none are loaded yet.
    CIStdThreadCmd(const CI_Str& name, const CI_Bitfield& types);
    virtual ~CIStdThreadCmd() = default;

    // Loads the collection when forced or while it is empty; sizes taken from it
    // before a forced reload are no longer valid after it.
    static void loadStandards(bool force);
    static const Klvx::StandardThreads::Standard* findStandard(const std::string& name);
    // The id of the size of that major diameter, or the diameter as "%g".
    static std::string findNomsz(double diameter, Klvx::StandardThreads::NomSize::Units units);

    static Klvx::StandardThreads::Standards mStandards;
};
