#include "part/FwPartPick.h"

#include "part/TsFwPart.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnInput.h>

#include <memory>

Fw::Status pickEntity(DbRef<TsDbEntity>& entity, TsFwPickInfo& pick, const TsRxClass* classFilter,
                      const char* prompt)
{
    entity = DbRef<TsDbEntity>();
    tds_name name{};
    double point[3] = {0, 0, 0};
    const int rc = tsedEntSel(prompt, name, point);
    // With no answer left a pick can never succeed: asking again would never end.
    if (rc == TSRT_CANCEL || (rc == TSRT_ERROR && TsRnInput::instance().exhausted()))
        return Fw::eCancelled;
    TsDbObjectId id;
    if (rc != TSRT_NORM || tsdbGetObjectId(id, name) != Tsrn::eOk)
        return Fw::eGenericError;
    DbRef<TsDbEntity> picked(id, TsDb::kForRead);
    if (!picked.isOpen() || (classFilter != nullptr && !picked->isKindOf(classFilter)))
        return Fw::eGenericError;
    pick.point = TsGePoint3d(point[0], point[1], point[2]);
    entity.setId(id);
    return Fw::eOk;
}

Fw::Status getPartFromPick(const DbRef<TsDbEntity>& entity, const TsFwPickInfo&, TsFwPartInstance& instance, int)
{
    DbRef<TsDbEntity> e(entity.id(), TsDb::kForRead);
    if (!e.isOpen())
        return Fw::eGenericError;
    if (TsFwPart::cast(e.get()) != nullptr) {
        instance = TsFwPartInstance(DbRef<TsFwPart>(entity.id()), {});
        return Fw::eOk;
    }
    const TsDbBlockReference* ref = TsDbBlockReference::cast(e.get());
    if (ref == nullptr)
        return Fw::eGenericError;
    DbRef<TsDbBlockTableRecord> block(ref->blockTableRecord(), TsDb::kForRead);
    if (!block.isOpen())
        return Fw::eGenericError;
    std::unique_ptr<TsDbBlockTableRecordIterator> it(block->newIterator());
    for (; it && !it->done(); it->step()) {
        TsDbObjectId id;
        if (it->getEntityId(id) != Tsrn::eOk)
            continue;
        DbRef<TsFwPart> part(id, TsDb::kForRead);
        if (part.isOpen()) {
            part.release();
            instance = TsFwPartInstance(part, {id, entity.id()});
            return Fw::eOk;
        }
    }
    return Fw::eGenericError;
}

void highlightPart(const TsFwPartInstance& instance, int on)
{
    const std::vector<TsDbObjectId>& path = instance.idArray();
    if (path.empty())
        return;
    DbRef<TsDbEntity> outer(path.back(), TsDb::kForRead);
    if (!outer.isOpen())
        return;
    if (on != 0)
        outer->highlight();
    else
        outer->unhighlight();
}
