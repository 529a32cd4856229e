/*
 * Combines the body of a tool part with the body of a blank part as a feature of the blank's part:
 * as its base, or by cut, join or intersection. Two part instances hold the state that the other
 * steps work from, each a path whose first id is the part and whose further ids are the references
 * that place it. The compute step copies the tool's body, renames its faces, places it by the
 * inverse blank transform times the tool transform, and runs the kernel boolean on the part's
 * body. An ordering edge to the tool's bridge node keeps the dependency graph in step, so a change
 * of tool must also move that edge. Filing, restoring, auditing and erasing keep the instances,
 * the edge and the tool's visibility consistent.
 */
#include "feature/toolbody/TsFwParametricBoolean.h"

#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwBridgeNode.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
#include "depmgr/TsFwDepMgrStateUpdateAll.h"
#include "depmgr/TsFwDepMgrStateUpdateFailure.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwArrayCopyOwner.h"
#include "feature/FwCombineQueries.h"
#include "feature/FwPartRead.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "part/FwPartTags.h"
#include "part/TsFwPart.h"
#include "part/TsFwStaticData.h"

#include <asm/TsAsmInternalApi.h>
#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/entity_list.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeDBString.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeXActivation.h>
#include <tsme/TsMeXBody.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsUtil.h>
#include <vmekcom/FwCustomFilters.h>

#include <algorithm>
#include <vector>
#include <cmath>

FW_DEFINE_DATABASE(TsFwParametricBoolean, TsFwVolumeFeat, "FWPARAMETRICBOOLEAN")

namespace {

// Statuses of the combine.
constexpr Fw::Status kPartNotMaterialized = Fw::Status(5079);
// Covers a part that does not open, an instance that is not valid and a tool object that yields no
// body.
constexpr Fw::Status kInvalidToolBody = Fw::Status(5072);
constexpr Fw::Status kKernelFailure = Fw::Status(5001);
// Given only for a cut or intersection whose body boxes do not overlap while the model state is
// Behind.
constexpr Fw::Status kNoIntersection = Fw::Status(5026);
constexpr Fw::Status kWrongPart = Fw::Status(5000);
// Hidden when its visibility was suppressed (shown again on restore).
constexpr std::uint32_t kHiddenBySuppression = 0x04000000;
// Message module of the kind's names.
constexpr int kMessageModule = 211;
// Drawings before this file instances without paths and no placement matrix.
const TsFwVersion kInstancesFiled(2, 0, 0, 10);
// Drawings before this have no ordering edge from the tool part.
const TsFwVersion kOrderingEdgesFiled(2, 0, 0, 14);
const TsFwVersion kXrefToolsRefreshed(4, 0, 0, 0);

// Null when there is no assemblies interface or it is not of the internal kind, so callers test
// the result and fall back to the stored data.
TsAsmInternalApi* assemblyModeller() { return dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi()); }

// The reflection in z = 0 that mirrored bodies are made with.
TsGeMatrix3d mirrorZ()
{
    // The reflection is its own inverse, so the same matrix leads into mirrored coordinates and
    // out of them again.
    TsGeMatrix3d z;
    z(2, 2) = -1;
    return z;
}

// Both dwgOutFields and dwgInFields ask this, so the two sides agree on whether the combine's own
// data follows the base class data. Changing the list for one side alone would shift every later
// read.
bool filesInstances(const TsDbDwgFiler* filer)
{
    switch (filer->filerType()) {
    case TsDb::kFileFiler:
    case TsDb::kUndoFiler:
    case TsDb::kIdFiler:
    case TsDb::kDeepCloneFiler:
        return true;
    default:
        return false;
    }
}

const TsMeXBody* bodyProtocol(const TsDbObjectId& id)
{
    // The result is null for a null id, for an object that cannot be peeked and for a class
    // without the body protocol, so one test in the caller covers all three.
    const TsDbObject* obj = id.isNull() ? nullptr : tsmePeekObject(id);
    return obj != nullptr ? TsMeXBody::cast(obj->isA()->queryX(TsMeXBody::desc())) : nullptr;
}

// Places a body by the matrix and bakes the placement into its geometry.
outcome placeBody(BODY* body, const TsGeMatrix3d& m)
{
    // The second call runs only when the first succeeded, and the returned outcome is that of the
    // last call made. The body is not deleted here on failure; that stays with the caller.
    outcome r = api_apply_transf(body, FwDepId::kernelTransf(m));
    if (r.ok())
        r = api_change_body_trans(body, nullptr);
    return r;
}


DbRef__TsFwDepMgr depMgrOf(TsDbDatabase* db)
{
    // The application object is open for read only within this function, so it is closed again
    // before withDepMgr opens the manager for write.
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return DbRef__TsFwDepMgr();
    return appl->depMgr();
}

// Without a manager fn is not run and nothing is reported. Callers therefore give the variables
// that fn fills a usable value beforehand, such as false or a null node.
template <class Fn>
void withDepMgr(TsDbDatabase* db, Fn fn)
{
    const DbRef__TsFwDepMgr ref = depMgrOf(db);
    if (ref.isNull())
        return;
    TsMeWriteAccess access(ref.id());
    if (auto* mgr = TsFwDepMgr::cast(access.object()))
        fn(*mgr);
}

// The answers the feature code asks of combines without knowing the class.
// Runs fn on the combine read; false when the id names no combine that opens.
template <class Fn>
bool readCombine(const TsDbObjectId& combine, Fn fn)
{
    FwObjectRead<TsFwParametricBoolean> c(combine);
    if (!c)
        return false;
    fn(*c.get());
    return true;
}

// The matrix is left untouched when the result is false.
bool offsetOf(const TsDbObjectId& combine, TsGeMatrix3d& m)
{
    return readCombine(combine, [&](const TsFwParametricBoolean& c) { c.getOffsetTransform(m); });
}

// Hands out the stored instance, without asking the assembly modeller for the current path.
bool toolInstOf(const TsDbObjectId& combine, TsFwPartInstance& instance)
{
    return readCombine(combine, [&](const TsFwParametricBoolean& c) { instance = c.toolBodyInst(false); });
}

bool blankInstOf(const TsDbObjectId& combine, TsFwPartInstance& instance)
{
    return readCombine(combine, [&](const TsFwParametricBoolean& c) { instance = c.blankBodyInst(false); });
}

// The int holds TsMe::eWrongObject when the combine does not open for write, otherwise the status
// of the setter.
int setToolOf(const TsDbObjectId& combine, const TsFwPartInstance& instance, bool queueUpdate, bool notify)
{
    DbRef<TsFwParametricBoolean> c(combine, TsDb::kForWrite);
    if (!c.isOpen())
        return TsMe::eWrongObject;
    return c->setNewToolPartInstance(instance, queueUpdate, notify);
}

int setBaseOf(const TsDbObjectId& combine, const TsFwPartInstance& instance)
{
    DbRef<TsFwParametricBoolean> c(combine, TsDb::kForWrite);
    if (!c.isOpen())
        return TsMe::eWrongObject;
    return c->setNewBasePartInstance(instance);
}

// The comma expression runs both installs while the statics of this translation unit are
// initialised; the constant itself only gives them a place to run.
const bool gQueriesInstalled = (FwCombineQueries::install(&offsetOf, &toolInstOf),
                                FwCombineQueries::installInstanceEdits(&blankInstOf, &setToolOf, &setBaseOf), true);

// The instance rebuilt from the assembly modeller's current form of its path;
// without the modeller, or when it refuses, the stored instance.
TsFwPartInstance currentInstance(const TsFwPartInstance& stored)
{
    TsAsmInternalApi* api = assemblyModeller();
    const std::vector<TsDbObjectId>& path = stored.idArray();
    // A path of fewer than two ids has no references, so there is nothing for the modeller to
    // convert.
    if (api == nullptr || path.size() < 2)
        return stored;
    // Reverses the references and leaves out the part id at the front: a path {part, r1, r2} goes
    // to the modeller as {r2, r1}. The answer is reversed again below and put behind the part id.
    TsDbObjectIdArray outward(path.rbegin(), path.rend() - 1);
    if (api->toModellerPath(outward) != TsMe::eOk)
        return stored;
    std::vector<TsDbObjectId> rebuilt;
    rebuilt.push_back(stored.part().id());
    rebuilt.insert(rebuilt.end(), outward.rbegin(), outward.rend());
    TsFwPartInstance out(stored.part(), rebuilt);
    // The path was replaced, so the transform has to be derived from the new references.
    out.updateTransform();
    return out;
}

} // namespace

TsFwParametricBoolean::TsFwParametricBoolean() { (void)gQueriesInstalled; }

// The blank's part is passed to the base class as the feature's own part; setNewBasePartInstance
// later refuses an instance of any other part. The tool's part is only referred to.
TsFwParametricBoolean::TsFwParametricBoolean(const TsFwPartInstance& blank, const TsFwPartInstance& tool,
                                             OperationType operation)
    : TsFwVolumeFeat(blank.part(), true), mOperation(operation), mBlankInstance(blank), mToolInstance(tool)
{
    setPartIsCombined();
}

TsFwParametricBoolean::~TsFwParametricBoolean() = default;

TsFwVolumeFeat::OperationType TsFwParametricBoolean::operationType() const
{
    assertReadEnabled();
    return mOperation;
}

void TsFwParametricBoolean::setOperationType(OperationType operation)
{
    // Tested before the write assertion, so setting the same operation again needs no write access
    // and records no change.
    if (operation == mOperation)
        return;
    assertWriteEnabled();
    mOperation = operation;
}

const char* TsFwParametricBoolean::uiName() const { return messageOrDefault("Combine", kMessageModule, 1); }

TsMeDBString TsFwParametricBoolean::userName() const
{
    return TsMeDBString(messageOrDefault("Parametric boolean", kMessageModule, 4));
}

unsigned long TsFwParametricBoolean::customFilter() const { return FW_BOOL_FEAT; }

// With current set, the path is first brought to the assembly modeller's present form; otherwise
// the instance is returned as stored. The stored member is not changed either way.
TsFwPartInstance TsFwParametricBoolean::toolBodyInst(bool current) const
{
    assertReadEnabled();
    return current ? currentInstance(mToolInstance) : mToolInstance;
}

TsFwPartInstance TsFwParametricBoolean::blankBodyInst(bool current) const
{
    assertReadEnabled();
    return current ? currentInstance(mBlankInstance) : mBlankInstance;
}

const DbRef<TsFwPart>& TsFwParametricBoolean::rToolBody() const { return mToolInstance.part(); }

const TsGeMatrix3d& TsFwParametricBoolean::partDefToWorld() const { return mPartDefToWorld; }

// Gives the matrix that takes tool coordinates to blank coordinates. With the blank moved by
// (10,0,0) and the tool by (15,0,0) it is a translation by (5,0,0). A base operation has no blank
// body to be placed against and gets the identity.
void TsFwParametricBoolean::getOffsetTransform(TsGeMatrix3d& m) const
{
    m.setToIdentity();
    if (mOperation == kBase)
        return;
    TsGeMatrix3d blank, tool;
    mBlankInstance.transform(blank, 0);
    mToolInstance.transform(tool, 0);
    m = blank.inverse() * tool;
}

TsGeMatrix3d TsFwParametricBoolean::computeTransform(const std::vector<TsDbObjectId>& combines)
{
    TsGeMatrix3d m;
    FwCombineQueries::chainTransform(combines, m);
    return m;
}

Fw::Status TsFwParametricBoolean::setNewBasePartInstance(const TsFwPartInstance& instance)
{
    // Only the occurrence of the blank may change, never the part, because the feature stays with
    // the part it was made on.
    if (instance.part().id() != partId())
        return kWrongPart;
    assertWriteEnabled();
    mBlankInstance = instance;
    return Fw::eOk;
}

// Finds the bridge node through the part id at the front of the tool's path. The result is null
// when the path is empty or no dependency manager can be reached.
TsDbObjectId TsFwParametricBoolean::toolBridge() const
{
    const TsDbObjectId tool = mToolInstance.idArray().empty() ? TsDbObjectId() : mToolInstance.idArray().front();
    if (tool.isNull())
        return TsDbObjectId();
    DbRef__TsFwDepNode node;
    // A combine that is not yet in a database has none of its own, so the tool's database leads to
    // the manager.
    withDepMgr(database() != nullptr ? database() : tool.database(),
               [&](TsFwDepMgr& mgr) { mgr.bridge(DbRef__TsFwPart(tool), node, 1); });
    return node.id();
}

// Looks only along the combine-ordering edges and returns the first predecessor found, or a null
// id without one. It tells which node the combine is linked to now, while toolBridge tells which
// one its tool calls for.
TsDbObjectId TsFwParametricBoolean::orderingPredecessor() const
{
    TsMeDGrNodeTsMeDbRefArray before;
    getPredecessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, before, 0);
    return before.isEmpty() ? TsDbObjectId() : before[0].id();
}

namespace {
// Orders the node after the bridge through a combine-ordering edge.
void connectOrdered(TsMeDGrNode& node, const TsDbObjectId& bridge)
{
    // Edges are connected by object id, which takes a database, so a node outside a database is
    // left unconnected.
    if (bridge.isNull() || node.database() == nullptr)
        return;
    auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
    TsDbObjectId edgeId;
    if (node.database()->addTsDbObject(edgeId, edge) != Tsrn::eOk) {
        // The database did not take the edge, so it still belongs to this function and must be
        // freed here.
        delete edge;
        return;
    }
    // The edge comes out of addTsDbObject open and has to be closed before it is reached again
    // through its id.
    edge->close();
    node.connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(bridge));
}
} // namespace

void TsFwParametricBoolean::connectToBridge(const TsDbObjectId& bridge) { connectOrdered(*this, bridge); }

void TsFwParametricBoolean::anchorToolPart()
{
    TsDbDatabase* home = database();
    DbRef<TsFwPart> tool = mToolInstance.part();
    // Leaves early when the combine is in no database, has no tool, has one that is already
    // anchored, or has one from its own drawing. Repeated calls therefore do no harm.
    if (home == nullptr || tool.isNull() || tool.xrefAnchor() != nullptr || !tool.isExternal(home))
        return;
    // A tool of another drawing is held through the reference that brings it in,
    // so that it is found again after a reload and seen as unloaded after an unload.
    if (!tool.anchorIn(home))
        return;
    // The anchor was made on the local copy of the reference, so it has to be put back into the
    // instance, and the transform is then taken anew.
    mToolInstance.setPart(tool);
    mToolInstance.updateTransform();
}

TsFwParametricBoolean* TsFwParametricBoolean::addToDatabase(int persistent)
{
    // The base class goes first because anchoring and connecting both return without effect while
    // the combine has no database.
    if (TsFwConstructionFeat::addToDatabase(persistent) == nullptr)
        return nullptr;
    anchorToolPart();
    // A combine that is not persistent gets no ordering edge.
    if (persistent != 0)
        connectToBridge(toolBridge());
    return this;
}

TsFwParametricBoolean* TsFwParametricBoolean::addToDatabase(TsMeDatabaseContext& context)
{
    if (TsFwConstructionFeat::addToDatabase(context) == nullptr)
        return nullptr;
    anchorToolPart();
    // The context's persistence decides here as the flag does in the overload above.
    if (context.persistence() != 0)
        connectToBridge(toolBridge());
    return this;
}

// Replaces the tool and brings along what depends on it, in this order: arrayed copies, the
// instance, the ordering edges, the reactors and the update. The old instance and the old
// predecessor must be read before they are replaced, since they tell which copies and arrays
// belong to the old tool.
Fw::Status TsFwParametricBoolean::setNewToolPartInstance(const TsFwPartInstance& instance, bool queueUpdate,
                                                         bool notify)
{
    // An arrayed copy takes the instance and nothing more; this also ends the recursion from the
    // loop below. The edges of its array are moved by the call on the base combine.
    if (isInArray()) {
        assertWriteEnabled();
        mToolInstance = instance;
        return Fw::eOk;
    }
    // The arrayed copies of a combine on the same tool follow it.
    std::vector<TsDbObjectId> arrays;
    for (const FwArrayCopy::ArrayedCopy& c : FwArrayCopy::arrayedCopies(partId(), "TsFwParametricBoolean")) {
        // Compares with the tool still stored here, so this loop has to run before mToolInstance
        // is assigned. Copies whose base uses a different tool are passed over.
        const auto* base = TsFwParametricBoolean::cast(tsmePeekObject(c.base));
        if (base == nullptr || c.copy.isNull() || !(base->mToolInstance == mToolInstance))
            continue;
        TsMeWriteAccess access(c.copy);
        if (auto* copy = TsFwParametricBoolean::cast(access.object()))
            copy->setNewToolPartInstance(instance, queueUpdate, notify);
        arrays.push_back(c.array);
    }
    assertWriteEnabled();
    mToolInstance = instance;
    anchorToolPart();
    // The matrix was worked out by makeActive from the former tool and does not hold for the new
    // one.
    mPartDefToWorld.setToIdentity();
    // The bridge is found from the new instance, while the predecessor still comes from the old
    // edge. When both are the same node, as for another occurrence of the same part, the graph is
    // left alone.
    const TsDbObjectId bridge = toolBridge();
    const TsDbObjectId first = orderingPredecessor();
    if (first != bridge) {
        if (!first.isNull())
            disconnectNode(DbRef<TsMeDGrNode>(first));
        connectToBridge(bridge);
        // Those arrays are ordered after the tool as their base is: a link
        // left to the old tool's bridge would keep it alive for nothing.
        for (const TsDbObjectId& id : arrays) {
            TsMeWriteAccess access(id);
            auto* array = TsMeDGrNode::cast(access.object());
            // An array is listed once for each copy that was changed, so it can come up again. By
            // then its link to the old bridge is gone and it is skipped.
            if (array == nullptr || first.isNull() || !array->hasPredecessor(first))
                continue;
            array->disconnectNode(DbRef<TsMeDGrNode>(first));
            // The array may already follow the new bridge for another reason; a second edge to the
            // same node is avoided.
            if (!array->hasPredecessor(bridge))
                connectOrdered(*array, bridge);
        }
    }
    if (notify)
        for (TsImAppReactor* r : TsFwAppl::notify_begin(database()))
            r->onToolPartInstanceChanged(objectId(), 0);
    // When the combine cannot be queued by itself, the manager is asked to update everything
    // instead. The manager owns the new state only if it accepts the change, so a refused state is
    // deleted here.
    if (queueUpdate && queueForUpdate() != Fw::eOk) {
        withDepMgr(database(), [&](TsFwDepMgr& mgr) {
            auto* all = new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(mgr.objectId()));
            if (mgr.changeState(all) != Fw::eOk)
                delete all;
        });
        setFeatureEdited(false);
    }
    return Fw::eOk;
}

void TsFwParametricBoolean::releaseToolBody()
{
    assertWriteEnabled();
    // A tool that was already released has no valid instance, so a second call neither notifies
    // nor changes anything.
    if (!mToolInstance.isValidIgnoreVisibility())
        return;
    // The tool is shown and the reactors are told while the instance still names it; after clear
    // its path is gone.
    unblank();
    for (TsImAppReactor* r : TsFwAppl::notify_begin(database()))
        r->onToolBodyReleased(objectId(), 0);
    mToolInstance.clear();
}

void TsFwParametricBoolean::blank()
{
    if (mToolInstance.isValidIgnoreVisibility())
        mToolInstance.blank();
}

void TsFwParametricBoolean::unblank()
{
    if (mToolInstance.isValidIgnoreVisibility())
        mToolInstance.unblank();
}

// Shows the tool at a given place and moves the blank's occurrence with it, so that their relative
// position is kept. Without references in the path or without a modeller there is no occurrence to
// move, and the tool is only shown.
void TsFwParametricBoolean::unblank(const TsGeMatrix3d& xform)
{
    if (!mToolInstance.isValidIgnoreVisibility())
        return;
    TsAsmInternalApi* api = assemblyModeller();
    const std::vector<TsDbObjectId>& path = mToolInstance.idArray();
    if (path.size() < 2 || api == nullptr) {
        mToolInstance.unblank();
        return;
    }
    api->setOccurrenceVisibility(TsDbObjectIdArray(path.begin() + 1, path.end()), 1);
    // The offset before anything moves: the blank occurrence keeps it.
    TsGeMatrix3d offset;
    getOffsetTransform(offset);
    TsGeMatrix3d placed;
    {
        DbRef<TsDbBlockReference> tool(path.back(), TsDb::kForWrite);
        if (!tool.isOpen())
            return;
        TsGeVector3d base;
        if (DbRef<TsDbBlockTableRecord> block(tool->blockTableRecord(), TsDb::kForRead); block.isOpen())
            base = block->origin() - TsGePoint3d();
        // The translation by the block's origin is applied first and xform after it. With an
        // origin of (2,0,0) and an identity xform the reference is placed at (2,0,0).
        placed = xform * TsGeMatrix3d::translation(base);
        tool->setBlockTransform(placed);
    }
    const std::vector<TsDbObjectId>& blankPath = mBlankInstance.idArray();
    if (blankPath.size() < 2)
        return;
    {
        DbRef<TsDbBlockReference> blank(blankPath.back(), TsDb::kForWrite);
        if (!blank.isOpen())
            return;
        // The offset is the inverse blank transform times the tool transform, so the blank is the
        // tool transform times the inverse offset. For a tool placed at (105,0,0) with an offset
        // of (5,0,0) the blank goes to (100,0,0).
        blank->setBlockTransform(placed * offset.inverse());
    }
    // The scopes above have closed both references, and the stored transforms are now brought in
    // line with their new positions.
    mBlankInstance.updateTransform(this);
    mToolInstance.updateTransform(this);
}

namespace {


// The deep-clone kind of a plain copy within one command: the copied combine's
// part is moved by the command as any other.
constexpr long kCopyWithinCommand = 8;

} // namespace

// Works out where the tool's definition lies in the world and passes that to the activation
// protocol of the tool's class. With flagB zero nothing is done and the call still succeeds.
int TsFwParametricBoolean::makeActive(const TsGeMatrix3d& xform, const TsDbObjectId& owner, int flagA, int flagB)
{
    if (flagB == 0)
        return Fw::eOk;
    assertWriteEnabled();
    TsGeMatrix3d blank, tool;
    mBlankInstance.transform(blank, 1);
    mToolInstance.transform(tool, 1);
    // Read from the right: tool to world, world to blank, then xform. With xform moving by 100 in
    // x, the blank at 10 and the tool at 15, the tool's definition lands at 105.
    mPartDefToWorld = xform * blank.inverse() * tool;
    const TsDbObjectId toolId = mToolInstance.idArray().empty() ? TsDbObjectId() : mToolInstance.idArray().front();
    const TsDbObject* obj = toolId.isNull() ? nullptr : tsmePeekObject(toolId);
    if (obj == nullptr || TsDbEntity::cast(obj) == nullptr)
        return kInvalidToolBody;
    // The given owner is used only when it is model space; otherwise the tool keeps the owner it
    // has.
    const TsDbObjectId toolOwner =
        owner == DbUtil::getMSpace(database() != nullptr ? database() : toolId.database()) ? owner : obj->ownerId();
    if (auto* activation = TsMeXActivation::cast(obj->isA()->queryX(TsMeXActivation::desc())))
        activation->makeActive(toolId, mPartDefToWorld, toolOwner, flagA);
    return Fw::eOk;
}

// Carries the tool along when the combine's part is moved. The early returns cover the cases where
// the tool has to stay or is moved by something else, since each extra call would add the movement
// again.
Fw::Status TsFwParametricBoolean::transformBy(const TsGeMatrix3d& xform)
{
    if (isInArray() || !mToolInstance.isValidIgnoreVisibility() || TsFwEditorReactor::dcInProgress() != 0)
        return Fw::eOk;
    if (TsFwStaticData* data = TsFwDocInfo::currentStaticData();
        data != nullptr && data->deepCloneContextWithinThisCommand() != kCopyWithinCommand) {
        TsMeDatabaseMgr::fixupTransientDbrefs(0);
        // A part cloned by the running command is left out here, except in the plain copy context,
        // whose part is moved like any other.
        const TsFwStaticData::Ids& cloned = data->listOfPartsDeepClonedWithinThisCommand();
        if (std::find(cloned.begin(), cloned.end(), partId()) != cloned.end())
            return Fw::eOk;
    }
    const TsDbObjectId toolPart = mToolInstance.part().id();
    // A tool the command moves itself is not moved twice.
    std::vector<TsDbObjectId> selected;
    if (tsedGetCurrentSelectionSet(selected) == Tsrn::eOk &&
        std::find(selected.begin(), selected.end(), toolPart) != selected.end())
        return Fw::eOk;
    // A negative determinant means that the transform turns handedness round, as the reflection in
    // z = 0 does with its determinant of -1.
    const bool mirroring = xform.det() < 0;
    double factor = 1.0;
    const bool scaling = TsFwPart::isScalingTransform(xform, factor) != 0;
    TsAsmInternalApi* api = assemblyModeller();
    const TsDbObjectId toolObject = mToolInstance.idArray().front();
    if (TsMeXBody* protocol = const_cast<TsMeXBody*>(bodyProtocol(toolObject))) {
        if (!mirroring && !scaling) {
            TsGeMatrix3d m = xform;
            bool partMirrored = false;
            if (FwPartRead part(partId()); part)
                partMirrored = part->isMirrored();
            // The part is mirrored but the tool is not, so the movement is expressed in the tool's
            // unmirrored coordinates. A shift by (3,0,5) becomes (3,0,-5).
            if (partMirrored && !protocol->isMirrored(toolObject))
                m = mirrorZ() * m * mirrorZ();
            // With a modeller the occurrence named by the whole path is moved; without one the
            // tool object itself is moved through its protocol.
            if (api != nullptr)
                api->transformOccurrence(TsDbObjectIdArray(mToolInstance.idArray().begin(),
                                                           mToolInstance.idArray().end()),
                                         m);
            else
                protocol->transformPart(toolObject, m);
            mBlankInstance.updateTransform(this);
            mToolInstance.updateTransform(this);
        } else {
            // Mirroring and scaling are applied to the tool object itself, not as a movement of
            // its occurrence; the modeller is told of a mirroring separately below.
            protocol->transformPart(toolObject, xform);
        }
    }
    if (mirroring && api != nullptr)
        api->occurrenceMirrored(TsDbObjectIdArray(mToolInstance.idArray().begin(), mToolInstance.idArray().end()),
                                xform);
    return Fw::eOk;
}

int TsFwParametricBoolean::refreshXref(int flag)
{
    (void)flag;
    assertWriteEnabled();
    // The bridge names the body's present part, so the instance takes its part from there.
    if (const auto* bridge = TsFwBridgeNode::cast(tsmePeekObject(orderingPredecessor())))
        mToolInstance.setPart(bridge->body());
    // The front of the path must be the id of the instance's part, so it is rewritten along with
    // the part. The references behind it are kept as they are.
    std::vector<TsDbObjectId> path = mToolInstance.idArray();
    if (path.empty())
        path.push_back(mToolInstance.part().id());
    else
        path.front() = mToolInstance.part().id();
    // The occurrence of the tool's drawing in this one is the assembly
    // modeller's to give; without an answer the stored reference stays.
    mToolInstance.setIdArray(path);
    return 1;
}

bool TsFwParametricBoolean::xrefUnloaded() const { return mToolInstance.part().isUnloaded(); }

// Null when there is no tool or when the tool lies in the combine's own drawing, so a non-null
// result always means another database.
TsDbDatabase* TsFwParametricBoolean::xrefDatabase() const
{
    const TsDbObjectId tool = mToolInstance.part().id();
    TsDbDatabase* db = tool.isNull() ? nullptr : tool.database();
    return db != nullptr && db != database() ? db : nullptr;
}

void TsFwParametricBoolean::suppressVisibility()
{
    // A second call while already suppressed changes nothing, so one restore is enough to show the
    // tool again.
    if (isFlagBitOn(kVisibilitySuppressed))
        return;
    setFlagBitOn(kVisibilitySuppressed);
    setFlagBitOn(kHiddenBySuppression);
    blank();
}

void TsFwParametricBoolean::restoreSuppressedVisibility()
{
    if (!isFlagBitOn(kVisibilitySuppressed))
        return;
    setFlagBitOff(kVisibilitySuppressed);
    // The tool is shown again only if the suppression was what hid it.
    if (isFlagBitOn(kHiddenBySuppression)) {
        setFlagBitOff(kHiddenBySuppression);
        unblank();
    }
}

// Rebuilds the part's body from the tool. The tool's own body is only read; the work is done on a
// copy, which this function has to delete on each early return until the part or the boolean takes
// it over.
Fw::Status TsFwParametricBoolean::compute(const TsFwComputeContext& context)
{
    // The base class check runs with the normal context whatever context was passed in; the
    // context only matters further down.
    if (const Fw::Status st = TsFwFeature::compute(TsFwComputeAsNormalContext::defaultContext()); st != Fw::eOk)
        return st;
    const bool normal = TsFwComputeAsNormalContext::cast(&context) != nullptr;
    const bool asTool = TsFwComputeAsToolBodyContext::cast(&context) != nullptr;
    bool partMirrored = false;
    {
        // The read access ends with this scope, before the same part is opened for write below.
        FwPartRead part(partId());
        if (!part)
            return kInvalidToolBody;
        // Only a base operation can give a part its first body; the others need one to work on.
        if (normal && !part->isMaterialized() && mOperation != kBase)
            return kPartNotMaterialized;
        partMirrored = part->isMirrored();
    }
    if (!mBlankInstance.isValidIgnoreVisibility() || !mToolInstance.isValidIgnoreVisibility())
        return kInvalidToolBody;
    const TsDbObjectId toolObject = mToolInstance.idArray().front();
    const TsMeXBody* protocol = bodyProtocol(toolObject);
    BODY* source = protocol != nullptr ? protocol->getBody(toolObject) : nullptr;
    if (source == nullptr)
        return kInvalidToolBody;
    const bool toolMirrored = protocol->isMirrored(toolObject);

    // A boolean uses up its tool body, so it must not be given the one that belongs to the tool
    // part.
    BODY* tool = nullptr;
    if (const outcome r = api_copy_body(source, tool); !r.ok() || tool == nullptr) {
        TsFwErrorMgr::registerAcisError(r);
        return kKernelFailure;
    }
    // The copied faces keep the tool's names with this combine as a parent.
    ENTITY_LIST copied, original;
    // Both face lists are taken in the same order, so that face i of the copy answers to face i of
    // the source. The loop below depends on this pairing and stops at the shorter list.
    get_all_surfaces(tool, copied);
    get_all_surfaces(source, original);
    // The copied attributes go first, so that each face of the copy carries only the names made
    // below. The names are read from the source, which keeps its attributes.
    FwApp::stripAttributes(tool);
    const DbRef__TsFwFeature self(objectId());
    for (int i = 0; i < copied.count() && i < original.count(); ++i) {
        ENTITY_LIST tags;
        collectStagAttribs(original[i], tags);
        for (int k = 0; k < tags.count(); ++k) {
            const auto* tag = static_cast<const ATTRIB_STAG*>(tags[k]);
            // The parents are listed as the current ones, then this combine, then those the tag
            // already had. Leaf feature and surface id stay the same, so a face can still be
            // traced to the tool feature that made it.
            TsFwParentFeatureIdList parents = TsFwDepMgr::currentParentFeatureIdList();
            parents.push(TsFwParentFeatureId(self));
            parents.push(tag->featureId().parentFeatures());
            // The attribute attaches itself to the face on construction and belongs to it from
            // then on, which is why the pointer is not kept.
            new ATTRIB_STAG(copied[i], parents, tag->featureId().leafFeature(), tag->featureId().surfaceId());
        }
    }

    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    if (part == nullptr) {
        api_del_entity(tool);
        return kInvalidToolBody;
    }
    {
        // The flag is only ever set here; a tool without tapped holes does not clear what other
        // features of the part have set.
        FwPartRead toolPart(mToolInstance.part().id());
        if (toolPart && toolPart->hasTappedHoles())
            part->setHasTappedHoles(true);
    }
    // The tool's body becomes the part's first body. No offset is applied, only the reflection
    // that undoes a mirrored tool, and the part then owns the copy.
    if (mOperation == kBase) {
        if (toolMirrored) {
            if (const outcome r = placeBody(tool, mirrorZ()); !r.ok()) {
                api_del_entity(tool);
                TsFwErrorMgr::registerAcisError(r);
                return kKernelFailure;
            }
        }
        part->setBaseBody(tool);
        return Fw::eOk;
    }
    BODY* blank = part->bodyToModify();
    if (blank == nullptr) {
        api_del_entity(tool);
        return kPartNotMaterialized;
    }
    if (TsAsmInternalApi* api = assemblyModeller(); api != nullptr && !isInArray() && normal) {
        TsDbObjectIdArray path(mToolInstance.idArray().begin(), mToolInstance.idArray().end());
        api->toModellerPath(path); // a hand-off: nothing comes back that the combine needs
    }
    // getOffsetTransform works from the stored transforms, so both are refreshed first; otherwise
    // an occurrence that was moved would be combined at its old place.
    mBlankInstance.updateTransform(this);
    mToolInstance.updateTransform(this);
    TsGeMatrix3d m;
    getOffsetTransform(m);
    const TsGeMatrix3d z = mirrorZ();
    // Mirrored bodies are stored reflected, so the offset is framed by reflections on the sides
    // concerned. Take an offset of (0,0,5) and the point (0,0,1): it goes to 6 in z when neither
    // is mirrored, to -4 when both are, to -6 when only the part is, and to 4 when only the tool
    // is.
    if (partMirrored && toolMirrored)
        m = z * m * z;
    else if (partMirrored)
        m = z * m;
    else if (toolMirrored)
        m = m * z;
    outcome placed = placeBody(tool, m);
    TsGeMatrix3d arrayInstance;
    FwDepId::copyArrayInstanceTransform(arrayInstance);
    // The array placement is applied on top of the offset, so it acts in the coordinates of the
    // blank's body. An identity matrix means there is nothing to add.
    if (placed.ok() && !arrayInstance.isIdentity())
        placed = placeBody(tool, arrayInstance);
    if (!placed.ok()) {
        api_del_entity(tool);
        TsFwErrorMgr::registerAcisError(placed);
        return kKernelFailure;
    }
    // These attributes are wanted only during the boolean, so they are removed again after it and
    // also on the return for boxes that do not meet.
    FwVolume::attachToolFaceAttribs(blank);
    OperationType op = mOperation;
    // Computed as a tool body, a cut adds the tool's volume instead of taking it away. Only the
    // local operation changes; mOperation still says cut.
    if (op == kCut && asTool)
        op = kJoin;
    if (op == kCut || op == kIntersect) {
        bool behind = false;
        withDepMgr(database(), [&](TsFwDepMgr& mgr) { behind = mgr.modelState() == FwModelState::Behind; });
        // Between boxes, && is the kernel's overlap test. Boxes from 0 to 10 and from 20 to 30 in
        // x cannot share volume, so the boolean is not tried. A join is exempt, because separate
        // bodies can still be united.
        if (behind && !(get_body_box(tool) && get_body_box(blank))) {
            FwVolume::removeToolFaceAttribs(blank);
            api_del_entity(tool);
            return kNoIntersection;
        }
    }
    outcome result;
    // The kernel takes the tool first and the blank second; the result stays in the blank, which
    // is the part's body, and the tool is used up.
    switch (op) {
    case kCut:
        result = api_subtract(tool, blank);
        break;
    case kJoin:
        result = api_unite(tool, blank);
        break;
    case kIntersect:
        result = api_intersect(tool, blank);
        break;
    default:
        // No boolean takes the copy here, so it has to be deleted.
        api_del_entity(tool);
        break;
    }
    if (!result.ok()) {
        TsFwErrorMgr::registerAcisError(result);
        return kKernelFailure;
    }
    FwVolume::removeToolFaceAttribs(blank);
    return Fw::eOk;
}

// Marks the combine as failed in any case. The result is true only when a manager was reached and
// no tool body is being edited; audit prints its message on that answer.
bool TsFwParametricBoolean::markBroken()
{
    setComputeFailed();
    bool changed = false;
    withDepMgr(database(), [&](TsFwDepMgr& mgr) {
        if (mgr.hasToolBodyEditedDecorator() != 0)
            return;
        auto* failure = new TsFwDepMgrStateUpdateFailure(DbRef__TsFwDepMgr(mgr.objectId()));
        // As with the update state, the manager owns the failure state only if it accepts it.
        if (mgr.changeState(failure) != Fw::eOk)
            delete failure;
        changed = true;
    });
    return changed;
}

namespace {

// A part reached directly has a path of its own id alone; one that lives in a
// block needs the references that bring it into the drawing.
bool pathBroken(const TsFwPartInstance& instance)
{
    const std::vector<TsDbObjectId>& path = instance.idArray();
    if (instance.part().isNull() || path.empty())
        return true;
    // For a part brought in by references only the first reference after the part is tested:
    // {part, null} is broken, {part, r1} is not.
    if (path.size() >= 2)
        return path[1].isNull();
    const TsDbObject* part = tsmePeekObject(path[0]);
    const TsDbEntity* entity = part != nullptr ? TsDbEntity::cast(part) : nullptr;
    // A part reached directly must lie in the model space of its own database; one owned by
    // another block would need references that the path does not have.
    return entity == nullptr || entity->database() == nullptr ||
           entity->ownerId() != entity->database()->modelSpaceId();
}

} // namespace

void TsFwParametricBoolean::postRestore()
{
    TsFwConstructionFeat::postRestore();
    // An external tool that was filed without an anchor gets one now. The combine is opened for
    // write only when there is something to change.
    if (mToolInstance.part().xrefAnchor() == nullptr && mToolInstance.part().isExternal(database())) {
        TsMeWriteAccess self(objectId());
        anchorToolPart();
    }
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(database());
    // Older drawings get the missing edge here. The search runs from the end of the tool's
    // features, so the last construction feature becomes the predecessor, and the loop stops there
    // even if that feature lies in another drawing and is not connected.
    if (version < kOrderingEdgesFiled) {
        FwPartRead tool(mToolInstance.part().id());
        if (tool) {
            const TsFwFeatureTsMeDbRefArray features = tool->getAllFeatures();
            for (int i = features.length() - 1; i >= 0; --i)
                if (TsFwConstructionFeat::cast(tsmePeekObject(features[i].id())) != nullptr) {
                    if (features[i].id().database() == database()) {
                        TsMeWriteAccess self(objectId());
                        connectToBridge(features[i].id());
                    }
                    break;
                }
        }
    }
    // With the tool's drawing unloaded its path cannot be judged, so the combine is not marked as
    // failed for it.
    if (mToolInstance.part().isUnloaded())
        return;
    if (pathBroken(mToolInstance)) {
        TsMeWriteAccess self(objectId());
        markBroken();
    }
}

// Tests the path of the blank, where postRestore tests that of the tool. A broken path is counted
// as found and fixed once the combine has been marked as failed, whether or not a message was
// printed.
int TsFwParametricBoolean::audit(TsMeAuditContext& context)
{
    if (!pathBroken(mBlankInstance))
        return 1;
    assertWriteEnabled();
    const bool told = markBroken();
    if (told) {
        const std::string partName = TsFwPart::listingName(partId());
        tsutPrintf(TsFwAppl::getMessage(2015).c_str(), uiName(), name(), partName.c_str());
    }
    context.errorsFound(1);
    context.errorsFixed(1);
    return 1;
}

Tsrn::ErrorStatus TsFwParametricBoolean::subErase(bool erasing)
{
    // Unerasing, undo and an aborting transaction bring back recorded state, so the tool must not
    // be released a second time on top of that.
    if (!erasing || isUndoing() || isTransactionAborting())
        return TsFwConstructionFeat::subErase(erasing);
    assertWriteEnabled();
    // Read before the base class erases the combine, while the ordering edge can still be
    // followed.
    const TsDbObjectId bridge = orderingPredecessor();
    // An arrayed copy forgets its tool quietly; the combine itself gives the
    // tool part back to the user, shown again.
    if (isInArray())
        mToolInstance.clear();
    else
        releaseToolBody();
    const Tsrn::ErrorStatus st = TsFwConstructionFeat::subErase(erasing);
    if (!isInArray() && !bridge.isNull()) {
        const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekObject(bridge));
        // Asked only after the combine has been erased. Other users of the same tool may still
        // need the bridge, so it is erased only when it reports itself purgable.
        if (node != nullptr && node->isPurgable() != 0) {
            TsMeWriteAccess access(bridge);
            if (auto* n = TsFwDepNode::cast(access.object()))
                n->erase(true);
        }
    }
    return st;
}

int TsFwParametricBoolean::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwConstructionFeat::replicateFrom(source, resolver);
    const auto* from = cast(&source);
    // A failed base copy, a source of another class and a copy onto itself all end here with the
    // base class status, leaving the combine's own members as they were.
    if (st != TsMe::eOk || from == nullptr || from == this)
        return st;
    mOperation = from->mOperation;
    mPartDefToWorld = from->mPartDefToWorld;
    mBlankInstance.replicateNode(from->mBlankInstance);
    mToolInstance.replicateNode(from->mToolInstance);
    return TsMe::eOk;
}

namespace {

// Writes sixteen doubles row by row; readMatrix has to follow the same order.
void writeMatrix(TsDbDwgFiler* filer, const TsGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->writeDouble(m(r, c));
}

// A matrix read with a non-finite entry is a damaged record.
Tsrn::ErrorStatus readMatrix(TsDbDwgFiler* filer, TsGeMatrix3d& out)
{
    // Read into a local matrix, so that a failed or damaged read leaves the caller's matrix as it
    // was.
    TsGeMatrix3d m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            filer->readDouble(&m(r, c));
    // The filer is checked before the values, so a failed read reports its own status and not
    // invalid input.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c)))
                return Tsrn::eInvalidInput;
    out = m;
    return Tsrn::eOk;
}

} // namespace

Tsrn::ErrorStatus TsFwParametricBoolean::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus st = TsFwVolumeFeat::dwgOutFields(filer); st != Tsrn::eOk)
        return st;
    if (!filesInstances(filer))
        return filer->filerStatus();
    // The order is operation byte, blank, tool, matrix, and dwgInFields must read it in just this
    // order.
    filer->writeUInt8(static_cast<std::uint8_t>(mOperation));
    mBlankInstance.dwgOutFields(filer);
    mToolInstance.dwgOutFields(filer);
    writeMatrix(filer, mPartDefToWorld);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParametricBoolean::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus st = TsFwVolumeFeat::dwgInFields(filer); st != Tsrn::eOk)
        return st;
    if (!filesInstances(filer))
        return filer->filerStatus();
    // While being read the combine may not be in a database yet; the filer's database then gives
    // the version.
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(database() != nullptr ? database() : filer->database());
    std::uint8_t op = 0;
    filer->readUInt8(&op);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The byte is unsigned, so this one comparison catches every value outside the range before it
    // is cast to the enumeration.
    if (op > kIntersect)
        return Tsrn::eInvalidInput;
    mOperation = static_cast<OperationType>(op);
    // The old layout can only come from a drawing file. Undo, id and clone data are written by
    // dwgOutFields above and have the present layout whatever the drawing's version.
    if (filer->filerType() == TsDb::kFileFiler && version < kInstancesFiled) {
        // The old record holds only the tool's id. The blank is the feature's own part, both paths
        // start empty, and there is no matrix to read.
        mBlankInstance = TsFwPartInstance(part(), {});
        TsDbSoftPointerId tool;
        filer->readSoftPointerId(&tool);
        mToolInstance = TsFwPartInstance(DbRef<TsFwPart>(tool), {});
    } else {
        if (const Tsrn::ErrorStatus st = mBlankInstance.dwgInFields(filer, version); st != Tsrn::eOk)
            return st;
        if (const Tsrn::ErrorStatus st = mToolInstance.dwgInFields(filer, version); st != Tsrn::eOk)
            return st;
        if (const Tsrn::ErrorStatus st = readMatrix(filer, mPartDefToWorld); st != Tsrn::eOk)
            return st;
    }
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    return filer->filerStatus();
}

void TsFwParametricBoolean::list() const
{
    TsFwVolumeFeat::list();
    // The names are indexed by the operation's value and must stay in the order of the
    // enumeration; a value outside the table is printed as a question mark.
    static const char* const kOperations[] = {"Base", "Cut", "Join", "Intersect"};
    const int op = static_cast<int>(mOperation);
    tsutPrintf("\n  Operation: %s", op >= 0 && op <= 3 ? kOperations[op] : "?");
    const std::string tool = mToolInstance.part().isNull() ? std::string("(none)")
                                                           : TsFwPart::listingName(mToolInstance.part().id());
    tsutPrintf("\n  Tool part: %s", tool.c_str());
}
