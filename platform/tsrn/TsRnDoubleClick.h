#pragma once
// The host's double-click on entities. Modules register edit handlers; a double-click
// (the DBLCLICK command: scripts and tests stand in for the mouse) offers the picked
// entities to the handlers, the latest registered first, until one takes the pick.
#include <tsdb/TsDbObjectId.h>

#include <utility>
#include <vector>

class TsRnDoubleClickContext {
public:
    explicit TsRnDoubleClickContext(std::vector<TsDbObjectId> ids) : mIds(std::move(ids)) {}
    // The picked entities; false when there is no selection to list.
    bool objectIds(std::vector<TsDbObjectId>& ids) const;
    // A handler that did what the double-click asks says so: no other handler is asked.
    void setPickHandled() { mHandled = true; }
    bool pickHandled() const { return mHandled; }

private:
    std::vector<TsDbObjectId> mIds;
    bool mHandled = false;
};

class TsRnDoubleClickHandler {
public:
    virtual ~TsRnDoubleClickHandler() = default;
    // The handler's own status; what counts is whether it marked the pick handled.
    virtual int startEdit(TsRnDoubleClickContext* context) = 0;
};

void tsrnAddDoubleClickHandler(TsRnDoubleClickHandler* handler);
void tsrnRemoveDoubleClickHandler(TsRnDoubleClickHandler* handler);
// Offers the entities to the handlers; true when one took the pick.
bool tsrnDoubleClick(const std::vector<TsDbObjectId>& ids);
