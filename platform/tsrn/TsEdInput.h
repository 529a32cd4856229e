#pragma once
// Prompts of the host. Every answer comes from the scripted input queue (TsRnInput).
// Results: TSRT_NORM an answer, TSRT_NONE an empty answer (Enter), TSRT_CANCEL "^C",
// TSRT_KWORD a keyword (read it with tsedGetInput), TSRT_ERROR no answer left or an
// answer that could not be read (a message says which).
#include <tsrn/TsRnCodes.h>

#include <cstddef>

// Input flags for the next prompt (tsedInitGet).
enum TsEdInitGetFlags {
    TSRSG_NONULL = 1,     // Enter not allowed
    TSRSG_NOZERO = 2,
    TSRSG_NONEG = 4,
    TSRSG_NOLIM = 8,
    TSRSG_3D = 16,
    TSRSG_DASH = 32,
    TSRSG_2D = 64,
    TSRSG_OTHER = 128,    // any text not understood is returned as a keyword
};

// Flags and space-separated keywords ("Yes No eXit") for the next prompt only.
int tsedInitGet(int flags, const char* keywords);
int tsedGetKword(const char* prompt, char* result);                    // result: 133 chars
int tsedGetString(int crOnly, const char* prompt, char* result);       // result: 133 chars
int tsedGetStringB(int crOnly, const char* prompt, char* result, size_t bufLen);
// The answer of an entity pick: the first word, as tsedGetStringB gives it, but a
// keyword of the caller's tsedInitGet answers TSRT_KWORD (read it with tsedGetInput).
int tsedGetPickAnswer(const char* prompt, char* result, size_t bufLen);
int tsedGetInt(const char* prompt, int* result);
int tsedGetReal(const char* prompt, double* result);
int tsedGetDist(const double* basePoint, const char* prompt, double* result);
int tsedGetAngle(const double* basePoint, const char* prompt, double* result);
int tsedGetOrient(const double* basePoint, const char* prompt, double* result);
int tsedGetPoint(const double* basePoint, const char* prompt, double* result);
int tsedGetCorner(const double* basePoint, const char* prompt, double* result);
// The text of the last keyword answer (or arbitrary input). result: 133 chars
// (longer text is cut).
int tsedGetInput(char* result);

// Alert box: recorded and printed; answered at once.
int tsedAlert(const char* text);
// 1 once after a user break ("@break" in a script), else 0. While breaks are
// disabled it answers 0 and the break stays pending for after.
int tsedUsrBrk();
// Disabling nests: every disable needs its enable.
void tsedDisableUsrbrk();
void tsedEnableUsrbrk();
bool tsedUsrbrkDisabled();
// Prints the current command prompt again (nothing to do without a screen).
void tsedPostCommandPrompt();

// Message box answered from the script ("@answer YES"); without an answer the default
// button is taken. Buttons: "OK", "OKCANCEL", "YESNO", "YESNOCANCEL", "RETRYCANCEL".
// Returns the answer in upper case ("OK", "CANCEL", "YES", "NO", "RETRY").
const char* tsrnMessageBox(const char* text, const char* caption, const char* buttons, const char* defaultAnswer);

// Parses a point as typed: "x,y[,z]", "@dx,dy[,dz]" relative to LASTPOINT, "d<a" and
// "@d<a" polar (angle in the current angular units). False when malformed.
bool tsrnParsePoint(const char* text, double* result);
