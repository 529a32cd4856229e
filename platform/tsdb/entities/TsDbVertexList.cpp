/*
 * Keeps an owner entity's vertices in two places: ids of vertices already in the database, and
 * owned pointers to vertices still waiting because the owner had no database when they were
 * appended. The owner's database decides where append puts a vertex, and flush later moves the
 * waiting ones across in their order. The traversals visit the database vertices first, then the
 * waiting ones.
 */
#include "src/TsDbVertexList.h"
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>

namespace {
// dwgIn accepts a list of exactly this many ids and refuses one more as corrupt.
constexpr std::uint32_t kMaxVertices = 10000000;
}

TsDbVertexList::~TsDbVertexList()
{
    // Only the waiting vertices are owned here; those listed in mIds belong to the database.
    for (TsDbVertex* v : mPending)
        delete v;
}

Tsrn::ErrorStatus TsDbVertexList::append(TsDbEntity* owner, TsDbObjectId& id, TsDbVertex* vertex)
{
    if (vertex == nullptr)
        return Tsrn::eNullObjectPointer;
    if (!vertex->isNotInDatabase())
        return Tsrn::eAlreadyInDb;
    TsDbDatabase* db = owner->database();
    if (db == nullptr) {
        // From here the list owns the pointer, so the caller must not delete it. There is no id to
        // hand out until flush.
        mPending.push_back(vertex);
        id.setNull();
        return Tsrn::eOk;
    }
    owner->assertWriteEnabled();
    Tsrn::ErrorStatus es = db->addTsDbObject(id, vertex);
    if (es != Tsrn::eOk)
        return es;
    vertex->setOwnerId(owner->objectId());
    mIds.push_back(id);
    return Tsrn::eOk;
}

void TsDbVertexList::flush(TsDbEntity* owner)
{
    TsDbDatabase* db = owner->database();
    if (db == nullptr || mPending.empty())
        return;
    std::vector<TsDbVertex*> pending;
    // Emptying mPending first keeps the destructor from deleting a vertex that has passed to the
    // database.
    pending.swap(mPending);
    for (TsDbVertex* v : pending) {
        TsDbObjectId id;
        if (db->addTsDbObject(id, v) != Tsrn::eOk) {
            // A vertex the database refused has no other owner left, so it is dropped and the loop
            // goes on.
            delete v;
            continue;
        }
        v->setOwnerId(owner->objectId());
        v->setPropertiesFrom(owner);
        v->close();
        mIds.push_back(id);
    }
}

bool TsDbVertexList::forEach(const std::function<void(const TsDbVertex*)>& fn) const
{
    bool ok = true;
    for (const TsDbObjectId& id : mIds) {
        TsDbVertex* v = nullptr;
        if (tsdbOpenObject(v, id, TsDb::kForRead) != Tsrn::eOk) {
            // One vertex that cannot be opened makes the answer false but does not stop the visit.
            ok = false;
            continue;
        }
        fn(v);
        v->close();
    }
    for (const TsDbVertex* v : mPending)
        fn(v);
    return ok;
}

Tsrn::ErrorStatus TsDbVertexList::forEachForWrite(const std::function<void(TsDbVertex*)>& fn)
{
    Tsrn::ErrorStatus result = Tsrn::eOk;
    for (const TsDbObjectId& id : mIds) {
        TsDbVertex* v = nullptr;
        const Tsrn::ErrorStatus es = tsdbOpenObject(v, id, TsDb::kForWrite);
        if (es != Tsrn::eOk) {
            result = es;
            continue;
        }
        fn(v);
        v->close();
    }
    for (TsDbVertex* v : mPending)
        fn(v);
    return result;
}

Tsrn::ErrorStatus TsDbVertexList::eraseAll(bool erasing)
{
    Tsrn::ErrorStatus result = Tsrn::eOk;
    for (const TsDbObjectId& id : mIds) {
        TsDbVertex* v = nullptr;
        // The last argument lets erased vertices be opened too, which eraseAll(false) needs to
        // bring them back.
        const Tsrn::ErrorStatus es = tsdbOpenObject(v, id, TsDb::kForWrite, true);
        if (es != Tsrn::eOk) {
            result = es;
            continue;
        }
        if (v->isErased() != erasing)
            v->erase(erasing);
        v->close();
    }
    return result;
}

void TsDbVertexList::dwgOut(TsDbDwgFiler* filer) const
{
    filer->writeIdList(mIds, TsDb::kHardOwnershipRef);
}

Tsrn::ErrorStatus TsDbVertexList::dwgIn(TsDbDwgFiler* filer)
{
    // Reading into a local list leaves mIds as it was when the read fails or the count is too
    // large.
    std::vector<TsDbObjectId> ids;
    if (filer->readIdList(&ids) != Tsrn::eOk)
        return filer->filerStatus();
    if (ids.size() > kMaxVertices)
        return Tsrn::eDwgObjectCorrupt;
    mIds = std::move(ids);
    return Tsrn::eOk;
}

void TsDbVertexList::copyPendingFrom(const TsDbVertexList& other)
{
    // Database vertices and waiting ones are both cloned, and all the clones wait here until
    // flush.
    other.forEach([this](const TsDbVertex* v) {
        if (TsDbVertex* c = TsDbVertex::cast(v->clone()))
            mPending.push_back(c);
    });
}
