#pragma once
// A parameter's evaluated result, as geometry reads it: a value that is not finite is
// refused, so it never reaches the kernel.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>

class TsFwParam;

// The parameter's result in `value`; the parameter's own failure, or a generic error when
// it is null, cannot be opened or holds a value that is not finite (`value` unchanged).
Fw::Status finiteParamResult(const DbRef<TsFwParam>& param, double& value);
