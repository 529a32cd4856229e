#include "TsFwService.h"
#include "AllowFormwellCmd.h"
#include "TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "src/FwLoadSteps.h"

#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeServiceRegistry.h>
#include <tsme/TsMeStatus.h>

#include <algorithm>
#include <cstdint>
#include <vector>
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

namespace {

// The data providers' application reactor: one for the process.
class FwDataProviderReactor : public TsImAppReactor {
public:
    TsImService* service() const override { return TsMeServiceRegistry::service(FW_APP_NAME); }
};

struct CountedAttachments {
    std::vector<TsDbDatabase*> databases;
    std::vector<std::int32_t> counts;
};

CountedAttachments& counted()
{
    static CountedAttachments c;
    return c;
}

} // namespace

TsImAppReactor* TsFwService::countedAppReactor()
{
    static FwDataProviderReactor reactor;
    return &reactor;
}

void TsFwService::attachAppReactorCounted(TsDbDatabase* db)
{
    CountedAttachments& c = counted();
    auto it = std::find(c.databases.begin(), c.databases.end(), db);
    if (it != c.databases.end()) {
        ++c.counts[static_cast<std::size_t>(it - c.databases.begin())];
        return;
    }
    c.databases.push_back(db);
    c.counts.push_back(1);
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db).id(), TsDb::kForWrite);
    if (appl.isOpen())
        appl->attachAppReactor(countedAppReactor());
}

void TsFwService::detachAppReactorCounted(TsDbDatabase* db)
{
    CountedAttachments& c = counted();
    auto it = std::find(c.databases.begin(), c.databases.end(), db);
    if (it == c.databases.end())
        return;
    const std::size_t i = static_cast<std::size_t>(it - c.databases.begin());
    if (c.counts[i] > 1) {
        --c.counts[i];
        return;
    }
    c.databases.erase(it);
    c.counts.erase(c.counts.begin() + static_cast<std::ptrdiff_t>(i));
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db).id(), TsDb::kForWrite);
    if (appl.isOpen())
        appl->removeAppReactor(countedAppReactor());
}

int TsFwService::attachAppReactor(TsImAppReactor* reactor)
{
    if (!reactor || reactor->service() != this)
        return TsMe::eFail;
    TsMeDbAccess access(2, 2);
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(TsMeService::currentDoc().hostDatabase()).id(), TsDb::kForWrite);
    return appl.isOpen() ? appl->attachAppReactor(reactor) : TsMe::eFail;
}

int TsFwService::removeAppReactor(TsImAppReactor* reactor)
{
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(TsMeService::currentDoc().hostDatabase()).id(), TsDb::kForWrite);
    return appl.isOpen() ? appl->removeAppReactor(reactor) : TsMe::eFail;
}

namespace {

bool usableIn(const TsDbObjectId& id, const TsDbDatabase* working)
{
    return !id.isNull() && !id.isErased() && id.database() == working;
}

} // namespace

int TsFwService::isDBValid(short level)
{
    TsMeDbAccess access(1, 2);
    TsDbDatabase* working = TsMeService::currentDoc().workingDatabase();
    DbRef<TsFwAppl> current(TsFwAppl::getAppl(working).id(), TsDb::kForRead);
    if (!current.isOpen())
        return 0;
    DbRef<TsFwDepMgr> dm(current->depMgr().id(), TsDb::kForRead);
    if (!dm.isOpen())
        return 0;
    TsMeDGrNodeTsMeDbRefArray nodes;
    dm->getGraphNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        if (!usableIn(nodes[i].id(), working))
            return 0;
        DbRef<TsMeDGrNode> node(nodes[i].id(), TsDb::kForRead);
        if (!node.isOpen())
            return 0;
        TsMeDGrNodeTsMeDbRefArray next;
        node->getPredecessors(nullptr, next);
        node->getSuccessors(nullptr, next, 1);
        for (int j = 0; j < next.length(); ++j)
            if (!usableIn(next[j].id(), working))
                return 0;
    }
    if (level >= 2) {
        // The part's own consistency check comes with the part entity; until
        // then no active part can be confirmed.
        const TsDbObjectId part = current->activePart().id();
        const TsRxClass* partClass = tsrxClassByName("TsFwPart");
        if (!usableIn(part, working) || !partClass)
            return 0;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, part, TsDb::kForRead) != Tsrn::eOk)
            return 0;
        const bool isPart = obj->isA()->isDerivedFrom(partClass);
        obj->close();
        if (!isPart)
            return 0;
    }
    return 1;
}

bool TsFwService::modelIsStable()
{
    DbRef<TsFwAppl> current = TsFwService::appl(nullptr);
    if (current.isNull())
        return false;
    TsMeDbAccess access(2, 2);
    if (current.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    DbRef<TsFwDepMgr> dm(current->depMgr().id(), TsDb::kForRead);
    return dm.isOpen() && dm->modelState() == 0 && !dm->hasToolBodyEditedDecorator();
}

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
