#pragma once
// Base of the commands that size a thread (tapped holes, cosmetic threads): owns the
// process-wide collection of thread standards that the hole, its input record and
// the thread features read, and knows the command's active standard, the size chosen
// and the thread type. Its thread-size fields find one another by name through it.
#include "feature/hole/StandardThreads.h"

#include <qit/CI_Command.h>
#include <qit/CI_Str.h>

#include <string>
#include <vector>

class CIStdThreadCmd : public CI_Command {
public:
    using NomSize = Klvx::StandardThreads::NomSize;
    using Standard = Klvx::StandardThreads::Standard;

    // Loads the standards when none are loaded yet and chooses the default standard.
    CIStdThreadCmd(const CI_Str& name, const CI_Bitfield& types);
    virtual ~CIStdThreadCmd() = default;
    CIStdThreadCmd(const CIStdThreadCmd&) = default;
    CIStdThreadCmd& operator=(const CIStdThreadCmd&) = default;

    // Loads the collection when forced or while it is empty; sizes taken from it
    // before a forced reload are no longer valid after it.
    static void loadStandards(bool force);
    static const Standard* findStandard(const std::string& name);
    // The id of the size of that major diameter, or the diameter as "%g".
    static std::string findNomsz(double diameter, NomSize::Units units);

    const std::string& activeStdName() const { return mActiveStd; }
    // An empty name changes nothing.
    void setActiveStdName(const std::string& name);
    // The standard of the active name, else the first one; null when none is loaded.
    const Standard* activeStd() const;
    void standardNames(std::vector<std::string>& names) const { mStandards.standardNames(names); }

    // Lookups in the active standard, first match in stored order, null when none:
    // an internal size by id (case ignored) or exact major diameter; with its pitch
    // (callout or exact number); with its fit class, in the internal or external list.
    const NomSize* getNomSize(const CI_Str& size) const;
    const NomSize* getPitch(const CI_Str& size, const CI_Str& pitch) const;
    const NomSize* getFitClass(const CI_Str& size, const CI_Str& pitch, const CI_Str& fitClass, bool internal) const;
    // Makes the first standard holding the size active; false (the name kept) when
    // none holds it or the size is empty.
    bool setActiveStd(const CI_Str& size);

    const NomSize* selectedSize() const { return mSelected; }
    void setSelectedSize(const NomSize* size) { mSelected = size; }
    void setSelectedSize(const CI_Str& size, const CI_Str& pitch, const CI_Str& fitClass)
    {
        mSelected = getFitClass(size, pitch, fitClass, true);
    }

    // While set, the nominal size is not checked against the major diameter and the
    // major diameter proposes no size. The command's owner sets it.
    bool confirmationOff() const { return mConfirmOff; }
    void setConfirmationOff(bool off) { mConfirmOff = off; }
    Standard::Type getThreadType() const { return mThreadType; }
    void setThreadType(Standard::Type type) { mThreadType = type; }

    static Klvx::StandardThreads::Standards mStandards;

protected:
    // The metric standard in a metric drawing (MEASUREMENT 1), else the inch one; the
    // other when missing, else the first. Nothing when none is loaded.
    void setDefaultStd();

private:
    bool mConfirmOff = false;
    std::string mActiveStd;
    const NomSize* mSelected = nullptr;
    Standard::Type mThreadType = Standard::kInternal;
};
