/*
 * Hands a formula evaluator one provider built from a scope's object id and the given path; once
 * the evaluator accepts it, this code no longer frees it.
 */
#include "params/TsFwParamScopeDataProviderExt.h"

#include "params/TsFwParamScope.h"
#include "params/TsFwPartDataProvider.h"

#include <tsme/TsMeFormulaEvaluator.h>

void TsFwParamScopeDataProviderExt::appendProviders(TsDbObject* object, const TsDbObjectId&,
                                                    const std::vector<TsDbObjectId>& path,
                                                    TsMeFormulaEvaluator& evaluator) const
{
    if (object == nullptr || TsFwParamScope::cast(object) == nullptr)
        return;
    auto* provider = new TsFwPartDataProvider(object->objectId(), path);
    if (!evaluator.appendProvider(provider))
        delete provider;
}
