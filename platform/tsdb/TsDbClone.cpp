/*
 * Copies database objects inside one database or into another, in two passes that share an id
 * mapping. The first pass files a source out into memory, reads it back into a new object of the
 * same class, places that with its owner and then clones what it refers to, recording source and
 * clone in the map. The second pass, translateClones, files each clone through a translating filer
 * so that the source ids it still holds become ids of the clones. Deep clone, wblock and insert
 * differ in the owner they clone into, the pairs they put in the map beforehand and the
 * notifications around the passes.
 */
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbObjectReactor.h>
#include <tsdb/TsDbSymbolTable.h>

// Friend of TsDbObject for the clone machinery.
class TsDbObjectAccess {
public:
    static Tsrn::ErrorStatus addClone(const TsDbObject* source, TsDbObject* owner, TsDbObject* clone, TsDbDatabase* db,
                                      bool append)
    {
        return TsDbObject::addCloneToOwner(source, owner, clone, db, append);
    }
    // The source's reactors hear "copied" when the clone closes for the last time.
    static void notifyCopied(const TsDbObject* source, TsDbObject* clone) { clone->m_copiedFrom = source->objectId(); }
};

namespace {

// The table of the destination that plays the part of the source record's table.
TsDbObjectId equivalentRoot(const TsDbObjectId& srcRoot, TsDbDatabase* from, TsDbDatabase* to)
{
    // Yields a null id when either database is absent or srcRoot is none of the seven roots, so a
    // caller can tell a root from an ordinary object.
    if (from == nullptr || to == nullptr)
        return {};
    const std::pair<TsDbObjectId, TsDbObjectId> roots[] = {
        {from->blockTableId(), to->blockTableId()},         {from->layerTableId(), to->layerTableId()},
        {from->linetypeTableId(), to->linetypeTableId()},   {from->regAppTableId(), to->regAppTableId()},
        {from->dimStyleTableId(), to->dimStyleTableId()},   {from->textStyleTableId(), to->textStyleTableId()},
        {from->namedObjectsDictionaryId(), to->namedObjectsDictionaryId()},
    };
    for (const auto& [s, d] : roots)
        if (s == srcRoot)
            return d;
    return {};
}

// Maps the source's roots (tables, named-object dictionary) onto the destination's.
void seedRoots(TsDbIdMapping& idMap, TsDbDatabase* from, TsDbDatabase* to)
{
    // Within a single database the roots stand for themselves, so nothing needs mapping.
    if (from == nullptr || to == nullptr || from == to)
        return;
    for (TsDbObjectId src : {from->blockTableId(), from->layerTableId(), from->linetypeTableId(), from->regAppTableId(),
                             from->dimStyleTableId(), from->textStyleTableId(), from->namedObjectsDictionaryId()}) {
        TsDbIdPair p(src, TsDbObjectId(), false);
        // A pair that is already there wins, which makes it harmless to seed the same map twice.
        // The new pairs are marked as not cloned, so translation passes over them and an abort
        // does not erase the destination's tables.
        if (!idMap.compute(p))
            idMap.assign(TsDbIdPair(src, equivalentRoot(src, from, to), false, false, true));
    }
}

// The kind picks the filer that collects the references to follow, and which virtual method the
// objects reached through them are cloned with.
enum class CloneKind { Deep, Wblock };

Tsrn::ErrorStatus cloneObject(const TsDbObject* self, CloneKind kind, TsDbObject* owner, TsDbDatabase* destDb,
                              TsDbObject*& clone, TsDbIdMapping& idMap, int isPrimary);

// Work put off when the nesting gets too deep. It keeps ids instead of pointers, and both objects
// are looked up again when their turn comes.
struct PendingFollow {
    TsDbObjectId source, clone;
    std::vector<TsDbObjectId> ids;
    CloneKind kind;
};
// Bounds the recursion on long ownership or pointer chains. In a chain of 250 objects the first
// 200 enter at depths 0 to 199 and go on directly; the 201st enters at depth 200 and is queued,
// and the outermost call finishes the remaining 49 from there.
constexpr int kMaxCloneDepth = 200;
// Number of followReferences calls now on the stack. Zero on entry to cloneObject marks the
// outermost call, the one that works off and clears the list.
int g_cloneDepth = 0;
std::vector<PendingFollow> g_pendingFollows;

// Clones what the source refers to and the clone has to take along: owned objects,
// and for wblock the objects of hard pointers (symbol table records of the same name
// in the destination stand for their source records).
Tsrn::ErrorStatus followReferences(const TsDbObject* self, CloneKind kind, TsDbObject* clone,
                                   const std::vector<TsDbObjectId>& ids, TsDbIdMapping& idMap)
{
    // The clone must have been added to its database before this call, as the destination is taken
    // from it.
    TsDbDatabase* destDb = clone->database();
    for (const TsDbObjectId& id : ids) {
        if (id.isNull() || id.isErased() || id == self->objectId())
            continue;
        TsDbIdPair pair(id, TsDbObjectId(), false);
        // An object reached twice, or through a cycle, is cloned once: cloneObject records its
        // pair before it follows references, so the way back ends here.
        if (idMap.compute(pair))
            continue;
        TsDbObject* src = tsdbObjectOf(id);
        if (src == nullptr)
            continue;
        // Ownership is read from the object itself, not from the kind of reference. An owned
        // object goes under the clone; for others a place in the destination has to be found.
        bool owned = src->ownerId() == self->objectId();
        if (!owned && id.database() == destDb)
            continue; // a pointer within the destination stays as it is
        TsDbObject* subOwner = nullptr;
        bool ownerIsClone = false;
        if (owned) {
            subOwner = clone;
            ownerIsClone = true;
        } else {
            // The new object belongs where its source's owner was mapped to, for instance the
            // destination's layer table for a layer, thanks to the seeded roots. When the owner
            // has no counterpart, subOwner is null and the object is cloned without an owner.
            TsDbObjectId mappedOwner = idMap.lookup(src->ownerId());
            subOwner = tsdbObjectOf(mappedOwner);
            ownerIsClone = idMap.isClonedValue(mappedOwner);
            // A record with the same name in the destination stands for it.
            if (auto* rec = TsDbSymbolTableRecord::cast(src); rec != nullptr && subOwner != nullptr) {
                if (auto* table = TsDbSymbolTable::cast(subOwner)) {
                    TsDbObjectId existing;
                    if (table->getAt(rec->getName(), existing) == Tsrn::eOk) {
                        // Mapping the source record to the existing one is enough: translation
                        // later points the clones at it. If the destination has a layer "Walls", a
                        // cloned line on the source's "Walls" ends up on that layer, which keeps
                        // its own settings.
                        idMap.assign(TsDbIdPair(id, existing, false, false, true));
                        continue;
                    }
                }
            }
        }
        // A container of the destination that is not a clone itself is opened to take
        // the new object (unless the operation has it open already).
        bool openedHere = false;
        // The flag remembers who opened the container, so that the close below does not take it
        // away from an operation that is still using it.
        if (subOwner != nullptr && !subOwner->isWriteEnabled()) {
            TsDbObject* o = nullptr;
            if (tsdbOpenObject(o, subOwner->objectId(), TsDb::kForWrite) != Tsrn::eOk)
                return Tsrn::eWasOpenForRead;
            openedHere = true;
        }
        // The object's class clones itself, so that what its override takes along (or
        // leaves out) goes the same way whether it was asked for or came with its owner.
        TsDbObject* sub = nullptr;
        Tsrn::ErrorStatus es;
        {
            // The source is held open just for the clone call, hence the inner block.
            TsDbInternalOpen open(src);
            // An object that comes along under a cloned owner is not primary; one placed in a
            // container that was there before, or without an owner, is.
            const int isPrimary = ownerIsClone ? 0 : 1;
            // Without an owner the destination database is passed in its place; wblockClone
            // accepts either and finds the target database from it.
            if (kind == CloneKind::Wblock)
                es = src->wblockClone(subOwner != nullptr ? static_cast<TsRxObject*>(subOwner) : destDb, sub, idMap,
                                      isPrimary);
            else
                es = src->deepClone(subOwner, sub, idMap, isPrimary);
        }
        if (openedHere)
            subOwner->close();
        if (es != Tsrn::eOk)
            return es;
        if (sub != nullptr)
            sub->close();
    }
    return Tsrn::eOk;
}

// Makes the clone, or finds the one made earlier, and hands it back open, so the caller has to
// close it. The pair goes into the map between placing the clone and following its references;
// both the cycle check and the clean-up after a failure depend on that order.
Tsrn::ErrorStatus cloneObject(const TsDbObject* self, CloneKind kind, TsDbObject* owner, TsDbDatabase* destDb,
                              TsDbObject*& clone, TsDbIdMapping& idMap, int isPrimary)
{
    clone = nullptr;
    TsDbIdPair pair(self->objectId(), TsDbObjectId(), false);
    // The same object asked for again gives its mapped counterpart, opened for writing. If that
    // cannot be opened, the result is still eOk with a null clone, so callers must test the
    // pointer.
    if (idMap.compute(pair) && !pair.value().isNull()) {
        TsDbObject* existing = nullptr;
        if (tsdbOpenObject(existing, pair.value(), TsDb::kForWrite) == Tsrn::eOk)
            clone = existing;
        return Tsrn::eOk;
    }
    const TsRxClass* cls = self->isA();
    // The new object has the exact class of the source. A class that cannot create instances, or
    // creates something other than a database object, ends in eNotApplicable.
    TsDbObject* c = cls != nullptr ? TsDbObject::cast(cls->create()) : nullptr;
    if (c == nullptr)
        return Tsrn::eNotApplicable;
    // Falls back on the owner's database first, then on the source's own.
    if (destDb == nullptr)
        destDb = owner != nullptr ? owner->database() : self->database();
    // The filer serves twice: it carries the source's data over to the new object, and while the
    // source writes, it gathers the ids that have to be followed for this kind of clone.
    TsDbDeepCloneFiler filer(kind == CloneKind::Wblock ? TsDb::kWblockCloneFiler : TsDb::kDeepCloneFiler,
                             self->database());
    Tsrn::ErrorStatus es;
    {
        TsDbInternalOpen open(self);
        es = self->dwgOutFields(&filer);
    }
    if (es == Tsrn::eOk) {
        // Back to the start, so the new object reads what the source has just written.
        filer.seek(0);
        es = c->dwgInFields(&filer);
    }
    if (es != Tsrn::eOk) {
        // The object has not been handed to a database yet, so it is deleted directly.
        delete c;
        return es;
    }
    // An owner that is itself a clone has read its source's contents and so refers to this object
    // by the source id already. Translation turns that into the clone's id; appending as well
    // would list the object twice.
    bool append = owner != nullptr && !idMap.isClonedValue(owner->objectId());
    es = TsDbObjectAccess::addClone(self, owner, c, destDb, append);
    if (es != Tsrn::eOk) {
        delete c;
        return es;
    }
    idMap.assign(TsDbIdPair(self->objectId(), c->objectId(), true, isPrimary != 0, !append));
    TsDbObjectAccess::notifyCopied(self, c);
    clone = c;
    // What the object owns is cloned before this call returns, depth first, as long as the
    // stack allows; deeper chains wait in a list that the outermost call works off.
    const bool outermost = g_cloneDepth == 0;
    // The counter is raised around the call and lowered after it whatever the result, so a failed
    // clone leaves it balanced for the next one.
    if (g_cloneDepth < kMaxCloneDepth) {
        ++g_cloneDepth;
        es = followReferences(self, kind, c, filer.idsToFollow(), idMap);
        --g_cloneDepth;
    } else {
        // The ids are copied into the entry because the filer goes away when this call returns.
        g_pendingFollows.push_back({self->objectId(), c->objectId(), filer.idsToFollow(), kind});
    }
    // Takes the newest entry first. Working one off can queue others, so the loop runs until the
    // list is empty or a step fails.
    while (outermost && es == Tsrn::eOk && !g_pendingFollows.empty()) {
        PendingFollow next = std::move(g_pendingFollows.back());
        g_pendingFollows.pop_back();
        TsDbObject* src = tsdbObjectOf(next.source);
        TsDbObject* dst = tsdbObjectOf(next.clone);
        if (src == nullptr || dst == nullptr)
            continue;
        // Keeps the depth above zero during the queued work. Otherwise the clone calls nested in
        // it would take themselves for the outermost and work off and clear the list from inside
        // this loop.
        ++g_cloneDepth;
        es = followReferences(src, next.kind, dst, next.ids, idMap);
        --g_cloneDepth;
    }
    // After a failure entries may be left over; they must not leak into the next clone operation.
    if (outermost)
        g_pendingFollows.clear();
    return es;
}

} // namespace

// Puts a clone into its database, and into its owner's contents when appendToOwner is set. Blocks,
// symbol tables and dictionaries take the object through their own add methods; other combinations
// fall through to a plain add that just records the owner id.
Tsrn::ErrorStatus TsDbObject::addCloneToOwner(const TsDbObject* source, TsDbObject* owner, TsDbObject* clone,
                                              TsDbDatabase* db, bool appendToOwner)
{
    if (db == nullptr)
        return Tsrn::eNoDatabase;
    if (owner != nullptr && appendToOwner) {
        // The entity class is looked up by name at run time; while it is not registered, the test
        // fails and the clone goes on to the cases below.
        if (auto* btr = TsDbBlockTableRecord::cast(owner);
            btr != nullptr && tsrxClassByName("TsDbEntity") != nullptr && clone->isKindOf(tsrxClassByName("TsDbEntity"))) {
            TsDbObjectId id;
            return btr->appendEntityObject(id, clone);
        }
        if (auto* table = TsDbSymbolTable::cast(owner); table != nullptr && TsDbSymbolTableRecord::cast(clone) != nullptr)
            return table->add(static_cast<TsDbSymbolTableRecord*>(clone));
        if (auto* dict = TsDbDictionary::cast(owner)) {
            std::string name;
            // A dictionary entry needs a name, which the object does not know itself. It is taken
            // from the dictionary that owns the source; if that has none for it, the clone is
            // added without an entry.
            auto* srcDict = TsDbDictionary::cast(tsdbObjectOf(source->ownerId()));
            TsDbInternalOpen open(srcDict);
            if (srcDict != nullptr && srcDict->nameAt(source->objectId(), name) == Tsrn::eOk) {
                TsDbObjectId id;
                if (dict->has(name.c_str()))
                    name += "_" + clone->getDbHandle().toString();
                return dict->setAt(name.c_str(), clone, id);
            }
        }
    }
    TsDbObjectId id;
    Tsrn::ErrorStatus es = db->addTsDbObject(id, clone);
    if (es != Tsrn::eOk)
        return es;
    // Sets the owner id directly and leaves the owner's contents untouched, as a cloned owner
    // needs.
    clone->m_ownerId = owner != nullptr ? owner->objectId() : TsDbObjectId();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbObject::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                        int isPrimary) const
{
    // An owner decides the destination. Without one it is the map's destination, and failing that
    // the object's own database, which makes a copy beside the source.
    TsDbDatabase* dest = owner != nullptr ? owner->database() : (idMap.destDb() ? idMap.destDb() : database());
    return cloneObject(this, CloneKind::Deep, owner, dest, clone, idMap, isPrimary);
}

Tsrn::ErrorStatus TsDbObject::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                          int isPrimary) const
{
    // The owner may be a container or a whole database. Given a database, ownerObj stays null and
    // the clone is added there without an owner.
    TsDbObject* ownerObj = TsDbObject::cast(owner);
    TsDbDatabase* dest = TsDbDatabase::cast(owner);
    if (dest == nullptr)
        dest = ownerObj != nullptr ? ownerObj->database() : idMap.destDb();
    // Unlike deepClone there is no falling back on the source's own database.
    if (dest == nullptr)
        return Tsrn::eNoDatabase;
    return cloneObject(this, CloneKind::Wblock, ownerObj, dest, clone, idMap, isPrimary);
}

// ---- database operations --------------------------------------------------------------

namespace {

// Erases the clones recorded in the map. Clones must be closed by then, since they are opened for
// writing here; one that cannot be opened is passed over.
void abortClones(TsDbIdMapping& idMap)
{
    for (const TsDbIdPair& p : idMap.pairs()) {
        // Pairs not marked as cloned point to objects the destination had before, such as its
        // tables or records matched by name, and those have to survive.
        if (!p.isCloned() || p.value().isNull())
            continue;
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, p.value(), TsDb::kForWrite) == Tsrn::eOk) {
            o->erase();
            o->close();
        }
    }
}

} // namespace

// One batch of a clone: the objects cloned into the owner, no notification, no
// translation. A failure erases the clones made so far and tells the reactors.
Tsrn::ErrorStatus tsdbCloneBatch(TsDbDatabase* self, bool wblock, const std::vector<TsDbObjectId>& ids,
                                 const TsDbObjectId& ownerId, TsDbIdMapping& idMap)
{
    TsDbDatabase* dest = ownerId.database();
    if (dest == nullptr)
        return Tsrn::eNullObjectId;
    // Set before the first clone, because wblockClone takes the destination from the map when it
    // gets no owner.
    idMap.setOrigDb(self);
    idMap.setDestDb(dest);
    if (wblock)
        seedRoots(idMap, self, dest);
    TsDbObject* owner = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(owner, ownerId, TsDb::kForWrite);
    if (es == Tsrn::eOk) {
        for (const TsDbObjectId& id : ids) {
            // The ids must all come from the database being cloned from. The first foreign one
            // stops the batch, and the clones made before it are erased below.
            if (id.database() != self) {
                es = Tsrn::eWrongDatabase;
                break;
            }
            TsDbObject* obj = nullptr;
            es = tsdbOpenObject(obj, id, TsDb::kForRead);
            if (es != Tsrn::eOk)
                break;
            TsDbObject* clone = nullptr;
            // Objects asked for by the caller are primary. One that an earlier object already
            // brought along is found in the map and not cloned again.
            es = wblock ? obj->wblockClone(owner, clone, idMap, 1) : obj->deepClone(owner, clone, idMap, 1);
            // A clone can come back together with an error, when following its references failed.
            // It is closed before the result is looked at, so that the abort can open and erase
            // it.
            if (clone != nullptr)
                clone->close();
            obj->close();
            if (es != Tsrn::eOk)
                break;
        }
        owner->close();
    }
    if (es != Tsrn::eOk) {
        abortClones(idMap);
        for (TsDbCloneReactor* r : tsdbCloneReactors())
            r->abortDeepClone(idMap);
    }
    return es;
}

void tsdbNotifyBeginDeepClone(TsDbDatabase* dest, TsDbIdMapping& idMap)
{
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->beginDeepClone(dest, idMap);
}

// Runs both passes, or with deferXlation just the first. In that case the clones still hold source
// ids, and the caller has to run translateClones on the destination with the same map;
// endDeepClone is sent from there.
Tsrn::ErrorStatus TsDbDatabase::deepCloneObjects(const std::vector<TsDbObjectId>& ids, const TsDbObjectId& ownerId,
                                                 TsDbIdMapping& idMap, bool deferXlation)
{
    TsDbDatabase* dest = ownerId.database();
    if (dest == nullptr)
        return Tsrn::eNullObjectId;
    idMap.setOrigDb(this);
    idMap.setDestDb(dest);
    tsdbNotifyBeginDeepClone(dest, idMap);
    Tsrn::ErrorStatus es = tsdbCloneBatch(this, false, ids, ownerId, idMap);
    if (es != Tsrn::eOk || deferXlation)
        return es;
    return dest->translateClones(idMap);
}

Tsrn::ErrorStatus TsDbDatabase::wblockCloneObjects(const std::vector<TsDbObjectId>& ids, const TsDbObjectId& ownerId,
                                                   TsDbIdMapping& idMap, TsDb::DuplicateRecordCloning drc,
                                                   bool deferXlation)
{
    TsDbDatabase* dest = ownerId.database();
    if (dest == nullptr)
        return Tsrn::eNullObjectId;
    idMap.setDuplicateRecordCloning(drc);
    idMap.setOrigDb(this);
    idMap.setDestDb(dest);
    // A map in the plain copy context is switched to the wblock-objects one. Any other context set
    // by the caller stays, and then beginWblockObjects and endWblock are not sent.
    if (idMap.deepCloneContext() == TsDb::kDcCopy)
        idMap.setDeepCloneContext(TsDb::kDcWblkObjects);
    const bool objectsCopy = idMap.deepCloneContext() == TsDb::kDcWblkObjects;
    tsdbNotifyBeginDeepClone(dest, idMap);
    if (objectsCopy)
        for (TsDbCloneReactor* r : tsdbCloneReactors())
            r->beginWblockObjects(this, idMap);
    Tsrn::ErrorStatus es = tsdbCloneBatch(this, true, ids, ownerId, idMap);
    if (es != Tsrn::eOk || deferXlation)
        return es;
    es = dest->translateClones(idMap);
    if (es == Tsrn::eOk && objectsCopy)
        for (TsDbCloneReactor* r : tsdbCloneReactors())
            r->endWblock(dest);
    return es;
}

namespace {

// Extended-data handles (group code 1005) of a clone name the clones of the
// objects they named, as the clone's references do; a handle of an object
// that was not cloned stays as it is.
void translateXDataHandles(TsDbObject* clone, TsDbIdMapping& idMap)
{
    TsDbDatabase* from = idMap.origDb();
    if (from == nullptr)
        return;
    // Handles in extended data are text, so they are matched here one by one. If source object 2A
    // has the clone 1F3, an item "2A" becomes "1F3". Records matched by name count too, since
    // their pairs are in the map as well.
    for (const std::string& app : clone->xDataApps()) {
        ResBufList list = clone->xData(app.c_str());
        bool changed = false;
        for (TsResBufItem& item : list.items()) {
            if (item.code != 1005 || !item.isString())
                continue;
            const TsDbHandle handle = TsDbHandle::fromString(item.asString().c_str());
            TsDbObjectId source;
            // A null handle, or one that names nothing in the source database, is kept as it is.
            if (handle == TsDbHandle() || from->getTsDbObjectId(source, false, handle) != Tsrn::eOk)
                continue;
            TsDbIdPair pair(source, TsDbObjectId(), false);
            if (!idMap.compute(pair) || pair.value().isNull() || pair.value() == source)
                continue;
            item.value = pair.value().handle().toString();
            changed = true;
        }
        // The clone carries the section already: its application is the
        // destination's too.
        TsDbDatabase* to = clone->database();
        // Written back just when something changed, and when the application is registered in the
        // destination or can be registered now.
        if (changed && to != nullptr && (!to->regAppId(app.c_str()).isNull() || to->registerApp(app.c_str())))
            clone->setXData(list);
    }
}

} // namespace

// Second pass, called on the destination. It goes by the map alone, so the map must be the one the
// clones were made with and may cover several batches.
Tsrn::ErrorStatus TsDbDatabase::translateClones(TsDbIdMapping& idMap)
{
    Tsrn::ErrorStatus status = Tsrn::eOk;
    // Every reactor is asked, even after one has set an error; the value left in status at the end
    // decides. Anything but eOk calls the operation off and erases the clones.
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->beginDeepCloneXlation(idMap, &status);
    if (status != Tsrn::eOk) {
        abortClones(idMap);
        for (TsDbCloneReactor* r : tsdbCloneReactors())
            r->abortDeepClone(idMap);
        return status;
    }
    for (const TsDbIdPair& p : idMap.pairs()) {
        if (!p.isCloned() || p.value().isNull())
            continue;
        TsDbObject* clone = nullptr;
        if (tsdbOpenObject(clone, p.value(), TsDb::kForWrite, true) != Tsrn::eOk)
            continue;
        // The clone writes itself out and reads itself back, and on the way the filer replaces ids
        // by means of the map.
        TsDbIdXlateFiler filer(idMap);
        Tsrn::ErrorStatus es = clone->dwgOutFields(&filer);
        if (es == Tsrn::eOk) {
            filer.seek(0);
            TsDbObjectId owner = clone->ownerId();
            es = clone->dwgInFields(&filer);
            // The clone's owner was settled when it was placed; keep it.
            if (clone->ownerId().isNull() && !owner.isNull())
                clone->setOwnerId(owner);
            if (es == Tsrn::eOk)
                translateXDataHandles(clone, idMap);
        }
        // Closed before the result is tested, because abortClones has to open this clone too.
        clone->close();
        if (es != Tsrn::eOk) {
            abortClones(idMap);
            for (TsDbCloneReactor* r : tsdbCloneReactors())
                r->abortDeepClone(idMap);
            return es;
        }
        TsDbIdPair done = p;
        done.setIsOwnerXlated(true);
        idMap.assign(done);
    }
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->endDeepClone(idMap);
    return Tsrn::eOk;
}

namespace {

// Clones the entities of a block of the source into a block of the destination.
Tsrn::ErrorStatus cloneBlockContents(TsDbDatabase* from, const TsDbObjectId& srcBlock, TsDbDatabase* to,
                                     const TsDbObjectId& destBlock, TsDbIdMapping& idMap)
{
    auto* btr = TsDbBlockTableRecord::cast(tsdbObjectOf(srcBlock));
    if (btr == nullptr)
        return Tsrn::eInvalidInput;
    // The block counts as already translated into the destination block, so references from the
    // entities to their own block lead to the new one and the block itself is not cloned.
    idMap.assign(TsDbIdPair(srcBlock, destBlock, false, false, true));
    // The batch seeds the roots as well, but doing it here lets the reactors of beginDeepClone see
    // them in the map.
    seedRoots(idMap, from, to);
    tsdbNotifyBeginDeepClone(to, idMap);
    return tsdbCloneBatch(from, true, btr->entityIds(), destBlock, idMap);
}

// Clones the model space of source into destBlock of self and announces the end of the
// insert, or its abort (erasing destBlock first when the insert made it).
Tsrn::ErrorStatus insertInto(TsDbDatabase* self, TsDbDatabase* source, const TsDbObjectId& destBlock,
                             bool eraseBlockOnFailure)
{
    TsDbIdMapping idMap(source, self, TsDb::kDcInsert);
    Tsrn::ErrorStatus es = cloneBlockContents(source, source->modelSpaceId(), self, destBlock, idMap);
    if (es == Tsrn::eOk)
        es = self->translateClones(idMap);
    if (es != Tsrn::eOk) {
        TsDbObject* o = nullptr;
        // A failed batch or translation has erased its clones by now; what is left is the block
        // made for the insert. A model space as target belongs to the database and stays.
        if (eraseBlockOnFailure && tsdbOpenObject(o, destBlock, TsDb::kForWrite) == Tsrn::eOk) {
            o->erase();
            o->close();
        }
        for (TsDbCloneReactor* r : tsdbCloneReactors())
            r->abortInsert(self);
        return es;
    }
    // All reactors get otherInsert before the first one gets endInsert, so the map can be used
    // until the insert is declared over.
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->otherInsert(self, idMap, source);
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->endInsert(self);
    return Tsrn::eOk;
}

} // namespace

Tsrn::ErrorStatus TsDbDatabase::insert(TsDbObjectId& blockId, const char* blockName, TsDbDatabase* source, bool)
{
    // The id is null unless the whole insert succeeds. The checks that follow come before
    // beginInsert, so a call refused by them is not announced at all.
    blockId.setNull();
    if (source == nullptr || source == this)
        return Tsrn::eInvalidInput;
    if (!TsDbSymbolTableRecord::isValidName(blockName))
        return Tsrn::eInvalidSymbolTableName;
    if (!this->blockId(blockName).isNull())
        return Tsrn::eDuplicateRecordName;
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->beginInsert(this, blockName, source);
    TsDbBlockTable* table = nullptr;
    Tsrn::ErrorStatus es = getBlockTable(table, TsDb::kForWrite);
    if (es != Tsrn::eOk)
        return es;
    auto* btr = new TsDbBlockTableRecord;
    btr->setName(blockName);
    TsDbObjectId newBlock;
    es = table->add(newBlock, btr);
    table->close();
    if (es != Tsrn::eOk) {
        // The table did not take the record, so it is still owned here.
        delete btr;
        for (TsDbCloneReactor* r : tsdbCloneReactors())
            r->abortInsert(this);
        return es;
    }
    // Closed so that the clone batch can open the new block for writing as the owner.
    btr->close();
    es = insertInto(this, source, newBlock, true);
    if (es == Tsrn::eOk)
        blockId = newBlock;
    return es;
}

Tsrn::ErrorStatus TsDbDatabase::insert(TsDbDatabase* source, bool)
{
    if (source == nullptr || source == this)
        return Tsrn::eInvalidInput;
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->beginInsert(this, "", source);
    return insertInto(this, source, modelSpaceId(), false);
}

namespace {

// Announces a wblock of self and makes the database it writes into.
TsDbDatabase* startWblock(TsDbDatabase* self)
{
    // The source is announced before the new database exists. The caller holds the returned
    // database until finishWblock either passes it on or deletes it.
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->wblockNotice(self);
    auto* out = new TsDbDatabase(true);
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->beginWblock(out, self);
    return out;
}

// Translates the clones of a wblock and announces its end; on failure announces the
// abort and deletes out. output receives out on success only.
Tsrn::ErrorStatus finishWblock(TsDbDatabase* self, TsDbDatabase* out, TsDbIdMapping& idMap, Tsrn::ErrorStatus es,
                               TsDbDatabase*& output)
{
    idMap.setDeepCloneContext(TsDb::kDcWblock);
    if (es == Tsrn::eOk)
        es = out->translateClones(idMap);
    if (es != Tsrn::eOk) {
        // Reactors hear of the abort while the database still exists; it is deleted straight
        // after.
        for (TsDbCloneReactor* r : tsdbCloneReactors())
            r->abortWblock(out);
        delete out;
        return es;
    }
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->otherWblock(out, idMap, self);
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->endWblock(out);
    // The receiver starts with no undo steps from the cloning and with a database that does not
    // count as modified.
    out->clearUndo();
    out->setDbModified(false);
    output = out;
    return Tsrn::eOk;
}

} // namespace

Tsrn::ErrorStatus TsDbDatabase::wblock(TsDbDatabase*& output)
{
    output = nullptr;
    TsDbDatabase* out = startWblock(this);
    TsDbIdMapping idMap(this, out, TsDb::kDcWblock);
    // The two layouts are mapped by hand first. The block table loop below then finds them in the
    // map and skips them, and their entities are cloned in a step of their own at the end.
    idMap.assign(TsDbIdPair(modelSpaceId(), out->modelSpaceId(), false, false, true));
    idMap.assign(TsDbIdPair(paperSpaceId(), out->paperSpaceId(), false, false, true));
    seedRoots(idMap, this, out);
    tsdbNotifyBeginDeepClone(out, idMap);
    Tsrn::ErrorStatus es = Tsrn::eOk;
    // Every record of every table (same-named records of the new database stand for
    // theirs), every named object, then the entities of both layouts.
    const std::pair<TsDbObjectId, TsDbObjectId> tables[] = {
        {linetypeTableId(), out->linetypeTableId()}, {layerTableId(), out->layerTableId()},
        {textStyleTableId(), out->textStyleTableId()}, {dimStyleTableId(), out->dimStyleTableId()},
        {regAppTableId(), out->regAppTableId()}, {blockTableId(), out->blockTableId()}};
    for (const auto& [src, dst] : tables) {
        auto* table = TsDbSymbolTable::cast(tsdbObjectOf(src));
        auto* destTable = TsDbSymbolTable::cast(tsdbObjectOf(dst));
        if (table == nullptr || destTable == nullptr)
            continue;
        // Records that need a clone are collected per table and cloned in one batch. If both
        // databases have a layer "0" and just the source has "Walls", the first is mapped and
        // "Walls" alone goes into the batch.
        std::vector<TsDbObjectId> fresh;
        for (const TsDbObjectId& rid : table->recordIds()) {
            auto* rec = TsDbSymbolTableRecord::cast(tsdbObjectOf(rid));
            if (rec == nullptr)
                continue; // not a record: a damaged table does not take it along
            TsDbObjectId existing;
            TsDbIdPair pair(rid, TsDbObjectId(), false);
            // Already settled, either as a layout or because an earlier batch brought it along
            // through a reference.
            if (idMap.compute(pair))
                continue;
            if (destTable->getAt(rec->getName(), existing) == Tsrn::eOk)
                idMap.assign(TsDbIdPair(rid, existing, false, false, true));
            else
                fresh.push_back(rid);
        }
        // After a failure no further batch starts; the remaining rounds merely fill the map.
        if (es == Tsrn::eOk && !fresh.empty())
            es = tsdbCloneBatch(this, true, fresh, dst, idMap);
    }
    if (es == Tsrn::eOk) {
        auto* nod = TsDbDictionary::cast(tsdbObjectOf(namedObjectsDictionaryId()));
        std::vector<TsDbObjectId> entries;
        for (const auto& e : nod != nullptr ? nod->entries() : std::vector<std::pair<std::string, TsDbObjectId>>())
            entries.push_back(e.second);
        if (!entries.empty())
            es = tsdbCloneBatch(this, true, entries, out->namedObjectsDictionaryId(), idMap);
    }
    for (TsDbObjectId space : {modelSpaceId(), paperSpaceId()}) {
        auto* btr = TsDbBlockTableRecord::cast(tsdbObjectOf(space));
        // The lookup gives the matching layout of the new database from the pairs assigned at the
        // start. Empty layouts are left out.
        if (es == Tsrn::eOk && btr != nullptr && btr->hasEntities())
            es = tsdbCloneBatch(this, true, btr->entityIds(), idMap.lookup(space), idMap);
    }
    es = finishWblock(this, out, idMap, es, output);
    // On failure the new database has been deleted, so nothing below may touch it.
    if (es != Tsrn::eOk)
        return es;
    // Header variables that name records follow their records.
    auto mapped = [&](const TsDbObjectId& id, const TsDbObjectId& fallback) {
        // A setting whose record has no counterpart keeps the value the new database came with.
        TsDbObjectId m = idMap.lookup(id);
        return m.isNull() ? fallback : m;
    };
    out->setClayer(mapped(clayer(), out->clayer()));
    out->setCeltype(mapped(celtype(), out->celtype()));
    out->setTextstyle(mapped(textstyle(), out->textstyle()));
    out->setDimstyle(mapped(dimstyle(), out->dimstyle()));
    out->setCecolor(cecolor());
    out->setLtscale(ltscale());
    out->setMeasurement(measurement());
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDatabase::wblock(TsDbDatabase*& output, const std::vector<TsDbObjectId>& ids)
{
    output = nullptr;
    TsDbDatabase* out = startWblock(this);
    TsDbIdMapping idMap(this, out, TsDb::kDcWblock);
    seedRoots(idMap, this, out);
    tsdbNotifyBeginDeepClone(out, idMap);
    // The listed objects go straight into the new model space, and what they point to follows
    // through their references.
    Tsrn::ErrorStatus es = tsdbCloneBatch(this, true, ids, out->modelSpaceId(), idMap);
    return finishWblock(this, out, idMap, es, output);
}

Tsrn::ErrorStatus TsDbDatabase::wblock(TsDbDatabase*& output, const TsDbObjectId& blockId)
{
    output = nullptr;
    auto* btr = TsDbBlockTableRecord::cast(tsdbObjectOf(blockId));
    // Checked before startWblock, so a wrong block neither notifies reactors nor creates a
    // database.
    if (btr == nullptr || blockId.database() != this)
        return Tsrn::eInvalidInput;
    TsDbDatabase* out = startWblock(this);
    TsDbIdMapping idMap(this, out, TsDb::kDcWblock);
    Tsrn::ErrorStatus es = cloneBlockContents(this, blockId, out, out->modelSpaceId(), idMap);
    return finishWblock(this, out, idMap, es, output);
}
