#pragma once
#include <string>
#include <vector>

class CI_SelectionSet;
class InputField;

// The services a command of the toolkit asks for, combined with |.
class CI_Bitfield {
public:
    constexpr CI_Bitfield() = default;
    constexpr explicit CI_Bitfield(unsigned bits) : mBits(bits) {}
    constexpr CI_Bitfield operator|(CI_Bitfield o) const { return CI_Bitfield(mBits | o.mBits); }
    constexpr bool has(CI_Bitfield o) const { return (mBits & o.mBits) == o.mBits; }
    constexpr unsigned bits() const { return mBits; }

private:
    unsigned mBits = 0;
};
// The toolkit's usual prompt services, and taking the objects picked before the command.
inline constexpr CI_Bitfield CI_PRE_BUILT_SET{0x1};
inline constexpr CI_Bitfield CI_USE_PICKFIRST{0x2};

// A yes/no field of a command. `type` 2 is the only logical kind offered (input of
// any other fails with a message); `initial` is the answer Enter gives (nonzero: Yes).
class CI_Logical {
public:
    CI_Logical(const char* prompt, const char* name, int type, int initial);
    const std::string& prompt() const { return mPrompt; }
    const std::string& name() const { return mName; }
    bool value() const { return mValue; }
    void setValue(bool v) { mValue = v; }
    int type() const { return mType; }

private:
    int mType;
    std::string mPrompt;
    std::string mName;
    bool mValue;
};

// A value field of a command, kept as the text typed (a number or an expression
// its owner evaluates); Enter keeps the text it holds (`setDefault`).
class CI_Real {
public:
    CI_Real(const char* prompt, const char* name, const char* initial = "");
    const std::string& prompt() const { return mPrompt; }
    const std::string& name() const { return mName; }
    const std::string& text() const { return mText; }
    void setDefault(const char* text) { mText = text != nullptr ? text : ""; }

private:
    std::string mPrompt;
    std::string mName;
    std::string mText;
};

// A command of the toolkit: its fields are asked for in order on the host's
// command line. Also the bracket around a script-function call: input requests
// inside it are answered from the script rather than interactively.
class CI_Command {
public:
    static constexpr int kCancelled = -5002;

    CI_Command(const char* name, CI_Bitfield services);
    CI_Command(const CI_Command&) = default;
    CI_Command& operator=(const CI_Command&) = default;
    // Commands are derived from (the thread commands); their fields ask which kind.
    virtual ~CI_Command() = default;
    const std::string& name() const { return mName; }
    CI_Bitfield services() const { return mServices; }
    // The field is the caller's; it must outlive the command's input. Fields
    // are asked for in the order added.
    void add(CI_Logical* field) { mFields.push_back({field, nullptr, nullptr}); }
    void add(CI_SelectionSet* field) { mFields.push_back({nullptr, field, nullptr}); }
    void add(CI_Real* field) { mFields.push_back({nullptr, nullptr, field}); }
    // The value field of that name; null when the command has none.
    const CI_Real* findReal(const std::string& name) const;
    // A field of the toolkit's value kinds (InputField): found by its name by the
    // command's other fields. Such fields are driven by their owner (their values and
    // callbacks set directly); getUserInput refuses a command holding them.
    void add(InputField* field);
    InputField* findField(const std::string& name) const;
    // Asks for every field: 1 when all were answered; 0 when the user cancelled,
    // no input was left, or a selection set did not let the input move on (the
    // fields keep their values).
    int getUserInput();

    static void tdsBegin();
    static void tdsEnd();
    // Depth of open brackets.
    static int tdsDepth();

private:
    std::string mName;
    CI_Bitfield mServices;
    struct Field {
        CI_Logical* logical;
        CI_SelectionSet* set;
        CI_Real* real;
    };
    std::vector<Field> mFields;
    std::vector<InputField*> mInputFields;
};
