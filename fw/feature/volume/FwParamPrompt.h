#pragma once
// The command-line edit of one driving parameter of a volume feature: the label
// and the current expression are shown, an empty reply keeps the expression, a
// reply that does not evaluate in the parameter's scope is asked again.
#include "depmgr/FwStatus.h"

#include <string>

class TsFwParam;
template <class T> class DbRef;

namespace FwVolume {
// 0 with the reply (or the kept expression) in `text` and its value; 5000 for a
// null parameter or one without a result, 5014 when the user cancels.
Fw::Status promptForParamExpression(const DbRef<TsFwParam>& param, const char* label, std::string& text,
                                    double& value);
} // namespace FwVolume
