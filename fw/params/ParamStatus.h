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
// The spreadsheet link.
constexpr Fw::Status eNoSpreadsheetApp = static_cast<Fw::Status>(5084);    // cannot be found or started
constexpr Fw::Status eNoSpreadsheetWindow = static_cast<Fw::Status>(5085); // nothing to display
constexpr Fw::Status eNotAttached = static_cast<Fw::Status>(5086);
constexpr Fw::Status eNoWorkbook = static_cast<Fw::Status>(5087);
constexpr Fw::Status eNoWorksheet = static_cast<Fw::Status>(5088);
constexpr Fw::Status eNoCell = static_cast<Fw::Status>(5089);
constexpr Fw::Status eEmptyFormula = static_cast<Fw::Status>(5090);
constexpr Fw::Status eNoSuchSheet = static_cast<Fw::Status>(5091);
constexpr Fw::Status eWorkbookNotOpen = static_cast<Fw::Status>(5092);
constexpr Fw::Status eSheetExists = static_cast<Fw::Status>(5093);
} // namespace FwParamStatus
