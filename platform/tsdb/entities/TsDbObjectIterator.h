#pragma once
#include <vector>
#include <tsdb/TsDbObject.h>

// Iterator over the ids of the objects an object owns (the vertices of a polyline).
class TsDbObjectIterator {
public:
    explicit TsDbObjectIterator(std::vector<TsDbObjectId> ids) : mIds(std::move(ids)) {}
    void start(bool atEnd = false) { mIndex = atEnd ? (mIds.empty() ? 0 : mIds.size() - 1) : 0; mDone = mIds.empty(); }
    bool done() const { return mDone || mIndex >= mIds.size(); }
    void step(bool backwards = false)
    {
        if (done())
            return;
        if (backwards) {
            if (mIndex == 0)
                mDone = true;
            else
                --mIndex;
        } else {
            ++mIndex;
        }
    }
    TsDbObjectId objectId() const { return done() ? TsDbObjectId() : mIds[mIndex]; }
    // Moves to the id; false when it is not in the list.
    bool seek(const TsDbObjectId& id)
    {
        for (std::size_t i = 0; i < mIds.size(); ++i)
            if (mIds[i] == id) {
                mIndex = i;
                mDone = false;
                return true;
            }
        return false;
    }
    template <class T>
    Tsrn::ErrorStatus getEntity(T*& entity, TsDb::OpenMode mode, bool openErased = false) const
    {
        return tsdbOpenObject(entity, objectId(), mode, openErased);
    }

private:
    std::vector<TsDbObjectId> mIds;
    std::size_t mIndex = 0;
    bool mDone = false;
};
