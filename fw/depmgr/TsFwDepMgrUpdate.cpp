// The update of TsFwDepMgr: the state's protocol around the computes of the
// affected nodes, one kernel bulletin board per node.
#include "TsFwDepMgr.h"

#include "TsFwComputeAsNormalContext.h"
#include "TsFwDepMgrStateStable.h"
#include "TsFwDepMgrStateUpdateFailure.h"
#include "TsFwErrorMgr.h"
#include "TsFwUpdateFailureInfo.h"
#include "acisutil/FwKernelBulletin.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/msgfile/MessageFile.h"
#include "feature/FwSurfCutQueries.h"
#include "feature/TsFwFeature.h"
#include "feature/TsFwFeatureComputeData.h"
#include "feature/TsFwParentFeatureId.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "src/FwDrawing.h"
#include "src/FwPartAccess.h"

#include "part/TsFwPart.h"

#include <asm/TsAsmInternalApi.h>
#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/bulletin.h>
#include <gkr/options.h>
#include <kd/TsKdViewEntityReactor.h>
#include <mfc/MfcApp.h>
#include <qit/CI_Msg.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/ProgressMeter.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeStateMgr.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsUtil.h>

#include <strings.h>

#include <string>
#include <vector>

TsMeDGrSelectFcn TsFwDepMgr::updateModelTieBreakerFcn = &TsMeDGraph::rFIFOSelectNode;

namespace {

const char* updateMessage(int number, const char* fallback)
{
    const char* text = getMessageText(57, number);
    return text != nullptr ? text : fallback;
}

bool nodeIs(const TsDbObject* obj, const TsRxClass* cls)
{
    return obj != nullptr && cls != nullptr && obj->isA()->isDerivedFrom(cls);
}

bool nodeIs(const TsDbObject* obj, const char* className) { return nodeIs(obj, tsrxClassByName(className)); }

// Closes the node's board with a failing outcome (its kernel changes are
// undone) and leaves an empty successful one behind it.
void rollBackFragment(FwAcisUtil::FwKernelBulletin& bb, outcome& result)
{
    result = outcome(Fw::eGenericError);
    FwAcisUtil::kernelBulletinEnd(bb);
    outcome ok;
    FwAcisUtil::FwKernelBulletin empty(ok);
}

// A call into a node: what it throws is a failure of the node, so that the
// update still closes what it opened and ends as it does after any failure.
template <class Call>
Fw::Status guardedCall(Call&& call)
{
    try {
        return call();
    } catch (...) {
        return Fw::eGenericError;
    }
}

// While a node computes, the kernel's local operations and blends accept
// slightly inexact input, where the kernel offers those options.
class TolerantKernelOptions {
public:
    TolerantKernelOptions()
    {
        for (const char* name : {"lop_tolerant_hot", "bl_tolerant_hot"})
            if (option_header* option = find_option(name); option != nullptr && option->push(1))
                mPushed.push_back(option);
    }
    ~TolerantKernelOptions()
    {
        for (auto it = mPushed.rbegin(); it != mPushed.rend(); ++it)
            (*it)->pop();
    }
    TolerantKernelOptions(const TolerantKernelOptions&) = delete;
    TolerantKernelOptions& operator=(const TolerantKernelOptions&) = delete;

private:
    std::vector<option_header*> mPushed;
};

// A feature that belongs to a composite names what it makes under the
// composite: the composite's link heads the document's parent list while it
// computes.
class CompositeParentPush {
public:
    explicit CompositeParentPush(const TsDbObject* node)
    {
        DbRef__TsFwFeature composite;
        const auto* feature = dynamic_cast<const TsFwFeature*>(node);
        if (feature == nullptr || !feature->isInComposite(composite))
            return;
        TsFwDepMgr::currentParentFeatureIdList().push(TsFwParentFeatureId(composite));
        mPushed = true;
    }
    ~CompositeParentPush()
    {
        if (mPushed)
            delete TsFwDepMgr::currentParentFeatureIdList().pop();
    }
    CompositeParentPush(const CompositeParentPush&) = delete;
    CompositeParentPush& operator=(const CompositeParentPush&) = delete;

private:
    bool mPushed = false;
};

// The host switches no document in while the model updates: the drawing
// being computed stays the current one. Released on every way out.
class DocumentActivationHold {
public:
    DocumentActivationHold() : mHeld(TsApDocManager::instance().disableDocumentActivation() == Tsrn::eOk) {}
    ~DocumentActivationHold() { release(); }
    void release()
    {
        if (mHeld)
            TsApDocManager::instance().enableDocumentActivation();
        mHeld = false;
    }
    DocumentActivationHold(const DocumentActivationHold&) = delete;
    DocumentActivationHold& operator=(const DocumentActivationHold&) = delete;

private:
    bool mHeld;
};

// Centres the part's model about its origin, once: the assembly modeller's
// instances of the part take the move the other way, so nothing moves in
// the assembly. Without an assembly modeller parts are not centred.
void centrePart(TsFwPart& part)
{
    auto* api = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi());
    BODY* body = part.getBody();
    if (api == nullptr || body == nullptr || !part.centeringEnabled() || part.isCentered())
        return;
    // A part straight in the model space is its own instance: nothing would
    // take the move back, and the part would leave where it was drawn.
    if (part.database() != nullptr && part.ownerId() == part.database()->modelSpaceId())
        return;
    position mid;
    try {
        mid = get_body_box(body).mid();
    } catch (...) {
        return;
    }
    const TsGeVector3d shift(mid.x(), mid.y(), mid.z());
    if (part.transformBy(TsGeMatrix3d::translation(-shift)) != Tsrn::eOk)
        return;
    part.setCentered();
    const TsDbObjectId id = part.objectId();
    if (api->partMoved(id, shift) != 0)
        processAtEndOfCommand([id, shift] {
            if (auto* later = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi()))
                later->partMoved(id, shift);
        });
}

} // namespace

Fw::Status TsFwDepMgr::computeData(const TsDbObjectId& node, TsFwFeatureComputeData*& data) const
{
    data = nullptr;
    if (mComputeData == nullptr)
        return Fw::eOk;
    if (mComputeData->featureId() != node)
        return Fw::eDataNotThere;
    data = mComputeData;
    return Fw::eOk;
}

void TsFwDepMgr::notify(const TsDbObjectId& node, int kind, int status, TsImAppReactor::ImReactorContext context) const
{
    if (mState == nullptr || !mState->notifying())
        return;
    const auto* n = TsFwDepNode::cast(tsmePeekObject(node));
    if (n == nullptr || !n->notifying(kind))
        return;
    const TsDbObjectId part = n->part().id();
    for (TsImAppReactor* r : FwDrawing::appReactors(database())) {
        if (kind == 0)
            r->onComputeBegins(part, node, context);
        else if (kind >= 1 && kind <= 3)
            r->onComputeStage(part, node, kind, context);
        else if (kind == 4)
            r->onComputeEnded(part, node, status, context);
    }
}

BODY* TsFwDepMgr::body(const DbRef__TsFwPart& part) const
{
    if (mState != nullptr)
        return mState->body(part);
    BODY* b = nullptr;
    FwPartAccess::read(part.id(), [&](const TsFwPart& p) { b = p.physicalBody(); });
    return b;
}

void TsFwDepMgr::setBody(const DbRef__TsFwPart& part, BODY* body)
{
    backup();
    if (mState != nullptr)
        mState->setBody(part, body);
}

int TsFwDepMgr::permanentUpdate() const { return mState != nullptr ? mState->permanentUpdate() : 1; }

int TsFwDepMgr::isInTransientUpdateState() const
{
    const ModelState s = modelState();
    return s == FwModelState::DetermineComputeFailures || s == FwModelState::DetermineUnsuppressFailures ||
           s == FwModelState::TranslateParts;
}

void TsFwDepMgr::computeFailedNodes(TsMeDGrNodeTsMeDbRefArray& out) const
{
    // Every update ends with this question: the graph answers it from the
    // nodes that failed before unless some node has failed since.
    TsMeDGrNodeTsMeDbRefArray failed;
    nodesWithFlags(TsFwDepNode::kComputeFailed, failed);
    for (int i = 0; i < failed.length(); ++i)
        out.append(failed[i].id());
}

int TsFwDepMgr::updateFailure() const
{
    TsMeDGrNodeTsMeDbRefArray failed;
    computeFailedNodes(failed);
    return failed.isEmpty() ? 0 : 1;
}

int TsFwDepMgr::updateFailureExlcudeExternalNodes() const
{
    TsMeDGrNodeTsMeDbRefArray failed;
    computeFailedNodes(failed);
    for (int i = 0; i < failed.length(); ++i) {
        const TsMeDGrNode* n = tsmePeekNode(failed[i].id());
        if (n != nullptr && !n->isFlagBitOn(TsFwDepNode::kExternalDependents))
            return 1;
    }
    return 0;
}

void TsFwDepMgr::setChangedNodes(const TsMeDGrNodeTsMeDbRefArray& nodes)
{
    backup();
    mChanged.removeAll();
    for (int i = 0; i < nodes.length(); ++i)
        if (!nodes[i].isNull())
            mChanged.append(nodes[i].id());
}

void TsFwDepMgr::settleDelta() const
{
    if (permanentUpdate())
        checkDistributeHistory();
    else
        FwHistory::currentHistoryMgr().clearCurrentDelta();
}

Fw::Status TsFwDepMgr::updateModel(int resetParts, int report, TsFwUpdateFailureInfo** failureInfo)
{
    if (mState == nullptr)
        return Fw::eGenericError;
    if (hasAssemblyModelerNotInModelModeDecorator())
        return Fw::eGenericError;
    if (!hasToolBodyEditedDecorator() && modelState() == FwModelState::Stable)
        return Fw::eOk;
    if (modelState() == FwModelState::XrefEdit) {
        TsDbObject* obj = nullptr;
        const TsDbObjectId host = FwDrawing::depMgr(FwDrawing::current());
        if (host.isNull() || host == objectId() || tsdbOpenObject(obj, host, TsDb::kForWrite) != Tsrn::eOk)
            return Fw::eGenericError;
        TsFwDepMgr* other = TsFwDepMgr::cast(obj);
        const Fw::Status st =
            other != nullptr ? other->updateModel(resetParts, report, failureInfo) : Fw::eGenericError;
        obj->close();
        return st;
    }
    backup();
    CWaitCursor wait;
    DocumentActivationHold hold;
    TsMeDatabaseMgr::fixupTransientDbrefs(0);

    mState->setup();
    mState->determineAffectedNodes();
    TsFwPartTsMeDbRefSet parts;
    mState->determineAffectedParts(parts);
    // The nodes change the parts' bodies in place: each part records its undo
    // first, so that aborting the update brings every body back.
    for (int i = 0; i < parts.length(); ++i) {
        TsMeWriteAccess access(parts[i].id());
        if (access.object() != nullptr)
            access.object()->assertWriteEnabled(true, true);
    }
    if (mState->rollbackAffectedParts(parts) == Fw::eCancelled)
        return Fw::eCancelled;
    mState->preliminaryTasks(parts);

    bool bodyChanged = modelState() == FwModelState::FeatureDeleted;
    const long last = mState->lastIndexToCompute();
    Fw::Status result = Fw::eOk;
    if (last < 0) {
        mState->cleanup();
        const DbRef__TsFwDepMgr self(objectId());
        TsFwDepMgrState* next = updateFailure() ? static_cast<TsFwDepMgrState*>(new TsFwDepMgrStateUpdateFailure(self))
                                                : new TsFwDepMgrStateStable(self);
        if (mState->changeState(next) != Fw::eOk)
            delete next;
    } else {
        if (mState->permanentUpdate()) {
            CI_Msg::message(updateMessage(1, "\nComputing ..."));
            wait.Restore();
        }
        ProgressMeter meter(isInTransientUpdateState() ? updateMessage(10, "Identifying cross-part dependencies:")
                                                       : updateMessage(9, "Features evaluated:"),
                            static_cast<int>(last + 1));
        // Changes made while an external reference is edited in place belong
        // to that reference's drawing, which must be saved with them.
        if (!mChanged.isEmpty()) {
            TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
            const auto* host =
                TsFwDepMgr::cast(tsmePeekObject(info != nullptr ? info->getHostDepMgr().id() : TsDbObjectId()));
            if (host != nullptr && host->modelState() == FwModelState::XrefEdit)
                TsMeDatabase::dirty(database());
        }
        const logical wasLogging = logging_opt_on();
        set_logging(1);
        Fw::Status status = Fw::eOk;
        const TsRxClass* constructionFeat = tsrxClassByName("TsFwConstructionFeat");
        mFeatureClass = tsrxClassByName("TsFwFeature");
        for (long i = 0; i <= last && !mChanged.isEmpty(); ++i) {
            const DbRef__TsFwDepNode node = mChanged[0];
            // The next node's memory is fetched while this one computes.
            tsmePrefetchAhead(mChanged, 0, 1);
            if (!bodyChanged && nodeIs(tsmePeekObject(node.id()), constructionFeat))
                bodyChanged = true;
            wait.Restore();
            status = computeFragment(node, 0, report, failureInfo);
            // A node the user broke off stays queued: its change was rolled
            // back, so the next update must compute it again.
            if (status == Fw::eCancelled) {
                hold.release();
                break;
            }
            if (i == last)
                result = mState->cleanup();
            meter.bump();
            mState->cleanDepNode(node);
            if (status != Fw::eOk) {
                hold.release();
                break;
            }
        }
        set_logging(wasLogging);
        mFeatureClass = nullptr;
        if (status != Fw::eOk)
            return status;
    }
    restoreVisibility(parts);
    if (resetParts)
        resetAffectedParts(parts, bodyChanged);
    if (report && modelState() == FwModelState::UpdateFailure)
        tsutPrintf("%s", updateMessage(7, "\nWARNING, One or more features failed to update.  See browser for failed\n"
                                          "features.  Use undo or kvdelfeat to get a stable model before continuing "
                                          "or saving."));
    return result;
}

void TsFwDepMgr::restoreVisibility(const TsFwPartTsMeDbRefSet& parts) const
{
    for (int i = 0; i < parts.length(); ++i) {
        TsMeWriteAccess access(parts[i].id());
        if (auto* part = TsFwPart::cast(access.object()))
            part->restoreSuppressedVisibility();
    }
}

void TsFwDepMgr::resetAffectedParts(const TsFwPartTsMeDbRefSet& parts, bool bodyChanged) const
{
    for (int i = 0; i < parts.length(); ++i) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, parts[i].id(), TsDb::kForWrite) != Tsrn::eOk)
            continue;
        if (auto* part = TsFwPart::cast(obj)) {
            if (bodyChanged && TsMeStateMgr::state(TsMeService::currentDoc().hostDatabase()) != 3)
                centrePart(*part);
            part->resetBody(bodyChanged);
            if (bodyChanged)
                TsKdViewEntityReactor::setPartShapeChanged(part);
        }
        obj->close();
        if (const TsFwAppl* appl = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(FwDrawing::current()).id())))
            appl->onUpdatePart(database(), parts[i].id());
    }
}

Fw::Status TsFwDepMgr::computeFragment(const DbRef__TsFwDepNode& ref, int keepDelta, int report,
                                       TsFwUpdateFailureInfo** failureInfo)
{
    // What happened to the bodies before this node is not part of its change.
    if (keepDelta == 0)
        settleDelta();
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, ref.id(), TsDb::kForWrite) != Tsrn::eOk)
        return Fw::eGenericError;
    TsFwDepNode* node = TsFwDepNode::cast(obj);
    if (node == nullptr) {
        obj->close();
        return Fw::eGenericError;
    }
    if (!node->computedSuccessfully() || node->computeDelayed()) {
        obj->close();
        return Fw::eOk;
    }
    const bool feature = nodeIs(node, mFeatureClass != nullptr ? mFeatureClass : tsrxClassByName("TsFwFeature"));
    const TsDbObjectId partId = node->part().id();
    const TsDbObjectId nodeId = ref.id();
    if (!isInTransientUpdateState() && feature)
        for (TsImAppReactor* r : FwDrawing::appReactors(database()))
            r->onFeatureAboutToChange(partId, nodeId, 0);

    outcome bbResult;
    FwAcisUtil::FwKernelBulletin bb(bbResult, node->isInArray() ? 1 : 0);
    TsFwErrorMgr::clearAcisError();

    Fw::Status status = guardedCall([&] { return node->make(mComputeData); });
    if (status != Fw::eOk) {
        delete mComputeData;
        mComputeData = nullptr;
        rollBackFragment(bb, bbResult);
        obj->close();
        return status;
    }
    notify(nodeId, 0, 0, 0);
    {
        CompositeParentPush parents(node);
        {
            TolerantKernelOptions tolerant;
            status = guardedCall([&] { return node->compute(TsFwComputeAsNormalContext::defaultContext()); });
        }
        if (status != Fw::eOk && status != Fw::eNodeExcluded &&
            guardedCall([&] { return node->removeAsSoftDependency() ? Fw::eOk : Fw::eGenericError; }) == Fw::eOk)
            status = Fw::eOk;
    }
    const bool soft = status == Fw::eOk || status == Fw::eNodeExcluded;
    notify(nodeId, 4, soft ? status : Fw::eGenericError, 0);
    delete mComputeData;
    mComputeData = nullptr;

    if (status == Fw::eCancelled) {
        rollBackFragment(bb, bbResult);
        obj->close();
        return Fw::eCancelled;
    }
    const bool keptForOthers =
        permanentUpdate() && status != Fw::eOk && nodeIs(node, "TsFwDepId") && node->hasExternalDependents();
    if (status == Fw::eOk || Fw::isSoftFailure(status) || keptForOthers) {
        FwAcisUtil::kernelBulletinEnd(bb);
        if (keepDelta == 0) {
            if (!permanentUpdate()) {
                FwHistory::currentHistoryMgr().clearCurrentDelta();
            } else if (guardedCall([&] {
                           node->postCompute();
                           return Fw::eOk;
                       }) != Fw::eOk) {
                // The node's change stays in the body, but nothing it left
                // half handed on may reach a history stream.
                FwHistory::currentHistoryMgr().clearCurrentDelta();
                return fragmentFailed(obj, node, Fw::eGenericError, feature, report, failureInfo);
            }
        }
        node->clearComputeFailedInfo();
        obj->close();
        return Fw::eOk;
    }
    // A surface cut's stored body and its surface's body were made or moved in this
    // board: they outlive the roll-back.
    BODY* stored = nullptr;
    BODY* host = nullptr;
    const bool surfCut = FwSurfCutQueries::historyBodies(nodeId, stored, host);
    for (BODY* body : {stored, host})
        if (body != nullptr)
            FwHistory::currentHistoryMgr().deleteBodyBulletins(body, nullptr, true);
    rollBackFragment(bb, bbResult);
    const Fw::Status failed = fragmentFailed(obj, node, status, feature, report, failureInfo);
    // The command that made the cut shows its surface again to be picked anew.
    if (surfCut && status == Fw::Status(5001) && strcasecmp(currentCommandName().c_str(), "KVSURFCUT") == 0)
        FwSurfCutQueries::unblank(nodeId);
    return failed;
}

Fw::Status TsFwDepMgr::fragmentFailed(TsDbObject* obj, TsFwDepNode* node, Fw::Status status, bool feature, int report,
                                      TsFwUpdateFailureInfo** failureInfo)
{
    const DbRef__TsFwDepNode ref(obj->objectId());
    if (report) {
        std::string name;
        guardedCall([&] {
            name = node->userName().c_str();
            return Fw::eOk;
        });
        tsutPrintf(updateMessage(2, "\nFailed to compute %s."), name.c_str());
        // The whole model is computed: the user finds the feature by its own name.
        const auto* f = dynamic_cast<const TsFwFeature*>(node);
        if (f != nullptr && f->isUserCreated() && modelState() == FwModelState::UpdateAll && *f->name() != '\0')
            tsutPrintf(" (%s)", f->name());
        const TsMeDBString text = TsFwErrorMgr::getErrorMessage(status);
        if (status == Fw::eAcisError)
            tsutPrintf("\n%s", text.c_str());
        else
            tsutPrintf(updateMessage(3, "\nError : %s"), text.c_str());
    }
    if (failureInfo != nullptr && *failureInfo == nullptr)
        *failureInfo = new TsFwUpdateFailureInfo(ref, status);
    if (!isInTransientUpdateState() && feature) {
        const TsDbObjectId partId = node->part().id();
        for (TsImAppReactor* r : FwDrawing::appReactors(database()))
            r->onComputeFailed(partId, ref.id(), 0);
    }
    obj->close();
    return mState != nullptr ? mState->computeFailedProcessing(ref, status) : status;
}
