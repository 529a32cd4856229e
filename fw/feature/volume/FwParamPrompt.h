#pragma once
// The command-line edit of one driving parameter, as the feature edits ask for
// their dimensions: the label with the current expression as default; Enter
// keeps it, an expression that does not evaluate is refused and asked again.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>

#include <string>

namespace FwVolume {

// 0 with the reply (or the current expression) in `text` and its value in
// `value`; 5000 when the id is no parameter or its value cannot be had; 5014
// when the user cancels or the input ends. `text` and `value` change only on success.
Fw::Status promptForParamExpression(const TsDbObjectId& paramId, const char* label, std::string& text, double& value);

} // namespace FwVolume
