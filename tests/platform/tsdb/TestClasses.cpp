/*
 * Implements the database classes the tests work with, and the helpers that put such objects into
 * a drawing. Each class files its base class first and then its own fields, and it reads them in
 * the order it wrote them; no field is named in the data, so a change to one list needs the same
 * change in the other. TestRecord also counts erase and close calls and can be told through static
 * switches to disturb a read, while TestSelfCloningRecord marks its clones. The helpers open a
 * container for writing, hand over the object, close both and return its id, or a null id if the
 * container could not be opened.
 */
#include "TestClasses.h"
#include <filesystem>
#include <unistd.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>

TSRX_DXF_DEFINE_MEMBERS(TestRecord, TsDbObject, TsDb::kDHL_CURRENT, 0, 0, "TESTRECORD", "TsDbTests");
TSRX_DXF_DEFINE_MEMBERS(TestSelfCloningRecord, TsDbObject, TsDb::kDHL_CURRENT, 0, 0, "TESTSELFCLONING", "TsDbTests");
TSRX_DXF_DEFINE_MEMBERS(TestMarker, TsDbEntity, TsDb::kDHL_CURRENT, 0, 0, "TESTMARKER", "TsDbTests");

Tsrn::ErrorStatus TestRecord::dwgOutFields(TsDbDwgFiler* f) const
{
    Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(f);
    if (es != Tsrn::eOk)
        return es;
    f->writeInt32(value);
    f->writeDouble(real);
    f->writeString(name);
    f->writePoint3d(point);
    // The three references are all plain ids in memory. Their kind, hard pointer, soft pointer or
    // hard ownership, exists only in the choice of the write call, and dwgInFields must choose the
    // matching read.
    f->writeHardPointerId(hardRef);
    f->writeSoftPointerId(softRef);
    f->writeHardOwnershipId(child);
    return f->filerStatus();
}

Tsrn::ErrorStatus TestRecord::dwgInFields(TsDbDwgFiler* f)
{
    // Leaves before anything is read, setting the filer's status as well as the return value.
    // Other filers read as usual, so the switch does not disturb copies made through them.
    if (s_askForProxy && f->filerType() == TsDb::kFileFiler) {
        f->setFilerStatus(Tsrn::eMakeMeProxy);
        return Tsrn::eMakeMeProxy;
    }
    Tsrn::ErrorStatus es = TsDbObject::dwgInFields(f);
    if (es != Tsrn::eOk)
        return es;
    // The read calls take ids typed by kind while the members are plain ids, so the values pass
    // through locals.
    TsDbHardPointerId h;
    TsDbSoftPointerId s;
    TsDbHardOwnershipId c;
    f->readInt32(&value);
    f->readDouble(&real);
    f->readString(&name);
    f->readPoint3d(&point);
    f->readHardPointerId(&h);
    f->readSoftPointerId(&s);
    f->readHardOwnershipId(&c);
    hardRef = h;
    softRef = s;
    child = c;
    // Runs after the ids are assigned, so the callback sees the record with its fields filled in.
    if (s_onFileRead && f->filerType() == TsDb::kFileFiler)
        s_onFileRead(this);
    return f->filerStatus();
}

// Both switches are static and act on every TestRecord read from a file, so a test that sets one
// has to reset it.
bool TestRecord::s_askForProxy = false;
std::function<void(TestRecord*)> TestRecord::s_onFileRead;

Tsrn::ErrorStatus TestRecord::subClose()
{
    if (isReallyClosing())
        ++reallyClosingSeen;
    return TsDbObject::subClose();
}

Tsrn::ErrorStatus TestRecord::subErase(bool erasing)
{
    // Counted and noted before the veto, so a refused erase leaves its trace too.
    ++subEraseCalls;
    lastSubEraseUndoing = isUndoing();
    // The veto applies to a plain erase. Restoring an erased record and undo pass through, as a
    // refusal there would keep undo from bringing back the earlier state.
    if (vetoErase && erasing && !isUndoing())
        return Tsrn::eVetoed;
    return TsDbObject::subErase(erasing);
}

Tsrn::ErrorStatus TestMarker::transformBy(const TsGeMatrix3d& xform)
{
    assertWriteEnabled();
    position.transformBy(xform);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TestMarker::dwgOutFields(TsDbDwgFiler* f) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(f);
    if (es != Tsrn::eOk)
        return es;
    f->writePoint3d(position);
    f->writeInt32(tag);
    f->writeHardPointerId(target);
    return f->filerStatus();
}

Tsrn::ErrorStatus TestMarker::dwgInFields(TsDbDwgFiler* f)
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(f);
    if (es != Tsrn::eOk)
        return es;
    TsDbHardPointerId t;
    f->readPoint3d(&position);
    f->readInt32(&tag);
    f->readHardPointerId(&t);
    target = t;
    return f->filerStatus();
}

TsDbObjectId addNamed(TsDbDatabase* db, const char* name, TsDbObject* obj)
{
    TsDbDictionary* nod = nullptr;
    // With the dictionary not opened, obj is left as it was and still belongs to the caller.
    if (db->getNamedObjectsDictionary(nod, TsDb::kForWrite) != Tsrn::eOk)
        return {};
    TsDbObjectId id;
    nod->setAt(name, obj, id);
    nod->close();
    obj->close();
    return id;
}

TsDbObjectId addMarker(TsDbDatabase* db, int tag, const TsDbObjectId& block)
{
    TsDbBlockTableRecord* btr = nullptr;
    // A null block stands for model space.
    if (tsdbOpenObject(btr, block.isNull() ? db->modelSpaceId() : block, TsDb::kForWrite) != Tsrn::eOk)
        return {};
    auto* m = new TestMarker;
    m->tag = tag;
    // The position follows from the tag, so a test can work it out: tag 3 lies at (3, 6, 0).
    m->position = TsGePoint3d(tag, 2.0 * tag, 0.0);
    TsDbObjectId id;
    // A marker that was not appended still belongs to this function and is deleted; once appended
    // it belongs to the database and is only closed.
    if (btr->appendTsDbEntity(id, m) != Tsrn::eOk)
        delete m;
    else
        m->close();
    btr->close();
    return id;
}


namespace {
// Sets the mark after the base class has cloned, so it replaces whatever value the clone came
// with. A failed clone, or one that is null or of another class, is left alone, and the status
// passes through unchanged.
Tsrn::ErrorStatus markClone(Tsrn::ErrorStatus es, TsDbObject*& clone)
{
    if (auto* r = TestSelfCloningRecord::cast(clone); es == Tsrn::eOk && r != nullptr)
        r->value = TestSelfCloningRecord::kMark;
    return es;
}
} // namespace

Tsrn::ErrorStatus TestSelfCloningRecord::dwgOutFields(TsDbDwgFiler* f) const
{
    if (const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(f); es != Tsrn::eOk)
        return es;
    f->writeInt32(value);
    return f->filerStatus();
}

Tsrn::ErrorStatus TestSelfCloningRecord::dwgInFields(TsDbDwgFiler* f)
{
    if (const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(f); es != Tsrn::eOk)
        return es;
    f->readInt32(&value);
    return f->filerStatus();
}

Tsrn::ErrorStatus TestSelfCloningRecord::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                   int isPrimary) const
{
    const Tsrn::ErrorStatus es = TsDbObject::deepClone(owner, clone, idMap, isPrimary);
    return markClone(es, clone);
}

Tsrn::ErrorStatus TestSelfCloningRecord::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                     int isPrimary) const
{
    const Tsrn::ErrorStatus es = TsDbObject::wblockClone(owner, clone, idMap, isPrimary);
    return markClone(es, clone);
}
