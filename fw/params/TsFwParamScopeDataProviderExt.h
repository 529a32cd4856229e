#pragma once
// The data-provider extension of parameter scopes: an annotation formula on a
// scope reads the scope's parameters through one TsFwPartDataProvider.
#include <tsme/KlvxDataProviderExt.h>

class TsFwParamScopeDataProviderExt : public KlvxDataProviderExt {
public:
    // Nothing for a null object or one that is not a scope; a provider the
    // evaluator refuses is deleted.
    void appendProviders(TsDbObject* object, const TsDbObjectId& attached, const std::vector<TsDbObjectId>& path,
                         TsMeFormulaEvaluator& evaluator) const override;
};
