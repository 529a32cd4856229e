/*
 * Supplies the behaviour that sketch geometry records share: default answers for records without a
 * host entity, lookup of the host curve, and filing of the common entity properties. Filing runs
 * the TsMeObject part first and then the properties, and reading must keep that order. The
 * linetype test at the end stands apart from the class and decides whether a host entity counts as
 * construction geometry.
 */
#include "sketch/TsFwVirtualGeometry.h"

#include "app/TsFwAppl.h"
#include "depid/TsFwTdsID.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbCurve.h>
#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <string>

FW_DEFINE_RUNTIME(TsFwVirtualGeometry, TsMeObject)

namespace {
// Drawings before this modeller version keep no entity properties in their records.
const TsFwVersion kEntityInfoFrom(1, 2, 0, 15);
} // namespace

bool TsFwVirtualGeometry::filesOwnFields(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

Fw::Status TsFwVirtualGeometry::sketchCreate(const TsDbObjectId&) { return Fw::eOk; }

Fw::Status TsFwVirtualGeometry::sketchEntity(DbRef<TsDbEntity>& out)
{
    out = DbRef<TsDbEntity>();
    return static_cast<Fw::Status>(5034);
}

int TsFwVirtualGeometry::replicateVirtualGeometry(SketchResolverDb*, const TsFwVirtualGeometry& source)
{
    // Only the entity properties are copied here; geometry and host binding are left to the
    // subclasses' overrides.
    mEntityInfo = source.mEntityInfo;
    return 1;
}

bool TsFwVirtualGeometry::auditNode()
{
    // The shared null id equals nothing, so only an id kind that claims to be
    // the null id is refused here; subclasses add their own checks.
    return getGeometryID().isEqual(TsFwGeometryID::nullID()) != 0;
}

bool TsFwVirtualGeometry::getContainedTsDbCurve(DbRef<TsDbCurve>& out) const
{
    TsFwTdsID id;
    if (!getTdsID(id) || tdsNameNull(id.tdsName()))
        return false;
    // Resolves the name to an object id without opening the object, so true does not promise that
    // it can be opened or is a curve. On failure out is left untouched.
    TsDbObjectId oid;
    if (tsdbGetObjectId(oid, id.tdsName()) != Tsrn::eOk || oid.isNull())
        return false;
    out = DbRef<TsDbCurve>(oid);
    return true;
}

void TsFwVirtualGeometry::getHardPointersForWblockClone(std::vector<TsDbObjectId>& ids) const
{
    mEntityInfo.getHardPointersForWblockClone(ids);
}

Tsrn::ErrorStatus TsFwVirtualGeometry::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mEntityInfo.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualGeometry::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database());
    // Older files hold no properties at this point, so reading them would consume data that
    // belongs to the fields that follow. Only the file filer is tested, because dwgOutFields
    // writes the properties to every filer.
    if (filer->filerType() == TsDb::kFileFiler && version < kEntityInfoFrom)
        return filer->filerStatus();
    mEntityInfo.dwgInFields(filer, version);
    return filer->filerStatus();
}

unsigned int testConstructionLinetype(const TsDbEntity* entity)
{
    if (entity == nullptr || entity->database() == nullptr)
        return 0;
    TsDbDatabase* db = entity->database();
    TsDbObjectId linetype = entity->linetypeId();
    // A by-layer linetype is looked up on the layer, while by-block counts as continuous. If the
    // layer or linetype cannot be opened, the answer is 0, not construction.
    if (linetype == db->byLayerLinetype()) {
        TsDbObject* layer = nullptr;
        if (tsdbOpenObject(layer, entity->layerId(), TsDb::kForRead) != Tsrn::eOk || layer == nullptr)
            return 0;
        auto* record = TsDbLayerTableRecord::cast(layer);
        linetype = record != nullptr ? record->linetypeObjectId() : TsDbObjectId();
        layer->close();
        if (record == nullptr)
            return 0;
    } else if (linetype == db->byBlockLinetype()) {
        linetype = db->continuousLinetype();
    }
    TsDbObject* object = nullptr;
    if (tsdbOpenObject(object, linetype, TsDb::kForRead) != Tsrn::eOk || object == nullptr)
        return 0;
    auto* record = TsDbSymbolTableRecord::cast(object);
    // The name is copied into a string because the record is closed before the comparison.
    const std::string name = record != nullptr && record->getName() != nullptr ? record->getName() : "";
    object->close();
    if (record == nullptr)
        return 0;
    std::string style = "CONT*";
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (appl.open(TsDb::kForRead) == Tsrn::eOk) {
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForRead);
        if (vars.isOpen())
            vars->readStrSysVar("KVSKSTYLE", style);
    }
    // With the default style, CONTINUOUS matches and gives 0, while DASHED does not and gives 1.
    return tsutWcMatchEx(name.c_str(), style.c_str(), true) == TSRT_NORM ? 0u : 1u;
}
