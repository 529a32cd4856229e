/*
 * Keeps a list of id-and-object pairs in step with this reactor's registrations: attach makes both
 * match an instance's path, detach and the destructor remove through letGo, and goodbye drops the
 * entry alone.
 */
#include "app/TsFwActivePartInstMonitor.h"

#include <tsdb/TsDbObject.h>

#include <algorithm>

// Every object still watched is alive (goodbye forgets the others): each lets go.
TsFwActivePartInstMonitor::~TsFwActivePartInstMonitor()
{
    while (!mWatched.empty())
        letGo(mWatched.size() - 1);
}

void TsFwActivePartInstMonitor::goodbye(const TsDbObject* obj)
{
    // No removeReactor here: the object is already going away, so only the entry must vanish
    // before letGo could use its pointer.
    std::erase_if(mWatched, [obj](const Watch& w) { return w.object == obj; });
}

void TsFwActivePartInstMonitor::letGo(std::size_t index)
{
    mWatched[index].object->removeReactor(this);
    mWatched.erase(mWatched.begin() + static_cast<std::ptrdiff_t>(index));
}

void TsFwActivePartInstMonitor::attach(const TsFwPartInstance& instance)
{
    // The objects the path names now.
    std::vector<Watch> wanted;
    for (const TsDbObjectId& id : instance.idArray()) {
        TsDbObject* obj = nullptr;
        if (id.isNull() || tsdbOpenObject(obj, id, TsDb::kForRead, true) != Tsrn::eOk)
            continue;
        obj->close();
        // Compares objects, not ids, so an object reached twice is registered once.
        if (std::none_of(wanted.begin(), wanted.end(), [obj](const Watch& w) { return w.object == obj; }))
            wanted.push_back({id, obj});
    }
    // Counts down because letGo shifts the later entries; the indexes still to visit stay valid.
    for (std::size_t i = mWatched.size(); i-- > 0;)
        if (std::none_of(wanted.begin(), wanted.end(), [&](const Watch& w) { return w.object == mWatched[i].object; }))
            letGo(i);
    for (const Watch& w : wanted)
        if (std::none_of(mWatched.begin(), mWatched.end(), [&](const Watch& m) { return m.object == w.object; })) {
            w.object->addReactor(this);
            mWatched.push_back(w);
        }
    mFlags = 0;
}

void TsFwActivePartInstMonitor::detach(const TsFwPartInstance& instance)
{
    // Matches the id recorded when watching began, without opening anything.
    for (const TsDbObjectId& id : instance.idArray())
        for (std::size_t i = mWatched.size(); i-- > 0;)
            if (mWatched[i].id == id)
                letGo(i);
    mFlags = 0;
}
