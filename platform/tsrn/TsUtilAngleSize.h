#pragma once
// An angle's size (radians) <-> text, as a dimension shows it: the units of
// tsutAngToS (0 degrees, 1 degrees/minutes/seconds, 2 grads, 3 radians, 4
// surveyor's; -1 AUNITS) and precision (-1 AUPREC), but no ANGBASE or ANGDIR,
// no turning into 0 to 2 pi, and surveyor's units as degrees, minutes and
// seconds rather than a bearing. str must hold 64 characters. TSRT_NORM, or
// TSRT_ERROR for a text that is none of the units' forms or a value whose text
// would not fit. Lengths of dimensions go through tsutRToS and tsutDistof.
#include <tsrn/TsRnCodes.h>

int tsdbAngToS(double angle, int unit, int prec, char* str);
int tsdbAngToF(const char* str, int unit, double* result);
