#pragma once
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <tsdb/TsDb.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbObjectId.h>

// One entry of a clone's id map: the source id (key) and its clone (value).
class TsDbIdPair {
public:
    TsDbIdPair() = default;
    TsDbIdPair(const TsDbObjectId& key, const TsDbObjectId& value, bool isCloned,
               bool isPrimary = false, bool isOwnerXlated = true)
        : m_key(key), m_value(value), m_cloned(isCloned), m_primary(isPrimary), m_ownerXlated(isOwnerXlated)
    {
    }

    TsDbObjectId key() const { return m_key; }
    TsDbObjectId value() const { return m_value; }
    bool isCloned() const { return m_cloned; }
    bool isPrimary() const { return m_primary; }
    bool isOwnerXlated() const { return m_ownerXlated; }
    void setKey(const TsDbObjectId& id) { m_key = id; }
    void setValue(const TsDbObjectId& id) { m_value = id; }
    void setIsCloned(bool v) { m_cloned = v; }
    void setIsPrimary(bool v) { m_primary = v; }
    void setIsOwnerXlated(bool v) { m_ownerXlated = v; }

private:
    TsDbObjectId m_key, m_value;
    bool m_cloned = false;
    bool m_primary = false;
    bool m_ownerXlated = true;
};

// The id map of one clone operation, from source ids to their clones.
class TsDbIdMapping : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsDbIdMapping);

    TsDbIdMapping() = default;
    TsDbIdMapping(TsDbDatabase* origDb, TsDbDatabase* destDb, TsDb::DeepCloneType type)
        : m_orig(origDb), m_dest(destDb), m_type(type)
    {
    }

    // Adds or replaces the pair of pair.key().
    Tsrn::ErrorStatus assign(const TsDbIdPair& pair);
    // Fills the pair of pair.key(); false when the key is not mapped.
    bool compute(TsDbIdPair& pair) const;
    bool del(const TsDbObjectId& key);
    // The clone of key, or the null id.
    TsDbObjectId lookup(const TsDbObjectId& key) const;

    TsDbDatabase* origDb() const { return m_orig; }
    TsDbDatabase* destDb() const { return m_dest; }
    void setOrigDb(TsDbDatabase* db) { m_orig = db; }
    void setDestDb(TsDbDatabase* db) { m_dest = db; }
    TsDb::DeepCloneType deepCloneContext() const { return m_type; }
    void setDeepCloneContext(TsDb::DeepCloneType type) { m_type = type; }
    TsDb::DuplicateRecordCloning duplicateRecordCloning() const { return m_drc; }
    void setDuplicateRecordCloning(TsDb::DuplicateRecordCloning drc) { m_drc = drc; }

    std::size_t size() const { return m_order.size(); }
    // True when id is the clone made for some key of this map (not a pre-existing
    // object a key was mapped to).
    bool isClonedValue(const TsDbObjectId& id) const { return m_clonedValues.count(id) != 0; }
    // Pairs in the order they were first assigned.
    std::vector<TsDbIdPair> pairs() const;

private:
    TsDbDatabase* m_orig = nullptr;
    TsDbDatabase* m_dest = nullptr;
    TsDb::DeepCloneType m_type = TsDb::kDcCopy;
    TsDb::DuplicateRecordCloning m_drc = TsDb::kDrcIgnore;
    std::unordered_map<TsDbObjectId, TsDbIdPair> m_pairs;
    std::vector<TsDbObjectId> m_order;
    std::unordered_set<TsDbObjectId> m_clonedValues;
};

// Walks the pairs of an id map.
class TsDbIdMappingIter {
public:
    explicit TsDbIdMappingIter(const TsDbIdMapping& map) : m_pairs(map.pairs()) {}
    void start() { m_index = 0; }
    bool done() const { return m_index >= m_pairs.size(); }
    void next() { ++m_index; }
    bool getMap(TsDbIdPair& pair) const
    {
        if (done())
            return false;
        pair = m_pairs[m_index];
        return true;
    }

private:
    std::vector<TsDbIdPair> m_pairs;
    std::size_t m_index = 0;
};

// Translation filer of a clone: ids written keep their identity; on reading, an id
// that the map maps is replaced by its clone. An unmapped ownership reference, or an
// unmapped reference into another database than the destination, reads as null.
class TsDbIdXlateFiler : public TsDbDwgFiler {
    TSRX_DECLARE_MEMBERS(TsDbIdXlateFiler);

    explicit TsDbIdXlateFiler(const TsDbIdMapping& map)
        : TsDbDwgFiler(TsDb::kIdXlateFiler, map.destDb()), m_map(map)
    {
    }

protected:
    TsDbObjectId decodeId(std::uint64_t value, TsDb::ReferenceType type) override;

private:
    const TsDbIdMapping& m_map;
};
