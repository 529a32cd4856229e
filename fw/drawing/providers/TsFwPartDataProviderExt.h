#pragma once
// The data-provider extensions of parts and of dependency ids (edge and face
// ids an annotation is attached to): a part gives its own keys, the parameters
// of its scope and of its tool bodies' scopes, and its features' keys; an id
// gives the keys of the features that made its topology and of its part.
#include <tsme/KlvxDataProviderExt.h>

#include <functional>

class TsMeDataProvider;
class TsMeFormulaEvaluator;

class TsFwPartDataProviderExt : public KlvxDataProviderExt {
public:
    // A provider the evaluator refuses is deleted and ends the part's list.
    void appendProviders(TsDbObject* object, const TsDbObjectId& attached, const std::vector<TsDbObjectId>& path,
                         TsMeFormulaEvaluator& evaluator) const override;
    // Attach / detach the data-provider reactor of the part's drawing (counted).
    bool initReactor(TsDbObject* object) const override;
    bool releaseReactor(TsDbObject* object) const override;
};

class TsFwDepIdDataProviderExt : public KlvxDataProviderExt {
public:
    void appendProviders(TsDbObject* object, const TsDbObjectId& attached, const std::vector<TsDbObjectId>& path,
                         TsMeFormulaEvaluator& evaluator) const override;
    void defaultData(TsDbObject* object, const TsDbObjectId& attached, std::vector<std::string>& texts) const override;
};

namespace FwDataProviders {
// The extension attached to the object's class (null for none).
const KlvxDataProviderExt* extensionOf(const TsDbObject* object);
// Opens the object for read for the call; false when it does not open.
bool withObject(const TsDbObjectId& id, const std::function<void(TsDbObject*)>& work);
// Appends a provider to the evaluator; a refused one is deleted (false).
bool offer(TsMeDataProvider* provider, TsMeFormulaEvaluator& evaluator);
// Gives the module's six extensions (all but the parameter scope's) their rows
// of the data-provider holder.
void install();
} // namespace FwDataProviders
