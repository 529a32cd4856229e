// Editing commands of the host: ERASE, OOPS, MOVE, COPY, ROTATE, SCALE, MIRROR, LIST,
// and GRIPEDIT, the grip edit of scripts and tests.
#include "src/HostCommon.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsRnDoubleClick.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsUtil.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGeMatrix3d.h>

#include <win/WinUser.h>

#include <cmath>

namespace HostCmd {
namespace {

bool basePoint(TsGePoint3d& base)
{
    return getPoint("Specify base point: ", base) == TSRT_NORM;
}

// Every editing command starts with a drawing and a selection; false when either is missing.
bool selectEntities(std::vector<TsDbObjectId>& ids)
{
    return requireDatabase() != nullptr && selectObjects(ids);
}

bool selectWithBase(std::vector<TsDbObjectId>& ids, TsGePoint3d& base)
{
    return selectEntities(ids) && basePoint(base);
}

void cmdErase()
{
    std::vector<TsDbObjectId> ids;
    if (!selectEntities(ids))
        return;
    std::vector<TsDbObjectId> erased;
    for (const auto& id : ids) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        if (obj->erase() == Tsrn::eOk)
            erased.push_back(id);
        obj->close();
    }
    lastErased() = erased;
}

void cmdOops()
{
    if (requireDatabase() == nullptr)
        return;
    int n = 0;
    for (const auto& id : lastErased()) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForWrite, true) != Tsrn::eOk)
            continue;
        if (obj->isErased() && obj->erase(false) == Tsrn::eOk)
            ++n;
        obj->close();
    }
    lastErased().clear();
    if (n == 0)
        TsRnOutput::instance().write("Nothing to restore.\n");
}

// Applies xform to every selected entity.
void transformAll(const std::vector<TsDbObjectId>& ids, const TsGeMatrix3d& xform)
{
    for (const auto& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        const Tsrn::ErrorStatus es = e->transformBy(xform);
        e->close();
        if (es != Tsrn::eOk) {
            fail(std::string("cannot transform entity ") + id.handle().toString() + ": " + Tsrn::errorStatusText(es));
            return;
        }
    }
}

// Appends transformed copies of the entities next to them: the entities are
// deep-cloned into their own block (so that objects that own others, or stand
// for more than their record, copy themselves whole), then the clones move.
void copyAll(const std::vector<TsDbObjectId>& ids, const TsGeMatrix3d& xform)
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    for (const auto& id : ids) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const TsDbObjectId owner = e->ownerId();
        e->close();
        TsDbIdMapping idMap(db, db, TsDb::kDcCopy);
        const Tsrn::ErrorStatus es = db->deepCloneObjects({id}, owner, idMap);
        TsDbIdPair pair(id, TsDbObjectId(), false);
        if (es != Tsrn::eOk || !idMap.compute(pair) || pair.value().isNull()) {
            if (es != Tsrn::eOk)
                fail(std::string("cannot copy entity ") + id.handle().toString() + ": " + Tsrn::errorStatusText(es));
            continue; // an object may decline to be copied, and says why
        }
        TsDbEntity* copy = nullptr;
        if (tsdbOpenObject(copy, pair.value(), TsDb::kForWrite) != Tsrn::eOk) {
            fail(std::string("cannot open the copy of entity ") + id.handle().toString());
            return;
        }
        const Tsrn::ErrorStatus ts = copy->transformBy(xform);
        copy->close();
        if (ts != Tsrn::eOk) {
            fail(std::string("cannot transform the copy of entity ") + id.handle().toString() + ": " +
                 Tsrn::errorStatusText(ts));
            return;
        }
        tsrnSetLastEntity(pair.value());
    }
}

void cmdMove()
{
    std::vector<TsDbObjectId> ids;
    TsGePoint3d base, to;
    if (!selectWithBase(ids, base))
        return;
    const int rc = getPoint("Specify second point or <use first point as displacement>: ", to, &base);
    TsGeVector3d displacement;
    if (rc == TSRT_NONE)
        displacement = base.asVector();
    else if (rc == TSRT_NORM)
        displacement = to - base;
    else
        return;
    TsGeMatrix3d m;
    m.setToTranslation(displacement);
    transformAll(ids, m);
}

void cmdCopy()
{
    std::vector<TsDbObjectId> ids;
    TsGePoint3d base;
    if (!selectWithBase(ids, base))
        return;
    for (;;) {
        TsGePoint3d to;
        const int rc = getPoint("Specify second point or <exit>: ", to, &base);
        if (rc != TSRT_NORM)
            return;
        TsGeMatrix3d m;
        m.setToTranslation(to - base);
        copyAll(ids, m);
    }
}

void cmdRotate()
{
    std::vector<TsDbObjectId> ids;
    TsGePoint3d base;
    if (!selectWithBase(ids, base))
        return;
    double b[3] = {base.x, base.y, base.z}, angle;
    tsedInitGet(TSRSG_NONULL, nullptr);
    if (tsedGetAngle(b, "Specify rotation angle: ", &angle) != TSRT_NORM)
        return;
    TsGeMatrix3d m;
    m.setToRotation(angle, TsGeVector3d(0, 0, 1), base);
    transformAll(ids, m);
}

void cmdScale()
{
    std::vector<TsDbObjectId> ids;
    TsGePoint3d base;
    if (!selectWithBase(ids, base))
        return;
    double b[3] = {base.x, base.y, base.z}, factor;
    tsedInitGet(TSRSG_NONULL | TSRSG_NOZERO | TSRSG_NONEG, nullptr);
    if (tsedGetDist(b, "Specify scale factor: ", &factor) != TSRT_NORM)
        return;
    TsGeMatrix3d m;
    m.setToScaling(factor, base);
    transformAll(ids, m);
}

void cmdMirror()
{
    std::vector<TsDbObjectId> ids;
    if (!selectEntities(ids))
        return;
    TsGePoint3d p1, p2;
    if (getPoint("Specify first point of mirror line: ", p1) != TSRT_NORM)
        return;
    if (getPoint("Specify second point of mirror line: ", p2, &p1) != TSRT_NORM)
        return;
    if (p1.isEqualTo(p2)) {
        fail("the mirror line has no length");
        return;
    }
    bool cancelled, failed;
    const bool erase = askYesNo("Erase source objects? [Yes/No] <No>: ", false, &cancelled, &failed);
    if (cancelled || failed)
        return;
    TsGeMatrix3d m;
    m.setToMirroring(TsGeLine3d(p1, p2 - p1));
    if (erase)
        transformAll(ids, m);
    else
        copyAll(ids, m);
}

void listEntity(const TsDbObjectId& id)
{
    TsDbEntity* e = nullptr;
    if (const Tsrn::ErrorStatus es = tsdbOpenObject(e, id, TsDb::kForRead); es != Tsrn::eOk) {
        TsRnOutput::instance().write("Object " + id.handle().toString() +
                                     " cannot be listed: " + Tsrn::errorStatusText(es) + "\n");
        return;
    }
    e->list();
    e->close();
    // A listing that does not end its last line must not run into the next one.
    TsRnOutput::instance().endLine();
}

// The entity a point pick of member i hit inside block references, and those
// references outermost first; false when the pick hit the member itself.
bool nestedHit(const tds_name ss, long i, TsDbObjectId& hit, std::vector<TsDbObjectId>& path)
{
    resbuf* info = nullptr;
    if (tsedSSNameXEx(&info, ss, i) != TSRT_NORM)
        return false;
    // The hit first, then the references that hold it, innermost first.
    std::vector<TsDbObjectId> names;
    for (const resbuf* rb = info; rb != nullptr; rb = rb->rbnext) {
        TsDbObjectId id;
        if (rb->restype == TSRT_ENAME && tsdbGetObjectId(id, rb->resval.rlname) == Tsrn::eOk)
            names.push_back(id);
    }
    tsutRelRb(info);
    if (names.size() < 2)
        return false;
    hit = names.front();
    path.assign(names.rbegin(), names.rend() - 1);
    return true;
}

std::string blockNameOf(const TsDbObjectId& reference)
{
    std::string name;
    TsDbBlockReference* ref = nullptr;
    if (tsdbOpenObject(ref, reference, TsDb::kForRead) != Tsrn::eOk)
        return name;
    TsDbBlockTableRecord* rec = nullptr;
    if (tsdbOpenObject(rec, ref->blockTableRecord(), TsDb::kForRead) == Tsrn::eOk) {
        name = rec->getName();
        rec->close();
    }
    ref->close();
    return name;
}

// Each object selected gets its lines, so the count of the selection matches.
// An object picked inside block references is listed after the reference
// that holds it, with the path of references that leads to it.
void cmdList()
{
    if (requireDatabase() == nullptr)
        return;
    tds_name ss;
    const int rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss);
    if (rc != TSRT_NORM) {
        if (rc == TSRT_ERROR && TsRnCommandRunner::depth() > 0)
            TsRnOutput::instance().write("Nothing selected.\n");
        return;
    }
    const std::vector<TsDbObjectId> ids = tsrnSelectionIds(ss);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        listEntity(ids[i]);
        TsDbObjectId hit;
        std::vector<TsDbObjectId> path;
        if (!nestedHit(ss, static_cast<long>(i), hit, path))
            continue;
        std::string line = "   Picked inside block references:";
        for (std::size_t k = 0; k < path.size(); ++k)
            line +=
                std::string(k == 0 ? " " : " > ") + path[k].handle().toString() + " \"" + blockNameOf(path[k]) + "\"";
        TsRnOutput::instance().write(line + "\n");
        listEntity(hit);
    }
    tsedSSFree(ss);
}

// Regeneration only records itself: there is no screen to redraw.
void cmdRegen() { TsEdDisplay::instance().record("regen"); }
void cmdRegenAll() { TsEdDisplay::instance().record("regenall"); }

// GRIPEDIT: an entity (by handle), one of its grips and the point the grip goes
// to, then Accept or Cancel. The edit runs as the host's grip stretch
// ("GRIP_STRETCH"): one move of that grip through the entity's grip operations,
// the entity being edited in place; Cancel sends ESC to the message hooks and
// puts a grip the entity itself moved back.
struct GripEdit {
    TsDbObjectId entity;
    int grip = 0;
    TsGePoint3d to;
};
GripEdit gGripEdit;

bool gripPoint(const TsDbObjectId& id, int index, TsGePoint3d& at)
{
    TsDbEntity* e = nullptr;
    if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
        return false;
    std::vector<TsGePoint3d> grips;
    std::vector<int> snaps, geomIds;
    const bool ok = e->getGripPoints(grips, snaps, geomIds) == Tsrn::eOk && index >= 0 &&
                    index < static_cast<int>(grips.size());
    if (ok)
        at = grips[static_cast<std::size_t>(index)];
    e->close();
    return ok;
}

// The entity is drawn again as dragged once its grip moved: into the display
// recorder when one listens, else into one that nobody reads.
void redrawDragged(const TsDbObjectId& id)
{
    TsDbEntity* e = nullptr;
    if (tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
        return;
    TsGiRecordingDraw own;
    TsGiRecordingDraw* rec = TsDbEntity::displayRecorder() != nullptr ? TsDbEntity::displayRecorder() : &own;
    const bool wasDragging = rec->isDragging();
    rec->setDragging(true);
    rec->drawEntity(e);
    rec->setDragging(wasDragging);
    e->close();
}

void cmdGripStretch()
{
    const GripEdit edit = gGripEdit;
    TsGePoint3d from;
    if (!gripPoint(edit.entity, edit.grip, from)) {
        fail("the entity has no such grip");
        return;
    }
    {
        TsDbEntity* e = nullptr;
        if (const Tsrn::ErrorStatus es = tsdbOpenObject(e, edit.entity, TsDb::kForWrite); es != Tsrn::eOk) {
            fail(std::string("the entity cannot be edited: ") + Tsrn::errorStatusText(es));
            return;
        }
        TsDbEntity* clone = e->cloneMeForDragging();
        delete clone; // the headless host draws no drag image
        const Tsrn::ErrorStatus es = e->moveGripPointsAt({edit.grip}, edit.to - from);
        e->close();
        if (es != Tsrn::eOk) {
            fail(std::string("the grip cannot move: ") + Tsrn::errorStatusText(es));
            return;
        }
    }
    redrawDragged(edit.entity);
    std::string option;
    if (!askOption("Accept Cancel", "Accept or cancel the edit [Accept/Cancel] <Accept>: ", "ACCEPT", option) ||
        option != "CANCEL")
        return;
    MSG escape;
    escape.message = WM_CHAR;
    escape.wParam = 27;
    tsrnDispatchWinMsg(escape);
    TsGePoint3d now;
    if (gripPoint(edit.entity, edit.grip, now) && !now.isEqualTo(from)) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, edit.entity, TsDb::kForWrite) == Tsrn::eOk) {
            e->moveGripPointsAt({edit.grip}, from - now);
            e->close();
        }
    }
}

void cmdGripEdit()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    char text[133] = {};
    if (tsedGetString(0, "Entity handle: ", text) != TSRT_NORM)
        return;
    TsDbObjectId id;
    const TsDbHandle handle = TsDbHandle::fromString(text);
    if (handle.isNull() || db->getTsDbObjectId(id, false, handle) != Tsrn::eOk || id.isNull() || id.isErased()) {
        fail(std::string("no entity with handle ") + text);
        return;
    }
    int grip = 0;
    if (tsedGetInt("Grip index: ", &grip) != TSRT_NORM)
        return;
    TsGePoint3d to;
    if (getPoint("New grip point: ", to) != TSRT_NORM)
        return;
    const double limit = 1e10; // beyond any drawing
    if (!std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(to.z) || std::fabs(to.x) > limit ||
        std::fabs(to.y) > limit || std::fabs(to.z) > limit) {
        fail("the point lies outside the drawing");
        return;
    }
    gGripEdit = GripEdit{id, grip, to};
    std::string message;
    if (TsRnCommandRunner::invoke("GRIP_STRETCH", cmdGripStretch, 0, &message) == TsRnCommandRunner::kFailed)
        fail(message);
}

// The double-click of scripts: the picked entities go to the modules' edit handlers.
void cmdDoubleClick()
{
    std::vector<TsDbObjectId> ids;
    if (!selectEntities(ids))
        return;
    if (!tsrnDoubleClick(ids))
        TsRnOutput::instance().write("Nothing edits " + (ids.empty() ? std::string("that") : ids.front().handle().toString()) +
                                     " on a double-click.\n");
}

} // namespace

void registerEditCommands()
{
    TsEdCommandStack* s = tsedRegCmds();
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "ERASE", "ERASE", TsRx::kUsePickSet, cmdErase);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "OOPS", "OOPS", TsRx::kModal, cmdOops);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "MOVE", "MOVE", TsRx::kUsePickSet, cmdMove);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "COPY", "COPY", TsRx::kUsePickSet, cmdCopy);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "ROTATE", "ROTATE", TsRx::kUsePickSet, cmdRotate);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "SCALE", "SCALE", TsRx::kUsePickSet, cmdScale);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "MIRROR", "MIRROR", TsRx::kUsePickSet, cmdMirror);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "LIST", "LIST", TsRx::kUsePickSet | TsRx::kNoUndoMarker, cmdList);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "REGEN", "REGEN", TsRx::kNoUndoMarker, cmdRegen);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "REGENALL", "REGENALL", TsRx::kNoUndoMarker, cmdRegenAll);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "GRIPEDIT", "GRIPEDIT", 0, cmdGripEdit);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "DBLCLICK", "DBLCLICK", TsRx::kUsePickSet, cmdDoubleClick);
}

} // namespace HostCmd
