/*
 * Offers a double click on a set of objects to the registered handlers, the latest first, until
 * one marks the pick as handled. The handlers are held by pointer and never deleted here.
 */
#include "TsRnDoubleClick.h"

#include <algorithm>

namespace {

std::vector<TsRnDoubleClickHandler*>& handlers()
{
    static std::vector<TsRnDoubleClickHandler*> list;
    return list;
}

} // namespace

bool TsRnDoubleClickContext::objectIds(std::vector<TsDbObjectId>& ids) const
{
    // With no objects, ids keeps its previous contents.
    if (mIds.empty())
        return false;
    ids = mIds;
    return true;
}

void tsrnAddDoubleClickHandler(TsRnDoubleClickHandler* handler)
{
    if (handler != nullptr && std::find(handlers().begin(), handlers().end(), handler) == handlers().end())
        handlers().push_back(handler);
}

void tsrnRemoveDoubleClickHandler(TsRnDoubleClickHandler* handler) { std::erase(handlers(), handler); }

bool tsrnDoubleClick(const std::vector<TsDbObjectId>& ids)
{
    TsRnDoubleClickContext context(ids);
    // A handler may leave the list while it works: the list is copied.
    const std::vector<TsRnDoubleClickHandler*> now = handlers();
    // Each handler is looked up again before its call, since an earlier one may have removed it.
    for (auto it = now.rbegin(); it != now.rend() && !context.pickHandled(); ++it)
        if (std::find(handlers().begin(), handlers().end(), *it) != handlers().end())
            (*it)->startEdit(&context);
    return context.pickHandled();
}
