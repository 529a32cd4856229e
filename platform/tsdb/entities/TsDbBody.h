#pragma once
#include <tsdb/entities/TsDbModelerEntity.h>

// Entity holding a kernel body, sheet or solid.
class TsDbBody : public TsDbModelerEntity {
    TSRX_DECLARE_MEMBERS(TsDbBody);

    TsDbBody();
};
