#pragma once
// Help for typing a value at the front end's number prompts: "Assoc" takes the value
// from a dimension (the modeller's association prompt), "EQuation" composes it in the
// equation assistant; and the KVEQASSIST command, which runs the assistant alone.
#include <string>

class InputField;
class TsEdCommandStack;
class TsFwInternalApi;

namespace fwui {
// The modeller's internal programming interface, from its service; null without it.
TsFwInternalApi* modellerApi();
// Whether the answer is one of the two keywords: "Assoc" (A, As, ...) or "EQuation"
// (EQ, EQu, ...), in any case. The keyword's full name, else empty.
std::string valueHelpKeyword(const std::string& answer);
// Runs the help the keyword names for the field: true with the text it gives (a
// parameter's name, an expression or a number) that the field has validated; false
// when the user ended it without one (Enter, Escape, Cancel), nothing changed.
bool runValueHelp(const std::string& keyword, InputField& field, std::string& text);
// A text evaluated in the active part's scope (without one, the global scope); false
// when it reads as no finite number.
bool evaluateInActivePart(const std::string& text, double& value);
// An expression typed at the prompt, or given by Assoc or EQuation (then offered as
// the prompt's default, taken with Enter). The text is kept as it stands. False when
// the user gave up.
bool askExpression(const char* prompt, std::string& out);
void registerKvEqAssist(TsEdCommandStack* stack, const char* group);
} // namespace fwui
