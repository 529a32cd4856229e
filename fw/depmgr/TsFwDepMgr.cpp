/*
 * Keeps the dependency graph, the queue of changed nodes and the chain of model states in step.
 * Requests about nodes go to the outermost state, which may refuse them, and application reactors
 * hear of features and parts afterwards. The chain runs inward from mState: decorators wrap other
 * states and a plain state ends it, and the manager owns and frees them all. Static edge filters
 * tell graph searches which typed edges to follow. Filing writes graph, queue and chain in that
 * order, plus the bridge nodes for undo, and reading must mirror it exactly.
 */
#include "TsFwDepMgr.h"

#include "TsFwDepEdgeCompositeFeature.h"
#include "TsFwDepEdgeFeatureOrdering.h"
#include "TsFwBridgeNode.h"
#include "TsFwDepEdgeParametricBooleanOrdering.h"
#include "TsFwDepEdgePatternFeature.h"
#include "TsFwDepEdgePatternInstance.h"
#include "TsFwDepEdgeSecondaryDepId.h"
#include "TsFwDepMgrStateSketchEdited.h"
#include "TsFwDepMgrStateSketchModified.h"
#include "TsFwDepMgrStateStable.h"
#include "TsFwDepMgrStateSurfCutEdited.h"
#include "src/FwDrawing.h"
#include "app/TsFwEditorReactor.h"
#include "feature/TsFwFeature.h"
#include "app/TsFwDocInfo.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "src/FwDepMgrStates.h"
#include "depmgr/FwSoftDependents.h"

#include <tsdb/TsDbDatabase.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <cstring>
#include <functional>

FW_DEFINE_DATABASE(TsFwDepMgr, TsMeDGraph, "DEPMGR");

namespace {

// File records from versions before this one go to readOldLayout; undo records are read in the
// current layout whatever the version.
const TsFwVersion kCurrentLayout(2, 0, 0, 11);
// From this version on, the old layout also holds a flag, an origin and two axes.
const TsFwVersion kOldLayoutSketchFrame(1, 0, 0, 8);

// An object that cannot be read or a class name that is not registered gives false, the opposite
// of edgeIs below, which answers true when in doubt.
bool isOfClass(const TsDbObjectId& id, const char* className)
{
    const TsDbObject* obj = tsmePeekObject(id);
    const TsRxClass* cls = tsrxClassByName(className);
    return obj != nullptr && cls != nullptr && obj->isA()->isDerivedFrom(cls);
}

// The edge's class is `cls` or derived from it; an edge whose class cannot be
// obtained counts as every kind.
bool edgeIs(const DbRef<TsMeDGrEdgeNode>& e, const TsRxClass* cls)
{
    const TsDbObject* obj = tsmePeekObject(e.id());
    if (obj == nullptr || obj->isA() == nullptr)
        return true;
    return obj->isA()->isDerivedFrom(cls);
}

// An edge with no readable class passes this test, but allBut still turns it away, because it also
// counts as the class to be left out.
bool isDepEdge(const DbRef<TsMeDGrEdgeNode>& e) { return edgeIs(e, TsFwDepEdge::desc()); }

// Every typed edge but those of `cls`; foreign edges are refused.
int allBut(const DbRef<TsMeDGrEdgeNode>& e, const TsRxClass* cls) { return isDepEdge(e) && !edgeIs(e, cls) ? 1 : 0; }

void tellReactors(TsDbDatabase* db, const std::function<void(TsImAppReactor*)>& tell)
{
    // The loop runs over a local copy of the list, so a reactor that registers or removes reactors
    // during its callback does not disturb the iteration.
    const std::vector<TsImAppReactor*> reactors = FwDrawing::appReactors(db);
    for (TsImAppReactor* r : reactors)
        tell(r);
}

// Gives a null id when the node cannot be read as a TsFwDepNode.
TsDbObjectId partOf(const TsDbObjectId& node)
{
    const auto* n = TsFwDepNode::cast(tsmePeekObject(node));
    return n != nullptr ? n->part().id() : TsDbObjectId();
}

// Copies the ids one by one into the array type the graph methods take, keeping their order.
TsMeDGrNodeTsMeDbRefArray asGraphNodes(const TsFwDepNodeTsMeDbRefArray& nodes)
{
    TsMeDGrNodeTsMeDbRefArray out;
    for (int i = 0; i < nodes.length(); ++i)
        out.append(nodes[i].id());
    return out;
}

} // namespace

TsFwDepMgr::TsFwDepMgr() = default;

TsFwParentFeatureIdList& TsFwDepMgr::currentParentFeatureIdList()
{
    // The list belongs to the current document and not to this manager, so a reference kept across
    // a document switch would point at the wrong list.
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc()))
        return info->staticData().CurrentParentFeatureIdList();
    // Outside documents (no document information yet): a list of the process.
    static TsFwParentFeatureIdList outside;
    return outside;
}

TsFwDepMgr::~TsFwDepMgr() { deleteChain(); }

// Frees the states from the outermost inward. A state's destructor must not delete its inner
// state: this loop does that itself, and removeCurrentDecoratorState goes on using the inner state
// after deleting the outer one.
void TsFwDepMgr::deleteChain()
{
    TsFwDepMgrState* s = mState;
    // The member is cleared first, so the manager no longer points into a chain that is being
    // freed.
    mState = nullptr;
    while (s != nullptr) {
        TsFwDepMgrState* inner = s->nextState();
        delete s;
        s = inner;
    }
}

// Returns a manager that is already in the database, or null if it could not be added.
TsFwDepMgr* TsFwDepMgr::make(TsMeDatabaseContext* ctx)
{
    auto* mgr = new TsFwDepMgr;
    TsMeObject* added = ctx != nullptr ? mgr->TsMeObject::addToDatabase(ctx) : mgr->addToDatabase(1, nullptr);
    if (added == nullptr) {
        delete mgr;
        return nullptr;
    }
    // The state refers to its manager by object id, so it is created only after the manager has
    // been added to the database.
    auto* stable = new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(mgr->objectId()));
    // The chain takes ownership only when changeState succeeds; after any other status the caller
    // still owns the state and must delete it.
    if (mgr->changeState(stable) != Fw::eOk)
        delete stable;
    return mgr;
}

// Takes over the version alone; graph, queue and states stay this manager's own. The result is 1
// for a null source, else 0.
int TsFwDepMgr::copyFields(TsFwDepMgr* from)
{
    if (from == nullptr)
        return 1;
    mVersion = from->mVersion;
    return 0;
}

// Works in a fixed order: the node joins the graph, the current state is asked, a feature gets its
// name, and then the reactors are told, so that they meet a named feature that is already in the
// graph.
Fw::Status TsFwDepMgr::addDepNode(const DbRef__TsFwDepNode& node, TsImAppReactor::ImReactorContext ctx, int flag)
{
    int st = addGraphNode(DbRef<TsMeDGrNode>(node.id()));
    if (st != TsMe::eOk)
        return static_cast<Fw::Status>(st);
    backup();
    // Clones join the graph as they are: the clone's end settles the state.
    if (mState != nullptr && !TsFwEditorReactor::dcInProgress()) {
        Fw::Status s = mState->addDepNode(node, flag);
        if (s != Fw::eOk)
            return s;
    }
    // Nodes that are not features get no name and cause no reactor event.
    if (!isOfClass(node.id(), "TsFwFeature"))
        return Fw::eOk;
    {
        // A new or copied feature gets its name within its part now.
        TsMeWriteAccess access(node.id());
        if (auto* feature = TsFwFeature::cast(access.object()))
            feature->makeName();
    }
    const TsDbObjectId part = partOf(node.id());
    const bool input = isInputNode(DbRef<TsMeDGrNode>(node.id()));
    // A base feature announces its part, and this comes before the feature event below, so
    // reactors know the part before they hear of a feature in it.
    if (!input && isOfClass(node.id(), "TsFwBase"))
        tellReactors(database(), [&](TsImAppReactor* r) { r->onNewPart(part, ctx); });
    // Only the manager that the drawing itself names as its own reports added features; input
    // nodes and features without a part are not reported.
    if (FwDrawing::depMgr(database()) == objectId() && !input && !part.isNull())
        tellReactors(database(), [&](TsImAppReactor* r) { r->onFeatureAdded(part, node.id(), ctx); });
    return Fw::eOk;
}

Fw::Status TsFwDepMgr::removeDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    backup();
    // The node is cleaned while it is still in the graph. The status is not looked at, so a state
    // that refuses to clean does not stop the removal.
    cleanDepNode(node);
    if (deleteGraphNode(DbRef<TsMeDGrNode>(node.id()), flag) != TsMe::eOk)
        return Fw::eGenericError;
    if (!isInputNode(DbRef<TsMeDGrNode>(node.id())) && isOfClass(node.id(), "TsFwFeature")) {
        const TsDbObjectId part = partOf(node.id());
        TsDbDatabase* db = FwDrawing::current();
        // The order mirrors addDepNode: the feature goes first and the part after it.
        tellReactors(db, [&](TsImAppReactor* r) { r->onFeatureRemoved(part, node.id(), 0); });
        if (isOfClass(node.id(), "TsFwBase") && !part.isNull())
            tellReactors(db, [&](TsImAppReactor* r) { r->onErasePart(part, 0); });
    }
    return Fw::eOk;
}

// Unlike removeDepNode, this leaves the erasing to the current state, and the reactors are told
// only once that state has agreed.
Fw::Status TsFwDepMgr::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    backup();
    if (mState == nullptr)
        return Fw::eNotAllowedInState;
    Fw::Status st = mState->eraseDepNode(node);
    if (st != Fw::eOk)
        return st;
    if (isOfClass(node.id(), "TsFwFeature")) {
        const TsDbObjectId part = partOf(node.id());
        TsDbDatabase* db = FwDrawing::current();
        tellReactors(db, [&](TsImAppReactor* r) { r->onFeatureRemoved(part, node.id(), 0); });
        if (isOfClass(node.id(), "TsFwBase"))
            tellReactors(db, [&](TsImAppReactor* r) { r->onErasePart(part, 0); });
    }
    return Fw::eOk;
}

// The state decides what dirtying means at the moment; a manager without a state refuses.
Fw::Status TsFwDepMgr::dirtyDepNode(const DbRef__TsFwDepNode& node)
{
    backup();
    return mState != nullptr ? mState->dirtyDepNode(node) : Fw::eNotAllowedInState;
}

Fw::Status TsFwDepMgr::cleanDepNode(const DbRef__TsFwDepNode& node)
{
    backup();
    return mState != nullptr ? mState->cleanDepNode(node) : Fw::eNotAllowedInState;
}

// Null nodes and nodes already queued are dropped; the others keep their order of arrival until
// sortChangedNodes rearranges them.
void TsFwDepMgr::addChangedNode(const DbRef__TsFwDepNode& node)
{
    backup();
    if (!node.isNull() && !mChanged.contains(node.id()))
        mChanged.append(node.id());
}

bool TsFwDepMgr::removeChangedNode(const TsDbObjectId& node)
{
    const int at = mChanged.find(node);
    if (at < 0)
        return false;
    // Reached only when the node was found, so a miss changes nothing and needs no backup.
    backup();
    return mChanged.removeAt(at);
}

void TsFwDepMgr::clearChangedNodes()
{
    backup();
    mChanged.removeAll();
}

// The list serves as both input and output of the sort, and the queue is then rebuilt from what
// the sort left in it. The status of the sort goes back to the caller.
int TsFwDepMgr::sortChangedNodes(TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter)
{
    TsMeDGrNodeTsMeDbRefArray list = asGraphNodes(mChanged);
    const int st = topologicallySortNodes(list, &list, select, filter);
    backup();
    mChanged.removeAll();
    for (int i = 0; i < list.length(); ++i)
        mChanged.append(list[i].id());
    return st;
}

// Looks at the outermost state only: a SketchModified state lying under another decorator gives
// null. The type test is what makes the static_cast valid.
TsFwDepMgrStateSketchModified* TsFwDepMgr::sketchModifiedState() const
{
    return mState != nullptr && mState->type() == FwModelState::SketchModified
               ? static_cast<TsFwDepMgrStateSketchModified*>(mState)
               : nullptr;
}

// Uses the SketchModified state if it is outermost, else puts a new one on the chain. The new
// state gets its sketch before it is installed, so it never stands in the chain empty.
int TsFwDepMgr::addModifiedSketch(const DbRef<TsMeDGrEdgeNode>& sketch)
{
    backup();
    if (TsFwDepMgrStateSketchModified* s = sketchModifiedState())
        return s->addSketch(sketch.id()) ? 1 : 0;
    auto* state = new TsFwDepMgrStateSketchModified(DbRef__TsFwDepMgr(objectId()));
    state->addSketch(sketch.id());
    if (changeState(state) == Fw::eOk)
        return 1;
    delete state;
    return 0;
}

// Takes one sketch off the list, or all of them when clearAll is not 0. The result tells only
// whether the named sketch was on the list, so a call with a null sketch and clearAll can clear
// everything and still return 0.
int TsFwDepMgr::removeModifiedSketch(const DbRef<TsMeDGrEdgeNode>& sketch, int clearAll)
{
    TsFwDepMgrStateSketchModified* s = sketchModifiedState();
    if (s == nullptr)
        return 0;
    backup();
    const bool removed = s->removeSketch(sketch.id());
    if (clearAll != 0)
        s->clearSketches();
    // Once the last sketch is gone the state has nothing left to hold. Removing it deletes the
    // object behind s, so s must not be used after this.
    if (s->sketches().empty())
        removeCurrentDecoratorState();
    return removed ? 1 : 0;
}

// Turns the pending sketches into ordinary dirty nodes and returns how many the state accepted;
// erased sketches are skipped.
int TsFwDepMgr::settleModifiedSketches()
{
    const TsFwDepMgrStateSketchModified* s = sketchModifiedState();
    if (s == nullptr)
        return 0;
    // This has to be a copy, because the next call empties the list and may delete the state that
    // owns it.
    const std::vector<TsDbObjectId> sketches = s->sketches();
    // The SketchModified state is taken off before the loop, so the dirty requests reach the state
    // beneath it.
    removeModifiedSketch(DbRef<TsMeDGrEdgeNode>(), 1);
    int queued = 0;
    for (const TsDbObjectId& id : sketches)
        if (!id.isErased() && dirtyDepNode(DbRef__TsFwDepNode(id)) == Fw::eOk)
            ++queued;
    return queued;
}

int TsFwDepMgr::isSketchModified(const DbRef<TsMeDGrEdgeNode>& sketch) const
{
    const TsFwDepMgrStateSketchModified* s = sketchModifiedState();
    return s != nullptr && s->hasSketch(sketch.id()) ? 1 : 0;
}

// Gives a null reference when the outermost state holds no modified sketches.
DbRef<TsMeDGrEdgeNode> TsFwDepMgr::lastSketchModified() const
{
    const TsFwDepMgrStateSketchModified* s = sketchModifiedState();
    if (s == nullptr || s->sketches().empty())
        return DbRef<TsMeDGrEdgeNode>();
    return DbRef<TsMeDGrEdgeNode>(s->sketches().back());
}

// Stops at the first suppressed node and needs no order, so it walks the plain node list instead
// of running a graph search.
int TsFwDepMgr::nodesSuppressed() const
{
    for (int i = 0; i < getGraphNodes().length(); ++i) {
        const TsMeDGrNode* n = tsmePeekNode(getGraphNodes()[i].id());
        if (n != nullptr && n->isFlagBitOn(TsFwDepNode::kSuppressed))
            return 1;
    }
    return 0;
}

int TsFwDepMgr::suppressedNodes(TsMeDGrNodeTsMeDbRefArray& out) const
{
    TsMeDGrNodeTsMeDbRefArray all;
    // Calls the base search directly; its filter is not the delete filter, so no pattern links
    // would need hiding anyway.
    const int st = TsMeDGraph::findAffectedNodes(&all, &rFIFOSelectNode, &bIncludeEdgeNodes);
    for (int i = 0; i < all.length(); ++i) {
        const TsMeDGrNode* n = tsmePeekNode(all[i].id());
        // Hits are appended to what the caller's array already holds.
        if (n != nullptr && n->isFlagBitOn(TsFwDepNode::kSuppressed))
            out.append(all[i].id());
    }
    return st;
}

namespace {
// Runs `closure` with the direct links of every pattern (exactly of the pattern
// class) of the graph hidden, when the filter is the delete closure's: deletion
// reaches a pattern only through its pattern-feature edges.
template <class Closure>
int withPatternLinksHidden(const TsMeDGrNodeTsMeDbRefSet& nodes, TsMeDGrEdgeFilter filter, Closure closure)
{
    if (filter != &TsFwDepMgr::bExcludeDeletingFeatureEdges)
        return closure();
    // The patterns are collected as ids beforehand, and each is opened for write only during its
    // own call, so none is held open while the search runs.
    std::vector<TsDbObjectId> patterns;
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObject* object = tsmePeekObject(nodes[i].id());
        // Comparing names and not using isDerivedFrom keeps classes derived from the pattern class
        // out.
        if (object != nullptr && object->isA() != nullptr && std::strcmp(object->isA()->name(), "TsFwPatternFeat") == 0)
            patterns.push_back(nodes[i].id());
    }
    const auto each = [&](Fw::Status (FwFeaturePatternRole::*op)()) {
        for (const TsDbObjectId& id : patterns) {
            TsMeWriteAccess access(id);
            if (auto* role = dynamic_cast<FwFeaturePatternRole*>(access.object()))
                (role->*op)();
        }
    };
    each(&FwFeaturePatternRole::removeInstancedFeaturesDirectConnections);
    const int st = closure();
    // The links were taken out of the real graph, not a copy, so they must be put back before
    // returning, whatever status the search gave.
    each(&FwFeaturePatternRole::restoreInstancedFeaturesDirectConnections);
    return st;
}
} // namespace

// Both overloads wrap the base search, so callers need not know that the delete filter wants
// pattern links hidden; other filters go straight through.
int TsFwDepMgr::findAffectedNodes(TsMeDGrNodeTsMeDbRefArray* out, TsMeDGrSelectFcn select,
                                  TsMeDGrEdgeFilter filter) const
{
    return withPatternLinksHidden(getGraphNodes(), filter,
                                  [&] { return TsMeDGraph::findAffectedNodes(out, select, filter); });
}

int TsFwDepMgr::findAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& from, TsMeDGrNodeTsMeDbRefArray* out,
                                  TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const
{
    return withPatternLinksHidden(getGraphNodes(), filter,
                                  [&] { return TsMeDGraph::findAffectedNodes(from, out, select, filter); });
}

// Erases the given nodes' affected set, found through the graph. The edge filter here is not the
// delete filter, so pattern links stay visible during the search.
Fw::Status TsFwDepMgr::eraseAffected(TsMeDGrNodeTsMeDbRefArray& nodes, int)
{
    TsMeDGrNodeTsMeDbRefArray affected;
    findAffectedNodes(nodes, &affected, &rFIFOSelectNode, &bExcludeEdgeNodes);
    // Dependents go before what they depend on.
    for (int i = affected.length() - 1; i >= 0; --i) {
        const TsDbObjectId id = affected[i].id();
        // Erasing one node may already have erased another one in the list.
        if (id.isErased())
            continue;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForWrite) == Tsrn::eOk) {
            obj->erase();
            obj->close();
        }
    }
    return Fw::eOk;
}

// Drops the queued nodes and everything that depends on them, which is allowed only when the model
// is Behind. A Stable model has nothing to drop and succeeds; other states are refused.
Fw::Status TsFwDepMgr::eraseForwardNodes()
{
    const ModelState state = modelState();
    if (state == FwModelState::Stable)
        return Fw::eOk;
    if (state != FwModelState::Behind)
        return Fw::eGenericError;
    TsMeDGrNodeTsMeDbRefArray forward = asGraphNodes(mChanged);
    eraseAffected(forward, 1);
    clearChangedNodes();
    auto* stable = new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(objectId()));
    // mState cannot be null here, because modelState reports Stable without a state and that case
    // returned above.
    if (mState->changeState(stable) != Fw::eOk)
        delete stable;
    return Fw::eOk;
}

// Sorts the nodes in a temporary graph holding just these nodes and not in the manager's own
// graph. If one cannot be added, the method returns before the caller's list is emptied.
int TsFwDepMgr::localTopSort(TsMeDGrNodeTsMeDbRefArray& nodes)
{
    TsMeDGraph local;
    for (int i = 0; i < nodes.length(); ++i) {
        const int st = local.addGraphNode(DbRef<TsMeDGrNode>(nodes[i].id()));
        if (st != TsMe::eOk)
            return st;
    }
    nodes.removeAll();
    return local.findAffectedNodes(&nodes, &rFIFOSelectNode, &bExcludeEdgeNodes);
}

// ---- edge filters -----------------------------------------------------------------

int TsFwDepMgr::bFeatureOrderingEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    // In these filters a result other than 0 lets the search follow the edge.
    return edgeIs(e, TsFwDepEdgeFeatureOrdering::desc());
}
int TsFwDepMgr::bParametricBooleanOrderingEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return edgeIs(e, TsFwDepEdgeParametricBooleanOrdering::desc());
}
int TsFwDepMgr::bSecondaryDepIdEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return edgeIs(e, TsFwDepEdgeSecondaryDepId::desc());
}
int TsFwDepMgr::bPatternFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return edgeIs(e, TsFwDepEdgePatternFeature::desc());
}
int TsFwDepMgr::bPatternInstanceEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return edgeIs(e, TsFwDepEdgePatternInstance::desc());
}
int TsFwDepMgr::bCompositeFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return edgeIs(e, TsFwDepEdgeCompositeFeature::desc());
}
// The excluding filters are not plain negations of the ones above: an edge from outside the
// TsFwDepEdge family gets 0 from both kinds. For this filter a pattern-feature edge gives 1 and a
// feature-ordering edge gives 0.
int TsFwDepMgr::bExcludeFeatureOrderingEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return allBut(e, TsFwDepEdgeFeatureOrdering::desc());
}
int TsFwDepMgr::bExcludeParametricBooleanOrderingEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return allBut(e, TsFwDepEdgeParametricBooleanOrdering::desc());
}
int TsFwDepMgr::bExcludePatternFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return allBut(e, TsFwDepEdgePatternFeature::desc());
}
int TsFwDepMgr::bExcludePatternInstanceEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return allBut(e, TsFwDepEdgePatternInstance::desc());
}
int TsFwDepMgr::bExcludeCompositeFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return allBut(e, TsFwDepEdgeCompositeFeature::desc());
}
// Despite its name this works as a positive list: composite edges pass, pattern-feature edges pass
// only when the pattern has lost its features, and other typed edges are refused. With two
// patterned features and one erased, the pattern's edges give 0; once both are erased they give 1.
int TsFwDepMgr::bExcludeDeletingFeatureEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    // An edge whose class cannot be obtained counts as composite and so passes here, before the
    // cast is tried.
    if (bCompositeFeatureEdges(e))
        return 1;
    const auto* pattern = TsFwDepEdgePatternFeature::cast(tsmePeekObject(e.id()));
    return pattern != nullptr && pattern->traverseDuringDelete() ? 1 : 0;
}
int TsFwDepMgr::bFeatureUnsuppressEdges(const DbRef<TsMeDGrEdgeNode>& e)
{
    return bSecondaryDepIdEdges(e) || bCompositeFeatureEdges(e) ? 1 : 0;
}

// ---- model states -------------------------------------------------------------------

Fw::Status TsFwDepMgr::changeState(TsFwDepMgrState* newState)
{
    // A null state is refused before anything is touched.
    if (newState == nullptr)
        return Fw::eGenericError;
    backup();
    // Once a state exists, it decides itself whether the new one may replace or wrap it.
    if (mState != nullptr)
        return mState->changeState(newState);
    // The first state must be a plain one, since a decorator would have nothing to wrap.
    if (newState->isDecorator())
        return Fw::eGenericError;
    mState = newState;
    return Fw::eOk;
}

TsFwDepMgrState* TsFwDepMgr::makeStateObject(int value) { return FwDepMgrStates::make(value); }

TsFwDepMgr::ModelState TsFwDepMgr::modelState() const
{
    // A manager that has no state yet counts as Stable.
    return mState != nullptr ? mState->modelState() : FwModelState::Stable;
}

int TsFwDepMgr::allowableSketch(const TsDbObjectId& sketch) const
{
    // Without a state there is no restriction, so every sketch is allowed.
    return mState != nullptr ? mState->allowableSketch(sketch) : 1;
}

// Reduces the plain state and its decorators to a single value by priority, so the order of the
// tests matters. A model in Edited with an invalid part instance reports PartInstInvalid, but one
// in UpdateOnly keeps reporting UpdateOnly. An edited tool body shows only when the plain state is
// Stable.
TsFwDepMgr::ModelState TsFwDepMgr::modelStateForCommands() const
{
    if (hasAssemblyModelerNotInModelModeDecorator())
        return FwModelState::AssmNotInModelMode;
    const ModelState state = modelState();
    if (state == FwModelState::UpdateOnly)
        return FwModelState::UpdateOnly;
    if (hasPartInstanceInvalidDecorator())
        return FwModelState::PartInstInvalid;
    if (state != FwModelState::Stable)
        return state;
    return hasToolBodyEditedDecorator() ? FwModelState::ToolBodyEdited : FwModelState::Stable;
}

Fw::Status TsFwDepMgr::removeCurrentDecoratorState()
{
    // Only a decorator can go: a plain state would leave the manager without one.
    if (mState == nullptr || !mState->isDecorator())
        return Fw::eNotAllowedInState;
    backup();
    TsFwDepMgrState* old = mState;
    // The inner state takes over before the outer one is deleted, so mState does not point at
    // freed memory.
    mState = old->nextState();
    delete old;
    return Fw::eOk;
}

// The argument names both the manager's method and the state's method it calls, so the two must
// stay spelled alike.
#define FW_FORWARD_REMOVE_(NAME)                                                                                       \
    Fw::Status TsFwDepMgr::NAME()                                                                                      \
    {                                                                                                                  \
        if (mState == nullptr)                                                                                         \
            return Fw::eNotAllowedInState;                                                                             \
        backup();                                                                                                      \
        return mState->NAME();                                                                                         \
    }
FW_FORWARD_REMOVE_(removePartInstInvalid)
FW_FORWARD_REMOVE_(removeToolBodyEdited)
FW_FORWARD_REMOVE_(removeAssmNotInModelMode)
FW_FORWARD_REMOVE_(removeDetermineComputeFailures)
FW_FORWARD_REMOVE_(removeDetermineUnsuppressFailures)
FW_FORWARD_REMOVE_(removeXrefPartsOutOfDate)
#undef FW_FORWARD_REMOVE_

int TsFwDepMgr::hasToolBodyEditedDecorator() const { return mState ? mState->hasToolBodyEditedDecorator() : 0; }
// No state means no decorators, hence 0; the other queries of this kind follow the same rule.
int TsFwDepMgr::hasPartInstanceInvalidDecorator() const
{
    return mState ? mState->hasPartInstanceInvalidDecorator() : 0;
}
int TsFwDepMgr::hasAssemblyModelerNotInModelModeDecorator() const
{
    return mState ? mState->hasAssemblyModelerNotInModelModeDecorator() : 0;
}
int TsFwDepMgr::hasXrefPartsOutOfDateDecorator() const { return mState ? mState->hasXrefPartsOutOfDateDecorator() : 0; }

// The state being left comes as a type value and not as an object, so that object need not exist
// any more when the reactors are told.
void TsFwDepMgr::notifyAfterChange(std::uint8_t leaving, const TsFwDepMgrState* entered) const
{
    TsDbDatabase* db = FwDrawing::current();
    switch (leaving) {
    case FwModelState::Stable:
        // Going from Stable to a state that is not a persistent edited one raises no event.
        if (entered->isPersistentEditedState() == 1)
            tellReactors(db, [](TsImAppReactor* r) { r->onStateChangeStableToEdited(0); });
        break;
    // Moving from one of these edited states to another is silent; only the return to Stable is
    // reported.
    case FwModelState::Edited:
    case FwModelState::SketchEdited:
    case FwModelState::SurfCutEdited:
    case FwModelState::ShellEdited:
    case FwModelState::BaseEdited:
    case FwModelState::XrefEdit:
        if (entered->isStable() == 1)
            tellReactors(db, [](TsImAppReactor* r) { r->onStateChangeEditedToStable(0); });
        break;
    default:
        break;
    }
}

// ---- filing ---------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwDepMgr::dwgOutFields(TsDbDwgFiler* filer) const
{
    // The graph's own data comes first in the record, and dwgInFields reads it first too.
    Tsrn::ErrorStatus es = TsMeDGraph::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Filers other than file and undo get the graph data alone, without queue, states or bridges.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    std::vector<TsDbObjectId> changed;
    for (int i = 0; i < mChanged.length(); ++i)
        changed.push_back(mChanged[i].id());
    // Soft pointers are enough, since the queue refers to nodes without owning them.
    filer->writeIdList(changed, TsDb::kSoftPointerRef);
    // Only states that file themselves are counted, so that the record can
    // always be read back; a plain state that does not file itself (one that
    // lives only during an operation) is written as Stable.
    std::vector<const TsFwDepMgrState*> filed;
    // For an unfiled decorator over a filed decorator over an unfiled plain state, the list gets
    // two entries: the filed decorator and the plain state.
    for (const TsFwDepMgrState* s = mState; s != nullptr; s = s->nextState())
        if (s->isFiled(kind) || !s->isDecorator())
            filed.push_back(s);
    // The count takes one byte, so a chain can file at most 255 states.
    filer->writeUInt8(static_cast<std::uint8_t>(filed.size()));
    for (const TsFwDepMgrState* s : filed) {
        if (s->isFiled(kind)) {
            // The record of a state must begin with its type byte, because dwgInFields reads that
            // byte itself to choose the class before it calls the state.
            s->dwgOutFields(filer);
        } else {
            TsFwDepMgrStateStable stand{DbRef__TsFwDepMgr(objectId())};
            stand.dwgOutFields(filer);
        }
    }
    if (kind == TsDb::kUndoFiler) {
        // The bridge map, so that undo can rebuild it; undo keeps the changes of
        // the local parts apart.
        filer->writeIdList(bridgeNodes(), TsDb::kSoftPointerRef);
    }
    return filer->filerStatus();
}

// Reads the layout in which the manager held the edited feature and the sketch frame itself and
// had one state instead of a chain. The fields come in a fixed order: feature, changed nodes,
// state type, then the frame if the version has it.
Tsrn::ErrorStatus TsFwDepMgr::readOldLayout(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    TsDbObjectId feature;
    filer->readObjectId(&feature);
    std::vector<TsDbObjectId> changed;
    filer->readIdList(&changed);
    std::uint8_t type = 0;
    filer->readUInt8(&type);
    std::uint8_t flag = 0;
    TsGePoint3d origin;
    // Records without a frame keep these defaults: the origin point and the X and Y unit axes.
    TsGeVector3d xAxis(1, 0, 0), yAxis(0, 1, 0);
    if (version >= kOldLayoutSketchFrame) {
        filer->readUInt8(&flag);
        filer->readPoint3d(&origin);
        filer->readVector3d(&xAxis);
        filer->readVector3d(&yAxis);
    }
    // Up to here only locals were filled, so a failed read leaves queue and chain untouched.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mChanged.removeAll();
    for (const TsDbObjectId& id : changed)
        mChanged.append(id);
    TsFwDepMgrState* state = makeStateObject(type);
    if (state == nullptr)
        return Tsrn::eInvalidData; // the chain stays as it was
    state->setDepMgr(objectId());
    // The feature and frame now belong to the state that uses them; other state types drop these
    // values.
    if (auto* sketch = dynamic_cast<TsFwDepMgrStateSketchEdited*>(state))
        sketch->setOldLayoutFields(feature, flag != 0, origin, xAxis, yAxis);
    else if (auto* surfCut = dynamic_cast<TsFwDepMgrStateSurfCutEdited*>(state))
        surfCut->setOldLayoutFields(feature);
    // The old chain is freed only now, when its replacement is complete.
    deleteChain();
    mState = state;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwDepMgr::dwgInFields(TsDbDwgFiler* filer)
{
    // The version comes from the filer's database if it has one, else from the manager's own.
    return dwgInFields(filer, FwDrawing::version(filer->database() ? filer->database() : database()));
}

Tsrn::ErrorStatus TsFwDepMgr::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsMeDGraph::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // Undo records are written and read by the same program, so only drawing files can hold the
    // old layout.
    if (kind == TsDb::kFileFiler && version < kCurrentLayout)
        return readOldLayout(filer, version);
    std::vector<TsDbObjectId> changed;
    filer->readIdList(&changed);
    std::uint8_t count = 0;
    filer->readUInt8(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The queue is replaced only after both the id list and the state count were read.
    mChanged.removeAll();
    for (const TsDbObjectId& id : changed)
        mChanged.append(id);
    // The chain is read aside and installed whole, so that a damaged record
    // leaves the manager with the chain it had.
    TsFwDepMgrState* first = nullptr;
    // The innermost state read so far, to which the next one is attached.
    TsFwDepMgrState* last = nullptr;
    auto discard = [&]() {
        while (first != nullptr) {
            TsFwDepMgrState* inner = first->nextState();
            delete first;
            first = inner;
        }
    };
    // States were written from the outermost inward, so each one read becomes the inner state of
    // the one before. With a count of 2, the first must be a decorator and the second a plain
    // state.
    for (int i = 0; i < count; ++i) {
        std::uint8_t type = 0;
        if (filer->readUInt8(&type) != Tsrn::eOk) {
            discard();
            return filer->filerStatus();
        }
        TsFwDepMgrState* state = makeStateObject(type);
        if (state == nullptr) {
            discard();
            return Tsrn::eInvalidData;
        }
        state->dwgInFields(filer, version);
        if (first == nullptr)
            first = state;
        else if (last->nextState(state) != Fw::eOk || last->nextState() != state) {
            // Only a decorator wraps another state: the record is damaged.
            delete state;
            // The refused state is not part of the new chain, so discard does not reach it and it
            // is deleted separately.
            discard();
            return Tsrn::eInvalidData;
        }
        last = state;
        // Checked after linking, so that discard also frees the state whose own fields could not
        // be read.
        if (filer->filerStatus() != Tsrn::eOk) {
            discard();
            return filer->filerStatus();
        }
    }
    if (last != nullptr && last->isDecorator()) {
        discard(); // a chain must end in a plain state
        return Tsrn::eInvalidData;
    }
    // A count of 0 leaves the present chain in place, so the manager does not lose its state.
    if (first != nullptr) {
        deleteChain();
        mState = first;
    }
    if (kind == TsDb::kUndoFiler) {
        std::vector<TsDbObjectId> bridges;
        if (filer->readIdList(&bridges) == Tsrn::eOk) {
            // The old map is dropped only when the new list was read; ids that are no longer
            // bridge nodes are passed over below. A bridge is entered under its body's id, or
            // under its own id if it has no body.
            mBridges.clear();
            for (const TsDbObjectId& node : bridges)
                if (const auto* b = TsFwBridgeNode::cast(tsmePeekNode(node)))
                    mBridges[b->body().id().isNull() ? node : b->body().id()] = node;
        }
    }
    return filer->filerStatus();
}
