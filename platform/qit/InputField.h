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

private:
    double mLo, mHi;
    bool mExpressions;
    Evaluator mEvaluate;
};
