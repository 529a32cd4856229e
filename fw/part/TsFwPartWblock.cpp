// A part written out by a wblock: the host clones the part's record (its
// entity and body), and the part's own graph goes with it, replicated into the
// destination drawing's dependency manager, so that the written drawing holds
// the part whole.
#include "part/TsFwPart.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "depmgr/TsFwDepMgr.h"
#include "params/TsFwParamMgr.h"

#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeScope.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

bool isWblock(TsDb::DeepCloneType t) { return t == TsDb::kDcWblock || t == TsDb::kDcWblkObjects; }

} // namespace

Tsrn::ErrorStatus TsFwPart::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                        int isPrimary) const
{
    clone = nullptr;
    const TsDb::DeepCloneType t = TsFwEditorReactor::dcContext();
    if (TsFwEditorReactor::dcInProgress() && (t == TsDb::kDcInsert || t == TsDb::kDcInsertCopy)) {
        // The host inserts a drawing's entities with their hard pointers.
        // The replication at the insert's end clones into the same owner.
        TsFwEditorReactor::dcOwner(TsDbObject::cast(owner));
        TsFwEditorReactor::dcSetPrimary(isPrimary);
        const Tsrn::ErrorStatus es = TsDbBody::wblockClone(owner, clone, idMap, isPrimary);
        if (es == Tsrn::eOk && clone != nullptr)
            markInserted(clone, idMap.destDb());
        return es;
    }
    if (!TsFwEditorReactor::dcInProgress() || !isWblock(t))
        return TsDbBody::wblockClone(owner, clone, idMap, isPrimary);
    TsDbIdPair done(objectId(), TsDbObjectId(), false);
    if (idMap.compute(done) && !done.value().isNull())
        return tsdbOpenObject(clone, done.value(), TsDb::kForWrite);

    TsFwEditorReactor::dcOwner(TsDbObject::cast(owner));
    TsFwEditorReactor::dcSetPrimary(isPrimary);
    // The first query sets the destination's application object up.
    TsFwDepMgr* destination = TsFwEditorReactor::dcDepMgr();
    Tsrn::ErrorStatus es = TsDbBody::wblockClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr || destination == nullptr || destination->database() == database())
        return es;
    // The replication opens the clone itself.
    const TsDbObjectId cloneId = clone->objectId();
    clone->close();
    clone = nullptr;
    TsFwParamMgr* params = TsFwEditorReactor::dcParamMgr(nullptr, true);
    es = replicatePart(cloneId, depMgr(), TsFwAppl::getParamMgr(database()), DbRef<TsFwDepMgr>(destination->objectId()),
                       DbRef<TsFwParamMgr>(params ? params->objectId() : TsDbObjectId()));
    const Tsrn::ErrorStatus reopened = tsdbOpenObject(clone, cloneId, TsDb::kForWrite);
    return es != Tsrn::eOk ? es : reopened;
}
