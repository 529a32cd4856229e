#pragma once
// The count of drawing sections that use a cut line or a break line, as both
// file it: a copy starts unreferenced, drawings older than modeller version
// 5.0.0.8 carry no count.
#include <tsdb/TsrnErrorStatus.h>

#include <cstdint>

class TsDbDatabase;
class TsDbDwgFiler;

namespace FwProfile {

void writeSectionUses(TsDbDwgFiler* filer, std::uint32_t count);
Tsrn::ErrorStatus readSectionUses(TsDbDwgFiler* filer, TsDbDatabase* db, std::uint32_t& count);
// Node flag of a sketch used by a drawing section.
constexpr std::uint32_t kUsedBySection = 512;

} // namespace FwProfile
