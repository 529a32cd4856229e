#pragma once
// The product family's object service ("TsMgObjService" in the host's service
// dictionary): object types named "group/name" that modules register edit handlers
// with. A type's handlers are offered the host's double-clicks; the entities that make
// up one object of the type (a note's text and leader) are listed with the type, so
// that the family's tools can tell whose they are.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxDictionary.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TsRnDoubleClickHandler;

// What `addObjectIds` listed: handed to the caller, who deletes it.
class TsMgObjectEntry : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMgObjectEntry);

    TsMgObjectEntry();
    explicit TsMgObjectEntry(std::vector<TsDbObjectId> ids);
    ~TsMgObjectEntry() override;
    const std::vector<TsDbObjectId>& objectIds() const { return mIds; }
    // Entries alive in the process (the service's callers are to delete them).
    static int liveCount();

private:
    std::vector<TsDbObjectId> mIds;
};

class TsMgObjectType {
public:
    explicit TsMgObjectType(std::string key);
    ~TsMgObjectType();
    TsMgObjectType(const TsMgObjectType&) = delete;
    TsMgObjectType& operator=(const TsMgObjectType&) = delete;

    const std::string& key() const { return mKey; }
    void setGroupName(const char* group) { mGroup = group != nullptr ? group : ""; }
    void setTypeName(const char* name) { mName = name != nullptr ? name : ""; }
    void setValue(int value) { mValue = value; }
    const std::string& groupName() const { return mGroup; }
    const std::string& typeName() const { return mName; }
    int value() const { return mValue; }

    // 0; 1 for a null handler or one attached already (detach: one not attached).
    int attachHandler(TsRnDoubleClickHandler* handler);
    int detachHandler(TsRnDoubleClickHandler* handler);
    std::size_t numHandlers() const { return mHandlers.size(); }

    // Lists the non-null ids as one object of the type. Answers the entry made (the
    // caller deletes it), or null when there was nothing new to list.
    TsMgObjectEntry* addObjectIds(const TsDbObjectId& first, const TsDbObjectId& second);
    bool isListed(const TsDbObjectId& id) const { return mListed.count(id) != 0; }

private:
    class Dispatch;
    std::string mKey, mGroup, mName;
    int mValue = 0;
    std::vector<TsRnDoubleClickHandler*> mHandlers;
    std::unique_ptr<Dispatch> mDispatch;
    std::set<TsDbObjectId> mListed;
};

class TsMgObjService : public TsRxService {
    TSRX_DECLARE_MEMBERS(TsMgObjService);

    TsMgObjService();
    ~TsMgObjService() override;
    // The type named `name` ("group/name"), made on first ask and kept by the service.
    // `mask` says which of the type's operations the caller uses (255: all), `flags`
    // is reserved (0). Null for an empty name, a mask of 0 or flags other than 0.
    TsMgObjectType* objectType(const char* name, int mask, int flags);
    TsMgObjectType* findObjectType(const char* name) const;

private:
    std::map<std::string, std::unique_ptr<TsMgObjectType>, std::less<>> mTypes;
};

#define TSMG_OBJ_SERVICE "TsMgObjService"
