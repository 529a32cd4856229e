/*
 * Keeps the named object types that modules share, passes double-clicks to their edit handlers and
 * records which entities belong to a type. A module asks the service for a type, then attaches
 * handlers or lists ids on it. Each type registers a single dispatcher with the host, present only
 * while the type has handlers. The service owns the types, but handlers stay the property of
 * whoever attached them and must be detached before they are destroyed.
 */
#include "TsMgObjService.h"

#include <tsrn/TsRnDoubleClick.h>

#include <algorithm>
#include <atomic>

namespace {
// Raised in both constructors and lowered in the destructor, so it counts entries not yet deleted;
// atomic, so that counts from several threads are not lost.
std::atomic<int> gLiveEntries{0};
}

TSRX_CONS_DEFINE_MEMBERS(TsMgObjectEntry, TsRxObject);
TSRX_CONS_DEFINE_MEMBERS(TsMgObjService, TsRxService);

TsMgObjectEntry::TsMgObjectEntry() { ++gLiveEntries; }

TsMgObjectEntry::TsMgObjectEntry(std::vector<TsDbObjectId> ids) : mIds(std::move(ids)) { ++gLiveEntries; }

TsMgObjectEntry::~TsMgObjectEntry() { --gLiveEntries; }

int TsMgObjectEntry::liveCount() { return gLiveEntries; }

// The type's handlers take part in the host's double-click as one handler, the
// latest attached asked first, until one takes the pick.
class TsMgObjectType::Dispatch : public TsRnDoubleClickHandler {
public:
    explicit Dispatch(const std::vector<TsRnDoubleClickHandler*>& handlers) : mHandlers(handlers) {}
    int startEdit(TsRnDoubleClickContext* context) override
    {
        // The loop walks a copy, because an attach or detach made inside a handler would
        // invalidate iterators into the shared list. Handlers attached meanwhile wait for the next
        // double-click, and the find below skips those detached meanwhile.
        const std::vector<TsRnDoubleClickHandler*> now = mHandlers;
        // Returned when no handler is asked; otherwise the answer of the last one asked is
        // returned.
        int result = 2;
        for (auto it = now.rbegin(); it != now.rend() && !context->pickHandled(); ++it)
            if (std::find(mHandlers.begin(), mHandlers.end(), *it) != mHandlers.end())
                result = (*it)->startEdit(context);
        return result;
    }

private:
    const std::vector<TsRnDoubleClickHandler*>& mHandlers;
};

TsMgObjectType::TsMgObjectType(std::string key) : mKey(std::move(key)) {}

TsMgObjectType::~TsMgObjectType()
{
    // The host holds a raw pointer to the dispatcher, so it is withdrawn before the member is
    // destroyed.
    if (mDispatch != nullptr)
        tsrnRemoveDoubleClickHandler(mDispatch.get());
}

int TsMgObjectType::attachHandler(TsRnDoubleClickHandler* handler)
{
    if (handler == nullptr || std::find(mHandlers.begin(), mHandlers.end(), handler) != mHandlers.end())
        return 1;
    mHandlers.push_back(handler);
    if (mDispatch == nullptr) {
        // The dispatcher keeps a reference to mHandlers, so later attachments reach it without
        // registering again.
        mDispatch = std::make_unique<Dispatch>(mHandlers);
        tsrnAddDoubleClickHandler(mDispatch.get());
    }
    return 0;
}

int TsMgObjectType::detachHandler(TsRnDoubleClickHandler* handler)
{
    const auto it = std::find(mHandlers.begin(), mHandlers.end(), handler);
    if (handler == nullptr || it == mHandlers.end())
        return 1;
    mHandlers.erase(it);
    if (mHandlers.empty() && mDispatch != nullptr) {
        tsrnRemoveDoubleClickHandler(mDispatch.get());
        mDispatch.reset();
    }
    return 0;
}

TsMgObjectEntry* TsMgObjectType::addObjectIds(const TsDbObjectId& first, const TsDbObjectId& second)
{
    std::vector<TsDbObjectId> added;
    // Only ids new to the type go into the entry: after (A, B), a call with (B, C) yields an entry
    // holding C alone, and repeating it yields null. Deleting an entry does not unlist its ids.
    for (const TsDbObjectId& id : {first, second})
        if (!id.isNull() && mListed.insert(id).second)
            added.push_back(id);
    return added.empty() ? nullptr : new TsMgObjectEntry(std::move(added));
}

TsMgObjService::TsMgObjService() = default;
TsMgObjService::~TsMgObjService() = default;

TsMgObjectType* TsMgObjService::objectType(const char* name, int mask, int flags)
{
    if (name == nullptr || *name == '\0' || mask == 0 || flags != 0)
        return nullptr;
    // An existing type is returned whatever mask is passed, so modules using the same name share
    // its handlers and listed ids.
    if (TsMgObjectType* found = findObjectType(name))
        return found;
    auto made = std::make_unique<TsMgObjectType>(name);
    // Taken before the move empties made; the pointer stays valid as the map grows, since the type
    // itself is not moved.
    TsMgObjectType* type = made.get();
    mTypes.emplace(name, std::move(made));
    return type;
}

TsMgObjectType* TsMgObjService::findObjectType(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The map's transparent comparator lets the view be compared directly, without building a
    // std::string for each lookup.
    const auto it = mTypes.find(std::string_view(name));
    return it != mTypes.end() ? it->second.get() : nullptr;
}
