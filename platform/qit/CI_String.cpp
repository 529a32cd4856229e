/*
 * Holds a text field's value and checks what the user types before storing it. User input passes
 * validate, then the virtual setValueAs, then the user callback; a direct call to setValueAs skips
 * the check. The initial text is stored unchecked too.
 */
#include <qit/CI_String.h>

#include <cctype>

CI_String::CI_String(const char* name, const char* prompt, const char* initial, int maxLength, int spaceFlag)
    : InputField(prompt, kNoAssistant, CI_Bitfield()), mPrompt(prompt != nullptr ? prompt : ""),
      mText(initial != nullptr ? initial : ""), mMaxLength(maxLength), mSpaces(spaceFlag != 0)
{
    setName(name != nullptr ? name : "");
}

bool CI_String::validate(const std::string& text, std::string& message) const
{
    // A negative limit turns the length check off; with a limit of 3, "abc" passes and "abcd" is
    // refused.
    if (mMaxLength >= 0 && text.size() > static_cast<std::size_t>(mMaxLength)) {
        message = "The text is longer than " + std::to_string(mMaxLength) + " characters.";
        return false;
    }
    if (!mSpaces)
        for (char c : text)
            if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                message = "The text may not hold blanks.";
                return false;
            }
    message.clear();
    return true;
}

bool CI_String::getValueAs(CI_Str& text) const
{
    text = CI_Str(mText);
    return true;
}

bool CI_String::setValueAs(const CI_Str& text)
{
    mText = text.str();
    valueSetCB();
    return true;
}

bool CI_String::setValueByUser(const std::string& text, std::string& message)
{
    if (!validate(text, message))
        return false;
    // Comes after validation, so refused text never gets here.
    setArbitraryInputString(text);
    if (!setValueAs(CI_Str(text)))
        return false;
    valueSetByUserCB();
    return true;
}
