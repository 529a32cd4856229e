#pragma once
// The fit-class field of a thread command: the classes offered follow the units and
// the thread type (3B, 2B, 1B or 6H inside; 1A, 2A, 3A or 6g, 4g6g outside), and
// "Custom" takes any other class as text.
#include "feature/hole/StandardThreads.h"

#include <qit/CI_ListEx.h>
#include <qit/CI_String.h>

#include <memory>
#include <string>

namespace Klvx::StandardThreads {

class CIClassList : public CI_ListEx {
public:
    // Member labels (resource strings).
    static constexpr unsigned kCustom = 3923;
    static constexpr unsigned kInchInternal[] = {3927, 3926, 3925};
    static constexpr unsigned kMmInternal[] = {3924};
    static constexpr unsigned kInchExternal[] = {3943, 3944, 3945};
    static constexpr unsigned kMmExternal[] = {3946, 3947};

    CIClassList(const char* name, const char* prompt, const char* defaultClass, const char* unitsField);

    int enterFieldCB() override;
    // The members of the units and thread type, "Custom" always, the custom text
    // chained behind it; the default class chosen when a group was added.
    void manageMembers();
    // The member of that label, else "Custom" with the text in the custom field.
    void setClass(const CI_Str& text);
    void setThreadType(Standard::Type type) { mThreadType = type; }
    bool inchunits() const;

    // A class label is chosen; any other text goes through setClass. Always true.
    bool setValueAs(const CI_Str& text) override;
    // The custom text when "Custom" is chosen, else the chosen label.
    bool getValueAs(CI_Str& text) const override;
    CI_String& customClass() { return mCustom; }

private:
    CI_Member* memberOf(unsigned id);
    void addGroup(const unsigned* ids, std::size_t n);
    void removeGroup(const unsigned* ids, std::size_t n);

    std::string mDefaultClass;
    std::unique_ptr<CI_Member> mMembers[10];
    CI_String mCustom;
    std::string mUnitsField;
    Standard::Type mThreadType = Standard::kInternal;
};

} // namespace Klvx::StandardThreads
