#include "TsFwService.h"
#include "AllowFormwellCmd.h"
#include "TsFwAppl.h"
#include "src/FwLoadSteps.h"
#include "TsFwVersion.h"

FW_DEFINE_CONSTRUCTIBLE_NO_INITIALIZER(TsFwService, TsImService)

namespace {
TsFwService* gService = nullptr;
}

TsFwService::TsFwService()
{
    gService = this;
    mInternalApi = FwLoadSteps::createInternalApi();
    FwLoadSteps::registerServiceReactorsAndFactories(this);
    AllowFormwellCmd::registerAllowableCommands();
    TsFwVersion::initCorrespondenceArrays();
    FwLoadSteps::registerAppInfo(this);
}

// A copy shares the members without owning them.
TsFwService::TsFwService(const TsFwService& other)
    : TsImService(other), mInternalApi(other.mInternalApi), mTransactionReactor(other.mTransactionReactor),
      mOwnsMembers(false)
{
}

TsFwService& TsFwService::operator=(const TsFwService& other)
{
    if (this != &other) {
        TsImService::operator=(other);
        mInternalApi = other.mInternalApi;
        mTransactionReactor = other.mTransactionReactor;
        mOwnsMembers = false;
    }
    return *this;
}

TsFwService::~TsFwService()
{
    if (mOwnsMembers)
        FwLoadSteps::deleteInternalApi(mInternalApi);
    mInternalApi = nullptr;
    if (gService == this)
        gService = nullptr;
}

TsFwService* TsFwService::service() { return gService; }

DbRef<TsFwAppl> TsFwService::appl(TsDbDatabase* db) { return TsFwAppl::getAppl(db); }

int TsFwService::internalApi(TsImInternalApi*& api)
{
    api = mInternalApi;
    return 0;
}

void TsFwService::onUnload()
{
    if (mUnloaded || !mOwnsMembers)
        return;
    mUnloaded = true;
    FwLoadSteps::unregisterServiceReactorsAndFactories(this);
    FwLoadSteps::unregisterAppInfo(this);
    AllowFormwellCmd::removeAllowableCommands();
}

void TsFwService::TsFwServiceInitFunction(TsImService*) {}
void TsFwService::TsFwServiceClearFunction(TsImService*) {}
void TsFwService::TsFwServiceAuditFunction(TsImService*, TsMeAuditInfo*) {}
