#include "TsFwDbInfo.h"
#include "TsFwAppl.h"
#include "TsFwEditorReactor.h"
#include "TsFwNamedAppl.h"
#include "app/FwObjectUtil.h"
#include "depmgr/TsFwDepMgr.h"
#include "params/TsFwParamMgr.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbUtil.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDatabaseMgr.h>

namespace {

unsigned long gInfoId = 0;

// Opens an object as the class: a proxy is resurrected first.
template <class T>
Tsrn::ErrorStatus openAs(DbRef<T>& ref, TsDb::OpenMode mode)
{
    Tsrn::ErrorStatus es = ref.open(mode);
    if (es == Tsrn::eNotThatKindOfClass) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, ref.id(), TsDb::kForRead) == Tsrn::eOk) {
            const bool proxy = obj->isAProxy();
            obj->close();
            if (proxy && tsdbResurrectMeNow(ref.id()) == Tsrn::eOk)
                es = ref.open(mode);
        }
    }
    return es;
}

bool isKnown(const TsFwVersion& v) { return v.version().major() != 0; }

const TsFwVersion& imageVersion()
{
    static const TsFwVersion v = TsFwAppl::getImageVersion();
    return v;
}

// True while a wblock writes into db: its modeller objects are those the
// clone sets up, not what its dictionary holds yet.
bool wblockInto(const TsDbDatabase* db)
{
    return TsFwEditorReactor::dcInProgress() && TsFwEditorReactor::dcContext() == TsDb::kDcWblock &&
           TsFwEditorReactor::dcToDb() == db;
}

TsDbObjectId idOf(const TsDbObject* obj) { return obj ? obj->objectId() : TsDbObjectId(); }

} // namespace

TsFwDbInfo::TsFwDbInfo(TsDbDatabase* db) : TsMeDbInfo(db) {}
TsFwDbInfo::~TsFwDbInfo() = default;

TsMeDbInfo* TsFwDbInfo::constructDbInfo(TsDbDatabase* db, unsigned long) { return new TsFwDbInfo(db); }
void TsFwDbInfo::setInfoId(unsigned long id) { gInfoId = id; }
unsigned long TsFwDbInfo::infoId() { return gInfoId; }

TsFwDbInfo* TsFwDbInfo::getDbInfo(const TsDbDatabase* db)
{
    if (!db || !gInfoId)
        return nullptr;
    return static_cast<TsFwDbInfo*>(TsMeDatabaseMgr::dbInfo(const_cast<TsDbDatabase*>(db), gInfoId));
}

TsDbObjectId TsFwDbInfo::getNamedAppl() { return mNamedAppl.isNull() ? calcNamedAppl() : mNamedAppl; }
DbRef<TsFwAppl>& TsFwDbInfo::getAppl() { return mAppl.isNull() ? calcAppl() : mAppl; }
TsDbObjectId TsFwDbInfo::getDepMgr() { return mDepMgr.isNull() ? calcDepMgr() : mDepMgr; }
TsDbObjectId TsFwDbInfo::getParamMgr() { return mParamMgr.isNull() ? calcParamMgr() : mParamMgr; }
const TsFwVersion& TsFwDbInfo::getDatabaseVersion() { return isKnown(mVersion) ? mVersion : calcDatabaseVersion(); }

void TsFwDbInfo::clearAppl()
{
    backup();
    mAppl.setId(TsDbObjectId());
    mNamedAppl = TsDbObjectId();
    mDepMgr = TsDbObjectId();
    mParamMgr = TsDbObjectId();
    mVersion = TsFwVersion(); // read from the record again
}

TsDbObjectId TsFwDbInfo::calcNamedAppl()
{
    backup();
    if (wblockInto(database())) {
        mNamedAppl = idOf(TsFwEditorReactor::dcNAppl());
        if (!mNamedAppl.isNull())
            return mNamedAppl;
    }
    DbUtil::findNamedObject(database(), TsFwNamedAppl::kKey, mNamedAppl);
    return mNamedAppl;
}

DbRef<TsFwAppl>& TsFwDbInfo::calcAppl()
{
    backup();
    if (wblockInto(database())) {
        mAppl.setId(idOf(TsFwEditorReactor::dcAppl()));
        if (!mAppl.isNull())
            return mAppl;
    }
    const TsDbObjectId recordId = getNamedAppl();
    if (recordId.isNull())
        return mAppl;
    DbRef<TsFwNamedAppl> record(recordId);
    bool complete = false;
    if (openAs(record, TsDb::kForRead) == Tsrn::eOk) {
        const DbRef<TsFwAppl> appl = record->appl;
        record.release();
        if (appl.isNull())
            return mAppl; // a record without an object stays as it is
        DbRef<TsFwAppl> check(appl.id());
        if (openAs(check, TsDb::kForRead) == Tsrn::eOk) {
            complete = check->isComplete();
            check.release();
            if (complete) {
                mAppl.setId(appl.id());
            } else {
                // Its whole managers outlive it: the document's new object takes them.
                if (openAs(check, TsDb::kForWrite) == Tsrn::eOk)
                    check->releaseWholeManagers();
                check.release();
                FwObjectUtil::eraseObject(appl.id());
            }
        }
    }
    if (!complete) {
        clearAppl();
        FwObjectUtil::eraseObject(recordId);
    }
    return mAppl;
}

TsDbObjectId TsFwDbInfo::calcDepMgr()
{
    backup();
    if (wblockInto(database())) {
        mDepMgr = idOf(TsFwEditorReactor::dcDepMgr());
        if (!mDepMgr.isNull())
            return mDepMgr;
    }
    DbRef<TsFwAppl> appl = getAppl();
    if (appl.isNull())
        return mDepMgr;
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        mDepMgr = appl->depMgr().id();
    else if (const auto* writing = TsFwAppl::cast(tsmePeekObject(appl.id())))
        mDepMgr = writing->depMgr().id(); // open for write by its own post-restore
    return mDepMgr;
}

TsDbObjectId TsFwDbInfo::calcParamMgr()
{
    backup();
    if (wblockInto(database())) {
        mParamMgr = idOf(TsFwEditorReactor::dcParamMgr(nullptr, true));
        if (!mParamMgr.isNull())
            return mParamMgr;
    }
    DbRef<TsFwAppl> appl = getAppl();
    if (!appl.isNull() && appl.open(TsDb::kForRead) == Tsrn::eOk)
        mParamMgr = appl->paramMgr().id();
    return mParamMgr;
}

const TsFwVersion& TsFwDbInfo::calcDatabaseVersion()
{
    backup();
    TsDbDatabase* db = database();
    if (db->namedObjectsDictionaryId().isNull()) {
        // An empty database (made to read a file into, before the read starts):
        // nothing can be known yet and nothing is kept. While a file is read the
        // dictionary is there and the record is read on demand.
        mVersion = TsFwVersion();
        return imageVersion();
    }
    const TsDbObjectId recordId = getNamedAppl();
    if (!recordId.isNull()) {
        DbRef<TsFwNamedAppl> record(recordId);
        if (openAs(record, TsDb::kForRead) == Tsrn::eOk) {
            const TsMeVersion& v = record->version.version();
            mVersion = v.major() == 0 ? TsFwVersion(1, 0, 0, v.build()) : record->version;
        }
        return isKnown(mVersion) ? mVersion : imageVersion();
    }
    // Without the record the drawing's engine scope tells which engine release
    // wrote it; only the first engine releases map to older modeller versions,
    // and this engine writes and reads its own schema alone (getTsMeDbVersion),
    // so such a drawing reads as the running version.
    mVersion = TsFwAppl::getImageVersion();
    return mVersion;
}

Tsrn::ErrorStatus TsFwDbInfo::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (filer->filerType() != TsDb::kUndoFiler)
        return Tsrn::eFilerError;
    filer->writeSoftPointerId(mNamedAppl);
    filer->writeSoftPointerId(mDepMgr);
    filer->writeSoftPointerId(mParamMgr);
    mAppl.dwgOutFields(filer);
    MeUtil::writeVersion(filer, mVersion.version());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDbInfo::dwgInFields(TsDbDwgFiler* filer)
{
    if (filer->filerType() != TsDb::kUndoFiler)
        return Tsrn::eFilerError;
    TsDbSoftPointerId named, dep, param;
    filer->readSoftPointerId(&named);
    filer->readSoftPointerId(&dep);
    filer->readSoftPointerId(&param);
    mAppl.dwgInFields(filer);
    TsMeVersion v;
    MeUtil::readVersion(filer, v);
    mNamedAppl = named;
    mDepMgr = dep;
    mParamMgr = param;
    mVersion = TsFwVersion(v);
    return filer->filerStatus();
}
