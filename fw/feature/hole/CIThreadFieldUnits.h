#pragma once
// The units a thread-size field reads its texts in: those of the command's units
// list named by the field (inches when the command has none).
#include <string>

class InputField;

namespace Klvx::StandardThreads {

// True when the field's command has no field of that name, or that field is a units
// list set to inches; false for millimetres or a list holding neither label.
bool inchUnits(const InputField& field, const std::string& unitsFieldName);
// The message text of a resource string.
const std::string& threadMessage(unsigned id);

} // namespace Klvx::StandardThreads
