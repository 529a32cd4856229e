/*
 * Translates between entity names and object ids, and walks, erases and restores entities by name.
 * A name carries the id's old-style value in its first word and 0 in its second. tsdbEntNext()
 * keeps no position between calls: it lists the drawing's entities afresh and searches for the
 * given one, so each step costs a pass over the drawing.
 */
#include <vector>
#include <tsdb/ResBufList.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObjectId.h>

Tsrn::ErrorStatus tsdbGetObjectId(TsDbObjectId& id, const TdsName name)
{
    id.setNull();
    if (name == nullptr || tdsNameNull(name))
        return Tsrn::eNullObjectId;
    id.setFromOldId(name[0]);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus tsdbGetTdsName(TdsName name, const TsDbObjectId& id)
{
    if (name == nullptr)
        return Tsrn::eInvalidInput;
    tdsNameClear(name);
    if (id.isNull())
        return Tsrn::eNullObjectId;
    name[0] = id.asOldId();
    name[1] = 0;
    return Tsrn::eOk;
}

namespace {

constexpr int kRtError = -5001;

std::vector<TsDbObjectId> drawingEntities(TsDbDatabase* db)
{
    std::vector<TsDbObjectId> out;
    if (db == nullptr)
        return out;
    for (TsDbObjectId space : {db->modelSpaceId(), db->paperSpaceId()}) {
        TsDbBlockTableRecord* btr = nullptr;
        // A space that cannot be opened is skipped, and the other one is still listed.
        if (tsdbOpenObject(btr, space, TsDb::kForRead) != Tsrn::eOk)
            continue;
        for (const TsDbObjectId& id : btr->entityIds())
            out.push_back(id);
        btr->close();
    }
    return out;
}

} // namespace

int tsdbEntNext(const TdsName entity, TdsName result)
{
    // entity and result may be the same name: read it before clearing the result.
    TsDbObjectId from;
    bool first = entity == nullptr || tdsNameNull(entity);
    if (!first && tsdbGetObjectId(from, entity) != Tsrn::eOk)
        return kRtError;
    // Cleared before the search, so a walk that runs off the end leaves a null name in result.
    tdsNameClear(result);
    TsDbDatabase* db = first ? tsdbWorkingDatabase() : from.database();
    std::vector<TsDbObjectId> ids = drawingEntities(db);
    std::size_t i = 0;
    if (!first) {
        // With ids {A, B, C}, B is found at 1 and the answer is C at 2; C moves i to 3, the size,
        // and ends the walk with -5001. An entity missing from the list, such as an erased one,
        // which entityIds() leaves out, is an error too.
        while (i < ids.size() && ids[i] != from)
            ++i;
        if (i == ids.size())
            return kRtError;
        ++i;
    }
    if (i >= ids.size())
        return kRtError;
    tsdbGetTdsName(result, ids[i]);
    return TsRt::kNormal;
}

int tsdbEntDel(const TdsName entity)
{
    TsDbObjectId id;
    if (tsdbGetObjectId(id, entity) != Tsrn::eOk)
        return kRtError;
    TsDbObject* obj = nullptr;
    // The last argument lets an erased object open; without it the toggle below could not bring
    // one back.
    if (tsdbOpenObject(obj, id, TsDb::kForWrite, true) != Tsrn::eOk)
        return kRtError;
    Tsrn::ErrorStatus es = obj->erase(!obj->isErased());
    obj->close();
    return es == Tsrn::eOk ? TsRt::kNormal : kRtError;
}
