/*
 * Answers questions about an object id by looking through its stub, first letting a pending object
 * be read where the answer depends on whether the object is there.
 */
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbObjectId.h>

const TsDbObjectId TsDbObjectId::kNull;

bool TsDbObjectId::isValid() const
{
    tsdbReadIfPending(m_stub);
    return m_stub != nullptr && m_stub->obj != nullptr;
}

bool TsDbObjectId::isErased() const
{
    tsdbReadIfPending(m_stub);
    return m_stub != nullptr && (m_stub->erased || m_stub->obj == nullptr);
}

bool TsDbObjectId::isEffectivelyErased() const
{
    TsDbObjectId id = *this;
    for (int depth = 0; !id.isNull() && depth < 1000; ++depth) {
        if (id.isErased())
            return true;
        // isErased was false, so obj is set here; the depth limit ends a loop of owners.
        id = id.m_stub->obj->ownerId();
    }
    return false;
}

TsDbHandle TsDbObjectId::handle() const { return m_stub != nullptr ? m_stub->handle : TsDbHandle(); }

TsDbDatabase* TsDbObjectId::database() const { return m_stub != nullptr ? m_stub->db : nullptr; }
