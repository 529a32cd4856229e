/*
 * Keeps writer and reader of the section use count in step, so that the fields filed after it stay
 * aligned.
 */
#include "profile/FwSectionUses.h"

#include "app/TsFwVersion.h"

#include <tsdb/TsDbDwgFiler.h>

namespace FwProfile {

void writeSectionUses(TsDbDwgFiler* filer, std::uint32_t count)
{
    const TsDb::FilerType kind = filer->filerType();
    const bool copy = kind == TsDb::kCopyFiler || kind == TsDb::kDeepCloneFiler || kind == TsDb::kWblockCloneFiler;
    // Copies get a zero instead of no field, because readSectionUses reads a value from those
    // filers.
    filer->writeUInt32(copy ? 0 : count);
}

Tsrn::ErrorStatus readSectionUses(TsDbDwgFiler* filer, const TsFwVersion& version, std::uint32_t& count)
{
    count = 0;
    if (filer->filerType() == TsDb::kFileFiler && version < TsFwVersion(5, 0, 0, 8))
        return filer->filerStatus();
    filer->readUInt32(&count);
    return filer->filerStatus();
}

} // namespace FwProfile
