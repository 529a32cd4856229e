#pragma once
#include <tsdb/entities/TsDbModelerEntity.h>

// Entity holding a kernel solid.
class TsDb3dSolid : public TsDbModelerEntity {
    TSRX_DECLARE_MEMBERS(TsDb3dSolid);

    TsDb3dSolid();
};
