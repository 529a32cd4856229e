#pragma once
// Utility calls of the host: command-line printing, result-buffer lists, wildcard
// matching and conversion of numbers and angles to and from text.
#include <tsrn/TsRnCodes.h>

#include <cstdarg>

// Prints on the host's command line (captured by the host; see TsRnOutput).
// Returns the number of characters printed.
int tsutPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Result buffers. tsutNewRb allocates one zeroed buffer of the given type; a string
// value set later must be allocated with tsutNewString (or malloc).
resbuf* tsutNewRb(int type);
// Frees a whole list, string values included. Returns TSRT_NORM.
int tsutRelRb(resbuf* rb);
// Builds a list from (type, value) pairs ended by 0. Values: TSRT_REAL double,
// TSRT_SHORT int, TSRT_LONG int, TSRT_STR const char*, TSRT_POINT/TSRT_3DPOINT
// const double*, TSRT_ENAME/TSRT_PICKS const std::intptr_t*, TSRT_LB/LE/NIL/T/VOID/DOTE none.
// DXF group codes take the value of their kind (0-9 and 1000-1009 strings, 10-39 points,
// 40-59 and 1040-1042 reals, 60-79 and 1070 shorts, 90-99 and 1071 longs).
// A type of no known kind ends the reading: the answer is then nullptr.
resbuf* tsutBuildList(int type, ...);
resbuf* tsutBuildListV(int type, va_list ap);
// Deep copy of a list.
resbuf* tsutCopyRb(const resbuf* rb);
char* tsutNewString(const char* text);

// Wildcard match of a string against a comma-separated list of patterns with * ? # @ .
// [...] ~ and ` escapes. Returns TSRT_NORM on a match, TSRT_ERROR otherwise.
int tsutWcMatch(const char* string, const char* pattern);
int tsutWcMatchEx(const char* string, const char* pattern, bool ignoreCase);

// Number <-> text in the given linear units (1 scientific, 2 decimal, 3 engineering,
// 4 architectural, 5 fractional; -1 the drawing's LUNITS) and precision (-1: LUPREC).
// str must hold at least 64 characters. TSRT_NORM or TSRT_ERROR.
int tsutRToS(double value, int unit, int prec, char* str);
int tsutDistof(const char* str, int unit, double* result);
// Angle (radians) <-> text in the given angular units (0 degrees, 1 degrees/minutes/
// seconds, 2 grads, 3 radians; -1 AUNITS) and precision (-1: AUPREC). The text is
// measured from ANGBASE counter-clockwise unless ANGDIR is 1.
int tsutAngToS(double angle, int unit, int prec, char* str);
int tsutAngToF(const char* str, int unit, double* result);
