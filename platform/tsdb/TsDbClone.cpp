#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbIdMapping.h>

Tsrn::ErrorStatus TsDbObject::deepClone(TsDbObject*, TsDbObject*& clone, TsDbIdMapping&, int) const
{
    clone = nullptr;
    return Tsrn::eNotImplemented;
}
Tsrn::ErrorStatus TsDbObject::wblockClone(TsRxObject*, TsDbObject*& clone, TsDbIdMapping&, int) const
{
    clone = nullptr;
    return Tsrn::eNotImplemented;
}
Tsrn::ErrorStatus TsDbObject::addCloneToOwner(TsDbObject*, TsDbObject*, TsDbDatabase*) { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::deepCloneObjects(const std::vector<TsDbObjectId>&, const TsDbObjectId&, TsDbIdMapping&, bool) { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::wblockCloneObjects(const std::vector<TsDbObjectId>&, const TsDbObjectId&, TsDbIdMapping&, TsDb::DuplicateRecordCloning, bool) { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::translateClones(TsDbIdMapping&) { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::insert(TsDbObjectId&, const char*, TsDbDatabase*, bool) { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::insert(TsDbDatabase*, bool) { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::wblock(TsDbDatabase*& out) { out = nullptr; return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::wblock(TsDbDatabase*& out, const std::vector<TsDbObjectId>&) { out = nullptr; return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::wblock(TsDbDatabase*& out, const TsDbObjectId&) { out = nullptr; return Tsrn::eNotImplemented; }
