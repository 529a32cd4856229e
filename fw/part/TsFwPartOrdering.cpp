// The part's feature-ordering chain, the tool-body edges that leave its bridge,
// and the collections of suppressed nodes unsuppression works on.
#include "part/TsFwPart.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwBridgeNode.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/TsFwFeature.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <functional>

namespace {

// The classes of the features the ordering chain runs through, looked up once a walk
// over the part's features rather than by name for each one.
class OrderedKinds {
public:
    OrderedKinds()
        : mConstruction(tsrxClassByName("TsFwConstructionFeat")), mComposite(tsrxClassByName("TsFwCompositeFeat")),
          mAxis(tsrxClassByName("TsFwDatumAxisSketch")), mPath(tsrxClassByName("TsFwPath3dFeat"))
    {
    }
    bool holds(const TsDbObject* feature) const
    {
        if (feature == nullptr)
            return false;
        if (is(feature, mConstruction) || is(feature, mComposite) || is(feature, mAxis))
            return true;
        // A 3D path is chained only when it runs along model edges.
        return is(feature, mPath) && TsFwPart::pathTypeQuery != nullptr && TsFwPart::pathTypeQuery(feature) == 1;
    }

private:
    static bool is(const TsDbObject* feature, const TsRxClass* cls) { return cls != nullptr && feature->isKindOf(cls); }
    const TsRxClass *mConstruction, *mComposite, *mAxis, *mPath;
};

// Whether the node has a neighbour through an edge the filter takes.
bool hasTypedNeighbour(const TsMeDGrNode* node, bool successors, TsMeDGrEdgeFilter filter)
{
    for (const TsMeDGrConnection& c : successors ? node->successorConnections() : node->predecessorConnections())
        if (!c.edge.isNull() && filter(DbRef<TsMeDGrEdgeNode>(c.edge)) != 0)
            return true;
    return false;
}

// The one neighbour through an edge the filter takes; null when there is none or more than one.
TsDbObjectId soleTypedNeighbour(const TsMeDGrNode* node, bool successors, TsMeDGrEdgeFilter filter)
{
    TsDbObjectId one;
    for (const TsMeDGrConnection& c : successors ? node->successorConnections() : node->predecessorConnections()) {
        if (c.edge.isNull() || filter(DbRef<TsMeDGrEdgeNode>(c.edge)) == 0)
            continue;
        if (!one.isNull())
            return TsDbObjectId();
        one = c.node;
    }
    return one;
}

const TsFwDepNode* peekDepNode(const TsDbObjectId& id) { return TsFwDepNode::cast(tsmePeekNode(id)); }

DbRef__TsFwPart partOf(const TsDbObjectId& node)
{
    const TsFwDepNode* n = peekDepNode(node);
    return n != nullptr ? n->part() : DbRef__TsFwPart();
}

// The tool part a node stands for: a bridge's body reference as filed (it may
// lie in a reference that is not loaded), else the node's part.
DbRef__TsFwPart toolReferenceOf(const TsDbObjectId& node)
{
    const auto* bridge = TsFwBridgeNode::cast(tsmePeekNode(node));
    if (bridge == nullptr)
        return partOf(node);
    const DbRef__TsFwPart part = bridge->part();
    return part.isNull() ? bridge->body() : part;
}

// The neighbours of the node joined through an edge node the filter accepts.
// Plain connections (a feature's own inputs) never count as ordering edges.
void typedNeighbours(const TsMeDGrNode* node, bool successors, TsMeDGrEdgeFilter filter, TsMeDGrNodeTsMeDbRefArray& out)
{
    out.removeAll();
    for (const TsMeDGrConnection& c : successors ? node->successorConnections() : node->predecessorConnections())
        if (!c.edge.isNull() && filter(DbRef<TsMeDGrEdgeNode>(c.edge)) != 0)
            out.append(c.node);
}

// Runs fn on the node opened for write; false when it does not open as one.
bool withGraphNode(const TsDbObjectId& id, const std::function<void(TsMeDGrNode*)>& fn)
{
    TsMeWriteAccess access(id);
    auto* node = TsMeDGrNode::cast(access.object());
    if (node == nullptr)
        return false;
    fn(node);
    return true;
}

// Removes the ordering edge from b to a when it is a's only ordering
// predecessor: 0; otherwise nothing changes and the answer is 5000.
Fw::Status removeFeatureOrderingEdge(const TsDbObjectId& a, const TsDbObjectId& b)
{
    const TsMeDGrNode* node = tsmePeekNode(a);
    if (node == nullptr)
        return Fw::eGenericError;
    TsMeDGrNodeTsMeDbRefArray preds;
    typedNeighbours(node, false, &TsFwDepMgr::bFeatureOrderingEdges, preds);
    if (preds.length() != 1 || preds[0].id() != b)
        return Fw::eGenericError;
    const TsDbObjectId edge = node->getEdgeNode(b).id();
    withGraphNode(a, [&](TsMeDGrNode* n) { n->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(b)); });
    if (!edge.isNull()) {
        TsMeWriteAccess access(edge);
        if (access.object() != nullptr)
            access.object()->erase();
    }
    return Fw::eOk;
}

// Adds a new edge object to the database of the context, or of the part.
template <class Edge>
TsDbObjectId newEdge(TsMeDatabaseContext* context, TsDbDatabase* partDb)
{
    auto* edge = new Edge;
    TsDbObjectId id;
    Tsrn::ErrorStatus es;
    if (context != nullptr) {
        es = edge->addToDatabase(*context, id);
    } else {
        TsFwDepNodeDbContext own(partDb, nullptr, 1);
        es = edge->addToDatabase(own, id);
    }
    if (es != Tsrn::eOk) {
        delete edge;
        return TsDbObjectId();
    }
    edge->close();
    return id;
}

// Connects `head` to `tail` through a new edge of class Edge.
template <class Edge>
void connectThroughNewEdge(TsMeDatabaseContext* context, TsDbDatabase* partDb, const TsDbObjectId& head,
                           const TsDbObjectId& tail)
{
    const TsDbObjectId edge = newEdge<Edge>(context, partDb);
    if (edge.isNull())
        return;
    int st = TsMe::eFail;
    withGraphNode(head, [&](TsMeDGrNode* n) {
        st = n->connectNode(DbRef<TsMeDGrEdgeNode>(edge), DbRef<TsMeDGrNode>(tail));
    });
    if (st != TsMe::eOk) {
        // An edge that joins nothing is not kept.
        TsMeWriteAccess access(edge);
        if (access.object() != nullptr)
            access.object()->erase();
    }
}

// The tool part opens, is loaded and lies in the drawing being worked on.
bool toolPartUsable(const DbRef__TsFwPart& part, const TsDbDatabase* working)
{
    if (part.isNull(1) || part.isUnloaded())
        return false;
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    return p.isOpen() && p->database() == working;
}

} // namespace

bool TsFwPart::isOrderedFeature(const TsDbObject* feature) { return OrderedKinds().holds(feature); }

DbRef__TsFwFeature TsFwPart::bridge() const
{
    const int at = lastConstructionFeatureIndex();
    return at >= 0 ? getAllFeatures()[at] : DbRef__TsFwFeature();
}

void TsFwPart::getToolBodies(DbRefTsMeValArray<TsFwPart>& out) const
{
    // A tool part's bridge feeds this part's combine features through
    // parametric-boolean ordering edges.
    const TsFwFeatureTsMeDbRefArray& features = getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        const TsMeDGrNode* f = tsmePeekNode(features[i].id());
        if (f == nullptr)
            continue;
        TsMeDGrNodeTsMeDbRefArray tools;
        typedNeighbours(f, false, &TsFwDepMgr::bParametricBooleanOrderingEdges, tools);
        for (int t = 0; t < tools.length(); ++t) {
            const DbRef__TsFwPart tool = toolReferenceOf(tools[t].id());
            // A tool part of another drawing stays listed even when it is gone or
            // its reference is not loaded (its id is null then): callers tell it
            // is there but out of reach.
            if ((!tool.isNull(1) || tool.isExternal(database())) && tool.id() != objectId() &&
                !out.contains(tool.id()))
                out.append(tool);
        }
    }
}

void TsFwPart::fixupOrderingEdges(TsMeDatabaseContext* context)
{
    fixupFeatureOrderingEdges(context);
    fixupParametricBooleanOrderingEdges(context);
}

void TsFwPart::fixupFeatureOrderingEdges(TsMeDatabaseContext* context)
{
    const TsFwFeatureTsMeDbRefArray features = getAllFeatures();
    const OrderedKinds ordered;
    TsDbObjectId prev;
    for (int i = 0; i < features.length(); ++i) {
        const TsDbObjectId cur = features[i].id();
        const TsMeDGrNode* curNode = tsmePeekNode(cur);
        if (curNode == nullptr || !ordered.holds(curNode))
            continue;
        if (prev.isNull()) {
            prev = cur;
            continue;
        }
        // A link already in place, as it is for all but the newest feature, needs no repair.
        const TsMeDGrNode* prevNode = tsmePeekNode(prev);
        if (prevNode != nullptr && soleTypedNeighbour(prevNode, true, &TsFwDepMgr::bFeatureOrderingEdges) == cur &&
            soleTypedNeighbour(curNode, false, &TsFwDepMgr::bFeatureOrderingEdges) == prev) {
            prev = cur;
            continue;
        }
        TsMeDGrNodeTsMeDbRefArray succ, pred;
        typedNeighbours(prevNode, true, &TsFwDepMgr::bFeatureOrderingEdges, succ);
        typedNeighbours(curNode, false, &TsFwDepMgr::bFeatureOrderingEdges, pred);
        if (succ.length() == 1 && succ[0].id() != cur) {
            removeFeatureOrderingEdge(succ[0].id(), prev);
            succ.removeAll();
        }
        if (pred.length() == 1 && pred[0].id() != prev) {
            removeFeatureOrderingEdge(cur, pred[0].id());
            pred.removeAll();
        }
        if (succ.isEmpty() && pred.isEmpty())
            connectThroughNewEdge<TsFwDepEdgeFeatureOrdering>(context, database(), cur, prev);
        prev = cur;
    }
}

bool TsFwPart::hasFeatureOrderingChain() const
{
    const TsFwFeatureTsMeDbRefArray& features = getAllFeatures();
    const OrderedKinds ordered;
    const TsMeDGrNode* prev = nullptr;
    for (int i = 0; i < features.length(); ++i) {
        const TsMeDGrNode* cur = tsmePeekNode(features[i].id());
        if (cur == nullptr || !ordered.holds(cur))
            continue;
        if (prev != nullptr) {
            TsMeDGrNodeTsMeDbRefArray succ, pred;
            typedNeighbours(prev, true, &TsFwDepMgr::bFeatureOrderingEdges, succ);
            typedNeighbours(cur, false, &TsFwDepMgr::bFeatureOrderingEdges, pred);
            if (succ.length() != 1 || succ[0].id() != cur->objectId() || pred.length() != 1 ||
                pred[0].id() != prev->objectId())
                return false;
        }
        prev = cur;
    }
    return true;
}

void TsFwPart::fixupParametricBooleanOrderingEdges(TsMeDatabaseContext* context)
{
    const TsFwFeatureTsMeDbRefArray features = getAllFeatures();
    TsDbObjectId holder;
    TsMeDGrNodeTsMeDbRefArray users;
    for (int i = features.length() - 1; i >= 0 && holder.isNull(); --i) {
        const TsMeDGrNode* f = tsmePeekNode(features[i].id());
        if (f == nullptr || !hasTypedNeighbour(f, true, &TsFwDepMgr::bParametricBooleanOrderingEdges))
            continue;
        typedNeighbours(f, true, &TsFwDepMgr::bParametricBooleanOrderingEdges, users);
        if (!users.isEmpty())
            holder = features[i].id();
    }
    const TsDbObjectId target = bridge().id();
    // Without a bridge the edges stay where they are: there is nothing to
    // move them to.
    if (holder.isNull() || target.isNull() || holder == target || tsmePeekNode(target) == nullptr)
        return;
    for (int i = 0; i < users.length(); ++i) {
        const TsDbObjectId user = users[i].id();
        const TsDbObjectId oldEdge = tsmePeekNode(user) ? tsmePeekNode(user)->getEdgeNode(holder).id() : TsDbObjectId();
        withGraphNode(user, [&](TsMeDGrNode* n) { n->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(holder)); });
        if (!oldEdge.isNull()) {
            TsMeWriteAccess access(oldEdge);
            if (access.object() != nullptr)
                access.object()->erase();
        }
        connectThroughNewEdge<TsFwDepEdgeParametricBooleanOrdering>(context, database(), user, target);
        // The combine now takes a body it has not seen: it is computed again,
        // on its part as it was before it.
        TsMeWriteAccess access(user);
        if (auto* feature = TsFwFeature::cast(access.object()))
            feature->setFeatureEdited(false);
    }
}

void TsFwPart::getAllSuppressedNodes(TsMeDGrNodeTsMeDbRefArray& out, bool includeToolBodies,
                                     bool skipOtherExclusions) const
{
    if (includeToolBodies) {
        DbRefTsMeValArray<TsFwPart> tools;
        getToolBodies(tools);
        for (int i = 0; i < tools.length(); ++i) {
            if (!toolPartUsable(tools[i], database()))
                continue;
            DbRef__TsFwPart tool(tools[i].id(), TsDb::kForRead);
            tool->getAllSuppressedNodes(out, false, skipOtherExclusions);
        }
    }
    const DbRef<TsFwDepMgr> mgr = depMgr();
    const TsFwDepMgr* m = TsFwDepMgr::cast(tsmePeekObject(mgr.id()));
    if (m == nullptr)
        return;
    TsMeDGrNodeTsMeDbRefArray from, affected;
    const TsFwFeatureTsMeDbRefArray& features = getAllFeatures();
    for (int i = 0; i < features.length(); ++i)
        from.append(features[i].id());
    m->findAffectedNodes(from, &affected, &TsMeDGraph::rFIFOSelectNode,
                         &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges);
    for (int i = 0; i < affected.length(); ++i) {
        const TsFwDepNode* n = peekDepNode(affected[i].id());
        if (n == nullptr || !n->isSuppressed())
            continue;
        if (skipOtherExclusions && n->isFlagBitOn(TsFwDepNode::kExcludedThroughOther))
            continue;
        out.append(affected[i].id());
    }
}

int TsFwPart::hasCombineExcludedNodes() const
{
    const TsFwDepMgr* m = TsFwDepMgr::cast(tsmePeekObject(depMgr().id()));
    if (m == nullptr)
        return 0;
    TsMeDGrNodeTsMeDbRefArray from, affected;
    const TsFwFeatureTsMeDbRefArray& features = getAllFeatures();
    for (int i = 0; i < features.length(); ++i)
        from.append(features[i].id());
    m->findAffectedNodes(from, &affected, &TsMeDGraph::rFIFOSelectNode,
                         &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges);
    for (int i = 0; i < affected.length(); ++i) {
        const TsFwDepNode* n = peekDepNode(affected[i].id());
        if (n != nullptr && n->combineExcluded())
            return 1;
    }
    return 0;
}

Fw::Status TsFwPart::unsuppressNodes(bool includeToolBodies, bool withAffected)
{
    if (base().isNull())
        return Fw::eGenericError;
    if (includeToolBodies) {
        DbRefTsMeValArray<TsFwPart> tools;
        getToolBodies(tools);
        for (int i = tools.length() - 1; i >= 0; --i) {
            if (!toolPartUsable(tools[i], database()))
                continue;
            DbRef__TsFwPart tool(tools[i].id(), TsDb::kForWrite);
            if (tool.isOpen() && tool->unsuppressNodes(false, false) == Fw::eGenericError)
                return Fw::eGenericError;
        }
    }
    TsMeDGrNodeTsMeDbRefArray suppressed;
    getAllSuppressedNodes(suppressed, false, false);
    if (suppressed.isEmpty())
        return Fw::eOk;

    TsMeDGrNodeTsMeDbRefArray targets;
    if (withAffected) {
        TsMeDGrNodeTsMeDbRefArray affected, failing;
        const DbRef<TsFwDepMgr> mgr = depMgr();
        TsMeWriteAccess access(mgr.id());
        if (auto* m = TsFwDepMgr::cast(access.object()))
            m->findUnsuppressAffectedNodes(suppressed, affected, failing, 1, 1);
        for (int i = 0; i < affected.length(); ++i)
            if (!partOf(affected[i].id()).isNull())
                targets.append(affected[i].id());
    } else {
        targets = suppressed;
    }

    TsMeDGrNodeTsMeDbRefArray failed;
    for (int i = 0; i < targets.length(); ++i) {
        TsMeWriteAccess access(targets[i].id());
        auto* n = TsFwDepNode::cast(access.object());
        if (n == nullptr)
            continue;
        n->clearExclusionFlags(n->exclusionFlags(1), 1);
        if (n->isExcluded())
            failed.append(targets[i].id());
        else
            n->queueForUpdate();
    }
    for (int i = 0; i < failed.length(); ++i) {
        TsMeWriteAccess access(failed[i].id());
        if (auto* n = TsFwDepNode::cast(access.object()))
            n->setUnsuppressFailedMode(1);
    }
    return failed.isEmpty() ? Fw::eOk : Fw::eSoftFailure;
}
