#pragma once
// A list field: one of its members (labelled choices) is the value. Members belong
// to the caller and must outlive the list.
#include <qit/CI_Str.h>
#include <qit/InputField.h>

#include <vector>

// A choice of a list; a field may be chained behind it (setNext), as the text a
// choice such as "Custom" asks for.
class CI_Member : public InputField {
public:
    explicit CI_Member(const char* label, const char* secondText = "")
        : InputField(label, kNoAssistant, CI_Bitfield()), mSecond(secondText != nullptr ? secondText : "")
    {}
    const std::string& secondText() const { return mSecond; }
    void setSecondText(const std::string& text) { mSecond = text; }

private:
    std::string mSecond;
};

class CI_ListEx : public InputField {
public:
    CI_ListEx(const char* name, const char* prompt, const char* initial = "");

    const std::vector<CI_Member*>& members() const { return mMembers; }
    const std::string& prompt() const { return mPrompt; }
    // The member of that label; null when none.
    CI_Member* member(const std::string& label) const;
    bool has(const std::string& label) const { return member(label) != nullptr; }
    void add(CI_Member* member, const CI_Str& secondText = CI_Str());
    // Puts the member after the one labelled `after`, at the front when `after` is
    // empty (at the end when no member has that label). A member already listed is
    // not listed twice: false.
    bool addAfter(CI_Member* member, const CI_Str& secondText, bool visible, const CI_Str& after);
    // Takes the member of that label out; the value goes with it. False when none.
    bool remove(const std::string& label);
    // Makes the member of that label the value; false when none.
    bool setDefault(const CI_Str& label);

    // The value's label; false (empty) when the list has no value.
    virtual bool getValueAs(CI_Str& text) const;
    // A member's label becomes the value (valueSetCB follows); any other text: false.
    virtual bool setValueAs(const CI_Str& text);

private:
    std::string mPrompt;
    std::vector<CI_Member*> mMembers;
    std::string mValue;
};
