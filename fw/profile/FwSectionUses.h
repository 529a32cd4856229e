#pragma once
// The count of drawing sections that use a cut line or a break line, as both
// file it: a copy starts unreferenced, drawings older than modeller version
// 5.0.0.8 carry no count.
#include <tsdb/TsrnErrorStatus.h>

#include <cstdint>

class TsDbDwgFiler;
class TsFwVersion;

namespace FwProfile {

void writeSectionUses(TsDbDwgFiler* filer, std::uint32_t count);
// `version` is the modeller version of the drawing being read.
Tsrn::ErrorStatus readSectionUses(TsDbDwgFiler* filer, const TsFwVersion& version, std::uint32_t& count);
// Node flag of a sketch used by a drawing section.
constexpr std::uint32_t kUsedBySection = 512;

} // namespace FwProfile
