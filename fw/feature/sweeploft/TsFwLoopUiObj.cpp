/*
 * Creates, names, renames, erases and files the database object that carries a loop's name. The
 * factories all end in addClosed, which puts the object in the database, or deletes it, and hands
 * back only its id. A name is either numbered from the default text by the loft input or checked
 * against that input's loops; the feature-id form of setName builds the input first and then takes
 * the same route. For an object already in the database, makeName, setName and subErase call
 * backup() before they touch the name.
 */
#include "feature/sweeploft/TsFwLoopUiObj.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "feature/sweeploft/TsFwLoftFeat.h"
#include "feature/sweeploft/TsFwLoftFeatTraits.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDbAccess.h>

#include <new>

FW_DEFINE_DATABASE(TsFwLoopUiObj, TsMeObject, "TSRNLOOPUIOBJ")

namespace {
// The object added to the database and closed; 16 when the database refuses it.
Fw::Status addClosed(TsFwLoopUiObj* made, TsDbDatabase* db, TsDbObjectId& out)
{
    out = TsDbObjectId();
    // Takes the result of a nothrow new as it comes, so the one-line factories need no check of
    // their own.
    if (made == nullptr)
        return Fw::Status(6);
    if (made->addToDatabase(1, db) == nullptr) {
        // The database did not take the object, so it is still owned here.
        delete made;
        return Fw::Status(16);
    }
    out = made->objectId();
    made->close();
    return Fw::eOk;
}
} // namespace

TsFwLoopUiObj::~TsFwLoopUiObj() = default;

const char* TsFwLoopUiObj::uiName() { return "Loop"; }

Fw::Status TsFwLoopUiObj::make(TsDbDatabase* db, TsDbObjectId& out)
{
    return addClosed(new (std::nothrow) TsFwLoopUiObj(uiName()), db, out);
}

Fw::Status TsFwLoopUiObj::make(const TsFwLoftFeatTraits& input, const TsFwLoftXsection& section, TsDbDatabase* db,
                               TsDbObjectId& out)
{
    out = TsDbObjectId();
    auto* made = new (std::nothrow) TsFwLoopUiObj;
    if (made == nullptr)
        return Fw::Status(6);
    // The object has no id yet, so makeName calls no backup(), and a failed naming leaves nothing
    // in the database.
    if (Fw::Status st = made->makeName(input, section); st != Fw::eOk) {
        delete made;
        return st;
    }
    return addClosed(made, db, out);
}

Fw::Status TsFwLoopUiObj::make(const TsFwLoopUiObj& from, TsDbDatabase* db, TsDbObjectId& out)
{
    return addClosed(new (std::nothrow) TsFwLoopUiObj(from.mName), db, out);
}

Fw::Status TsFwLoopUiObj::makeName(const TsFwLoftFeatTraits& input, const TsFwLoftXsection& section)
{
    const std::string base = uiName();
    if (base.empty())
        return kNameInUse;
    if (!objectId().isNull())
        backup();
    mName = input.getUniqueFaceLoopName(base, section);
    return Fw::eOk;
}

Fw::Status TsFwLoopUiObj::setName(const std::string& name, const TsFwLoftFeatTraits& input)
{
    TsMeDbAccess access(2, 2);
    // The empty text skips the test, so several loops may be nameless at once.
    if (!name.empty() && !input.uniqueFaceLoopName(name))
        return kNameInUse;
    if (!objectId().isNull())
        backup();
    mName = name;
    for (TsImAppReactor* r : FwFeature::appReactors(database()))
        r->onLoftUiObjectRenamed(TsDbObjectId(), objectId(), 0);
    return Fw::eOk;
}

Fw::Status TsFwLoopUiObj::setName(const std::string& name, const TsDbObjectId& loftFeature)
{
    if (loftFeature.isNull())
        return kNoLoft;
    TsFwLoftFeat* loft = nullptr;
    if (tsdbOpenObject(loft, loftFeature, TsDb::kForRead) != Tsrn::eOk)
        return kNoLoft;
    TsFwLoftFeatTraits input(DbRef__TsFwPart(loft->partId()), 1);
    // The status is kept in a local because the loft pointer is not used past close(); the name
    // check needs the input alone.
    const Fw::Status st = loft->getTraits(input, 0);
    loft->close();
    return st != Fw::eOk ? st : setName(name, input);
}

Tsrn::ErrorStatus TsFwLoopUiObj::subErase(bool erasing)
{
    TsDbDatabase* db = database();
    // Undo and abort put recorded states back themselves; clearing the name or telling the
    // reactors then would count the erase twice.
    const bool replaying = db != nullptr && (db->isUndoing() || db->isTransactionAborting());
    if (erasing && !replaying) {
        // Comes before the name is cleared, so that undoing the erase can bring the name back.
        backup();
        mName.clear();
        for (TsImAppReactor* r : FwFeature::appReactors(db))
            r->onLoftUiObjectRemoved(TsDbObjectId(), objectId(), 0);
    }
    return TsMeObject::subErase(erasing);
}

Tsrn::ErrorStatus TsFwLoopUiObj::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const int kind = filer->filerType();
    // dwgInFields must make the same test, or the reader falls out of step with the record.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    MeUtil::writeTsMeString(filer, mName);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwLoopUiObj::dwgInFields(TsDbDwgFiler* filer)
{
    if (Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const int kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    if (kind == TsDb::kFileFiler) {
        const TsFwVersion version =
            TsFwAppl::getDatabaseVersion(database() != nullptr ? database() : filer->database());
        if (version < TsFwVersion(3, 0, 0, 12))
            return filer->filerStatus();
        if (version < TsFwVersion(3, 0, 0, 13)) {
            TsDbSoftPointerId dropped;
            filer->readSoftPointerId(&dropped);
        }
    }
    // Read into a local so that a failing filer leaves mName as it was.
    std::string name;
    MeUtil::readTsMeString(filer, name);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mName = std::move(name);
    return Tsrn::eOk;
}
