/*
 * Reaches the geometric-reference object stored in a drawing and passes reference requests on to
 * it. Both free functions first call open, return its status if that fails, and otherwise return
 * whatever the module's virtual operation answers.
 */
#include "app/TsFwGrefModulePrototype.h"

#include <tsdb/TsRxClass.h>
#include <tsme/DbUtil.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsFwGrefModulePrototype, TsDbObject);

int TsFwGrefModulePrototype::open(TsDbDatabase* database, DbRef<TsFwGrefModulePrototype>& out)
{
    TsDbObjectId id;
    // The null test comes first, so the lookup never sees a null database.
    if (database == nullptr || DbUtil::findNamedObject(database, kNamedObjectKey, id) != Tsrn::eOk)
        return kNoModule;
    out = DbRef<TsFwGrefModulePrototype>(id);
    // A failed open, whatever its cause, gives the same answer as a missing object, so callers
    // have one status to test.
    return out.open(TsDb::kForRead) == Tsrn::eOk ? 0 : kNoModule;
}

int makePlaneRefFromGrefModule(TsDbDatabase* database, const DbRef<TsFwDatumPlane>& workPlane,
                               const DbRef<TsFwPart>& part, const TsGeMatrix3d& matrix,
                               const std::vector<TsDbObjectId>& path, TsRfPlane* reference)
{
    DbRef<TsFwGrefModulePrototype> module;
    // On failure the caller's reference is left untouched and still belongs to the caller.
    if (const int st = TsFwGrefModulePrototype::open(database, module); st != 0)
        return st;
    return module->makePlaneRef(database, workPlane.id(), part, matrix, path, reference);
}

int makePointRefFromGrefModule(TsDbDatabase* database, const DbRef<TsFwDatumPoint>& workPoint,
                               const DbRef<TsFwPart>& part, const TsGeMatrix3d& matrix,
                               const std::vector<TsDbObjectId>& path, TsRfPoint* reference)
{
    DbRef<TsFwGrefModulePrototype> module;
    if (const int st = TsFwGrefModulePrototype::open(database, module); st != 0)
        return st;
    return module->makePointRef(database, workPoint.id(), part, matrix, path, reference);
}
