#pragma once
// A text field: at most a number of characters, blanks only where allowed. Its label
// is the prompt; its command finds it by its name.
#include <qit/CI_Str.h>
#include <qit/InputField.h>

class CI_String : public InputField {
public:
    // spaceFlag 0: no blanks in the text; any other value allows them.
    CI_String(const char* name, const char* prompt, const char* initial, int maxLength, int spaceFlag);

    int maxLength() const { return mMaxLength; }
    bool allowsSpaces() const { return mSpaces; }
    // Longer than the limit, or a blank where none is allowed: false with the reason.
    // An empty text is a text.
    bool validate(const std::string& text, std::string& message) const override;
    using InputField::validate;

    virtual bool getValueAs(CI_Str& text) const;
    // Sets the text (no check: the caller's); valueSetCB follows.
    virtual bool setValueAs(const CI_Str& text);
    // The user's text: validated, then set; valueSetByUserCB follows. False with the
    // reason and nothing changed.
    bool setValueByUser(const std::string& text, std::string& message);
    const std::string& prompt() const { return mPrompt; }

protected:
    const std::string& text() const { return mText; }

private:
    std::string mPrompt;
    std::string mText;
    int mMaxLength;
    bool mSpaces;
};
