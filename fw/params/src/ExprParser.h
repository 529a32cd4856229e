#pragma once
// Recursive-descent parser of the expression language, one token of look-ahead.
// The tree it builds is never null: a bad construct becomes a number node 0 and
// the first error is reported; the caller reads FwExpr::state().errState.
#include <string>

class TsFwExprTree;

namespace FwExpr {

// Parses a parameter's text by the entry rules (optional leading "=" or
// "name ="). lenient: tokens after a complete expression are ignored.
// `assignedFrom` receives the lower-cased text from the "=" on when the text
// began with an assignment, else stays empty. Null when an error was reported.
TsFwExprTree* parseExpression(const std::string& text, bool lenient, std::string* assignedFrom);

// Lower-cases single-byte upper-case letters in place; double-byte characters
// and escapes (\U+XXXX, \M+XXXX) stay as written.
std::string& lowerCaseExpression(std::string& text);

// Converts an angle written with d, ' and " marks (degrees, minutes, seconds)
// to radians; false for a form it does not accept.
bool angleToRadians(const std::string& text, double* radians);

} // namespace FwExpr
