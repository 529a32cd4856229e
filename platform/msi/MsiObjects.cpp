/*
 * Maps handle numbers to shared objects in one mutex-guarded table, so an object lives until its
 * handle is closed and its last user lets go.
 */
#include "MsiObjects.h"

#include <sqlite3.h>

#include <mutex>

namespace {

struct Table {
    std::mutex lock;
    std::map<MSIHANDLE, std::shared_ptr<MsiObject>> objects;
    MSIHANDLE next = 1;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

MsiView::~MsiView()
{
    if (stmt)
        sqlite3_finalize(stmt);
}

MSIHANDLE MsiHandleTable::add(std::shared_ptr<MsiObject> object)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    // Passes over 0, which stands for no handle, and numbers still in use once the counter has
    // wrapped.
    while (t.next == 0 || t.objects.count(t.next))
        ++t.next;
    const MSIHANDLE h = t.next++;
    t.objects[h] = std::move(object);
    return h;
}

std::shared_ptr<MsiObject> MsiHandleTable::find(MSIHANDLE handle)
{
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    const auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : it->second;
}

bool MsiHandleTable::close(MSIHANDLE handle)
{
    // Declared before the guard and so destroyed after it; a destructor that finalizes a statement
    // or closes a database then holds up no other thread.
    std::shared_ptr<MsiObject> gone;   // released outside the lock
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    const auto it = t.objects.find(handle);
    if (it == t.objects.end())
        return false;
    gone = std::move(it->second);
    t.objects.erase(it);
    return true;
}
