/*
 * Turns an object id inside a loaded external reference into handles that outlast the loaded
 * drawing, and back again. make climbs from the object's drawing to home through each drawing's
 * reference block; resolve walks that chain downwards and gives a null id at the first level that
 * is not loaded. Nothing is cached, so each call reflects what is loaded at that moment.
 */
#include <tsme/DbXrefAnchor.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>

namespace {

// Nesting deeper than the host loads is damage.
constexpr std::size_t kMaxDepth = 17;

TsDbDatabase* loadedFor(TsDbDatabase* db, const TsDbHandle& block)
{
    TsDbObjectId id;
    if (db == nullptr || db->getTsDbObjectId(id, false, block) != Tsrn::eOk || id.isNull() || id.isErased())
        return nullptr;
    TsDbBlockTableRecord* btr = nullptr;
    if (tsdbOpenObject(btr, id, TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    // The database is read while the record is open, and both outcomes then reach the one close
    // below.
    TsDbDatabase* xdb = btr->isFromExternalReference() && btr->xrefStatus() == TsDb::kXrfResolved ? btr->xrefDatabase()
                                                                                                  : nullptr;
    btr->close();
    return xdb;
}

} // namespace

bool DbXrefAnchor::make(TsDbDatabase* home, const TsDbObjectId& id, DbXrefAnchor& out)
{
    if (home == nullptr || id.isNull() || id.database() == home)
        return false;
    std::vector<TsDbHandle> chain;
    for (TsDbDatabase* db = id.database(); db != home; ) {
        const TsDbObjectId block = db != nullptr ? db->xrefBlockId() : TsDbObjectId();
        // A null block means the climb ended outside home; the size test admits 17 blocks and also
        // stops a climb that never reaches home.
        if (block.isNull() || chain.size() >= kMaxDepth)
            return false;
        // The innermost block comes first, so each goes in front: with home holding A and A
        // holding B, B's block is inserted, then A's ahead of it.
        chain.insert(chain.begin(), block.handle());
        db = block.database();
    }
    out.home = home;
    out.blocks = std::move(chain);
    out.object = id.handle();
    return true;
}

TsDbDatabase* DbXrefAnchor::leafDatabase() const
{
    TsDbDatabase* db = home;
    for (const TsDbHandle& block : blocks) {
        db = loadedFor(db, block);
        if (db == nullptr)
            return nullptr;
    }
    // An empty chain must not yield home itself, or resolve would look the object up there.
    return blocks.empty() ? nullptr : db;
}

TsDbObjectId DbXrefAnchor::resolve() const
{
    TsDbDatabase* db = leafDatabase();
    TsDbObjectId id;
    if (db == nullptr || db->getTsDbObjectId(id, false, object) != Tsrn::eOk)
        return TsDbObjectId();
    return id;
}

bool DbXrefAnchor::unloaded() const { return leafDatabase() == nullptr; }

TsDbObjectId DbXrefAnchor::homeBlock() const
{
    // Looks only in home, so it works while the reference is unloaded.
    TsDbObjectId id;
    if (home == nullptr || blocks.empty() || home->getTsDbObjectId(id, false, blocks.front()) != Tsrn::eOk)
        return TsDbObjectId();
    return id;
}

Tsrn::ErrorStatus DbXrefAnchor::dwgOutFields(TsDbDwgFiler* filer) const
{
    filer->writeInt32(static_cast<std::int32_t>(blocks.size()));
    if (blocks.empty())
        return filer->filerStatus();
    filer->writeSoftPointerId(homeBlock());
    for (std::size_t i = 1; i < blocks.size(); ++i)
        filer->writeDbHandle(blocks[i]);
    filer->writeDbHandle(object);
    return filer->filerStatus();
}

Tsrn::ErrorStatus DbXrefAnchor::dwgInFields(TsDbDwgFiler* filer)
{
    std::int32_t n = 0;
    if (filer->readInt32(&n) != Tsrn::eOk)
        return filer->filerStatus();
    if (n < 0 || static_cast<std::size_t>(n) > kMaxDepth)
        return Tsrn::eInvalidData;
    // The old contents go only after the count passes; a count of 0 leaves an empty anchor bound
    // to the filer's database.
    blocks.clear();
    home = filer->database();
    object.setNull();
    if (n == 0)
        return filer->filerStatus();
    TsDbObjectId first;
    filer->readObjectId(&first);
    blocks.push_back(first.handle());
    for (std::int32_t i = 1; i < n; ++i) {
        TsDbHandle h;
        filer->readDbHandle(&h);
        blocks.push_back(h);
    }
    filer->readDbHandle(&object);
    if (filer->filerStatus() == Tsrn::eOk && (first.isNull() || object.isNull()))
        return Tsrn::eInvalidData;
    return filer->filerStatus();
}
