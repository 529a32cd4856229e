#pragma once
#include <tsdb/TsDbObjectId.h>

#include <string>
#include <unordered_set>
#include <vector>

class TsDbDatabase;

// A naming scope inside a database (parameters and other named engine objects
// live in one) and the objects that belong to it. An engine object added to a
// database in a scope (its context's) becomes a member and knows its scope
// (`TsMeObject::scope`). The default scope is the global one, named "": it is
// shared by every database, so it keeps no members and objects added in it
// answer no scope. Every drawing has a scope of its own (TsMeDatabase::getScope),
// which the engine keeps while the drawing lives. Any other scope belongs to
// whoever made it and must outlive the objects added in it.
class TsMeScope {
public:
    TsMeScope() = default;
    explicit TsMeScope(std::string name, TsDbDatabase* db = nullptr) : mName(std::move(name)), mDb(db) {}
    TsMeScope(const TsMeScope&) = delete;
    TsMeScope& operator=(const TsMeScope&) = delete;

    const std::string& name() const { return mName; }
    bool isDefault() const { return mName.empty(); }
    // The drawing whose scope this is; null for a scope code made.
    TsDbDatabase* database() const { return mDb; }

    // Makes the object a member, once. Flags other than 0 are not offered
    // (TsMe::eNotSupported), nor members of the default scope; a null id is
    // refused (TsMe::eFail).
    int add(const TsDbObjectId& id, int flags);
    // Takes the object out of the scope; TsMe::eNotFound when it is no member.
    int remove(const TsDbObjectId& id);
    bool contains(const TsDbObjectId& id) const;
    // The members in the order they were added.
    const std::vector<TsDbObjectId>& members() const { return mMembers; }

    // The global scope shared by every database.
    static TsMeScope* defaultScope();

private:
    std::string mName;
    TsDbDatabase* mDb = nullptr;
    std::vector<TsDbObjectId> mMembers;
    std::unordered_set<TsDbObjectId> mIndex;
};
