#pragma once
#include <cstdint>
#include <vector>
#include <tsdb/TsDbObjectId.h>

namespace TsDb {
enum SubentType {
    kNullSubentType = 0,
    kFaceSubentType = 1,
    kEdgeSubentType = 2,
    kVertexSubentType = 3,
    kMlineSubentCache = 4,
    kClassSubentType = 5,
};
} // namespace TsDb

// A sub-entity (face, edge, vertex) of an entity: its kind and an index the entity gives.
class TsDbSubentId {
public:
    TsDbSubentId() = default;
    TsDbSubentId(TsDb::SubentType type, std::intptr_t index) : mType(type), mIndex(index) {}
    TsDb::SubentType type() const { return mType; }
    void setType(TsDb::SubentType t) { mType = t; }
    std::intptr_t index() const { return mIndex; }
    void setIndex(std::intptr_t i) { mIndex = i; }
    bool operator==(const TsDbSubentId& o) const { return mType == o.mType && mIndex == o.mIndex; }
    bool operator!=(const TsDbSubentId& o) const { return !(*this == o); }

private:
    TsDb::SubentType mType = TsDb::kNullSubentType;
    std::intptr_t mIndex = 0;
};

// Path to a sub-entity: the block references from the outermost inward, then the entity,
// and the sub-entity id inside the last entity.
class TsDbFullSubentPath {
public:
    TsDbFullSubentPath() = default;
    TsDbFullSubentPath(TsDb::SubentType type, std::intptr_t index) : mSubent(type, index) {}
    TsDbFullSubentPath(const TsDbObjectId& entity, TsDb::SubentType type, std::intptr_t index)
        : mIds{entity}, mSubent(type, index) {}
    TsDbFullSubentPath(const TsDbObjectId& entity, const TsDbSubentId& subent) : mIds{entity}, mSubent(subent) {}
    TsDbFullSubentPath(const std::vector<TsDbObjectId>& ids, const TsDbSubentId& subent) : mIds(ids), mSubent(subent) {}

    std::vector<TsDbObjectId>& objectIds() { return mIds; }
    const std::vector<TsDbObjectId>& objectIds() const { return mIds; }
    void objectIds(std::vector<TsDbObjectId>& ids) const { ids = mIds; }
    TsDbSubentId& subentId() { return mSubent; }
    const TsDbSubentId& subentId() const { return mSubent; }
    bool operator==(const TsDbFullSubentPath& o) const { return mIds == o.mIds && mSubent == o.mSubent; }
    bool operator!=(const TsDbFullSubentPath& o) const { return !(*this == o); }

private:
    std::vector<TsDbObjectId> mIds;
    TsDbSubentId mSubent;
};
