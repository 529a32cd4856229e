/*
 * Finds a units field by name through the field's command to tell whether it is set to inches, and
 * fetches message texts.
 */
#include "feature/hole/CIThreadFieldUnits.h"

#include "app/TsFwAppl.h"
#include "feature/hole/CIInUnitsList.h"

#include <qit/CI_Command.h>

namespace Klvx::StandardThreads {

bool inchUnits(const InputField& field, const std::string& unitsFieldName)
{
    const InputField* units = field.command() != nullptr ? field.command()->findField(unitsFieldName) : nullptr;
    if (units == nullptr)
        return true;
    const auto* list = dynamic_cast<const CIInUnitsList*>(units);
    // Stays -1 when the field found is not a units list, which therefore reads as not inches,
    // unlike a missing field.
    int value = -1;
    if (list != nullptr)
        list->getValueAs(value);
    return value == 0;
}

const std::string& threadMessage(unsigned id) { return TsFwAppl::getMessage(id); }

} // namespace Klvx::StandardThreads
