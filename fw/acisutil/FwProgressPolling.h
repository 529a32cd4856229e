#pragma once
// Lets the user break off long kernel operations: while polling is on, the
// kernel calls the poll, which asks the host for a user break on every 16th
// call of the current document and raises the kernel's interrupt error on one.
#include <gkr/outcome.h>

namespace FwAcisUtil {

void beginProgressPolling();
// Removes the poll; an outcome with the interrupt code when the user broke off.
outcome endProgressPolling();
// The poll the kernel calls; non-zero after a break.
int pollUserBreak();

} // namespace FwAcisUtil
