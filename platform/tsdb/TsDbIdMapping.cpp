/*
 * Keeps the source-to-clone pairs of a clone operation in a hash map, with a key list beside it
 * for the order of first assignment, and translates ids through them as a clone's record is read.
 * The filer decodes an id as its base class does and then looks it up, so pairs must be assigned
 * before the records that refer to them are read.
 */
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbIdMapping.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsDbIdMapping, TsRxObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsDbIdXlateFiler, TsDbDwgFiler);

Tsrn::ErrorStatus TsDbIdMapping::assign(const TsDbIdPair& pair)
{
    if (pair.key().isNull())
        return Tsrn::eNullObjectId;
    auto [it, inserted] = m_pairs.insert_or_assign(pair.key(), pair);
    (void)it;
    if (pair.isCloned() && !pair.value().isNull())
        m_clonedValues.insert(pair.value());
    // A replaced pair keeps its first place in the order, so no key is listed twice.
    if (inserted)
        m_order.push_back(pair.key());
    return Tsrn::eOk;
}

bool TsDbIdMapping::compute(TsDbIdPair& pair) const
{
    auto it = m_pairs.find(pair.key());
    if (it == m_pairs.end())
        return false;
    pair = it->second;
    return true;
}

bool TsDbIdMapping::del(const TsDbObjectId& key)
{
    if (m_pairs.erase(key) == 0)
        return false;
    std::erase(m_order, key);
    return true;
}

TsDbObjectId TsDbIdMapping::lookup(const TsDbObjectId& key) const
{
    auto it = m_pairs.find(key);
    return it != m_pairs.end() ? it->second.value() : TsDbObjectId();
}

std::vector<TsDbIdPair> TsDbIdMapping::pairs() const
{
    std::vector<TsDbIdPair> out;
    out.reserve(m_order.size());
    for (const TsDbObjectId& k : m_order)
        out.push_back(m_pairs.at(k));
    return out;
}

TsDbObjectId TsDbIdXlateFiler::decodeId(std::uint64_t value, TsDb::ReferenceType type)
{
    TsDbObjectId id = TsDbDwgFiler::decodeId(value, type);
    TsDbObjectId mapped = m_map.lookup(id);
    if (!mapped.isNull())
        return mapped;
    // Unmapped: an ownership reference would make the clone own the source's object,
    // and a reference into another database than the destination cannot stand there.
    if (type == TsDb::kHardOwnershipRef || type == TsDb::kSoftOwnershipRef)
        return {};
    // Without a destination database, an unmapped pointer reference passes unchanged.
    if (m_map.destDb() != nullptr && id.database() != m_map.destDb())
        return {};
    return id;
}
