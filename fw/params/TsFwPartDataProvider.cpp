/*
 * Answers annotation formulas from one parameter scope. The constructor settles the prefix once,
 * and each query then opens the scope for read and lets find() turn the key into a parameter. A
 * scope that does not open gives "no attribute", an empty text or an unchanged list, not an error.
 */
#include "params/TsFwPartDataProvider.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"

#include "app/TsFwAppl.h"

#include <strings.h>

#include <cmath>
#include <cstdio>

namespace {
const TsFwParamScope* peekScope(const TsDbObjectId& id)
{
    const TsFwParamScope* s = id.isNull() ? nullptr : TsFwParamScope::cast(tsmePeekObject(id));
    return s != nullptr && !s->isErased() ? s : nullptr;
}
} // namespace

TsFwPartDataProvider::TsFwPartDataProvider(const TsDbObjectId& scope, const std::vector<TsDbObjectId>& path)
    : TsMeDataProvider(scope, path), mPrefix("PART:")
{
    // The scope and the parameter manager are only peeked at here. A null or erased scope, or a
    // drawing without a manager, keeps "PART:".
    if (const TsFwParamScope* s = peekScope(scope))
        if (const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(s->database()).id())))
            if (mgr->isGlobalScope(DbRef<TsFwParamScope>(scope)))
                mPrefix = "GLOBAL:";
}

bool TsFwPartDataProvider::dataProviderGetParamScope(DbRef<TsFwParamScope>& scope, TsDb::OpenMode mode) const
{
    scope.setId(dataId());
    return !dataId().isNull() && scope.open(mode) == Tsrn::eOk && scope.isOpen();
}

const TsFwParam* TsFwPartDataProvider::find(const TsFwParamScope& scope, const std::string& key) const
{
    // With the prefix "PART:", both "part:Width" and "Width" look up "Width". "GLOBAL:Width" does
    // not match it and is looked up whole, prefix included.
    const bool prefixed = key.size() >= mPrefix.size() && strncasecmp(key.c_str(), mPrefix.c_str(), mPrefix.size()) == 0;
    const std::string name = prefixed ? key.substr(mPrefix.size()) : key;
    return TsFwParam::cast(tsmePeekObject(scope.lookup(name).id()));
}

bool TsFwPartDataProvider::hasAttribute(const std::string& key) const
{
    DbRef<TsFwParamScope> scope;
    return dataProviderGetParamScope(scope, TsDb::kForRead) && find(*scope.get(), key) != nullptr;
}

std::string TsFwPartDataProvider::getData(const std::string& key) const
{
    DbRef<TsFwParamScope> scope;
    if (!dataProviderGetParamScope(scope, TsDb::kForRead))
        return std::string();
    const TsFwParam* p = find(*scope.get(), key);
    double value = 0.0;
    // An infinite or NaN result counts as no value, so neither is ever printed into a formula.
    if (p == nullptr || p->getResult(value) != Fw::eOk || !std::isfinite(value))
        return std::string();
    char buf[64];
    // "%g" keeps six significant digits: 1234567 becomes "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

void TsFwPartDataProvider::listAttributes(std::vector<std::string>& out) const
{
    DbRef<TsFwParamScope> scope;
    std::vector<TsDbObjectId> params;
    if (!dataProviderGetParamScope(scope, TsDb::kForRead) || scope->listParams(params, 0, 1) != 0)
        return;
    // Keys are appended to what the caller already has in the list, and hasAttribute() and
    // getData() accept them as they are.
    for (const TsDbObjectId& id : params)
        if (const TsFwParam* p = TsFwParam::cast(tsmePeekObject(id)))
            out.push_back(mPrefix + p->name());
}
