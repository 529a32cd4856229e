/*
 * Keeps in the drawing a reference to the application object together with a module version.
 * Saving writes the base fields, the reference, then the running module's version; loading reads
 * them back in that order, so both sides must change together. On a file load the version read
 * also decides whether the database is marked as holding legacy data.
 */
#include "TsFwNamedAppl.h"
#include "app/FwObjectUtil.h"
#include "TsFwAppl.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDatabaseMgr.h>

FW_DEFINE_DATABASE(TsFwNamedAppl, TsDbObject, "NAMEDAPPL")

namespace {
// Drawings last saved before this release hold data the engine marks as legacy.
const TsFwVersion kLegacyBefore(4, 0, 0, 20);

} // namespace

TsFwNamedAppl::TsFwNamedAppl() : version(TsFwAppl::getImageVersion()) {}
TsFwNamedAppl::TsFwNamedAppl(const DbRef<TsFwAppl>& a) : appl(a), version(TsFwAppl::getImageVersion()) {}
TsFwNamedAppl::~TsFwNamedAppl() = default;

Tsrn::ErrorStatus TsFwNamedAppl::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (FwObjectUtil::filesOwnFields(filer)) {
        appl.dwgOutFields(filer);
        // The record always says which module wrote it.
        MeUtil::writeVersion(filer, TsFwAppl::getImageVersion().version());
    } else if (filer->filerType() == TsDb::kPurgeFiler) {
        filer->writeHardPointerId(objectId()); // purge never removes the anchor
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwNamedAppl::dwgInFields(TsDbDwgFiler* filer)
{
    // Tested before any field is read, so the refused record has consumed nothing; the status goes
    // both to the filer and to the caller.
    if (filer->filerType() == TsDb::kFileFiler && TsMeDatabaseMgr::isProxyState(database(), true)) {
        filer->setFilerStatus(Tsrn::eMakeMeProxy);
        return Tsrn::eMakeMeProxy;
    }
    Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk || !FwObjectUtil::filesOwnFields(filer))
        return es;
    appl.dwgInFields(filer);
    TsMeVersion v;
    // A failed read leaves the version as it was, which for a new record is the running module's.
    if (MeUtil::readVersion(filer, v) == Tsrn::eOk)
        version = TsFwVersion(v);
    if (filer->filerType() == TsDb::kFileFiler && version < kLegacyBefore)
        TsMeDatabaseMgr::setHasLegacyData(database(), true);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwNamedAppl::dxfInFields(TsDbDxfFiler*) { return Tsrn::eNotApplicable; }

Tsrn::ErrorStatus TsFwNamedAppl::dxfOutFields(TsDbDxfFiler* filer) const
{
    if (filer->filerType() == TsDb::kBagFiler)
        return TsDbObject::dxfOutFields(filer);
    return Tsrn::eNotApplicable;
}
