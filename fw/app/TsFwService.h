#pragma once
#include "FwRxClass.h"

#include <tsme/TsImService.h>

class TsDbDatabase;
class TsFwAppl;
class TsMeAuditInfo;
class TsMeTransactionReactor;
template <class T>
class DbRef;

// The module's one per-process service object, registered with the engine
// library under "FormwellServices" from load to unload.
class TsFwService : public TsImService {
    FW_DECLARE_MEMBERS(TsFwService);

    TsFwService();
    TsFwService(const TsFwService& other);
    TsFwService& operator=(const TsFwService& other);
    ~TsFwService() override;

    static TsFwService* service();

    int internalApi(TsImInternalApi*& api) override;

    // The application object of a drawing (null: the current document's
    // working drawing), as its per-database information knows it.
    static DbRef<TsFwAppl> appl(TsDbDatabase* db = nullptr);

    TsMeTransactionReactor* transactionReactor() const { return mTransactionReactor; }
    void setTransactionReactor(TsMeTransactionReactor* reactor) { mTransactionReactor = reactor; }

    // Releases what the service registered (unload step, before the service is
    // removed from the registry).
    void onUnload();

    // Callbacks handed to the service registry; they do nothing.
    static void TsFwServiceInitFunction(TsImService* service);
    static void TsFwServiceClearFunction(TsImService* service);
    static void TsFwServiceAuditFunction(TsImService* service, TsMeAuditInfo* info);

private:
    TsImInternalApi* mInternalApi = nullptr;
    TsMeTransactionReactor* mTransactionReactor = nullptr;
    bool mOwnsMembers = true;
    bool mUnloaded = false;
};
