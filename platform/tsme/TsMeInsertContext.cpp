/*
 * Remembers, for each target database, the external reference blocks that its latest insert
 * brought in. A clone reactor, registered for the life of the program, empties the record when an
 * insert begins and fills it from the id mapping once the objects are cloned; forDatabase and
 * getXrefs then read it.
 */
#include "TsMeInsertContext.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbCloneReactor.h>
#include <tsdb/TsDbIdMapping.h>

#include <map>

namespace {

std::map<const TsDbDatabase*, TsMeInsertContext>& contexts()
{
    static std::map<const TsDbDatabase*, TsMeInsertContext> byDb;
    return byDb;
}

// Made at each insert; the clones are known once the insert has translated them.
class InsertWatch : public TsDbCloneReactor {
public:
    InsertWatch() { tsdbAddCloneReactor(this); }
    ~InsertWatch() override { tsdbRemoveCloneReactor(this); }
    void beginInsert(TsDbDatabase* to, const char*, TsDbDatabase*) override { contexts()[to] = {}; }
    void beginInsert(TsDbDatabase* to, const TsGeMatrix3d&, TsDbDatabase*) override { contexts()[to] = {}; }
    void otherInsert(TsDbDatabase* to, TsDbIdMapping& idMap, TsDbDatabase*) override
    {
        TsMeInsertContext& context = contexts()[to];
        context.mXrefs.clear();
        for (const TsDbIdPair& pair : idMap.pairs()) {
            // Pairs that were not cloned, or have no target, are not new objects of this insert.
            if (!pair.isCloned() || pair.value().isNull())
                continue;
            TsDbObject* obj = nullptr;
            if (tsdbOpenObject(obj, pair.value(), TsDb::kForRead) != Tsrn::eOk)
                continue;
            auto* block = TsDbBlockTableRecord::cast(obj);
            if (block != nullptr && block->isFromExternalReference())
                context.mXrefs.push_back(pair.value());
            obj->close();
        }
    }
    void abortInsert(TsDbDatabase* to) override { contexts().erase(to); }
    // The key is a bare address, which a later database could reuse, so the entry must go with its
    // database.
    void databaseToBeDestroyed(TsDbDatabase* db) override { contexts().erase(db); }
} gInsertWatch;

} // namespace

// The pointer lasts until the entry is erased, but the next insert into the same database replaces
// what it shows.
const TsMeInsertContext* TsMeInsertContext::forDatabase(const TsDbDatabase* to)
{
    const auto it = contexts().find(to);
    return it == contexts().end() ? nullptr : &it->second;
}

int TsMeInsertContext::getXrefs(TsDbObjectIdArray& blocks) const
{
    // Appends without clearing: two ids already in blocks and three found here leave five, and the
    // answer is 3.
    blocks.insert(blocks.end(), mXrefs.begin(), mXrefs.end());
    return static_cast<int>(mXrefs.size());
}
