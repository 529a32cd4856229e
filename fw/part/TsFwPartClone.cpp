// Clones of a part within a drawing and inserts into one: the host's clone
// copies the part's record; copies, blocks and objects clones then replicate
// the part's model into the clone, together with the tool bodies kept in the
// same owner. An insert replicates at its end (TsFwEditorReactor::otherInsert).
#include "part/TsFwPart.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "params/TsFwParamMgr.h"
#include "part/TsFwBase.h"

#include <asm/TsAsmInternalApi.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <vector>

namespace {

// X's clone in the map (null when it has none).
TsDbObjectId mappedIn(TsDbIdMapping& map, const TsDbObjectId& x)
{
    if (x.isNull())
        return {};
    TsDbIdPair pair(x, TsDbObjectId(), false, false, true);
    return map.compute(pair) ? pair.value() : TsDbObjectId();
}

TsDbObjectId ownerOf(const TsDbObjectId& id)
{
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
        return {};
    const TsDbObjectId owner = obj->ownerId();
    obj->close();
    return owner;
}

bool singlePartMode(TsDbDatabase* db, TsDbObjectId& part)
{
    auto* api = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi());
    return api != nullptr && api->singlePartMode(db, part) != 0;
}

void refuseSecondPart()
{
    tsutPrintf("%s", messageOrDefault("\nMultiple parts are not allowed while in Single Part Mode\n", 56, 16));
}

} // namespace

bool TsFwPart::insertLandsInDocument(TsDbDatabase* dest)
{
    if (dest == nullptr)
        return false;
    // A reference's drawing belongs to the document of the drawing that
    // refers to it.
    const TsDbObjectId xrefBlock = dest->xrefBlockId();
    TsMeDoc doc = TsMeService::getTsMeDoc(dest);
    if (doc.isNull() && !xrefBlock.isNull())
        doc = TsMeService::getTsMeDoc(xrefBlock.database());
    if (doc.isNull())
        return false;
    return dest == doc.hostDatabase() || !xrefBlock.isNull();
}

TsDbObjectId& TsFwPart::blockToEraseId()
{
    static TsDbObjectId id;
    return id;
}

void TsFwPart::getUnclonedToolBodies(DbRefTsMeValArray<TsFwPart>& out) const
{
    DbRefTsMeValArray<TsFwPart> tools;
    getToolBodies(tools);
    for (int i = 0; i < tools.length(); ++i)
        if (TsFwEditorReactor::partInMap(tools[i].id(), true) == 0)
            out.append(tools[i]);
}

Tsrn::ErrorStatus TsFwPart::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                      int isPrimary) const
{
    clone = nullptr;
    const TsDb::DeepCloneType t =
        TsFwEditorReactor::dcInProgress() ? TsFwEditorReactor::dcContext() : idMap.deepCloneContext();
    TsDbDatabase* dest = idMap.destDb() ? idMap.destDb() : database();
    const bool insert = t == TsDb::kDcInsert || t == TsDb::kDcInsertCopy;

    // An insert into a drawing that is neither a document's nor one of its
    // references inserts no part.
    if (t == TsDb::kDcInsert && !insertLandsInDocument(dest))
        return Tsrn::eOk;
    // The destination's application object is known before anything lands
    // there (an incomplete one found on the way is dropped with its record).
    if (TsFwDbInfo* info = TsFwDbInfo::getDbInfo(dest))
        DbRef<TsFwAppl> appl(info->getAppl().id(), TsDb::kForRead);
    TsDbObjectId admitted;
    const bool single = singlePartMode(dest, admitted);
    if (single && admitted.isNull() && t == TsDb::kDcCopy) {
        refuseSecondPart();
        return Tsrn::eOk;
    }
    // The empty default part of an old drawing is not inserted.
    if (insert && TsFwAppl::getDatabaseVersion(TsFwEditorReactor::dcFromDb()) < TsFwVersion(2, 0, 0, 0) &&
        mFeatures.length() <= 1 && !isMaterialized())
        return Tsrn::eOk;
    if (single && t == TsDb::kDcBlock) {
        blockToEraseId() = owner ? owner->objectId() : TsDbObjectId();
        return Tsrn::eOk;
    }
    if (const TsDbObjectId done = mappedIn(idMap, objectId()); !done.isNull())
        return tsdbOpenObject(clone, done, TsDb::kForWrite);

    // The deep-clone bit stands on the part and the tool bodies cloned with it
    // while this runs, whichever way it ends.
    CloneStateGuard bits(kDeepClone);
    bits.set(*this);
    TsFwEditorReactor::dcOwner(owner);
    const TsDbObjectId myOwner = ownerId();
    // Tool bodies left behind stay what the clones refer to.
    DbRefTsMeValArray<TsFwPart> tools;
    getToolBodies(tools);
    for (int i = 0; i < tools.length(); ++i) {
        const TsDbObjectId b = tools[i].id();
        const TsDbObjectId bOwner = ownerOf(b);
        if (b.isNull() || bOwner == myOwner || !mappedIn(idMap, bOwner).isNull() || t == TsDb::kDcInsertCopy ||
            (t == TsDb::kDcXrefInsert && b.database() == database()) || !mappedIn(idMap, b).isNull())
            continue;
        TsFwEditorReactor::addPartToMap(b);
    }

    switch (t) {
    case TsDb::kDcCopy:
    case TsDb::kDcBlock:
    case TsDb::kDcObjects: {
        DbRefTsMeValArray<TsFwPart> uncloned;
        getUnclonedToolBodies(uncloned);
        std::vector<TsDbObjectId> toolClones(uncloned.length());
        for (int i = uncloned.length() - 1; i >= 0; --i) {
            TsFwPart* b = nullptr;
            if (tsdbOpenObject(b, uncloned[i].id(), TsDb::kForRead) != Tsrn::eOk)
                continue;
            bits.set(*b);
            const TsDbObjectId bOwner = b->ownerId();
            TsDbObject* into = owner;
            TsDbObject* opened = nullptr;
            if (bOwner != myOwner) {
                const TsDbObjectId mapped = mappedIn(idMap, bOwner);
                if (!mapped.isNull() && tsdbOpenObject(opened, mapped, TsDb::kForWrite) == Tsrn::eOk)
                    into = opened;
            }
            TsDbObject* bc = nullptr;
            const Tsrn::ErrorStatus es = b->TsDbBody::deepClone(into, bc, idMap, isPrimary);
            if (opened)
                opened->close();
            if (bc) {
                toolClones[static_cast<std::size_t>(i)] = bc->objectId();
                bc->close();
            }
            b->close();
            if (es != Tsrn::eOk)
                return es;
        }
        Tsrn::ErrorStatus es = TsDbBody::deepClone(owner, clone, idMap, isPrimary);
        if (es != Tsrn::eOk || clone == nullptr)
            return es;
        const TsDbObjectId cloneId = clone->objectId();
        clone->close();
        clone = nullptr;
        // Tool bodies within this drawing: source and destination managers are one.
        for (int i = uncloned.length() - 1; i >= 0; --i) {
            const TsDbObjectId bc = toolClones[static_cast<std::size_t>(i)];
            const DbRef<TsFwPart> b(uncloned[i].id(), TsDb::kForRead);
            if (!b.isOpen() || bc.isNull())
                continue;
            const DbRef<TsFwDepMgr> mgr = b->depMgr();
            b->replicatePart(bc, mgr, TsFwAppl::getParamMgr(b->database()), mgr,
                             TsFwAppl::getParamMgr(b->database()));
        }
        // A copy that cannot be made whole is refused: the clone goes with it.
        es = replicatePart(cloneId, TsFwAppl::getDepMgr(idMap.origDb() ? idMap.origDb() : database()),
                           TsFwAppl::getParamMgr(idMap.origDb() ? idMap.origDb() : database()),
                           TsFwAppl::getDepMgr(dest), TsFwAppl::getParamMgr(dest));
        if (es != Tsrn::eOk)
            return es;
        // The copy is driven by a table of its own: the translation points
        // its sections at the copy's scope, parameters and features.
        es = mTable.isNull() ? Tsrn::eOk : DbUtil::deepCloneReferencedObject(mTable.id(), owner, idMap, isPrimary);
        const Tsrn::ErrorStatus opened = tsdbOpenObject(clone, cloneId, TsDb::kForWrite);
        return es != Tsrn::eOk ? es : opened;
    }
    case TsDb::kDcExplode: {
        std::vector<TsDbEntity*> made;
        if (explode(made) != Tsrn::eOk)
            return Tsrn::eOk;
        auto* btr = TsDbBlockTableRecord::cast(owner);
        for (TsDbEntity* e : made) {
            if (btr == nullptr) {
                delete e;
                continue;
            }
            TsDbObjectId id;
            if (btr->appendTsDbEntity(id, e) != Tsrn::eOk) {
                delete e;
                continue;
            }
            idMap.assign(TsDbIdPair(id, id, true, true, false));
            if (clone == nullptr && (TsDb3dSolid::cast(e) != nullptr || TsDbBody::cast(e) != nullptr))
                clone = e;
            else
                e->close();
        }
        return Tsrn::eOk;
    }
    case TsDb::kDcInsert:
    case TsDb::kDcInsertCopy: {
        const Tsrn::ErrorStatus es = TsDbBody::deepClone(owner, clone, idMap, isPrimary);
        if (es != Tsrn::eOk || clone == nullptr)
            return es;
        markInserted(clone, dest);
        return DbUtil::deepCloneReferencedObject(mTable.id(), owner, idMap, isPrimary);
    }
    default:
        return Tsrn::eOk;
    }
}

void TsFwPart::markInserted(TsDbObject* clone, TsDbDatabase* dest)
{
    // Replicated at the insert's end (TsFwEditorReactor::otherInsert); the
    // end of the clone clears the state.
    if (auto* part = TsFwPart::cast(clone))
        part->mInInsertTransform = 1;
    TsMeWriteAccess mgr(TsFwAppl::getDepMgr(dest).id());
    if (auto* m = TsFwDepMgr::cast(mgr.object()))
        m->addLocalPart(DbRef__TsFwPart(clone->objectId()));
}

Tsrn::ErrorStatus TsFwPart::cloneAndAddToMap(const TdsName sourceName, TdsName resultName)
{
    TsDbObjectId source;
    if (tsdbGetObjectId(source, sourceName) != Tsrn::eOk)
        return Tsrn::eInvalidInput;
    TsDbObjectId result;
    const Tsrn::ErrorStatus es = cloneAndAddToMap(source, result);
    if (es == Tsrn::eOk && !result.isNull())
        return tsdbGetTdsName(resultName, result);
    if (es == Tsrn::eOk && TsFwEditorReactor::dcOwner() != nullptr)
        tdsNameClear(resultName);
    return es;
}

Tsrn::ErrorStatus TsFwPart::cloneAndAddToMap(const TsDbObjectId& source, TsDbObjectId& result)
{
    TsDbObject* owner = TsFwEditorReactor::dcOwner();
    TsDbIdMapping* map = TsFwEditorReactor::dcMap();
    if (owner == nullptr || map == nullptr)
        return Tsrn::eOk;
    const TsDb::DeepCloneType t = TsFwEditorReactor::dcContext();
    const TsDbObjectId earlier = mappedIn(*map, source);
    if (!earlier.isNull()) {
        recordObjectDeepCloned(earlier);
        result = earlier;
        if (t == TsDb::kDcInsert || t == TsDb::kDcInsertCopy) {
            // An insert keeps no second clone: the earlier one goes when the
            // command ends, if it is still there.
            processAtEndOfCommand([earlier]() {
                TsDbObject* e = nullptr;
                if (tsdbOpenObject(e, earlier, TsDb::kForWrite) == Tsrn::eOk) {
                    e->erase();
                    e->close();
                }
            });
            result = TsDbObjectId();
            return Tsrn::eOk;
        }
        if (TsFwEditorReactor::dcPrimary() == 0 || ownerOf(earlier) == owner->objectId())
            return Tsrn::eOk;
        // The earlier clone stands under another owner: the object is cloned
        // afresh under this one, and the earlier clone goes when the clone ends.
        TsFwEditorReactor::addDeepClonePair(source, earlier);
        map->del(source);
    }
    TsDbObject* x = nullptr;
    if (tsdbOpenObject(x, source, TsDb::kForRead) != Tsrn::eOk)
        return Tsrn::eInvalidInput;
    if (t == TsDb::kDcExplode && x->ownerId() == owner->objectId()) {
        x->close();
        return Tsrn::eOk;
    }
    const int primary = TsFwEditorReactor::dcPrimary() == 1 ? 1 : 0;
    TsDbObject* clone = nullptr;
    if (t == TsDb::kDcWblock) {
        TsDbObject* into = owner;
        TsDbObject* opened = nullptr;
        const TsDbObjectId mapped = mappedIn(*map, x->ownerId());
        if (!mapped.isNull() && mapped != owner->objectId() &&
            tsdbOpenObject(opened, mapped, TsDb::kForWrite) == Tsrn::eOk)
            into = opened;
        (void)x->wblockClone(into, clone, *map, primary);
        if (opened)
            opened->close();
    } else {
        (void)x->deepClone(owner, clone, *map, primary);
    }
    if (clone)
        clone->close();
    x->close();
    const TsDbObjectId made = mappedIn(*map, source);
    if (made.isNull())
        return Tsrn::eInvalidInput;
    recordObjectDeepCloned(made);
    result = made;
    return Tsrn::eOk;
}
