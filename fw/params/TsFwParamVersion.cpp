/*
 * Files one version of a table as a name followed by a counted list of value strings. Reading
 * mirrors writing field by field, so a change to one side needs the same change on the other.
 */
#include "params/TsFwParamVersion.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>

FW_DEFINE_DATABASE(TsFwParamVersion, TsMeObject, "FWTABLEVERSION")

namespace {
// More values than a sheet has columns means a damaged record.
constexpr std::int32_t kMaxValues = 1 << 16;
} // namespace

TsFwParamVersion::~TsFwParamVersion() = default;

Tsrn::ErrorStatus TsFwParamVersion::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const int kind = filer->filerType();
    // The name and values are plain text with no object ids to translate, so the base class's part
    // is enough for this filer.
    if (kind == TsDb::kIdXlateFiler)
        return filer->filerStatus();
    if (kind == TsDb::kBagFiler || kind == TsDb::kPageFiler || kind == TsDb::kIdFiler)
        return Tsrn::eFilerError;
    MeUtil::writeTsMeString(filer, mName);
    filer->writeInt32(static_cast<std::int32_t>(mValues.size()));
    for (const std::string& v : mValues)
        MeUtil::writeTsMeString(filer, v);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParamVersion::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const int kind = filer->filerType();
    if (kind == TsDb::kIdXlateFiler)
        return filer->filerStatus();
    if (kind == TsDb::kBagFiler || kind == TsDb::kPageFiler || kind == TsDb::kIdFiler)
        return Tsrn::eFilerError;
    std::string name;
    std::int32_t n = 0;
    MeUtil::readTsMeString(filer, name);
    // The count is checked before the vector is sized, so a damaged one cannot cause a huge
    // allocation.
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || n > kMaxValues) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    std::vector<std::string> values(static_cast<std::size_t>(n));
    for (std::string& v : values)
        MeUtil::readTsMeString(filer, v);
    // Everything was read into locals, so a failed read leaves the previous name and values in
    // place.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mName = std::move(name);
    mValues = std::move(values);
    return Tsrn::eOk;
}
