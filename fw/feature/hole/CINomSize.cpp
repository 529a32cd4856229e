/*
 * Checks a nominal size on its own and against the major diameter. validate asks whether the text
 * reads as a size in the present units, while confirm compares the diameter read from it with the
 * field named by mMajorField. The free confirm runs this check and those of the two diameter
 * fields in turn.
 */
#include "feature/hole/CINomSize.h"

#include "feature/hole/CIStdThreadCmd.h"
#include "feature/hole/CIThreadDiameters.h"
#include "feature/hole/CIThreadFieldUnits.h"

namespace Klvx::StandardThreads {

CINomSize::CINomSize(const char* name, const char* prompt, const char* initial, const char* unitsField,
                     const char* majorField)
    : CI_String(name, prompt, initial, 80, 0), mUnitsField(unitsField != nullptr ? unitsField : ""),
      mMajorField(majorField != nullptr ? majorField : "")
{
}

bool CINomSize::inchunits() const { return inchUnits(*this, mUnitsField); }

bool CINomSize::extract(const std::string& text, char& prefix, double& diameter) const
{
    return NomSize::extract(inchunits() ? NomSize::kInch : NomSize::kMillimetre, text, prefix, diameter);
}

bool CINomSize::validate(const std::string& text, std::string& message) const
{
    // The string field's own refusal comes first and keeps its own message.
    if (!CI_String::validate(text, message))
        return false;
    char prefix = 0;
    double diameter = 0;
    if (!extract(text, prefix, diameter)) {
        message = threadMessage(kNotASize);
        return false;
    }
    return true;
}

bool CINomSize::confirm(std::string& message)
{
    message.clear();
    const auto* cmd = dynamic_cast<const CIStdThreadCmd*>(command());
    const auto* major =
        command() != nullptr ? dynamic_cast<const CI_Distance*>(command()->findField(mMajorField)) : nullptr;
    // A command that is not a CIStdThreadCmd has no switch to turn confirmation off, so the check
    // goes ahead.
    if (major == nullptr || (cmd != nullptr && cmd->confirmationOff()) || text().empty())
        return true;
    char prefix = 0;
    double x = 0;
    extract(text(), prefix, x);
    const double d = major->value();
    // For a major diameter of 10, sizes from 8 to 12 pass and 7.9 is refused. The 1e-8 keeps
    // rounding from refusing a size right on a limit.
    if (0.8 * d > x + 1e-8 || 1.2 * d + 1e-8 < x) {
        message = threadMessage(kOutsideMajor);
        return false;
    }
    return true;
}

bool confirm(std::string& fieldLabel, std::string& message, CINomSize* nomSize, CIMajorDia* major,
             CIMinorDia* minor)
{
    InputField* const fields[] = {nomSize, major, minor};
    // Stops at the first refusal, so later fields are not asked; fieldLabel is written only then.
    for (InputField* f : fields)
        if (f != nullptr && !f->confirm(message)) {
            fieldLabel = f->label();
            return false;
        }
    return true;
}

} // namespace Klvx::StandardThreads
