#pragma once
// The spreadsheet application stand-in as an automation server in the process:
// installing it registers its program id (HKEY_CLASSES_ROOT\<ProgID>\CLSID) and
// its class object, as the application's setup and server start would. Each
// instance made through CoCreateInstance is one running application: it is in
// the running-object table and has a main window of class kWindowClass until it
// quits (Quit, or its last reference going). Members and their dispatch ids are
// those of XlDispIds below; a member that fails reports DISP_E_EXCEPTION.
#include <win/WinOle.h>

namespace xl {

constexpr const char* kProgId = "Excel.Application";
constexpr const char* kClassId = "{3C1F6A52-8E0B-4C7D-9A41-5B2E7D90C613}";
constexpr const char* kWindowClass = "XLMAIN";

enum XlDispIds : DISPID {
    kValue = 6,
    kColumn = 240,
    kCells = 238,
    kFormula = 261,
    kFormulaHidden = 262,
    kItem = 170,
    kName = 110,
    kCount = 118,
    kText = 138,
    kAdd = 181,
    kNumberFormat = 193,
    kRange = 197,
    kSelect = 235,
    kRow = 257,
    kLocked = 269,
    kClose = 277,
    kSave = 283,
    kSaveAs = 284,
    kFullName = 289,
    kProtectContents = 292,
    kQuit = 302,
    kActivate = 304,
    kWorksheets = 494,
    kWorkbooks = 572,
    kOpen = 682,
};

// Registers the program id and the class object; false when the registry refuses.
bool install();
// Revokes the class object and ends the applications still running (the
// server's process is ending).
void uninstall();
// Applications running now.
int runningCount();

} // namespace xl
