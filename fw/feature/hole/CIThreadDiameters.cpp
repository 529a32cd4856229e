/*
 * Checks a thread's diameters against one another with a margin of 1e-8 and turns a typed major
 * diameter into a size name. The major diameter must exceed the minor one, which may equal the tap
 * drill but not fall below it. Each check reads the smaller field's current value through a
 * pointer that is not owned, and sets the message text on failure or clears it on success.
 */
#include "feature/hole/CIThreadDiameters.h"

#include "feature/hole/CINomSize.h"
#include "feature/hole/CIStdThreadCmd.h"
#include "feature/hole/CIThreadFieldUnits.h"

namespace Klvx::StandardThreads {

CIThreadDiameter::CIThreadDiameter(const char* name, const char* prompt, double initial)
    : CI_Distance(prompt, 0.0001, 99999999.0, false, ASSOC_TYPE_LINEAR, kLocal)
{
    setName(name != nullptr ? name : "");
    setValueAs(initial);
}

CIMajorDia::CIMajorDia(const char* name, const char* prompt, double initial, CINomSize* nomSize, CIMinorDia* minor)
    : CIThreadDiameter(name, prompt, initial), mNomSize(nomSize), mMinor(minor)
{
}

void CIMajorDia::autonomsize()
{
    // A dynamic_cast of null gives null, so one test covers both a field in no command and a
    // command of another class.
    const auto* cmd = dynamic_cast<const CIStdThreadCmd*>(command());
    if (mNomSize == nullptr || cmd == nullptr || cmd->confirmationOff())
        return;
    // The size field's units decide how the number is looked up, so the proposed size is in the
    // units that field works in.
    const NomSize::Units units = mNomSize->inchunits() ? NomSize::kInch : NomSize::kMillimetre;
    mNomSize->setValueAs(CI_Str(CIStdThreadCmd::findNomsz(value(), units)));
}

bool CIMajorDia::confirm() { return value() - 1e-8 > (mMinor != nullptr ? mMinor->value() : 0.0); }

bool CIMajorDia::confirm(std::string& message)
{
    if (confirm()) {
        message.clear();
        return true;
    }
    message = threadMessage(kNotAboveMinor);
    return false;
}

CIMinorDia::CIMinorDia(const char* name, const char* prompt, double initial, CITapDrlDia* tapDrill)
    : CIThreadDiameter(name, prompt, initial), mTapDrill(tapDrill)
{
}

bool CIMinorDia::confirm(std::string& message)
{
    // Here the margin favours equality: with a drill of 5, both 5 and 4.999999999 pass, while 4.99
    // fails.
    if (value() + 1e-8 < (mTapDrill != nullptr ? mTapDrill->value() : 0.0)) {
        message = threadMessage(kBelowTapDrill);
        return false;
    }
    message.clear();
    return true;
}

} // namespace Klvx::StandardThreads

CITapDrlDia::CITapDrlDia(const char* name, const char* prompt, double initial)
    : CIThreadDiameter(name, prompt, initial)
{
}
