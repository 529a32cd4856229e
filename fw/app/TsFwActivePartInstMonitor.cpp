#include "app/TsFwActivePartInstMonitor.h"

#include <tsdb/TsDbObject.h>

#include <algorithm>

namespace {
void setWatch(TsFwActivePartInstMonitor* monitor, const TsDbObjectId& id, bool on)
{
    TsDbObject* obj = nullptr;
    if (id.isNull() || tsdbOpenObject(obj, id, TsDb::kForRead, true) != Tsrn::eOk)
        return;
    if (on)
        obj->addReactor(monitor);
    else
        obj->removeReactor(monitor);
    obj->close();
}
} // namespace

// Every object still watched is alive (goodbye forgets the others): each lets go.
TsFwActivePartInstMonitor::~TsFwActivePartInstMonitor()
{
    for (const TsDbObjectId& id : std::vector<TsDbObjectId>(mAttached))
        setWatch(this, id, false);
}

void TsFwActivePartInstMonitor::goodbye(const TsDbObject* obj)
{
    if (!obj)
        return;
    auto it = std::find(mAttached.begin(), mAttached.end(), obj->objectId());
    if (it != mAttached.end())
        mAttached.erase(it);
}

void TsFwActivePartInstMonitor::attach(const TsFwPartInstance& instance)
{
    for (const TsDbObjectId& id : instance.idArray())
        if (!id.isNull() && std::find(mAttached.begin(), mAttached.end(), id) == mAttached.end()) {
            setWatch(this, id, true);
            mAttached.push_back(id);
        }
    mFlags = 0;
}

void TsFwActivePartInstMonitor::detach(const TsFwPartInstance& instance)
{
    for (const TsDbObjectId& id : instance.idArray()) {
        auto it = std::find(mAttached.begin(), mAttached.end(), id);
        if (it == mAttached.end())
            continue;
        setWatch(this, id, false);
        mAttached.erase(it);
    }
    mFlags = 0;
}
