#pragma once
// Message texts of the modeller's statuses, and the last error of the
// solid-modelling kernel, which is kept per document so that a status 5001
// can later be reported in the kernel's own words.
#include "depmgr/FwStatus.h"

#include <tsme/TsMeDBString.h>

class outcome;

class TsFwErrorMgr {
public:
    // Stores a copy of the outcome as the current document's last kernel error.
    static void registerAcisError(const outcome& result);
    // Stores a success outcome.
    static void clearAcisError();
    // Error number of the stored outcome.
    static int retrieveAcisError();
    // Text of a status (message module 78, English defaults built in).
    static TsMeDBString getErrorMessage(Fw::Status status);
};
