#pragma once
// The data-provider extensions of holes, fillets, feature arrays and patterns:
// each appends its feature's provider (answering the type when the evaluator
// holds nothing of the feature's part yet) after the providers of what it
// carries: a hole the patterns that copy it, an array its base feature, a
// pattern its features and the patterns that copy it. Their default texts
// quote the keys ("%%c<Hole1:DIA>x<Hole1:DEPTH>", "R<Fillet1:R1>", ...).
#include <tsme/KlvxDataProviderExt.h>

class TsFwFeature;

class TsFwHoleDataProviderExt : public KlvxDataProviderExt {
public:
    void appendProviders(TsDbObject* object, const TsDbObjectId& attached, const std::vector<TsDbObjectId>& path,
                         TsMeFormulaEvaluator& evaluator) const override;
    void defaultData(TsDbObject* object, const TsDbObjectId& attached, std::vector<std::string>& texts) const override;
};

class TsFwFilletDataProviderExt : public KlvxDataProviderExt {
public:
    void appendProviders(TsDbObject* object, const TsDbObjectId& attached, const std::vector<TsDbObjectId>& path,
                         TsMeFormulaEvaluator& evaluator) const override;
    void defaultData(TsDbObject* object, const TsDbObjectId& attached, std::vector<std::string>& texts) const override;
};

class TsFwFeatArrayDataProviderExt : public KlvxDataProviderExt {
public:
    void appendProviders(TsDbObject* object, const TsDbObjectId& attached, const std::vector<TsDbObjectId>& path,
                         TsMeFormulaEvaluator& evaluator) const override;
    void defaultData(TsDbObject* object, const TsDbObjectId& attached, std::vector<std::string>& texts) const override;
};

class TsFwPatternDataProviderExt : public KlvxDataProviderExt {
public:
    void appendProviders(TsDbObject* object, const TsDbObjectId& attached, const std::vector<TsDbObjectId>& path,
                         TsMeFormulaEvaluator& evaluator) const override;
    void defaultData(TsDbObject* object, const TsDbObjectId& attached, std::vector<std::string>& texts) const override;
};

namespace FwDataProviders {
// A pattern provider for each pattern that copies the feature; the first one
// refused is deleted and ends the list.
void appendPatternProviders(const TsFwFeature& feature, const std::vector<TsDbObjectId>& path,
                            TsMeFormulaEvaluator& evaluator);
// The features that made an edge id's topology (only for an edge id), each once.
void collectFeaturesOfEdgeId(const TsDbObject* edgeId, std::vector<TsDbObjectId>& features);
} // namespace FwDataProviders
