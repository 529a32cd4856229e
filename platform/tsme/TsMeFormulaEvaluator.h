#pragma once
// Evaluates the keys of an annotation's formula fields ("PART:width") against
// the data providers of the object the annotation is attached to. The object's
// data-provider extension (KlvxDataProviderExt, found with queryX on its class)
// appends the providers; the evaluator owns what it accepts.
#include <tsdb/TsDbObjectId.h>

#include <memory>
#include <string>
#include <vector>

class TsDbObject;
class TsMeDataProvider;

class TsMeFormulaEvaluator {
public:
    TsMeFormulaEvaluator();
    ~TsMeFormulaEvaluator();
    TsMeFormulaEvaluator(const TsMeFormulaEvaluator&) = delete;
    TsMeFormulaEvaluator& operator=(const TsMeFormulaEvaluator&) = delete;

    // Takes the provider; refused (false, the caller keeps it) for null or when a
    // provider of the same object is held already.
    bool appendProvider(TsMeDataProvider* provider);
    bool existProvider(const TsDbObjectId& dataId) const;
    int providerCount() const { return static_cast<int>(mProviders.size()); }
    // Asks the object's data-provider extension to append its providers; false
    // when the object's class has none.
    bool appendProvidersOf(TsDbObject* object, const std::vector<TsDbObjectId>& path);
    // Asks the object's extension for the default texts of a new annotation.
    bool defaultDataOf(TsDbObject* object, std::vector<std::string>& texts) const;
    // The value of the first provider that knows the key; false when none does.
    bool value(const std::string& key, std::string& out) const;
    // The value with an equation ("=" and a key) followed to the value its key
    // gives, at most a few steps deep; false when a step names nothing.
    bool resolve(const std::string& key, std::string& out) const;
    // The keys every provider lists, in provider order.
    void listAttributes(std::vector<std::string>& out) const;

private:
    std::vector<std::unique_ptr<TsMeDataProvider>> mProviders;
};
