#pragma once
// How the integer collections file their values: a count, then the values.
#include <tsdb/TsrnErrorStatus.h>

#include <cstdint>
#include <vector>

class TsDbDwgFiler;

namespace TsMeInt32Filing {
Tsrn::ErrorStatus writeValues(TsDbDwgFiler* filer, const std::vector<std::int32_t>& values);
// A count the rest of the record cannot hold is refused as damage and `out` left alone.
Tsrn::ErrorStatus readValues(TsDbDwgFiler* filer, std::vector<std::int32_t>& out);
} // namespace TsMeInt32Filing
