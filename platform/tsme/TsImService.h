#pragma once
#include <tsdb/TsRxObject.h>
#include <tsdb/TsRxClass.h>

class TsImAppReactor;
class TsImInternalApi;

// Base of the service object a product module registers with the engine
// library (TsMeServiceRegistry). The default operations answer TsMe::eNotSupported.
class TsImService : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsImService);

    ~TsImService() override;
    virtual int attachAppReactor(TsImAppReactor* reactor);
    virtual int removeAppReactor(TsImAppReactor* reactor);
    // Stores the module's internal programming interface in `api` (null when it has none).
    virtual int internalApi(TsImInternalApi*& api);
};
