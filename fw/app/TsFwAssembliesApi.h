#pragma once
// What the modeller asks of the assembly modeller's service, when one is
// loaded (TsFwAppl::assembliesApi).
#include <tsme/TsImInternalApi.h>

class TsDbDatabase;
class TsDbObjectId;

class TsFwAssembliesApi : public TsImInternalApi {
public:
    // Above 0 when the part of the drawing is not consumed by an assembly.
    virtual int partConsumption(const TsDbObjectId& part, TsDbDatabase* db, int flag) = 0;
};
