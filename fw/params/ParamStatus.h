#pragma once
// Statuses of the parameter operations, in the module's status numbering.
#include "depmgr/FwStatus.h"

namespace FwParamStatus {
constexpr Fw::Status eAlreadyExists = static_cast<Fw::Status>(5003); // the scope holds the name
constexpr Fw::Status eEvaluationFailed = static_cast<Fw::Status>(5004);
constexpr Fw::Status eParseFailed = static_cast<Fw::Status>(5005);
constexpr Fw::Status eNotFound = static_cast<Fw::Status>(5006); // a name resolves to nothing
constexpr Fw::Status eCycle = static_cast<Fw::Status>(5007);
constexpr Fw::Status eInvalidName = static_cast<Fw::Status>(5055);
constexpr Fw::Status eNoMemory = static_cast<Fw::Status>(5082);
} // namespace FwParamStatus
