/*
 * Turns a command-line pick into a part instance and switches the highlight of such an instance.
 * pickEntity records the chain from the entity hit out to the top-level one, and getPartFromPick
 * reads that chain to build the instance. highlightPart later walks the instance's ids in the
 * opposite direction. The chain therefore has to stay ordered innermost first throughout.
 */
#include "part/FwPartPick.h"

#include "app/msgfile/MessageFile.h"
#include "part/TsFwPart.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <memory>

Fw::Status pickEntity(DbRef<TsDbEntity>& entity, TsFwPickInfo& pick, const TsRxClass* classFilter,
                      const char* prompt)
{
    // Cleared first, so any failed pick leaves the entity empty; pick itself is written only on
    // success.
    entity = DbRef<TsDbEntity>();
    tds_name name{};
    double point[3] = {0, 0, 0};
    double xform[4][4];
    resbuf* containers = nullptr;
    const int rc = tsedNEntSelP(prompt, name, point, 0, xform, &containers);
    // With no answer left a pick can never succeed: asking again would never end.
    if (rc == TSRT_CANCEL || (rc == TSRT_ERROR && TsRnInput::instance().exhausted()))
        return Fw::eCancelled;
    if (rc == TSRT_NONE)
        return Fw::eNoInput;
    TsDbObjectId hit;
    if (rc != TSRT_NORM || tsdbGetObjectId(hit, name) != Tsrn::eOk) {
        tsutRelRb(containers);
        return Fw::eGenericError;
    }
    // The entity hit comes first and its containers follow, so the last element is the top-level
    // one. A solid S in reference A, itself inside B, gives {S, A, B} with B as the top; a direct
    // pick gives {S}, and S is its own top.
    std::vector<TsDbObjectId> path{hit};
    for (const resbuf* rb = containers; rb != nullptr; rb = rb->rbnext) {
        TsDbObjectId c;
        if (rb->restype == TSRT_ENAME && tsdbGetObjectId(c, rb->resval.rlname) == Tsrn::eOk)
            path.push_back(c);
    }
    tsutRelRb(containers);
    const TsDbObjectId top = path.back();
    DbRef<TsDbEntity> picked(top, TsDb::kForRead);
    // The class filter applies to the outermost entity, not to the nested one that was hit.
    if (!picked.isOpen() || (classFilter != nullptr && !picked->isKindOf(classFilter)))
        return Fw::eGenericError;
    pick.point = TsGePoint3d(point[0], point[1], point[2]);
    pick.subEntity = path.size() > 1 ? hit : TsDbObjectId();
    pick.path = path.size() > 1 ? path : std::vector<TsDbObjectId>();
    entity.setId(top);
    return Fw::eOk;
}

Fw::Status getPartFromPick(const DbRef<TsDbEntity>& entity, const TsFwPickInfo& pick, TsFwPartInstance& instance,
                           int allowExternal)
{
    DbRef<TsDbEntity> e(entity.id(), TsDb::kForRead);
    if (!e.isOpen())
        return Fw::eBadInput;
    if (TsFwPart::cast(e.get()) != nullptr) {
        instance = TsFwPartInstance(DbRef<TsFwPart>(entity.id()));
        return Fw::eOk;
    }
    if (TsDbBlockReference::cast(e.get()) == nullptr)
        return Fw::eBadInput;
    // The instance is built from the whole path, so the path must start at the entity that is
    // opened as the part.
    if (pick.subEntity.isNull() || pick.path.empty() || pick.path.front() != pick.subEntity)
        return Fw::eGenericError;
    DbRef<TsFwPart> part(pick.subEntity, TsDb::kForRead);
    if (!part.isOpen())
        return Fw::eBadInput;
    if (allowExternal == 0 && part->database() != TsMeService::currentDoc().workingDatabase()) {
        tsutPrintf("%s", messageOrDefault("\nSelected part is external.", 69, 60));
        return Fw::eNotInWorkingDrawing;
    }
    // The reference is closed but still names the part, which is all the instance needs.
    part.release();
    instance = TsFwPartInstance(part, pick.path);
    return Fw::eOk;
}

void highlightPart(const TsFwPartInstance& instance, int on)
{
    // The part first, then the references from the innermost out.
    const std::vector<TsDbObjectId>& path = instance.idArray();
    if (path.empty())
        return;
    // A path of one id has no block reference to highlight through.
    if (path.size() == 1) {
        // A part in model space is redrawn by name.
        tds_name name;
        if (tsdbGetTdsName(name, path.front()) == Tsrn::eOk)
            tsedRedraw(name, on != 0 ? 3 : 4);
        return;
    }
    DbRef<TsDbEntity> outer(path.back(), TsDb::kForRead);
    if (!outer.isOpen())
        return;
    // The host's path runs from the outermost entity inwards, so {part, A, B} is reversed to {B,
    // A, part}. The empty sub-entity id selects no single face or edge.
    const TsDbFullSubentPath full(std::vector<TsDbObjectId>(path.rbegin(), path.rend()), TsDbSubentId());
    if (on != 0)
        outer->highlight(full, true);
    else
        outer->unhighlight(full, true);
}
