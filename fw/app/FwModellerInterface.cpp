#include "FwModellerInterface.h"

#include "TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsme/TsMeWriteAccess.h>

#include <vector>

namespace {

bool inModelSpace(const TsDbObjectId& part)
{
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, part, TsDb::kForRead) != Tsrn::eOk)
        return false;
    TsDbDatabase* db = obj->database();
    const bool result = db && obj->ownerId() == db->modelSpaceId();
    obj->close();
    return result;
}

// The block references (innermost first) that lead from `block` down to
// `target`, appended to the path; false when none does. Nesting deeper than
// a sound drawing holds ends the search.
bool findChain(const TsDbObjectId& block, const TsDbObjectId& target, std::vector<TsDbObjectId>& path, int depth)
{
    if (depth > 64)
        return false;
    std::vector<TsDbObjectId> entities;
    {
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, block, TsDb::kForRead) != Tsrn::eOk)
            return false;
        entities = btr->entityIds(false);
        btr->close();
    }
    for (const TsDbObjectId& id : entities) {
        TsDbBlockReference* ref = nullptr;
        if (tsdbOpenObject(ref, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const TsDbObjectId inserted = ref->blockTableRecord();
        ref->close();
        if (inserted == target || findChain(inserted, target, path, depth + 1)) {
            path.push_back(id);
            return true;
        }
    }
    return false;
}

} // namespace

namespace FwModellerInterface {

int findAnyPartInst(TsFwPartInstance& instance)
{
    // The application object may be open already (its own post-restore asks):
    // the manager comes from the drawing's cached ids.
    TsFwDepMgr::PartArray parts;
    {
        TsMeWriteAccess access(TsFwAppl::getDepMgr(nullptr).id());
        auto* mgr = TsFwDepMgr::cast(access.object());
        if (!mgr)
            return 0;
        mgr->getLocalParts(parts);
    }
    for (int i = 0; i < parts.length(); ++i)
        if (inModelSpace(parts[i].id())) {
            instance = TsFwPartInstance(DbRef<TsFwPart>(parts[i].id()), {});
            return 1;
        }
    for (int i = 0; i < parts.length(); ++i)
        if (findAnyPartInst(DbRef<TsFwPart>(parts[i].id()), instance))
            return 1;
    return 0;
}

int findAnyPartInst(const DbRef<TsFwPart>& part, TsFwPartInstance& instance)
{
    if (inModelSpace(part.id())) {
        instance = TsFwPartInstance(part, {});
        return 1;
    }
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, part.id(), TsDb::kForRead) != Tsrn::eOk)
        return 0;
    const TsDbObjectId target = obj->ownerId();
    TsDbDatabase* db = obj->database();
    obj->close();
    std::vector<TsDbObjectId> refs;
    if (!db || !findChain(db->modelSpaceId(), target, refs, 0))
        return 0;
    std::vector<TsDbObjectId> path{part.id()};
    path.insert(path.end(), refs.begin(), refs.end());
    instance = TsFwPartInstance(part, path);
    return 1;
}

} // namespace FwModellerInterface
