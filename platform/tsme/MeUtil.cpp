/*
 * Files strings and version stamps through plain filer calls. The version's fields are read in the
 * order and widths they are written in, so writeVersion and readVersion must change together.
 */
#include "MeUtil.h"

#include <tsdb/TsDbDwgFiler.h>

Tsrn::ErrorStatus MeUtil::writeTsMeString(TsDbDwgFiler* filer, const std::string& s) { return filer->writeString(s); }

Tsrn::ErrorStatus MeUtil::readTsMeString(TsDbDwgFiler* filer, std::string& s) { return filer->readString(&s); }

Tsrn::ErrorStatus MeUtil::writeVersion(TsDbDwgFiler* filer, const TsMeVersion& v)
{
    filer->writeUInt8(v.major());
    filer->writeUInt8(v.minor());
    filer->writeUInt8(v.corrective());
    filer->writeUInt16(v.build());
    return filer->filerStatus();
}

Tsrn::ErrorStatus MeUtil::readVersion(TsDbDwgFiler* filer, TsMeVersion& v)
{
    std::uint8_t major = 0, minor = 0, corrective = 0;
    std::uint16_t build = 0;
    filer->readUInt8(&major);
    filer->readUInt8(&minor);
    filer->readUInt8(&corrective);
    filer->readUInt16(&build);
    // The status is checked once after all four reads; on failure v keeps what the caller had in
    // it.
    if (filer->filerStatus() == Tsrn::eOk)
        v = TsMeVersion(major, minor, corrective, build);
    return filer->filerStatus();
}
