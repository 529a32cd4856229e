/*
 * Registers the body entity with the class system and constructs it under the name BODY.
 */
#include <tsdb/entities/TsDbBody.h>

TSRX_DXF_DEFINE_MEMBERS(TsDbBody, TsDbEntity, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "BODY", nullptr);

TsDbBody::TsDbBody() : TsDbModelerEntity("BODY") {}
