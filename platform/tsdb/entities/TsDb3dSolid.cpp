/*
 * Registers the 3DSOLID entity class and passes that name to its base.
 */
#include <tsdb/entities/TsDb3dSolid.h>

TSRX_DXF_DEFINE_MEMBERS(TsDb3dSolid, TsDbEntity, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "3DSOLID", nullptr);

TsDb3dSolid::TsDb3dSolid() : TsDbModelerEntity("3DSOLID") {}
