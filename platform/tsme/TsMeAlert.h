#pragma once
// The engine library's alert box. Headless, the host records the text (its
// alert list) and prints it; the box is answered at once.
namespace TsMe {
// Shows the text; answers the host's code (5100 when shown). A null text shows "".
int vmekAlert(const char* text);
// The assertion dialog: shows "<source>(<line>): <text>" as an alert and answers it at once.
int assertDlg(const char* source, int line, const char* text);
} // namespace TsMe
