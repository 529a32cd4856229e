#pragma once
// What an annotation formula reads its variables from: an object of a drawing
// (`dataId`) that answers keys. The base names no variable.
#include <tsdb/TsDbObjectId.h>

#include <string>
#include <vector>

class TsMeDataProvider {
public:
    explicit TsMeDataProvider(const TsDbObjectId& dataId) : mDataId(dataId) {}
    virtual ~TsMeDataProvider();
    TsMeDataProvider(const TsMeDataProvider&) = delete;
    TsMeDataProvider& operator=(const TsMeDataProvider&) = delete;

    const TsDbObjectId& dataId() const { return mDataId; }
    // The name the provider's kind goes by; empty for the base.
    virtual std::string genericName() const;
    virtual bool isVariable(const std::string& key) const;
    // The value's text; empty for a key that names nothing.
    virtual std::string variableValue(const std::string& key) const;
    virtual void variableNames(std::vector<std::string>& out) const;

private:
    TsDbObjectId mDataId;
};
