#include "params/TsFwPartDataProvider.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"

#include "app/TsFwAppl.h"

#include <strings.h>

#include <cstdio>

namespace {
const TsFwParamScope* peekScope(const TsDbObjectId& id)
{
    const TsFwParamScope* s = id.isNull() ? nullptr : TsFwParamScope::cast(tsmePeekObject(id));
    return s != nullptr && !s->isErased() ? s : nullptr;
}
} // namespace

TsFwPartDataProvider::TsFwPartDataProvider(const TsDbObjectId& scope) : TsMeDataProvider(scope), mPrefix("PART:")
{
    if (const TsFwParamScope* s = peekScope(scope))
        if (const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(s->database()).id())))
            if (mgr->isGlobalScope(DbRef<TsFwParamScope>(scope)))
                mPrefix = "GLOBAL:";
}

const TsFwParam* TsFwPartDataProvider::find(const std::string& key) const
{
    const TsFwParamScope* s = peekScope(dataId());
    if (s == nullptr)
        return nullptr;
    const bool prefixed = key.size() >= mPrefix.size() && strncasecmp(key.c_str(), mPrefix.c_str(), mPrefix.size()) == 0;
    const std::string name = prefixed ? key.substr(mPrefix.size()) : key;
    return TsFwParam::cast(tsmePeekObject(s->lookup(name).id()));
}

bool TsFwPartDataProvider::isVariable(const std::string& key) const { return find(key) != nullptr; }

std::string TsFwPartDataProvider::variableValue(const std::string& key) const
{
    const TsFwParam* p = find(key);
    double value = 0.0;
    if (p == nullptr || p->getResult(value) != Fw::eOk)
        return std::string();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

void TsFwPartDataProvider::variableNames(std::vector<std::string>& out) const
{
    const TsFwParamScope* s = peekScope(dataId());
    std::vector<TsDbObjectId> params;
    if (s == nullptr || s->listParams(params, 0, 1) != 0)
        return;
    for (const TsDbObjectId& id : params)
        if (const TsFwParam* p = TsFwParam::cast(tsmePeekObject(id)))
            out.push_back(mPrefix + p->name());
}
