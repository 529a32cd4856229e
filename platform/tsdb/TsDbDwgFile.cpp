#include <tsdb/TsDbDatabaseImpl.h>

Tsrn::ErrorStatus TsDbDatabase::readDwgFile(const char*) { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::saveAs(const char*) { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::save() { return Tsrn::eNotImplemented; }
Tsrn::ErrorStatus TsDbDatabase::dxfOut(const char*, int) { return Tsrn::eNotImplemented; }
void tsdbSetSavePageLimit(int) {}
