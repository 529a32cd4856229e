#pragma once
// Registrations of per-document and per-database information factories
// (TsMeDoc::registerAppInfo), shared by TsMeDoc and TsMeDatabaseMgr.
class TsDbDatabase;
class TsMeDbInfo;
class TsMeDoc;
class TsMeDocInfo;

namespace TsMeAppInfo {
using DocInfoFactory = TsMeDocInfo* (*)(TsMeDoc* doc, unsigned long id);
using DbInfoFactory = TsMeDbInfo* (*)(TsDbDatabase* db, unsigned long id);

struct Registration {
    DocInfoFactory doc = nullptr;
    DbInfoFactory db = nullptr;
};

// The registration of `id`, or null.
const Registration* find(unsigned long id);
} // namespace TsMeAppInfo
