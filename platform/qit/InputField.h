#pragma once
// A value field of a command of the toolkit: its label, the field asked after it, the
// check of a value (with the message when refused), and what help for typing it offers:
// the equation assistant (which variables) and the association to a dimension (linear,
// angular). The front end asks the field; the modeller's dimension-association prompt
// and equation assistant ask it to validate what they would hand it.
#include <qit/CI_Command.h>

#include <functional>
#include <string>

// Variables the equation assistant offers (CI_Bitfield sets).
inline constexpr CI_Bitfield ALLOW_VARS_NONE{0x1};
inline constexpr CI_Bitfield ALLOW_VARS_LOCAL{0x2};
inline constexpr CI_Bitfield ALLOW_VARS_GLOBAL{0x4};
// Dimensions a value may be taken from.
inline constexpr CI_Bitfield ASSOC_TYPE_LINEAR{0x1};
inline constexpr CI_Bitfield ASSOC_TYPE_ANGULAR{0x2};

class InputField {
public:
    // The assistant's kind of a field.
    enum EquaAsstType {
        kNoAssistant = 0, // no assistant
        kNoVariables = 1, // numbers only, no names
        kLocal = 2,       // the active part's parameters
        kGlobal = 3,      // the global parameters
        kLocalAndGlobal = 4,
    };

    InputField(const char* label, EquaAsstType assistant, CI_Bitfield assocTypes);
    virtual ~InputField() = default;
    InputField(const InputField&) = delete;
    InputField& operator=(const InputField&) = delete;

    const std::string& label() const { return mLabel; }
    void setLabel(const std::string& label) { mLabel = label; }
    InputField* next() const { return mNext; }
    void setNext(InputField* field) { mNext = field; }
    // The name its command finds it by (CI_Command::findField); the label when unset.
    const std::string& name() const { return mName.empty() ? mLabel : mName; }
    void setName(const std::string& name) { mName = name; }
    // The command the field was added to; null before.
    CI_Command* command() const { return mCommand; }
    void setCommand(CI_Command* command) { mCommand = command; }
    // The text the user typed for the value, kept until the value is set otherwise.
    const std::string& arbitraryInputString() const { return mTyped; }
    void setArbitraryInputString(const std::string& text) { mTyped = text; }
    void clearArbitraryInputString() { mTyped.clear(); }

    // The input loop's callbacks: entering the field (0 skips it), leaving it for the
    // next (0 keeps the input on it), a value set by any means, a value the user set;
    // and the check of the command's values before it ends (false with the reason).
    virtual int enterFieldCB() { return 1; }
    virtual int goingToNextCB() { return 1; }
    virtual void valueSetCB() {}
    virtual void valueSetByUserCB() {}
    virtual bool confirm(std::string& message)
    {
        message.clear();
        return true;
    }

    // Whether the field takes the text (a number, or an expression where the field takes
    // expressions) and the value; false with the reason in message.
    virtual bool validate(const std::string& text, std::string& message) const;
    virtual bool validate(double value, std::string& message) const;

    // The keywords the field offers at its prompt, "Assoc/EQuation" or a part of it
    // (empty when it offers neither).
    std::string keyWordPrompt() const;
    EquaAsstType equaAsstType() const { return mAssistant; }
    // The assistant's variables as ALLOW_VARS_* bits (ALLOW_VARS_NONE for a field
    // without names; nothing for a field without the assistant).
    CI_Bitfield convertEquaAsstTypeToBitfield() const;
    // The dimension kinds a value may be taken from (nothing: no association).
    CI_Bitfield assocToAndMeasureType() const { return mAssoc; }

private:
    std::string mLabel;
    EquaAsstType mAssistant;
    CI_Bitfield mAssoc;
    InputField* mNext = nullptr;
    std::string mName;
    CI_Command* mCommand = nullptr;
    std::string mTyped;
};

// A length or an angle within limits. A field that takes numbers only reads a text as
// a plain number, or evaluates it with the evaluator (the active part's parameters) when
// one is set; a field that takes expressions keeps a text that evaluates. Values that
// are not finite are refused; so is anything beyond the limits.
class CI_Distance : public InputField {
public:
    using Evaluator = std::function<bool(const std::string& text, double& value)>;

    CI_Distance(const char* label, double lo, double hi, bool expressions = false,
                CI_Bitfield assocTypes = ASSOC_TYPE_LINEAR, EquaAsstType assistant = kLocalAndGlobal);
    void setEvaluator(Evaluator e) { mEvaluate = std::move(e); }
    bool takesExpressions() const { return mExpressions; }
    double low() const { return mLo; }
    double high() const { return mHi; }
    // The number the text stands for; false when it is none.
    bool valueOf(const std::string& text, double& value) const;

    bool validate(const std::string& text, std::string& message) const override;
    bool validate(double value, std::string& message) const override;

    double value() const { return mValue; }
    // Sets a value that validates (valueSetCB follows); false with nothing changed.
    virtual bool setValueAs(double value);
    // The user's text: validated, kept as typed, its value set; valueSetCB and then
    // valueSetByUserCB follow. False with the reason and nothing changed.
    bool setValueByUser(const std::string& text, std::string& message);

private:
    double mValue = 0.0;
    double mLo, mHi;
    bool mExpressions;
    Evaluator mEvaluate;
};
