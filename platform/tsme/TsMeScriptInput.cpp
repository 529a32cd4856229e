/*
 * Holds the script-input mode as one process-wide flag, stored as 0 or 1.
 */
#include "TsMeScriptInput.h"

namespace {
int gInputFromLisp = 0;
}

void vmekSetInputFromLisp(int on) { gInputFromLisp = on ? 1 : 0; }
int vmekInputFromLisp() { return gInputFromLisp; }
