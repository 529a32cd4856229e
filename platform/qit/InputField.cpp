/*
 * Checks, converts and stores the value of a command's field. The base class refuses only empty
 * text and non-finite numbers; CI_Distance adds the reading of text, the limits and the stored
 * value. Text becomes a number in valueOf and then passes the numeric validate, so typed and
 * computed values meet the same limits. The value is stored only after those checks, and the
 * callbacks come last.
 */
#include <qit/InputField.h>
#include <qit/MPreciseDbl.h>

#include <cmath>
#include <cstdio>

InputField::InputField(const char* label, EquaAsstType assistant, CI_Bitfield assocTypes)
    : mLabel(label != nullptr ? label : ""), mAssistant(assistant), mAssoc(assocTypes)
{
}

bool InputField::validate(const std::string& text, std::string& message) const
{
    if (text.empty()) {
        message = "A value is required.";
        return false;
    }
    return true;
}

bool InputField::validate(double value, std::string& message) const
{
    if (!std::isfinite(value)) {
        message = "The value is not a finite number.";
        return false;
    }
    return true;
}

std::string InputField::keyWordPrompt() const
{
    std::string out;
    if (mAssoc.bits() != 0)
        out = "Assoc";
    // A kNoVariables field offers the keyword too; only kNoAssistant leaves it out.
    if (mAssistant != kNoAssistant)
        out += out.empty() ? "EQuation" : "/EQuation";
    return out;
}

CI_Bitfield InputField::convertEquaAsstTypeToBitfield() const
{
    switch (mAssistant) {
    case kNoVariables:
        return ALLOW_VARS_NONE;
    case kLocal:
        return ALLOW_VARS_LOCAL;
    case kGlobal:
        return ALLOW_VARS_GLOBAL;
    case kLocalAndGlobal:
        return ALLOW_VARS_LOCAL | ALLOW_VARS_GLOBAL;
    case kNoAssistant:
        break;
    }
    return CI_Bitfield();
}

CI_Distance::CI_Distance(const char* label, double lo, double hi, bool expressions, CI_Bitfield assocTypes,
                         EquaAsstType assistant)
    : InputField(label, assistant, assocTypes), mLo(lo), mHi(hi), mExpressions(expressions)
{
}

bool CI_Distance::valueOf(const std::string& text, double& value) const
{
    // Plain numbers come first and need no evaluator: "3/4" reads as 0.75.
    const MPreciseDbl d(text);
    if (d.isNumber()) {
        value = d.value();
        return true;
    }
    return mEvaluate && mEvaluate(text, value) && std::isfinite(value);
}

bool CI_Distance::validate(const std::string& text, std::string& message) const
{
    if (!InputField::validate(text, message))
        return false;
    double v = 0;
    if (!valueOf(text, v)) {
        message = "\"" + text + "\" is not a number" + (mEvaluate ? ", nor an expression of known parameters." : ".");
        return false;
    }
    // With limits 0 to 10, "21/2" reads as 10.5 and is refused here.
    return validate(v, message);
}

bool CI_Distance::validate(double value, std::string& message) const
{
    // The finite check has to come first: NaN compares false with both limits and would pass as
    // within range.
    if (!InputField::validate(value, message))
        return false;
    if (value < mLo || value > mHi) {
        char text[160];
        std::snprintf(text, sizeof text, "The value must be a number from %g to %g.", mLo, mHi);
        message = text;
        return false;
    }
    return true;
}

bool CI_Distance::setValueAs(double value)
{
    std::string message;
    if (!validate(value, message))
        return false;
    mValue = value;
    valueSetCB();
    return true;
}

bool CI_Distance::setValueByUser(const std::string& text, std::string& message)
{
    double v = 0;
    // validate reads the text but does not hand the number back, so valueOf reads it again; an
    // expression is evaluated twice per entry.
    if (!validate(text, message) || !valueOf(text, v))
        return false;
    mValue = v;
    setArbitraryInputString(text);
    // The value and the typed text are both stored by now, so the callbacks can read either.
    valueSetCB();
    valueSetByUserCB();
    return true;
}
