#include "feature/path3d/pointgraph/TsFwPointGraph.h"

#include "feature/path3d/TsFwSpecificPath3d.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwNodeAttribs.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

FW_DEFINE_RUNTIME(TsFwPointListDAG, TsMeDirectedGraph)
FW_DEFINE_DATABASE(TsFwParametricPointDAG, TsFwPointListDAG, "FWPARAMETRICPOINTDAG")

using Op = TsMeDirectedGraphOperation;

namespace {
constexpr int kRefused = TsMeDGr::eRefused;

TsFwPositionGraphNode* positionNode(TsMeDirectedGraphNode* n)
{
    return n != nullptr && n->isKindOf(TsFwPositionGraphNode::desc()) ? static_cast<TsFwPositionGraphNode*>(n)
                                                                        : nullptr;
}
} // namespace

TsFwPointListDAG::~TsFwPointListDAG() { mList.clear(); }

int TsFwPointListDAG::deleteNodes()
{
    mList.clear();
    return TsMeDirectedGraph::deleteNodes();
}

int TsFwPointListDAG::addEdge(TsMeDirectedGraphNode* reference, TsMeDirectedGraphNode* node)
{
    if (node == nullptr || !node->isKindOf(TsFwCnstrRelativeGNode::desc()))
        return kRefused;
    auto* relative = static_cast<TsFwCnstrRelativeGNode*>(node);
    TsFwPositionGraphNode* old = relative->referenceNode();
    if (old != nullptr && hasEdge(old, node)) {
        if (old == reference)
            return 0;
        if (int st = removeEdge(old, node); st != 0)
            return st;
    }
    if (int st = TsMeDirectedGraph::addEdge(reference, node); st != 0)
        return st;
    return relative->setReference(reference) == Fw::eOk ? 0 : kRefused;
}

int TsFwPointListDAG::removeEdge(TsMeDirectedGraphNode* reference, TsMeDirectedGraphNode* node)
{
    if (int st = TsMeDirectedGraph::removeEdge(reference, node); st != 0)
        return st;
    TsFwPositionGraphNode* p = positionNode(node);
    return p != nullptr ? p->removeReference(reference) : kRefused;
}

int TsFwPointListDAG::removeNode(TsMeDirectedGraphNode* node, bool erase)
{
    // Nodes placed relative to it lose their reference with the edge.
    std::vector<TsMeDirectedGraphNode*> succ;
    getSuccessors(node, succ);
    for (TsMeDirectedGraphNode* s : succ)
        if (TsFwPositionGraphNode* p = positionNode(s))
            p->removeReference(node);
    auto it = std::find(mList.begin(), mList.end(), node);
    if (it != mList.end())
        mList.erase(it);
    return TsMeDirectedGraph::removeNode(node, erase);
}

int TsFwPointListDAG::writeTo(TsDbDwgFiler* filer, Op& op) const
{
    if (int st = TsMeDirectedGraph::writeTo(filer, op); st != 0)
        return st;
    filer->writeInt32(static_cast<std::int32_t>(mList.size()));
    for (const TsFwPositionGraphNode* n : mList) {
        std::int32_t name = 0;
        if (int st = op.nameForPtr(n, name); st != 0)
            return st;
        filer->writeInt32(name);
    }
    return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord;
}

int TsFwPointListDAG::readFrom(TsDbDwgFiler* filer, Op& op)
{
    mList.clear();
    const int graphStatus = TsMeDirectedGraph::readFrom(filer, op);
    if (graphStatus != 0 && graphStatus != TsMeDGr::eBadRecord)
        return graphStatus;
    if (graphStatus != 0 && filer->filerStatus() != Tsrn::eOk)
        return graphStatus;
    std::int32_t count = -1;
    if (filer->readInt32(&count) != Tsrn::eOk || count < 0 || count > TsMeDirectedGraph::numNodes())
        return TsMeDGr::eBadRecord;
    int result = graphStatus;
    std::unordered_set<const TsMeDirectedGraphNode*> listed;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t name = 0;
        if (filer->readInt32(&name) != Tsrn::eOk)
            return TsMeDGr::eBadRecord;
        TsMeDirectedGraphNode* n = nullptr;
        TsFwPositionGraphNode* p = nullptr;
        // Every listed node once: a name twice or unknown is a damaged record.
        if (op.getPtrFromName(name, n) != 0 || (p = positionNode(n)) == nullptr || !listed.insert(p).second) {
            result = TsMeDGr::eBadRecord;
            continue;
        }
        mList.push_back(p);
    }
    return result;
}

int TsFwPointListDAG::replicate(Op& op, DGrNodeResolveDb* resolveDb)
{
    const int context = op.operation();
    if (context < 0 || context > 2)
        return kRefused;
    const auto* source = static_cast<const TsFwPointListDAG*>(op.graph());
    auto* target = static_cast<TsFwPointListDAG*>(op.toGraph());
    if (source == nullptr || target == nullptr || !source->isKindOf(TsFwPointListDAG::desc()) ||
        !target->isKindOf(TsFwPointListDAG::desc()))
        return kRefused;
    if (int st = TsMeDirectedGraph::replicate(op, resolveDb); st != 0)
        return st;
    std::vector<TsFwPositionGraphNode*> list;
    list.reserve(source->mList.size());
    for (const TsFwPositionGraphNode* n : source->mList) {
        TsMeDirectedGraphNode* made = nullptr;
        if (op.getNewNodePtrFor(n, made) == 0 && positionNode(made) != nullptr)
            list.push_back(positionNode(made));
    }
    target->mList = std::move(list);
    if (context == Op::kFromInput) {
        const std::unordered_set<const TsMeDirectedGraphNode*> kept(target->mList.begin(), target->mList.end());
        std::vector<TsMeDirectedGraphNode*> gone;
        for (TsMeDirectedGraphNode* n : target->getGraphNodes())
            if (kept.count(n) == 0)
                gone.push_back(n);
        for (TsMeDirectedGraphNode* n : gone) {
            if (TsFwPositionGraphNode* p = positionNode(n))
                p->disconnectAndErase(target);
            target->removeNode(n, true);
        }
    }
    return 0;
}

Fw::Status TsFwPointListDAG::evaluate()
{
    std::vector<TsMeDirectedGraphNode*> order;
    if (getSortedNodes(order) != 0)
        return Fw::eGenericError;
    for (TsMeDirectedGraphNode* n : order) {
        TsFwPositionGraphNode* p = positionNode(n);
        if (p == nullptr || p->evaluate(*this) != Fw::eOk)
            return Fw::eGenericError;
    }
    return Fw::eOk;
}

Fw::Status TsFwPointListDAG::setScaleFlag()
{
    for (TsFwPositionGraphNode* n : mList) {
        n->setScaleFlag();
        std::vector<TsMeDirectedGraphNodeAttrib*> attribs;
        getAttribsFrom(n, attribs);
        for (TsMeDirectedGraphNodeAttrib* a : attribs)
            if (a->isKindOf(TsFwDirectedGNodeAttrib::desc()))
                static_cast<TsFwDirectedGNodeAttrib*>(a)->setScaleFlag();
    }
    return Fw::eOk;
}

Fw::Status TsFwPointListDAG::transformBy(const TsGeMatrix3d& m)
{
    for (TsFwPositionGraphNode* n : mList)
        n->transformBy(m);
    return Fw::eOk;
}

Fw::Status TsFwPointListDAG::scanRefs(std::set<TsDbObjectId>& refs) const
{
    for (TsFwPositionGraphNode* n : mList) {
        std::vector<TsMeDirectedGraphNodeAttrib*> attribs;
        getAttribsFrom(n, attribs);
        for (TsMeDirectedGraphNodeAttrib* a : attribs)
            if (a->isKindOf(TsFwDirectedGNodeAttrib::desc()))
                static_cast<TsFwDirectedGNodeAttrib*>(a)->scanRefs(refs);
        n->scanRefs(refs);
    }
    return Fw::eOk;
}

int TsFwPointListDAG::audit(TsMeAuditContext* context)
{
    for (TsFwPositionGraphNode* n : mList) {
        std::vector<TsMeDirectedGraphNodeAttrib*> attribs;
        getAttribsFrom(n, attribs);
        for (TsMeDirectedGraphNodeAttrib* a : attribs)
            if (a->isKindOf(TsFwDirectedGNodeAttrib::desc()))
                static_cast<TsFwDirectedGNodeAttrib*>(a)->audit(context, this);
    }
    return 0;
}

int TsFwPointListDAG::resolveReferences(Op& op, DGrNodeResolveDb* resolveDb)
{
    for (TsFwPositionGraphNode* n : mList) {
        std::vector<TsMeDirectedGraphNodeAttrib*> attribs;
        getAttribsFrom(n, attribs);
        for (TsMeDirectedGraphNodeAttrib* a : attribs)
            if (a->isKindOf(TsFwDirectedGNodeAttrib::desc()))
                if (int st = static_cast<TsFwDirectedGNodeAttrib*>(a)->resolveReferences(op, resolveDb); st != 0)
                    return st;
        if (int st = n->resolveReferences(op, resolveDb); st != 0)
            return st;
    }
    return 0;
}

Fw::Status TsFwPointListDAG::setParameter(const TsMeDBString&, DbRef<TsFwParam>&) const
{
    return Fw::eGenericError;
}
Fw::Status TsFwPointListDAG::connectToNode(const DbRef<TsFwDepNode>&) const { return Fw::eGenericError; }
Fw::Status TsFwPointListDAG::disconnectAndErase(const DbRef<TsMeDGrNode>&, int) const { return Fw::eGenericError; }

// --- the ordered list -----------------------------------------------------------------------

Fw::Status TsFwPointListDAG::nodeAt(int index, TsFwPositionGraphNode*& node) const
{
    node = nullptr;
    if (index < 0 || index >= numNodes())
        return Fw::eGenericError;
    node = mList[static_cast<std::size_t>(index)];
    return Fw::eOk;
}

Fw::Status TsFwPointListDAG::indexOfNode(const TsMeDirectedGraphNode* node, int& index) const
{
    auto it = std::find(mList.begin(), mList.end(), node);
    if (it == mList.end()) {
        index = -1;
        return Fw::eGenericError;
    }
    index = static_cast<int>(it - mList.begin());
    return Fw::eOk;
}

Fw::Status TsFwPointListDAG::insertNodeAt(int index, TsFwPositionGraphNode* node)
{
    if (node == nullptr || index < 0 || index > numNodes())
        return Fw::eGenericError;
    mList.insert(mList.begin() + index, node);
    return Fw::eOk;
}

Fw::Status TsFwPointListDAG::neighbours(const TsMeDirectedGraphNode* node, TsFwPositionGraphNode*& previous,
                                        TsFwPositionGraphNode*& next, bool closed) const
{
    previous = next = nullptr;
    int i = -1;
    if (indexOfNode(node, i) != Fw::eOk)
        return Fw::eGenericError;
    const int n = numNodes();
    if (i > 0)
        previous = mList[static_cast<std::size_t>(i - 1)];
    else if (closed)
        previous = mList.back();
    if (i + 1 < n)
        next = mList[static_cast<std::size_t>(i + 1)];
    else if (closed)
        next = mList.front();
    return previous != nullptr && next != nullptr ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwPointListDAG::replaceTableGraphNode(const TsMeDirectedGraphNode* oldNode,
                                                   TsFwPositionGraphNode* newNode)
{
    auto it = std::find(mList.begin(), mList.end(), oldNode);
    if (it == mList.end())
        return Fw::eGenericError;
    *it = newNode;
    return Fw::eOk;
}

Fw::Status TsFwPointListDAG::getNodeAttribOfType(TsMeDirectedGraphNodeAttrib*& out, const TsRxClass* type,
                                                 const TsMeDirectedGraphNode* node) const
{
    out = nullptr;
    std::vector<TsMeDirectedGraphNodeAttrib*> found;
    if (getAttribsOfTypeFrom(node, type, found) != 0 || found.size() != 1)
        return Fw::eGenericError;
    out = found.front();
    return Fw::eOk;
}

void TsFwPointListDAG::getNodePositions(std::vector<TsGePoint3d>& points, const TsGeMatrix3d* transform) const
{
    points.clear();
    points.reserve(mList.size());
    for (const TsFwPositionGraphNode* n : mList)
        points.push_back(transform != nullptr ? n->position().transformBy(*transform) : n->position());
}

Fw::Status TsFwPointListDAG::addTrackingAttribs(Op& op)
{
    const auto* source = static_cast<const TsFwPointListDAG*>(op.graph());
    TsMeDirectedGraph* target = op.toGraph();
    if (source == nullptr || target == nullptr)
        return Fw::eGenericError;
    for (TsFwPositionGraphNode* n : source->mList) {
        TsMeDirectedGraphNode* copy = nullptr;
        if (op.getNewNodePtrFor(n, copy) != 0)
            return Fw::eGenericError;
        auto* tracking = new (std::nothrow) TsFwTrackingGNodeAttrib(copy, n, 0);
        if (tracking == nullptr || target->addAttributeFor(copy, tracking) != 0) {
            delete tracking;
            return Fw::eGenericError;
        }
    }
    return Fw::eOk;
}

TsFwTrackingGNodeAttrib* TsFwPointListDAG::trackingOf(const TsMeDirectedGraphNode* node) const
{
    return attribOf<TsFwTrackingGNodeAttrib>(node);
}

// --- the parametric graph ------------------------------------------------------------------

Fw::Status TsFwParametricPointDAG::setWorkPlane(const DbRef<TsFwDatumOrientedPlane>& plane)
{
    if (mWorkPlane.isNull()) {
        mWorkPlane = plane;
        return Fw::eOk;
    }
    return mWorkPlane.id() == plane.id() ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwParametricPointDAG::placementTransform(TsGeMatrix3d& m) const
{
    if (mWorkPlane.isNull())
        return Fw::eGenericError;
    DbRef<TsFwDatumOrientedPlane> plane(mWorkPlane.id(), TsDb::kForRead);
    if (!plane.isOpen())
        return Fw::eGenericError;
    m = plane->getTransform();
    return Fw::eOk;
}

Fw::Status TsFwParametricPointDAG::inverseTransform(TsGeMatrix3d& m) const
{
    if (Fw::Status st = placementTransform(m); st != Fw::eOk)
        return st;
    m = m.inverse();
    return Fw::eOk;
}

TsGeMatrix3d TsFwParametricPointDAG::placementOrIdentity() const
{
    TsGeMatrix3d m;
    if (placementTransform(m) != Fw::eOk)
        return TsGeMatrix3d();
    return m;
}

Fw::Status TsFwParametricPointDAG::setParameter(const TsMeDBString& text, DbRef<TsFwParam>& param) const
{
    return mOwner != nullptr ? mOwner->setParameter(text, param) : Fw::eGenericError;
}

Fw::Status TsFwParametricPointDAG::connectToNode(const DbRef<TsFwDepNode>& node) const
{
    return mOwner != nullptr ? mOwner->connectToNode(node) : Fw::eGenericError;
}

Fw::Status TsFwParametricPointDAG::disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase) const
{
    return mOwner != nullptr ? mOwner->disconnectAndErase(node, erase) : Fw::eGenericError;
}

Fw::Status TsFwParametricPointDAG::scanRefs(std::set<TsDbObjectId>& refs) const
{
    TsFwPointListDAG::scanRefs(refs);
    if (!mWorkPlane.isNull())
        refs.insert(mWorkPlane.id());
    return Fw::eOk;
}

int TsFwParametricPointDAG::resolveReferences(Op& op, DGrNodeResolveDb* resolveDb)
{
    if (int st = TsFwPointListDAG::resolveReferences(op, resolveDb); st != 0)
        return st;
    if (mWorkPlane.isNull())
        return 0;
    if (resolveDb == nullptr || tsmePeekObject(mWorkPlane.id()) == nullptr)
        return TsMeDGr::eNotOpen;
    mWorkPlane.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(mWorkPlane.id()), 0).id());
    return 0;
}

int TsFwParametricPointDAG::writeTo(TsDbDwgFiler* filer, Op& op) const
{
    if (int st = TsFwPointListDAG::writeTo(filer, op); st != 0)
        return st;
    mWorkPlane.dwgOutFields(filer);
    return filer->filerStatus() == Tsrn::eOk ? 0 : TsMeDGr::eBadRecord;
}

int TsFwParametricPointDAG::readFrom(TsDbDwgFiler* filer, Op& op)
{
    const int st = TsFwPointListDAG::readFrom(filer, op);
    if (st != 0 && filer->filerStatus() != Tsrn::eOk)
        return st;
    if (st != 0 && st != TsMeDGr::eBadRecord)
        return st;
    mWorkPlane.dwgInFields(filer);
    if (filer->filerStatus() != Tsrn::eOk)
        return TsMeDGr::eBadRecord;
    return st;
}

int TsFwParametricPointDAG::replicate(Op& op, DGrNodeResolveDb* resolveDb)
{
    if (int st = TsFwPointListDAG::replicate(op, resolveDb); st != 0)
        return st;
    const auto* source = static_cast<const TsFwParametricPointDAG*>(op.graph());
    auto* target = static_cast<TsFwParametricPointDAG*>(op.toGraph());
    if (!source->isKindOf(TsFwParametricPointDAG::desc()) || !target->isKindOf(TsFwParametricPointDAG::desc()))
        return kRefused;
    switch (op.operation()) {
    case Op::kToInput:
        target->mWorkPlane = source->mWorkPlane;
        return 0;
    case Op::kReplicate:
        if (source->mWorkPlane.isNull()) {
            target->mWorkPlane = DbRef<TsFwDatumOrientedPlane>();
            return 0;
        }
        if (resolveDb == nullptr || tsmePeekObject(source->mWorkPlane.id()) == nullptr)
            return TsMeDGr::eNotOpen;
        target->mWorkPlane.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(source->mWorkPlane.id()), 0).id());
        return 0;
    case Op::kFromInput:
        if (target->mWorkPlane.id() == source->mWorkPlane.id())
            return 0;
        target->mWorkPlane = source->mWorkPlane;
        if (!target->mWorkPlane.isNull() &&
            target->connectToNode(DbRef<TsFwDepNode>(target->mWorkPlane.id())) != Fw::eOk)
            return kRefused;
        return 0;
    default:
        return kRefused;
    }
}

Fw::Status TsFwParametricPointDAG::getSplineDefinitionPoints(std::vector<TsGePoint3d>& points, bool inPart) const
{
    const TsGeMatrix3d m = placementOrIdentity();
    getNodePositions(points, inPart ? &m : nullptr);
    return Fw::eOk;
}

void TsFwParametricPointDAG::getConsumedSketch(std::vector<TsDbObjectId>& sketches) const
{
    for (const TsFwPositionGraphNode* n : mList)
        if (n->isKindOf(TsFwCnstrFeatPntGNode::desc()))
            static_cast<const TsFwCnstrFeatPntGNode*>(n)->getConsumedSketch(sketches);
}

void TsFwParametricPointDAG::consumeSketches() const
{
    std::vector<TsDbObjectId> sketches;
    getConsumedSketch(sketches);
    for (const TsDbObjectId& id : sketches) {
        const auto* seen = TsFwWorkPointSketch::cast(tsmePeekObject(id));
        if (seen == nullptr || seen->isConsumed())
            continue;
        DbRef<TsFwWorkPointSketch> sketch(id, TsDb::kForWrite);
        if (sketch.isOpen())
            sketch->consume();
    }
}

Fw::Status TsFwParametricPointDAG::releaseAll()
{
    Fw::Status last = Fw::eOk;
    for (TsFwPositionGraphNode* n : mList)
        if (Fw::Status st = n->disconnectAndErase(this); st != Fw::eOk)
            last = st;
    if (!mWorkPlane.isNull())
        if (Fw::Status st = disconnectAndErase(DbRef<TsMeDGrNode>(mWorkPlane.id()), 0); st != Fw::eOk)
            last = st;
    if (last == Fw::eOk)
        deleteNodes();
    return last;
}

// --- ties ------------------------------------------------------------------------------------

bool TsFwParametricPointDAG::hasFeaturePoint(const DbRef<TsFwFeature>& feature) const
{
    for (const auto& entry : mFeaturePoints)
        if (!feature.isNull() && entry.second.id() == feature.id())
            return true;
    return false;
}

bool TsFwParametricPointDAG::canBeReference(const TsFwPositionGraphNode* node) const
{
    return node != nullptr && node->isKindOf(TsFwConstrainedPositionGNode::desc());
}

Fw::Status TsFwParametricPointDAG::relateToRow(TsFwCnstrRelativeGNode* node, int rowIndex)
{
    TsFwPositionGraphNode* target = nullptr;
    if (node == nullptr || nodeAt(rowIndex, target) != Fw::eOk || !canBeReference(target))
        return Fw::eGenericError;
    if (target == node || pathExists(node, target))
        return Fw::Status(5007);
    return addEdge(target, node) == 0 ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwParametricPointDAG::moveAttrib(const TsRxClass* type, TsFwPositionGraphNode* from,
                                              TsFwPositionGraphNode* to)
{
    TsMeDirectedGraphNodeAttrib* a = nullptr;
    if (getNodeAttribOfType(a, type, from) != Fw::eOk || detachAttribFrom(from, a) != 0)
        return Fw::eGenericError;
    if (addAttributeFor(to, a) != 0) {
        delete a;
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

Fw::Status TsFwParametricPointDAG::transferNodeAttributes(TsFwPositionGraphNode*, TsFwPositionGraphNode*)
{
    return Fw::eOk;
}

Fw::Status TsFwParametricPointDAG::handOver(TsFwPositionGraphNode* node, TsFwPositionGraphNode* made)
{
    std::vector<TsMeDirectedGraphNode*> succ;
    getSuccessors(node, succ);
    for (TsMeDirectedGraphNode* s : succ) {
        TsMeDirectedGraph::replaceEdge(node, s, made);
        if (auto* r = dynamic_cast<TsFwCnstrRelativeGNode*>(s))
            r->setReference(made);
    }
    replaceTableGraphNode(node, made);
    if (TsFwTrackingGNodeAttrib* t = trackingOf(node)) {
        t->setFlag(TsFwTrackingGNodeAttrib::kKindChanged);
        t->setOwnNode(made);
        moveAttrib(TsFwTrackingGNodeAttrib::desc(), node, made);
    }
    if (Fw::Status st = transferNodeAttributes(node, made); st != Fw::eOk)
        return st;
    TsMeDirectedGraph::removeNode(node, true);
    return Fw::eOk;
}

Fw::Status TsFwParametricPointDAG::findIndependentNode(const TsFwPositionGraphNode* node,
                                                       TsFwPositionGraphNode*& found) const
{
    found = nullptr;
    std::vector<TsMeDirectedGraphNode*> dependents;
    if (getSortedNodes(dependents, node) != 0)
        return Fw::eGenericError;
    const std::unordered_set<const TsMeDirectedGraphNode*> depends(dependents.begin(), dependents.end());
    for (TsFwPositionGraphNode* n : mList)
        if (n != node && depends.count(n) == 0 && canBeReference(n)) {
            found = n;
            return Fw::eOk;
        }
    return Fw::eGenericError;
}

Fw::Status TsFwParametricPointDAG::changeToConstrained(TsFwPositionGraphNode* node,
                                                       TsFwPositionGraphNode*& replacement)
{
    replacement = nullptr;
    TsFwPositionGraphNode* reference = nullptr;
    if (node == nullptr || node->isKindOf(TsFwCnstrRelativeGNode::desc()) || !contains(node) ||
        findIndependentNode(node, reference) != Fw::eOk)
        return Fw::eGenericError;
    auto* made = new (std::nothrow) TsFwCnstrRelRowGNode(node->position(), reference);
    if (made == nullptr || addNode(made) != 0) {
        delete made;
        return Fw::eGenericError;
    }
    if (handOver(node, made) != Fw::eOk || addEdge(reference, made) != 0)
        return Fw::eGenericError;
    replacement = made;
    return Fw::eOk;
}

Fw::Status TsFwParametricPointDAG::changeToFeaturePoint(const DbRef<TsFwFeature>& feature,
                                                        TsFwPositionGraphNode* node,
                                                        TsFwPositionGraphNode*& replacement)
{
    replacement = nullptr;
    if (node == nullptr || node->isKindOf(TsFwCnstrFeatPntGNode::desc()) || !contains(node))
        return Fw::eGenericError;
    if (!hasFeaturePoint(feature))
        return Fw::Status(5123);
    auto* made = new (std::nothrow) TsFwCnstrFeatPntGNode();
    if (made == nullptr || made->bindToFeature(feature) != Fw::eOk) {
        delete made;
        return Fw::eGenericError;
    }
    if (addNode(made) != 0) {
        delete made;
        return Fw::eGenericError;
    }
    const TsGePoint3d p = node->position();
    made->setPosition(p);
    made->setPreviousPosition(p);
    if (Fw::Status st = handOver(node, made); st != Fw::eOk)
        return st;
    replacement = made;
    return Fw::eOk;
}

TsMeDirectedGraphNodeAttrib* TsFwParametricPointDAG::copyNodeAttrib(const TsMeDirectedGraphNodeAttrib&) const
{
    return nullptr;
}

Fw::Status TsFwParametricPointDAG::copyNodesInto(TsFwParametricPointDAG& out) const
{
    if (&out == this || out.TsMeDirectedGraph::numNodes() > 0)
        return Fw::eGenericError;
    std::unordered_map<const TsMeDirectedGraphNode*, TsFwPositionGraphNode*> copies;
    // Every node (listed or not), then its reference, then its attributes.
    for (TsMeDirectedGraphNode* n : getGraphNodes()) {
        TsFwPositionGraphNode* made = nullptr;
        if (n->isA() == TsFwCnstrRelRowGNode::desc()) {
            auto* row = new (std::nothrow) TsFwCnstrRelRowGNode();
            if (row != nullptr)
                row->copyRow(*static_cast<const TsFwCnstrRelRowGNode*>(n));
            made = row;
        } else if (n->isA() == TsFwAbsPosGNode::desc()) {
            made = new (std::nothrow) TsFwAbsPosGNode(static_cast<const TsFwAbsPosGNode*>(n)->position());
        } else if (n->isA() == TsFwFloatSplineGNode::desc()) {
            made = new (std::nothrow) TsFwFloatSplineGNode(static_cast<const TsFwFloatSplineGNode*>(n)->position());
        } else if (n->isA() == TsFwCnstrFeatPntGNode::desc()) {
            const auto* from = static_cast<const TsFwCnstrFeatPntGNode*>(n);
            DbRef<TsFwFeature> feature;
            from->getFeature(feature);
            auto* point = new (std::nothrow) TsFwCnstrFeatPntGNode(from->position(), feature);
            if (point != nullptr)
                point->setPreviousPosition(from->previousPosition());
            made = point;
        }
        if (made == nullptr || out.addNode(made) != 0) {
            delete made;
            return Fw::eGenericError;
        }
        copies[n] = made;
    }
    for (TsMeDirectedGraphNode* n : getGraphNodes()) {
        std::vector<TsMeDirectedGraphNode*> preds;
        getPredecessors(n, preds);
        for (TsMeDirectedGraphNode* p : preds)
            if (out.addEdge(copies[p], copies[n]) != 0)
                return Fw::eGenericError;
        std::vector<TsMeDirectedGraphNodeAttrib*> attribs;
        getAttribsFrom(n, attribs);
        for (TsMeDirectedGraphNodeAttrib* a : attribs) {
            TsMeDirectedGraphNodeAttrib* made = nullptr;
            if (a->isA() == TsFwTrackingGNodeAttrib::desc()) {
                const auto* t = static_cast<const TsFwTrackingGNodeAttrib*>(a);
                made = new (std::nothrow) TsFwTrackingGNodeAttrib(copies[n], t->trackedNode(), t->flags());
            } else {
                made = copyNodeAttrib(*a);
                if (made == nullptr)
                    continue;
            }
            if (made == nullptr || out.addAttributeFor(copies[n], made) != 0) {
                delete made;
                return Fw::eGenericError;
            }
        }
    }
    for (const TsFwPositionGraphNode* n : mList)
        out.mList.push_back(copies[n]);
    out.mOwner = mOwner;
    out.mWorkPlane = mWorkPlane;
    out.mFeaturePoints = mFeaturePoints;
    return Fw::eOk;
}
