// The sketch feature and the host entities of its geometry.
#include "sketch/TsFwConstrainedSketch.h"

#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwSketchReactor.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeWriteAccess.h>

#include <strings.h>

namespace {
bool isCommandNamed(const char* name) { return strcasecmp(currentCommandName().c_str(), name) == 0; }
} // namespace

Fw::Status TsFwConstrainedSketch::plantReactor()
{
    TsDbObjectId reactorId;
    {
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
        if (!group.isOpen())
            return Fw::eBadInput;
        if (!group->reactor().isNull())
            return Fw::eOk;
        // The reactor a drawing file brought with the group serves again, so
        // that each session does not leave one more behind.
        for (const TsDbObjectId& id : group->persistentReactors())
            if (const auto* kept = TsFwSketchReactor::cast(tsmePeekObject(id)); kept && !kept->isErased())
                reactorId = id;
    }
    if (!reactorId.isNull()) {
        DbRef<TsFwSketchReactor> kept(reactorId, TsDb::kForWrite);
        if (!kept.isOpen())
            reactorId = TsDbObjectId();
        else
            kept->setSketch(objectId());
    }
    if (reactorId.isNull()) {
        auto* reactor = new TsFwSketchReactor(DbRef<TsFwConstrainedSketch>(objectId()));
        if (database() == nullptr || database()->addTsDbObject(reactorId, reactor) != Tsrn::eOk) {
            delete reactor;
            return Fw::eGenericError;
        }
        reactor->close();
    }
    {
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
        if (!group.isOpen())
            return Fw::eBadInput;
        group->setReactor(reactorId);
    }
    DbRef<TsFwSketchReactor> r(reactorId, TsDb::kForRead);
    if (r.isOpen())
        r->attach(mGroup.id());
    return Fw::eOk;
}

Fw::Status TsFwConstrainedSketch::objectModified(const TsDbObject* object)
{
    if (object == nullptr || isErased())
        return Fw::eOk;
    {
        // Our own write-back runs with the group open: nothing to do then.
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
        if (!group.isOpen() || group->isCommitting() || group->refFindHostEntity(object->objectId()).isNull())
            return Fw::eOk;
    }
    {
        // The group flags the edit for the end of the transaction, which
        // takes back an edit of a hidden entity: nothing to update then.
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
        if (group.isOpen() && group->objectModified(const_cast<TsDbObject*>(object)) == Fw::eOk &&
            group->recoverObjectModification())
            return Fw::eOk;
    }
    return queueForUpdate();
}

void TsFwConstrainedSketch::transactionEnding(const TsDbObject* object)
{
    if (object == nullptr || isErased() || mGroup.isNull())
        return;
    const DbRef<TsFwConstrainedSketch> self(objectId());
    if (object->objectId() == mGroup.id()) {
        // The group's own pass consumes what the transaction flagged on it.
        // The end of the transaction hands the group over open for read: it
        // is written through that opening when it is the only one.
        auto* group = const_cast<TsFwConstraintGroup*>(TsFwConstraintGroup::cast(object));
        if (group == nullptr || group->isErased())
            return;
        // A path no feature sweeps along yet follows an edit of its sketch at
        // once; once used, the update of its feature solves it.
        const bool resolve = isPathSketch() && !isConsumed() && wasConsumed() == 0 &&
                             (group->hasObjectBeenModified() || group->isBeingDragged() || isCommandNamed("KVADDCON") ||
                              isCommandNamed("KVRSOLVESK"));
        const bool upgraded = !group->isWriteEnabled();
        if (upgraded && group->upgradeOpen() != Tsrn::eOk)
            return;
        group->transactionEnding(group, &self);
        if (upgraded)
            group->downgradeOpen();
        if (resolve && firstLoopValid())
            solveWithDependants();
        return;
    }
    // A host entity edited outside the sketch: the group's nodes look at it
    // again even when the transaction left the group itself alone.
    const auto* peek = TsFwConstraintGroup::cast(tsmePeekObject(mGroup.id()));
    if (peek == nullptr || peek->refFindHostEntity(object->objectId()).isNull())
        return;
    TsMeWriteAccess access(mGroup.id());
    if (auto* group = TsFwConstraintGroup::cast(access.object()))
        group->transactionEnding(group, &self, object->objectId());
}

void TsFwConstrainedSketch::solveWithDependants()
{
    // The solve opens the sketch and its group by id: this opening steps
    // back to a reader meanwhile.
    const bool writing = isWriteEnabled();
    if (writing && downgradeOpen() != Tsrn::eOk)
        return;
    solveConstraintGroups(DbRef<TsFwConstrainedSketch>(objectId()), 0);
    if (writing)
        upgradeOpen();
}
