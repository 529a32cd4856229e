/*
 * Holds recorded surface ids in order and files them as a count followed by each id. The helpers
 * at the top are shared with other naming lists: readCount guards the count before anything is
 * allocated, and readsFresh separates reads that build new entries from those that update the
 * entries held.
 */
#include "SurfaceIdResolverList.h"

#include "feature/FwFeatureIdUtil.h"

#include <tsdb/TsDbDwgFiler.h>

namespace FwDepId {

Tsrn::ErrorStatus readCount(TsDbDwgFiler* filer, std::uint32_t& count)
{
    count = 0;
    Tsrn::ErrorStatus es = filer->readUInt32(&count);
    if (es != Tsrn::eOk)
        return es;
    // Every entry takes at least one byte: a count the rest of the record cannot hold is damage.
    const std::int64_t left = static_cast<std::int64_t>(filer->size()) - filer->tell();
    // With 10 bytes left a count of 10 passes and 11 is refused. Both sides are 64-bit signed, so
    // a large count cannot wrap to a negative one.
    if (static_cast<std::int64_t>(count) > left) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    return Tsrn::eOk;
}

bool filesNaming(const TsDbDwgFiler* filer)
{
    // Naming records travel with the same filers as the feature ids they hold.
    return FwFeatureIds::filesIds(filer);
}

bool readsFresh(const TsDbDwgFiler* filer) { return filer->filerType() != TsDb::kIdFiler; }

} // namespace FwDepId

namespace Klvx::Fw {

const TsFwFeatureId& SurfaceIdResolverList::operator[](int n) const
{
    // Static, because the method returns a reference that must outlive the call.
    static const TsFwFeatureId kEmpty;
    return n >= 0 && n < length() ? mIds[static_cast<std::size_t>(n)] : kEmpty;
}

bool SurfaceIdResolverList::remove(const TsFwFeatureId& id)
{
    for (auto it = mIds.begin(); it != mIds.end(); ++it)
        if (*it == id) {
            mIds.erase(it);
            return true;
        }
    return false;
}

// Order counts: the same ids in another sequence make an unequal list.
bool SurfaceIdResolverList::operator==(const SurfaceIdResolverList& other) const
{
    if (length() != other.length())
        return false;
    for (int i = 0; i < length(); ++i)
        if (!(mIds[i] == other.mIds[i]))
            return false;
    return true;
}

Tsrn::ErrorStatus SurfaceIdResolverList::dwgOutFields(TsDbDwgFiler* filer) const
{
    filer->writeUInt32(static_cast<std::uint32_t>(mIds.size()));
    for (const TsFwFeatureId& id : mIds)
        id.dwgOutFieldsFull(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus SurfaceIdResolverList::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    std::uint32_t count = 0;
    Tsrn::ErrorStatus es = FwDepId::readCount(filer, count);
    if (es != Tsrn::eOk)
        return es;
    // Id translation updates the ids where they stand, so there must be exactly one filed entry
    // for each held one.
    if (!FwDepId::readsFresh(filer)) {
        if (count != mIds.size())
            return Tsrn::eInvalidInput;
        for (TsFwFeatureId& id : mIds)
            if ((es = id.dwgInFieldsVersioned(filer, version)) != Tsrn::eOk)
                return es;
        return filer->filerStatus();
    }
    // Read aside first, so that a failing entry on this path leaves the list as it was.
    std::vector<TsFwFeatureId> read(count);
    for (TsFwFeatureId& id : read)
        if ((es = id.dwgInFieldsVersioned(filer, version)) != Tsrn::eOk)
            return es;
    // Undo replaces the list; the other kinds append what they read.
    if (filer->filerType() == TsDb::kUndoFiler)
        mIds.clear();
    mIds.insert(mIds.end(), read.begin(), read.end());
    return filer->filerStatus();
}

} // namespace Klvx::Fw
