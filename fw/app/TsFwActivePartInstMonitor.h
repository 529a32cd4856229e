#pragma once
// Watches the objects on the path of the active part instance (the part and the
// block references leading to it) and records what the host did to any of them
// during the transaction: erased (or unerased), opened for modify, modified.
// The application object looks at the record when the outermost transaction
// ends. One per document; never filed.
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbObjectReactor.h>

#include <cstdint>
#include <vector>

class TsFwActivePartInstMonitor : public TsDbObjectReactor {
public:
    enum Flag : std::uint32_t { kErased = 1, kOpenedForModify = 2, kModified = 4 };

    TsFwActivePartInstMonitor() = default;
    ~TsFwActivePartInstMonitor() override;

    void erased(const TsDbObject*, bool) override { mFlags |= kErased; }
    void openedForModify(const TsDbObject*) override { mFlags |= kOpenedForModify; }
    void modified(const TsDbObject*) override { mFlags |= kModified; }
    // An object going away is no longer watched.
    void goodbye(const TsDbObject* obj) override;

    // Attaches to every object of the instance's path, and to nothing else /
    // detaches from the objects of the path; the record is cleared either way.
    void attach(const TsFwPartInstance& instance);
    void detach(const TsFwPartInstance& instance);
    std::uint32_t flags() const { return mFlags; }
    bool has(std::uint32_t bits) const { return (mFlags & bits) != 0; }
    void clearFlags() { mFlags = 0; }

private:
    // An object watched, with the id it had when the watch began. The object is
    // let go of directly, not through its id: an undo may have given the id to
    // another object (a solid made a part and back), or left the object where
    // it does not open.
    struct Watch {
        TsDbObjectId id;
        const TsDbObject* object;
    };
    void letGo(std::size_t index);

    std::uint32_t mFlags = 0;
    std::vector<Watch> mWatched;
};
