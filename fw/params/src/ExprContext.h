#pragma once
// Process-wide state of the expression language: the pending error, the
// message switches and the way names reach parameters while a parameter is
// parsed or evaluated. One parse or evaluation runs at a time.
#include <string>

namespace FwExpr {

struct State;
State& state();

struct State {
    int errState = 0;    // 1 once an error was reported since the last clear
    int suppressMsg = 0; // record errors without printing them
    int suppressVars = 0;
    // A name no parameter has yet is kept as a name (editing may name a
    // parameter made later); otherwise it is a parse error.
    int keepUnknownNames = 0;
};

// Sets keepUnknownNames for a scope.
class KeepUnknownNames {
public:
    KeepUnknownNames() : mSaved(state().keepUnknownNames) { state().keepUnknownNames = 1; }
    ~KeepUnknownNames() { state().keepUnknownNames = mSaved; }
    KeepUnknownNames(const KeepUnknownNames&) = delete;
    KeepUnknownNames& operator=(const KeepUnknownNames&) = delete;

private:
    int mSaved;
};
State& state();

// The text of message (108, n), or the default.
std::string message(int n, const char* defaultText);
// Reports the first error of a parse or evaluation; answers 0 (the fallback value).
int reportError(const std::string& text);
// "\nEvaluating parameter <name>..." for the parameter being evaluated.
void printHeader();
// Warnings print whatever the error state is.
void warn(const std::string& text);

// Name resolution through the current parameter's manager (defined with the parameter).
// The found parameter's name as it spells it.
bool resolveName(const std::string& name, std::string* spelled);
// The found parameter's last result; false when not found or failed.
bool resolveValue(const std::string& name, double* value);

// Reports a value that is not a finite double and answers 0; else the value.
double finiteOrReport(double v);

} // namespace FwExpr
