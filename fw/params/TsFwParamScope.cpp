#include "params/TsFwParamScope.h"
#include "app/FwObjectUtil.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>

FW_DEFINE_DATABASE(TsFwParamScope, TsMeObject, "PARAMSCOPE")

namespace {
// More names than a drawing can hold means a damaged record.
constexpr std::int32_t kMaxNames = 1 << 20;
}

TsFwParamScope::~TsFwParamScope() = default;

Tsrn::ErrorStatus TsFwParamScope::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (!FwObjectUtil::filesOwnFields(filer))
        return filer->filerStatus();
    mPart.dwgOutFields(filer);
    filer->writeInt32(mDCounter);
    filer->writeInt32(mCCounter);
    filer->writeInt32(static_cast<std::int32_t>(mParamNames.size()));
    for (const std::string& name : mParamNames)
        MeUtil::writeTsMeString(filer, name);
    filer->writeInt32(static_cast<std::int32_t>(mParamRefs.size()));
    for (const TsDbObjectId& id : mParamRefs)
        filer->writeSoftPointerId(id);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParamScope::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (!FwObjectUtil::filesOwnFields(filer))
        return filer->filerStatus();
    mPart.dwgInFields(filer);
    std::int32_t d = 0, c = 0, n = 0;
    filer->readInt32(&d);
    filer->readInt32(&c);
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || n > kMaxNames) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    std::vector<std::string> names(static_cast<std::size_t>(n));
    for (std::string& name : names)
        MeUtil::readTsMeString(filer, name);
    std::int32_t m = 0;
    if (filer->readInt32(&m) != Tsrn::eOk || m != n) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    std::vector<TsDbObjectId> refs;
    for (std::int32_t i = 0; i < m; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        refs.push_back(id);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mDCounter = d;
    mCCounter = c;
    mParamNames = std::move(names);
    mParamRefs = std::move(refs);
    return Tsrn::eOk;
}
