#pragma once
// What an annotation formula reads its values from: an object of a drawing
// (`dataId`) that answers keys, built with the annotation's sub-entity path.
// The base serves no key and edits nothing.
#include <tsdb/TsDbObjectId.h>

#include <string>
#include <vector>

class TsMeDataProvider {
public:
    explicit TsMeDataProvider(const TsDbObjectId& dataId, const std::vector<TsDbObjectId>& path = {})
        : mDataId(dataId), mPath(path)
    {
    }
    virtual ~TsMeDataProvider();
    TsMeDataProvider(const TsMeDataProvider&) = delete;
    TsMeDataProvider& operator=(const TsMeDataProvider&) = delete;

    virtual bool hasAttribute(const std::string& key) const;
    virtual bool isEditable(const std::string& key) const;
    // False: the base stores nothing.
    virtual bool setData(const std::string& key, const std::string& value);
    // The value's text; empty for a key that names nothing.
    virtual std::string getData(const std::string& key) const;
    // The value and whether it may be edited; false for a key not served.
    virtual bool getAttribute(const std::string& key, std::string& text, int& flag) const;
    virtual void listAttributes(std::vector<std::string>& out) const;
    virtual bool acceptNewData(const std::string& key);
    virtual bool getDefaultEquation(const std::string& key, std::string& text) const;
    virtual const TsDbObjectId& dataId() const { return mDataId; }

    const std::vector<TsDbObjectId>& subEntityPath() const { return mPath; }

private:
    TsDbObjectId mDataId;
    std::vector<TsDbObjectId> mPath;
};
