#include "TsMeFormulaEvaluator.h"
#include "KlvxDataProviderExt.h"
#include "TsMeDataProvider.h"

#include <tsdb/TsDbObject.h>
#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(KlvxDataProviderExt, TsRxObject);

KlvxDataProviderExt::KlvxDataProviderExt() = default;
KlvxDataProviderExt::~KlvxDataProviderExt() = default;
void KlvxDataProviderExt::appendProviders(TsDbObject*, const TsDbObjectId&, const std::vector<TsDbObjectId>&,
                                          TsMeFormulaEvaluator&) const
{
}

TsMeFormulaEvaluator::TsMeFormulaEvaluator() = default;
TsMeFormulaEvaluator::~TsMeFormulaEvaluator() = default;

bool TsMeFormulaEvaluator::appendProvider(TsMeDataProvider* provider)
{
    if (provider == nullptr || existProvider(provider->dataId()))
        return false;
    mProviders.emplace_back(provider);
    return true;
}

bool TsMeFormulaEvaluator::existProvider(const TsDbObjectId& dataId) const
{
    for (const auto& p : mProviders)
        if (p->dataId() == dataId)
            return true;
    return false;
}

bool TsMeFormulaEvaluator::appendProvidersOf(TsDbObject* object, const std::vector<TsDbObjectId>& path)
{
    if (object == nullptr)
        return false;
    const auto* ext = KlvxDataProviderExt::cast(object->isA()->queryX(KlvxDataProviderExt::desc()));
    if (ext == nullptr)
        return false;
    ext->appendProviders(object, object->objectId(), path, *this);
    return true;
}

bool TsMeFormulaEvaluator::value(const std::string& key, std::string& out) const
{
    for (const auto& p : mProviders)
        if (p->isVariable(key)) {
            out = p->variableValue(key);
            return true;
        }
    return false;
}
