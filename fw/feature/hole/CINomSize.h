#pragma once
// The nominal-size field of a thread command ("M10", "1/2", "#10") and the check of
// the sizes a command was given against one another.
#include <qit/CI_String.h>

#include <string>

namespace Klvx::StandardThreads {

class CIMajorDia;
class CIMinorDia;

class CINomSize : public CI_String {
public:
    static constexpr unsigned kNotASize = 3865, kOutsideMajor = 3940;

    CINomSize(const char* name, const char* prompt, const char* initial, const char* unitsField,
              const char* majorField);

    // The text must read as a nominal size; 3865 otherwise.
    bool validate(const std::string& text, std::string& message) const override;
    using CI_String::validate;
    // The size's diameter within 80 % to 120 % of the major diameter (3940); true
    // without a major-diameter field, with the command's confirmation off, or empty.
    bool confirm(std::string& message) override;
    bool inchunits() const;

protected:
    bool extract(const std::string& text, char& prefix, double& diameter) const;

private:
    std::string mUnitsField;
    std::string mMajorField;
};

// Nominal size, major and minor diameter checked in that order (null fields skipped);
// the first refusal gives its field's label and message.
bool confirm(std::string& fieldLabel, std::string& message, CINomSize* nomSize, CIMajorDia* major,
             CIMinorDia* minor);

} // namespace Klvx::StandardThreads
