#include "TsFwDocAppReactor.h"

#include "TsFwAppl.h"
#include "TsFwService.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeStateMgr.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

// The part's drawing when the part lies straight in that drawing's model space.
TsDbDatabase* modelSpaceDrawing(const TsDbObjectId& part)
{
    const TsDbObject* obj = tsmePeekObject(part);
    TsDbDatabase* db = obj ? obj->database() : nullptr;
    return db && obj->ownerId() == db->modelSpaceId() ? db : nullptr;
}

bool isErasedPart(const TsDbObjectId& id)
{
    const TsDbObject* obj = tsmePeekObject(id);
    return obj == nullptr || obj->isErased();
}

// The parts in model space of the drawing's model; the manager may be open
// already (an erase runs inside its work).
TsFwDepMgr::PartArray modelSpaceParts(TsDbDatabase* db)
{
    TsFwDepMgr::PartArray parts;
    TsMeWriteAccess access(TsFwAppl::getDepMgr(db).id());
    if (auto* mgr = TsFwDepMgr::cast(access.object()))
        mgr->getAllParts(parts, 0, 1);
    return parts;
}

// The first part in model space of the drawing's model, other than `gone`,
// made active. Parts in blocks are left: only an instance path reaches them.
void activateAnotherPart(TsDbDatabase* db, const TsDbObjectId& gone)
{
    const TsFwDepMgr::PartArray parts = modelSpaceParts(db);
    for (int i = 0; i < parts.length(); ++i) {
        if (parts[i].id() == gone || isErasedPart(parts[i].id()))
            continue;
        TsMeWriteAccess access(TsFwAppl::getAppl(db).id());
        if (auto* appl = TsFwAppl::cast(access.object()))
            appl->setActivePart(DbRef<TsFwPart>(parts[i].id()));
        return;
    }
}

} // namespace

TsImService* TsFwDocAppReactor::service() const { return TsFwService::service(); }

void TsFwDocAppReactor::onNewPart(const Id& part, ImReactorContext)
{
    if (TsDbDatabase* db = modelSpaceDrawing(part))
        TsMeStateMgr::setPartCount(db, TsMeStateMgr::partCount(db) + 1);
}

void TsFwDocAppReactor::onErasePart(const Id& part, ImReactorContext)
{
    TsDbDatabase* db = modelSpaceDrawing(part);
    if (db == nullptr || TsMeStateMgr::partCount(db) <= 0)
        return;
    const int before = TsMeStateMgr::state(db);
    TsMeStateMgr::setPartCount(db, TsMeStateMgr::partCount(db) - 1);
    if (before == 3 && TsMeStateMgr::state(db) == 1)
        activateAnotherPart(db, part);
}

void TsFwDocAppReactor::recountParts(TsDbDatabase* db)
{
    if (TsFwAppl::getDepMgr(db).isNull())
        return;
    const TsFwDepMgr::PartArray parts = modelSpaceParts(db);
    int count = 0;
    for (int i = 0; i < parts.length(); ++i)
        if (!isErasedPart(parts[i].id()))
            ++count;
    TsMeStateMgr::setPartCount(db, count);
}
