#pragma once
// The drawing manager's scope of a drawing: the layout version its geometric
// references are filed in (TsRfGeom::kCurrentScopeVersion unless the drawing
// was set to an older one). The stand-in keeps the version in memory only: a
// drawing read from a file has the current version unless set.
class TsDbDatabase;

int tskdScopeDatabaseVersion(const TsDbDatabase* database);
// False (nothing changes) for a version the library does not know.
bool tskdSetScopeDatabaseVersion(const TsDbDatabase* database, int version);
