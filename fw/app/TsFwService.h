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
    // Attaches the reactor to the current document's application object: 1000
    // for a reactor of another service.
    int attachAppReactor(TsImAppReactor* reactor) override;
    int removeAppReactor(TsImAppReactor* reactor) override;

    // The data-provider reactor, attached once per database however often it
    // is asked for, and detached when the last attachment goes.
    static void attachAppReactorCounted(TsDbDatabase* db);
    static void detachAppReactorCounted(TsDbDatabase* db);
    static TsImAppReactor* countedAppReactor();

    // Consistency of the current drawing: 1 valid, 0 at the first fault. Every
    // level checks the dependency graph's nodes and their neighbours (set, not
    // erased, in the working drawing); level 2 and above also the active part.
    static int isDBValid(short level);

    // Asked by the drawing manager: the current drawing's model is stable (model
    // state 0 and no tool body being edited).
    static bool modelIsStable();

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
