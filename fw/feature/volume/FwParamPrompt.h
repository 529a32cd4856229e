#pragma once
// Asking the user on the command line for a new expression of a feature's
// driving parameter.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>

#include <string>

class TsFwParam;

namespace FwVolume {

// The prompt shows the parameter's current expression as the default; Enter keeps
// it. An expression that does not evaluate in the parameter's scope is told and
// asked again. text and value are the answer; 5021 when the input is cancelled,
// 5000 without a parameter.
Fw::Status promptForParamExpression(const char* prompt, const DbRef<TsFwParam>& param, std::string& text,
                                    double& value);

} // namespace FwVolume
