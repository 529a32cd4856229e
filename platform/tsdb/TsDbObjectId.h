#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>
#include <tsdb/TsDbHandle.h>

class TsDbDatabase;
struct TsDbStub;

// Session identity of a database object. It stays valid as long as its database lives,
// also when the object is erased, so undo can bring the object back under the same id.
class TsDbObjectId {
public:
    TsDbObjectId() = default;
    explicit TsDbObjectId(TsDbStub* stub) : m_stub(stub) {}

    static const TsDbObjectId kNull;

    bool isNull() const { return m_stub == nullptr; }
    void setNull() { m_stub = nullptr; }
    bool isValid() const;
    bool isErased() const;
    // Erased, or owned (directly or not) by an erased object.
    bool isEffectivelyErased() const;
    TsDbHandle handle() const;
    TsDbDatabase* database() const;
    // The database the id came from before a lookup through an external reference;
    // ids here are never forwarded, so it is database().
    TsDbDatabase* originalDatabase() const { return database(); }

    TsDbStub* stub() const { return m_stub; }
    std::intptr_t asOldId() const { return reinterpret_cast<std::intptr_t>(m_stub); }
    TsDbObjectId& setFromOldId(std::intptr_t oldId)
    {
        m_stub = reinterpret_cast<TsDbStub*>(oldId);
        return *this;
    }

    bool operator==(const TsDbObjectId& o) const { return m_stub == o.m_stub; }
    bool operator!=(const TsDbObjectId& o) const { return m_stub != o.m_stub; }
    bool operator<(const TsDbObjectId& o) const { return std::less<TsDbStub*>()(m_stub, o.m_stub); }
    bool operator>(const TsDbObjectId& o) const { return o < *this; }

private:
    TsDbStub* m_stub = nullptr;
};

// Typed references: what an id field means to clone, purge and wblock.
class TsDbHardOwnershipId : public TsDbObjectId {
public:
    TsDbHardOwnershipId() = default;
    TsDbHardOwnershipId(const TsDbObjectId& id) : TsDbObjectId(id) {}
};
class TsDbSoftOwnershipId : public TsDbObjectId {
public:
    TsDbSoftOwnershipId() = default;
    TsDbSoftOwnershipId(const TsDbObjectId& id) : TsDbObjectId(id) {}
};
class TsDbHardPointerId : public TsDbObjectId {
public:
    TsDbHardPointerId() = default;
    TsDbHardPointerId(const TsDbObjectId& id) : TsDbObjectId(id) {}
};
class TsDbSoftPointerId : public TsDbObjectId {
public:
    TsDbSoftPointerId() = default;
    TsDbSoftPointerId(const TsDbObjectId& id) : TsDbObjectId(id) {}
};

using TsDbObjectIdArray = std::vector<TsDbObjectId>;

template <>
struct std::hash<TsDbObjectId> {
    std::size_t operator()(const TsDbObjectId& id) const noexcept
    {
        return std::hash<const void*>()(id.stub());
    }
};
