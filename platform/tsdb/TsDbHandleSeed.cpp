/*
 * Moves one of the drawing's two handle counters by a count, after checking that enough handles
 * remain, so a refusal changes nothing.
 */
#include <tsdb/TsDbHandleSeed.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDatabaseImpl.h>

Tsrn::ErrorStatus tsdbSkipHandles(TsDbDatabase* db, std::uint64_t count)
{
    if (db == nullptr)
        return Tsrn::eNullObjectPointer;
    TsDbDatabaseImpl& d = *db->impl();
    if (d.m_sessionHandles > 0) {
        // Session handles count down towards the drawing's own and never meet them.
        if (d.m_sessionSeed < d.m_handseed || d.m_sessionSeed - d.m_handseed < count)
            return Tsrn::eHandleExists;
        d.m_sessionSeed -= count;
        return Tsrn::eOk;
    }
    // The seed is compared first because the subtraction is unsigned and would wrap for a seed
    // beyond the limit.
    if (d.m_handseed > TsDbDatabaseImpl::kMaxHandle + 1 || TsDbDatabaseImpl::kMaxHandle + 1 - d.m_handseed < count)
        return Tsrn::eHandleExists;
    d.m_handseed += count;
    d.m_modified = d.m_modified || count != 0;
    return Tsrn::eOk;
}
