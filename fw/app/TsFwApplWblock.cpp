// The application object of a wblock's destination drawing: made (or reused)
// when the first modeller object is cloned into it, with the source's objects
// mapped to the destination's in the clone's id map.
#include "TsFwAppl.h"

#include "TsFwDbInfo.h"
#include "TsFwEditorReactor.h"
#include "TsFwNamedAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "params/TsFwParamMgr.h"
#include "src/FwSysVarProvider.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeScope.h>
#include <tsme/TsMeWriteAccess.h>

#include <string>

namespace {

template <class T>
T* resident(const TsDbObjectId& id)
{
    return id.isNull() ? nullptr : T::cast(const_cast<TsDbObject*>(tsmePeekObject(id)));
}

// The variables a wblock carries over from the source drawing, by type.
constexpr const char* kCopiedVariables[] = {"KVCONDSPSZ", "KVRULEMODE",    "KVSKMODE", "KVDIMDISPMODE", "KVSKANGTOL",
                                            "KVSKSTYLE",  "KVCMDDIM",      "KVCOMPSV", "KVPARTSPFX",    "KVTOOLBODYPFX",
                                            "KVDISPCON",  "KVCONDSP",      "KVRADDSPSZ"};

void copyVariables(const TsDbObjectId& fromId, const TsDbObjectId& toId)
{
    DbRef<TsImSysVarManager> from(fromId, TsDb::kForRead);
    DbRef<TsImSysVarManager> to(toId, TsDb::kForWrite);
    if (!from.isOpen() || !to.isOpen())
        return;
    for (const char* name : kCopiedVariables) {
        TsImSysVarManager::Type type;
        if (!from->sysVarType(name, type))
            continue;
        int i = 0;
        double r = 0.0;
        std::string s;
        switch (type) {
        case TsImSysVarManager::kInt:
            if (from->readIntSysVar(name, i) == 0)
                to->writeIntSysVar(name, i);
            break;
        case TsImSysVarManager::kReal:
            if (from->readRealSysVar(name, r) == 0)
                to->writeRealSysVar(name, r);
            break;
        case TsImSysVarManager::kStr:
            if (from->readStrSysVar(name, s) == 0)
                to->writeStrSysVar(name, s.c_str());
            break;
        }
    }
}

// The non-null translation of a source id, or the null id; a pair mapped to
// null is dropped from the map.
TsDbObjectId translated(TsDbIdMapping& map, const TsDbObjectId& source)
{
    TsDbIdPair pair(source, TsDbObjectId(), false);
    if (!map.compute(pair))
        return TsDbObjectId();
    if (pair.value().isNull())
        map.del(source);
    return pair.value();
}

// Stores the destination's objects in the clone context.
void useDestination(const TsDbObjectId& record, const TsDbObjectId& appl, const TsDbObjectId& depMgr,
                    const TsDbObjectId& paramMgr)
{
    if (auto* n = resident<TsFwNamedAppl>(record))
        TsFwEditorReactor::dcNAppl(n);
    if (auto* a = resident<TsFwAppl>(appl))
        TsFwEditorReactor::dcAppl(a);
    if (auto* d = resident<TsFwDepMgr>(depMgr))
        TsFwEditorReactor::dcDepMgr(d);
    if (auto* p = resident<TsFwParamMgr>(paramMgr))
        TsFwEditorReactor::dcParamMgr(p, true);
}

} // namespace

int TsFwAppl::initWBlockDb(TsDbDatabase* source, TsDbDatabase* destination, TsDbIdMapping& idMap)
{
    if (!source || !destination)
        return 0;
    // The destination drawing's own scope takes what the wblock makes there.
    TsFwEditorReactor::dcScope(TsMeDatabase::getScope(destination));

    TsFwDbInfo* srcInfo = TsFwDbInfo::getDbInfo(source);
    TsFwDbInfo* dstInfo = TsFwDbInfo::getDbInfo(destination);
    const TsDbObjectId srcRecord = srcInfo ? srcInfo->getNamedAppl() : TsDbObjectId();
    if (srcRecord.isNull() || !dstInfo)
        return 0;
    // Already taken along (by an earlier call or by the clone of the source's
    // named objects): the destination's objects are those of the map.
    const TsDbObjectId done = translated(idMap, srcRecord);
    if (!done.isNull()) {
        // Clones hold the source's ids until the translation: the destination's
        // objects are the translations of the source's.
        DbRef<TsFwAppl> src(srcInfo->getAppl().id(), TsDb::kForRead);
        if (!src.isOpen())
            return 0;
        const TsDbObjectId appl = translated(idMap, src.id());
        if (!appl.isNull()) {
            const auto either = [&](const TsDbObjectId& id) {
                const TsDbObjectId t = translated(idMap, id);
                return t.isNull() ? id : t;
            };
            useDestination(done, appl, either(src->depMgr().id()), either(src->paramMgr().id()));
            return 0;
        }
        // The record came along without its object: it gets a new one below,
        // and the translation points it there.
    }
    const TsDbObjectId srcNod = source->namedObjectsDictionaryId();
    TsDbIdPair nodPair(srcNod, TsDbObjectId(), false);
    const bool nodCloned = idMap.compute(nodPair) && nodPair.isCloned();
    TsDbObjectId reusedRecord;
    DbRef<TsFwAppl> dest;
    const TsDbObjectId existing = dstInfo->getNamedAppl();
    if (done.isNull() && !nodCloned && !existing.isNull()) {
        DbRef<TsFwNamedAppl> record(existing, TsDb::kForRead);
        DbRef<TsFwAppl> appl(record.isOpen() ? record->appl.id() : TsDbObjectId(), TsDb::kForRead);
        if (appl.isOpen() && appl->isComplete()) {
            reusedRecord = existing;
            dest = DbRef<TsFwAppl>(appl.id());
        }
    }

    DbRef<TsFwAppl> srcAppl(srcInfo->getAppl().id(), TsDb::kForRead);
    if (!srcAppl.isOpen())
        return 0;
    const bool made = reusedRecord.isNull();
    if (made) {
        TsMeDatabaseContext context(destination, TsMeDatabase::getScope(destination), 1);
        dest = make(&context);
        if (dest.isNull())
            return 0;
    }
    DbRef<TsFwAppl> destAppl(dest.id(), TsDb::kForWrite);
    if (!destAppl.isOpen())
        return 0;
    idMap.assign(TsDbIdPair(srcAppl.id(), destAppl.id(), made, false, false));
    idMap.assign(TsDbIdPair(srcAppl->depMgr().id(), destAppl->depMgr().id(), made, false, false));
    idMap.assign(TsDbIdPair(srcAppl->paramMgr().id(), destAppl->paramMgr().id(), made, false, false));
    if (!made) {
        idMap.assign(TsDbIdPair(srcAppl->sysVarMgr().id(), destAppl->sysVarMgr().id(), false, false, false));
        FwSysVarProvider::ensureManager(destination);
        destAppl->resetStamps();
    }
    const TsDbObjectId destDepMgr = destAppl->depMgr().id();
    srcAppl.release();

    TsDbObjectId record = made ? done : reusedRecord;
    if (!done.isNull()) {
        DbRef<TsFwNamedAppl> cloned(done, TsDb::kForWrite);
        if (cloned.isOpen())
            cloned->appl = DbRef<TsFwAppl>(destAppl.id());
        dstInfo->clearAppl();
    }
    if (made && record.isNull()) {
        TsDbDictionary* nod = nullptr;
        if (destination->getNamedObjectsDictionary(nod, TsDb::kForWrite) == Tsrn::eOk) {
            auto* named = new TsFwNamedAppl(DbRef<TsFwAppl>(destAppl.id()));
            if (nod->setAt(TsFwNamedAppl::kKey, named, record) == Tsrn::eOk)
                named->close();
            else
                delete named;
            nod->close();
        }
        dstInfo->clearAppl();
    }
    useDestination(record, destAppl.id(), destAppl->depMgr().id(), destAppl->paramMgr().id());
    destAppl.release();
    if (!record.isNull() && record != done)
        idMap.assign(TsDbIdPair(srcRecord, record, made, false, false));

    TsMeWriteAccess access(destDepMgr);
    if (auto* mgr = TsFwDepMgr::cast(access.object()))
        mgr->updateModel(0, 0, nullptr);
    return 0;
}

Fw::Status TsFwAppl::initWBlock(TsDbDatabase*, TsDbDatabase*, TsDbIdMapping&)
{
    TsMeWriteAccess access(mDepMgr.id());
    auto* mgr = TsFwDepMgr::cast(access.object());
    return mgr ? mgr->updateModel(0, 0, nullptr) : Fw::eGenericError;
}

// The wblock's destination gets the source's system variables: the manager the
// clone already made when there is one, else the destination's own.
TsDbObjectId TsFwAppl::wblockSysVarMgr(TsDbDatabase* destination)
{
    TsDbIdMapping* map = TsFwEditorReactor::dcMap();
    TsFwDbInfo* srcInfo = TsFwDbInfo::getDbInfo(TsFwEditorReactor::dcFromDb());
    DbRef<TsFwAppl> srcAppl(srcInfo ? srcInfo->getAppl().id() : TsDbObjectId(), TsDb::kForRead);
    const TsDbObjectId srcMgr = srcAppl.isOpen() ? srcAppl->sysVarMgr().id() : TsDbObjectId();
    srcAppl.release();
    TsDbObjectId mgr = map && !srcMgr.isNull() ? translated(*map, srcMgr) : TsDbObjectId();
    if (mgr.isNull()) {
        mgr = FwSysVarProvider::ensureManager(destination);
        if (map && !srcMgr.isNull() && !mgr.isNull())
            map->assign(TsDbIdPair(srcMgr, mgr, true, false, false));
    }
    if (!srcMgr.isNull() && !mgr.isNull())
        copyVariables(srcMgr, mgr);
    return mgr;
}
