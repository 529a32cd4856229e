/*
 * Files no data of its own: reading and writing both just return the filer's current status.
 */
#include "TsFwNullGeometryID.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_RUNTIME(TsFwNullGeometryID, TsFwGeometryID);

Tsrn::ErrorStatus TsFwNullGeometryID::dwgInFields(TsDbDwgFiler* filer) { return filer->filerStatus(); }
Tsrn::ErrorStatus TsFwNullGeometryID::dwgOutFields(TsDbDwgFiler* filer) const { return filer->filerStatus(); }
