#include "FwUpdateCommands.h"

#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateUpdateAll.h"
#include "TsFwUpdateFailureInfo.h"
#include "app/TsFwAppl.h"
#include "src/FwDrawing.h"

#include <qit/CI_Msg.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeTransactionMgr.h>

#include <memory>
#include <string>

namespace FwUpdateCommands {

namespace {

constexpr int kApiFailure = 1000;

// An application message, or this text when the resources have none.
std::string appMessage(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return text.empty() ? fallback : text;
}

TsMeTransactionMgr* transactions()
{
    TsDbDatabase* db = TsMeService::currentDoc().hostDatabase();
    return db != nullptr ? TsMeTransactionMgr::of(db) : nullptr;
}

} // namespace

TsFwDepMgr* openCurrentDepMgr()
{
    const TsDbObjectId id = FwDrawing::depMgr(FwDrawing::current());
    TsDbObject* obj = nullptr;
    if (id.isNull() || tsdbOpenObject(obj, id, TsDb::kForWrite) != Tsrn::eOk)
        return nullptr;
    if (TsFwDepMgr* mgr = TsFwDepMgr::cast(obj))
        return mgr;
    obj->close();
    return nullptr;
}

void release(TsFwDepMgr* mgr)
{
    if (mgr != nullptr)
        mgr->close();
}

void commitTransaction()
{
    if (TsMeTransactionMgr* tm = transactions()) {
        tm->closeTransaction(true);
        tm->openTransaction();
    }
}

void abortTransaction()
{
    if (TsMeTransactionMgr* tm = transactions()) {
        tm->abortTransaction();
        tm->openTransaction();
    }
}

// Features, their parts' history and the prompts that show the failed feature
// come with the feature model; until then the failure is reported alone.
void handleUpdateFailure(const TsFwUpdateFailureInfo&)
{
    CI_Msg::error(appMessage(4209, "The model could not be updated.").c_str());
}

void runUpdateCommand(int silent)
{
    TsFwDepMgr* mgr = openCurrentDepMgr();
    if (mgr == nullptr)
        return;
    if (mgr->modelState() == FwModelState::Stable) {
        release(mgr);
        CI_Msg::message(appMessage(4207, "\nThe model is up to date.").c_str());
        return;
    }
    release(mgr);
    commitTransaction();
    mgr = openCurrentDepMgr();
    if (mgr == nullptr)
        return;
    if (mgr->hasToolBodyEditedDecorator())
        mgr->currentState()->setTargetActivePart(0);
    TsFwUpdateFailureInfo* raw = nullptr;
    const Fw::Status status = mgr->updateModel(1, silent == 0 ? 1 : 0, &raw);
    release(mgr);
    std::unique_ptr<TsFwUpdateFailureInfo> record(raw);
    if (status != Fw::eOk) {
        abortTransaction();
        if (record != nullptr)
            handleUpdateFailure(*record);
        return;
    }
    CI_Msg::message(appMessage(4219, "\nThe model is updated.").c_str());
    commitTransaction();
}

int internalUpdate(bool updateAll, int resetParts, int report, bool eraseFailed)
{
    TsFwDepMgr* mgr = openCurrentDepMgr();
    if (mgr == nullptr)
        return kApiFailure;
    if (updateAll && mgr->modelState() != FwModelState::UpdateAll) {
        auto* state = new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(mgr->objectId()));
        if (mgr->changeState(state) != Fw::eOk)
            delete state;
    }
    Fw::Status status = mgr->updateModel(resetParts, report, nullptr);
    if (eraseFailed && mgr->updateFailureExlcudeExternalNodes()) {
        // The failed nodes and what depends on them go; then a silent update.
        TsMeDGrNodeTsMeDbRefArray failed, affected;
        mgr->computeFailedNodes(failed);
        TsMeDGrNodeTsMeDbRefArray seeds;
        for (int i = 0; i < failed.length(); ++i) {
            const TsMeDGrNode* n = tsmePeekNode(failed[i].id());
            if (n != nullptr && !n->isFlagBitOn(TsFwDepNode::kExternalDependents))
                seeds.append(failed[i].id());
        }
        if (mgr->findAffectedNodes(seeds, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes)
            != TsMe::eOk) {
            release(mgr);
            return kApiFailure;
        }
        release(mgr);
        for (int i = 0; i < affected.length(); ++i) {
            TsDbObject* obj = nullptr;
            if (tsdbOpenObject(obj, affected[i].id(), TsDb::kForWrite) != Tsrn::eOk)
                continue;
            if (TsFwDepNode* n = TsFwDepNode::cast(obj); n != nullptr && !n->hasExternalDependents())
                n->queueForErase();
            obj->close();
        }
        mgr = openCurrentDepMgr();
        if (mgr == nullptr)
            return kApiFailure;
        status = mgr->updateModel(resetParts, 0, nullptr);
    }
    release(mgr);
    return status != Fw::eOk ? kApiFailure : 0;
}

int isInTransientUpdateState(TsDbDatabase* db)
{
    const TsDbObjectId id = FwDrawing::depMgr(db != nullptr ? db : FwDrawing::current());
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(id));
    return mgr != nullptr ? mgr->isInTransientUpdateState() : 0;
}

} // namespace FwUpdateCommands
