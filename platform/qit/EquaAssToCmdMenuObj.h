#pragma once
// While one lives, the command menu of the value being asked offers the equation
// assistant: a string prompt answered "EQuation" (or "EQ") runs the assistant, and
// the equation it closes with OK becomes the answer, as if typed; a cancelled
// assistant asks the prompt again. The innermost living object offers its kind.
// The initial equation the prompt left in the context (CI_UiContext) is kept, so
// that each run of the assistant at this prompt opens on it, not only the first.
#include <qit/InputField.h>

#include <functional>
#include <string>

class EquaAssToCmdMenuObj {
public:
    // Names offered, as the parameter evaluation's kinds: 1 the global parameters, 2 the
    // active part's, 3 both, 0 none. assoc: the dimension kinds a value may come from.
    EquaAssToCmdMenuObj(int paramType, CI_Bitfield assoc);
    ~EquaAssToCmdMenuObj();
    EquaAssToCmdMenuObj(const EquaAssToCmdMenuObj&) = delete;
    EquaAssToCmdMenuObj& operator=(const EquaAssToCmdMenuObj&) = delete;

    static const EquaAssToCmdMenuObj* active();
    int paramType() const { return mType; }
    CI_Bitfield assocType() const { return mAssoc; }
    // The field that stands for the value: its assistant kind and dimension kinds.
    InputField& field() { return mField; }

    // Runs the assistant for the field, giving its equation (false when it gave none).
    // The modeller sets it when it loads; without one the answer stays as typed.
    using Runner = std::function<bool(InputField& field, std::string& equation)>;
    static void setRunner(Runner runner);
    // What the menu does with an answer: 1 asks again, 0 takes it (replaced by the
    // equation when the assistant gave one).
    int offer(std::string& answer);

private:
    int mType;
    CI_Bitfield mAssoc;
    InputField mField;
    std::string mInitEquation;
    EquaAssToCmdMenuObj* mOuter;
    std::function<int(std::string&)> mOuterFilter;
};
