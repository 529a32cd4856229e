#pragma once
// The protocol through which the formula evaluator finds the data providers of
// an object: a module attaches a subclass to its classes. The base appends none.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

#include <vector>

class TsDbObject;
class TsMeFormulaEvaluator;

class KlvxDataProviderExt : public TsRxObject {
    TSRX_DECLARE_MEMBERS(KlvxDataProviderExt);

    KlvxDataProviderExt();
    ~KlvxDataProviderExt() override;

    // Appends the object's providers (built with the annotation's sub-entity path)
    // to the evaluator; `attached` is the object the annotation is attached to.
    virtual void appendProviders(TsDbObject* object, const TsDbObjectId& attached,
                                 const std::vector<TsDbObjectId>& path, TsMeFormulaEvaluator& evaluator) const;
};
