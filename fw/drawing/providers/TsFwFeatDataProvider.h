#pragma once
// The base of the providers of features (holes, fillets, feature arrays,
// patterns): a key is "<prefix>:<suffix>", the prefix the provider's type name
// or the feature's name with every blank made "_". Only a provider that answers
// the type (the first of its part in the evaluator) serves "FEAT:TYPE" and
// lists its keys under the type name.
#include <tsme/TsMeDataProvider.h>

class TsFwFeature;

class TsFwFeatDataProvider : public TsMeDataProvider {
public:
    static constexpr const char* kTypeKey = "FEAT:TYPE";

    TsFwFeatDataProvider(const TsDbObjectId& feature, const std::vector<TsDbObjectId>& path);

    virtual std::string typeName() const = 0;

    bool answersType() const { return mAnswersType; }
    void setAnswersType(bool on) { mAnswersType = on; }
    // The feature's name, blanks made "_"; empty when the object is no feature.
    const std::string& name() const { return mName; }

    // The feature, or null when it no longer opens (erased, another class).
    const TsFwFeature* feature() const;

protected:
    // The suffix of a key "<prefix>:<suffix>" whose prefix is the type name or
    // the name (letter case counting only with `exactPrefix`) and that goes on
    // past the colon; false otherwise.
    bool splitKey(const std::string& key, bool exactPrefix, std::string& suffix) const;
    bool isTypeKey(const std::string& key) const;
    // The prefix of listed keys.
    std::string listPrefix() const { return mAnswersType ? typeName() : mName; }

private:
    bool mAnswersType = false;
    std::string mName;
};

namespace FwDataProviders {
// Case-blind equality of two keys.
bool sameKey(const std::string& a, const std::string& b);
std::string format(const char* fmt, double value);
std::string format(const char* fmt, int value);
} // namespace FwDataProviders
