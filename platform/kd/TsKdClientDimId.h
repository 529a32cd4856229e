#pragma once
// A dimension a model object offers a drawing view, before it is built: the
// object that owns it, the parameter it shows and the object it comes from.
// The offering module derives it; the library asks it to build the host
// dimension in a drawing (`buildDimDefinition`) and then to record the built
// dimension with its parameter (`addParameterData`).
#include <tsdb/TsDbObjectId.h>

#include <memory>
#include <vector>

class TsDbDatabase;
class TsKdClientDimDef;

class TsKdClientDimId {
public:
    TsKdClientDimId(const TsDbObjectId& owner, const TsDbObjectId& parameter, const TsDbObjectId& source)
        : mOwner(owner), mParameter(parameter), mSource(source)
    {}
    virtual ~TsKdClientDimId() = default;
    TsKdClientDimId(const TsKdClientDimId&) = delete;
    TsKdClientDimId& operator=(const TsKdClientDimId&) = delete;

    // The definition built in `database` (the caller owns it), or null.
    virtual TsKdClientDimDef* buildDimDefinition(TsDbDatabase* database) = 0;
    // Records the built host dimension as data of the parameter; 0 on success.
    virtual int addParameterData(const TsDbObjectId& dimension) = 0;

    const TsDbObjectId& owner() const { return mOwner; }
    void setOwner(const TsDbObjectId& owner) { mOwner = owner; }
    const TsDbObjectId& parameter() const { return mParameter; }
    const TsDbObjectId& source() const { return mSource; }

private:
    TsDbObjectId mOwner, mParameter, mSource;
};

// The ids handed to the library; it owns them.
using TsKdClientDimIdPtrArray = std::vector<std::unique_ptr<TsKdClientDimId>>;
