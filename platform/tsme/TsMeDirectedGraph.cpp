/*
 * Implements a directed graph without cycles that owns its nodes and their attributes, and files
 * or copies it through an operation object. mNodes keeps the order of insertion, mData holds a
 * node's successors, predecessors and attributes, and mAttribOwner leads from an attribute to its
 * one node; changes must keep the three in step, with an edge listed at both its ends. Writing
 * numbers the nodes in the operation and reading turns the numbers back into pointers, while
 * replicate uses the operation's old-to-new map to rebuild edges and attributes between the
 * copies.
 */
#include "TsMeDirectedGraph.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_set>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeDirectedGraph, TsRxObject);
TSRX_CONS_DEFINE_MEMBERS(TsMeDirectedGraphNode, TsRxObject);
TSRX_CONS_DEFINE_MEMBERS(TsMeDirectedGraphNodeAttrib, TsRxObject);

using namespace TsMeDGr;

namespace {
// A record claiming more than this many items is damaged (nothing is allocated for it).
constexpr std::int32_t kMaxRecordItems = 50'000'000;

// Removes the first match and keeps the order of the rest, which decides how getSortedNodes orders
// nodes that are ready together.
template <class T>
bool eraseOne(std::vector<T*>& v, const T* x)
{
    auto it = std::find(v.begin(), v.end(), x);
    if (it == v.end())
        return false;
    v.erase(it);
    return true;
}

// A new object of the class the record names, if it derives from base.
TsRxObject* makeNamed(const std::string& name, const TsRxClass* base)
{
    const TsRxClass* cls = tsrxClassByName(name.c_str());
    // readFrom casts the result statically, so a record that names a known class of another kind
    // must give null here, not an object of the wrong type.
    if (cls == nullptr || !cls->isDerivedFrom(base))
        return nullptr;
    return cls->create();
}

TsRxObject* makeSameClass(const TsRxObject& of)
{
    const TsRxClass* cls = of.isA();
    return cls != nullptr ? cls->create() : nullptr;
}
} // namespace

// --- the operation ------------------------------------------------------------------

TsMeDirectedGraphOperation::TsMeDirectedGraphOperation(const TsMeDirectedGraph* graph, TsMeDirectedGraph* toGraph,
                                                       int context)
    : mGraph(graph), mToGraph(toGraph), mContext(context)
{
}

// Both ends are the same graph, which replicate refuses; a copy needs the constructor that takes
// two graphs.
TsMeDirectedGraphOperation::TsMeDirectedGraphOperation(TsMeDirectedGraph* graph, int context, TsDbDatabase* database)
    : mGraph(graph), mToGraph(graph), mContext(context), mDatabase(database)
{
}

// Name 0 stands for a null node, so null is no error; a node that setNodeName has not seen gives
// eBadRecord, with the name left at 0.
int TsMeDirectedGraphOperation::nameForPtr(const TsMeDirectedGraphNode* node, std::int32_t& name) const
{
    name = 0;
    if (node == nullptr)
        return eOk;
    auto it = mNames.find(node);
    if (it == mNames.end())
        return eBadRecord;
    name = it->second;
    return eOk;
}

int TsMeDirectedGraphOperation::getPtrFromName(std::int32_t name, TsMeDirectedGraphNode*& node) const
{
    node = nullptr;
    if (name == 0)
        return eOk;
    // Names count from 1 and slots from 0: with three names, name 3 reads slot 2 and name 4 is
    // refused. A number skipped in between gives eOk with a null node, so callers must test the
    // pointer as well.
    if (name < 0 || name > static_cast<std::int32_t>(mByName.size()))
        return eBadRecord;
    node = mByName[static_cast<std::size_t>(name - 1)];
    return eOk;
}

int TsMeDirectedGraphOperation::invalidateNodeName(std::int32_t& name) const
{
    // A name within 0 to the highest name given is kept as it is; one outside that range is
    // replaced by 0, the name of no node.
    if (name >= 0 && name <= static_cast<std::int32_t>(mByName.size()))
        return eOk;
    name = 0;
    return eBadRecord;
}

void TsMeDirectedGraphOperation::setNodeName(const TsMeDirectedGraphNode* node, std::int32_t name)
{
    mNames[node] = name;
    // Positive names can also be looked up backwards. If the first name given is 3, the list grows
    // to three slots, with 1 and 2 null until they are named.
    if (name > 0) {
        if (mByName.size() < static_cast<std::size_t>(name))
            mByName.resize(static_cast<std::size_t>(name), nullptr);
        mByName[static_cast<std::size_t>(name - 1)] = const_cast<TsMeDirectedGraphNode*>(node);
    }
}

int TsMeDirectedGraphOperation::getNewNodePtrFor(const TsMeDirectedGraphNode* oldNode,
                                                 TsMeDirectedGraphNode*& newNode) const
{
    auto it = mNew.find(oldNode);
    newNode = it == mNew.end() ? nullptr : it->second;
    // An old node entered with a null new node is answered like one that was not entered.
    return newNode != nullptr ? eOk : eRefused;
}

void TsMeDirectedGraphOperation::setNewNodePtr(const TsMeDirectedGraphNode* oldNode, TsMeDirectedGraphNode* newNode)
{
    mNew[oldNode] = newNode;
}

// --- attributes and nodes ---------------------------------------------------------------

int TsMeDirectedGraphNodeAttrib::writeTo(TsDbDwgFiler*, TsMeDirectedGraphOperation&) const { return eOk; }
int TsMeDirectedGraphNodeAttrib::readFrom(TsDbDwgFiler*, TsMeDirectedGraphOperation&) { return eOk; }
int TsMeDirectedGraphNodeAttrib::replicate(TsMeDirectedGraphOperation&, DGrNodeResolveDb*,
                                           const TsMeDirectedGraphNodeAttrib&)
{
    return eOk;
}

// Makes an empty object of the attribute's own runtime class; its contents follow in replicate. An
// override may also hand over an existing attribute, or answer eOk with null to leave this one out
// of the copy.
int TsMeDirectedGraphNodeAttrib::makeNode(TsMeDirectedGraphOperation&, TsMeDirectedGraphNodeAttrib*& out) const
{
    out = static_cast<TsMeDirectedGraphNodeAttrib*>(makeSameClass(*this));
    return out != nullptr ? eOk : eRefused;
}

// The base node files nothing. An override must write just what its readFrom reads, since the
// record holds no lengths by which a reader could find its place again.
int TsMeDirectedGraphNode::writeTo(TsDbDwgFiler*, TsMeDirectedGraphOperation&) const { return eOk; }
int TsMeDirectedGraphNode::readFrom(TsDbDwgFiler*, TsMeDirectedGraphOperation&) { return eOk; }
int TsMeDirectedGraphNode::replicate(TsMeDirectedGraphOperation&, DGrNodeResolveDb*, const TsMeDirectedGraphNode&)
{
    return eOk;
}
// Asked when the graph is written or replicated, not when an attribute is added: an attribute
// refused here stays on its node but is neither filed nor copied.
bool TsMeDirectedGraphNode::acceptsAttrib(const TsMeDirectedGraphNodeAttrib&) const { return true; }

int TsMeDirectedGraphNode::makeNode(TsMeDirectedGraphOperation&, TsMeDirectedGraphNode*& out) const
{
    out = static_cast<TsMeDirectedGraphNode*>(makeSameClass(*this));
    return out != nullptr ? eOk : eRefused;
}

int TsMeDirectedGraphNode::fixupNodeRelations(TsMeDirectedGraphOperation& op, const TsMeDirectedGraphNode& source)
{
    std::vector<TsMeDirectedGraphNode*> preds;
    if (op.graph() == nullptr || op.toGraph() == nullptr)
        return eRefused;
    // Looking at predecessors alone is enough: an edge has one node it leads to, so when replicate
    // calls this for all copies, each edge comes up once, at its far end.
    op.graph()->getPredecessors(&source, preds);
    for (TsMeDirectedGraphNode* p : preds) {
        TsMeDirectedGraphNode* from = nullptr;
        if (op.getNewNodePtrFor(p, from) != eOk)
            continue; // its predecessor has no counterpart: no edge
        // A copy may be a node the target already held with its edges, and addEdge would refuse
        // the duplicate and end the replication.
        if (op.toGraph()->hasEdge(from, this))
            continue;
        if (int st = op.toGraph()->addEdge(from, this); st != eOk)
            return st;
    }
    return eOk;
}

// --- the graph ------------------------------------------------------------------------------

TsMeDirectedGraph::~TsMeDirectedGraph() { TsMeDirectedGraph::deleteNodes(); }

int TsMeDirectedGraph::addNode(TsMeDirectedGraphNode* node)
{
    // The graph takes ownership only with eOk; a node that is refused stays with the caller,
    // unless this graph holds it already.
    if (node == nullptr || contains(node))
        return eRefused;
    mNodes.push_back(node);
    mData.emplace(node, NodeData());
    return eOk;
}

int TsMeDirectedGraph::deleteNodes()
{
    // Attributes are reached only through mData, so they are deleted before it is cleared.
    for (auto& [node, data] : mData)
        for (TsMeDirectedGraphNodeAttrib* a : data.attribs)
            delete a;
    for (TsMeDirectedGraphNode* n : mNodes)
        delete n;
    mNodes.clear();
    mData.clear();
    mAttribOwner.clear();
    return eOk;
}

int TsMeDirectedGraph::clear() { return deleteNodes(); }

// Takes the node out of its neighbours' lists before its own data goes, so that no list keeps a
// pointer to it. Its attributes are deleted in either case; with erase false the node itself
// passes to the caller.
int TsMeDirectedGraph::removeNode(TsMeDirectedGraphNode* node, bool erase)
{
    auto it = mData.find(node);
    if (it == mData.end())
        return eRefused;
    for (TsMeDirectedGraphNode* s : it->second.succ)
        eraseOne(mData[s].pred, node);
    for (TsMeDirectedGraphNode* p : it->second.pred)
        eraseOne(mData[p].succ, node);
    for (TsMeDirectedGraphNodeAttrib* a : it->second.attribs) {
        mAttribOwner.erase(a);
        delete a;
    }
    mData.erase(it);
    eraseOne(mNodes, node);
    if (erase)
        delete node;
    return eOk;
}

bool TsMeDirectedGraph::hasEdge(const TsMeDirectedGraphNode* from, const TsMeDirectedGraphNode* to) const
{
    auto it = mData.find(from);
    return it != mData.end() && std::find(it->second.succ.begin(), it->second.succ.end(), to) != it->second.succ.end();
}

bool TsMeDirectedGraph::pathExists(const TsMeDirectedGraphNode* from, const TsMeDirectedGraphNode* to) const
{
    if (!contains(from) || !contains(to))
        return false;
    // Depth-first walk along successors. Marking a node when it is pushed keeps it from being
    // pushed twice where paths meet. A member has a path to itself, since from is tested first.
    std::unordered_set<const TsMeDirectedGraphNode*> seen{from};
    std::vector<const TsMeDirectedGraphNode*> stack{from};
    while (!stack.empty()) {
        const TsMeDirectedGraphNode* n = stack.back();
        stack.pop_back();
        if (n == to)
            return true;
        for (const TsMeDirectedGraphNode* s : mData.at(n).succ)
            if (seen.insert(s).second)
                stack.push_back(s);
    }
    return false;
}

int TsMeDirectedGraph::addEdge(TsMeDirectedGraphNode* from, TsMeDirectedGraphNode* to)
{
    // Keeps the graph free of cycles: an edge is refused if its end already leads back to its
    // start. With A to B and B to C present, adding C to A finds the path from A to C and is
    // refused.
    if (from == to || !contains(from) || !contains(to) || hasEdge(from, to) || pathExists(to, from))
        return eRefused;
    mData[from].succ.push_back(to);
    mData[to].pred.push_back(from);
    return eOk;
}

int TsMeDirectedGraph::removeEdge(TsMeDirectedGraphNode* from, TsMeDirectedGraphNode* to)
{
    if (!hasEdge(from, to))
        return eRefused;
    eraseOne(mData[from].succ, to);
    eraseOne(mData[to].pred, from);
    return eOk;
}

int TsMeDirectedGraph::replaceEdge(TsMeDirectedGraphNode* from, TsMeDirectedGraphNode* to,
                                   TsMeDirectedGraphNode* newFrom)
{
    if (!hasEdge(from, to) || !contains(newFrom))
        return eRefused;
    TsMeDirectedGraph::removeEdge(from, to);
    if (int st = TsMeDirectedGraph::addEdge(newFrom, to); st != eOk) {
        // The old edge was taken out first, so a refused replacement puts it back. It returns at
        // the end of both nodes' lists, not at its former place.
        TsMeDirectedGraph::addEdge(from, to);
        return st;
    }
    return eOk;
}

int TsMeDirectedGraph::numEdges() const
{
    int n = 0;
    // An edge is listed at both its ends; counting successors alone counts it once.
    for (const auto& [node, data] : mData)
        n += static_cast<int>(data.succ.size());
    return n;
}

int TsMeDirectedGraph::getSuccessors(const TsMeDirectedGraphNode* node, std::vector<TsMeDirectedGraphNode*>& out) const
{
    out.clear();
    auto it = mData.find(node);
    if (it == mData.end())
        return eRefused;
    // The caller gets a copy of the list and may add or remove edges while going through it.
    out = it->second.succ;
    return eOk;
}

int TsMeDirectedGraph::getPredecessors(const TsMeDirectedGraphNode* node,
                                       std::vector<TsMeDirectedGraphNode*>& out) const
{
    out.clear();
    auto it = mData.find(node);
    if (it == mData.end())
        return eRefused;
    out = it->second.pred;
    return eOk;
}

int TsMeDirectedGraph::getSortedNodes(std::vector<TsMeDirectedGraphNode*>& out,
                                      const TsMeDirectedGraphNode* root) const
{
    out.clear();
    std::vector<const TsMeDirectedGraphNode*> scope;
    if (root != nullptr) {
        if (!contains(root))
            return eRefused;
        std::unordered_set<const TsMeDirectedGraphNode*> seen{root};
        scope.push_back(root);
        // scope grows while it is read, which makes this a breadth-first walk that gathers root
        // and all that can be reached from it.
        for (std::size_t i = 0; i < scope.size(); ++i)
            for (const TsMeDirectedGraphNode* s : mData.at(scope[i]).succ)
                if (seen.insert(s).second)
                    scope.push_back(s);
    }
    const std::unordered_set<const TsMeDirectedGraphNode*> inScope(scope.begin(), scope.end());
    auto counted = [&](const TsMeDirectedGraphNode* n) { return root == nullptr || inScope.count(n) != 0; };
    std::unordered_map<const TsMeDirectedGraphNode*, int> waiting;
    std::deque<TsMeDirectedGraphNode*> ready;
    std::size_t total = 0;
    for (TsMeDirectedGraphNode* n : mNodes) {
        if (!counted(n))
            continue;
        ++total;
        int k = 0;
        // Predecessors outside the scope are not waited for, as they will not be output. With A to
        // C and B to C and root A, C waits for A alone and the result is A, C.
        for (const TsMeDirectedGraphNode* p : mData.at(n).pred)
            if (counted(p))
                ++k;
        waiting[n] = k;
        if (k == 0)
            ready.push_back(n);
    }
    while (!ready.empty()) {
        TsMeDirectedGraphNode* n = ready.front();
        ready.pop_front();
        out.push_back(n);
        // A node becomes ready when its last counted predecessor has been output. The queue is
        // first in, first out, so the same insertion order gives the same result each time.
        for (TsMeDirectedGraphNode* s : mData.at(n).succ)
            if (counted(s) && --waiting[s] == 0)
                ready.push_back(s);
    }
    // Nodes on a cycle, or behind one, do not get down to 0 and are missing from out; the smaller
    // count shows it, and out still holds the nodes that could be sorted.
    return out.size() == total ? eOk : eCycle;
}

int TsMeDirectedGraph::getAttribsFrom(const TsMeDirectedGraphNode* node,
                                      std::vector<TsMeDirectedGraphNodeAttrib*>& out) const
{
    out.clear();
    auto it = mData.find(node);
    if (it == mData.end())
        return eRefused;
    out = it->second.attribs;
    return eOk;
}

int TsMeDirectedGraph::getAttribsOfTypeFrom(const TsMeDirectedGraphNode* node, const TsRxClass* type,
                                            std::vector<TsMeDirectedGraphNodeAttrib*>& out) const
{
    out.clear();
    auto it = mData.find(node);
    if (it == mData.end())
        return eRefused;
    for (TsMeDirectedGraphNodeAttrib* a : it->second.attribs)
        if (a->isKindOf(type))
            out.push_back(a);
    return eOk;
}

int TsMeDirectedGraph::addAttributeFor(TsMeDirectedGraphNode* node, TsMeDirectedGraphNodeAttrib* attrib)
{
    auto it = mData.find(node);
    // An attribute has at most one owner; without that test two nodes could list it and
    // deleteNodes would delete it twice.
    if (attrib == nullptr || it == mData.end() || mAttribOwner.count(attrib) != 0)
        return eRefused;
    it->second.attribs.push_back(attrib);
    mAttribOwner[attrib] = node;
    return eOk;
}

int TsMeDirectedGraph::detachAttribFrom(TsMeDirectedGraphNode* node, TsMeDirectedGraphNodeAttrib* attrib)
{
    auto owner = mAttribOwner.find(attrib);
    if (owner == mAttribOwner.end() || owner->second != node)
        return eRefused;
    // The attribute is not deleted: with eOk it belongs to the caller, who must delete it or
    // attach it again, as removeAttribFrom and replicate do.
    eraseOne(mData[node].attribs, attrib);
    mAttribOwner.erase(owner);
    return eOk;
}

int TsMeDirectedGraph::removeAttribFrom(TsMeDirectedGraphNode* node, TsMeDirectedGraphNodeAttrib* attrib)
{
    if (int st = detachAttribFrom(node, attrib); st != eOk)
        return st;
    delete attrib;
    return eOk;
}

int TsMeDirectedGraph::getNodesContainingAttrib(const TsMeDirectedGraphNodeAttrib* attrib,
                                                std::vector<TsMeDirectedGraphNode*>& out) const
{
    out.clear();
    // Gives at most one node. An attribute without an owner is no error here: the result is eOk
    // with an empty list.
    auto it = mAttribOwner.find(attrib);
    if (it != mAttribOwner.end())
        out.push_back(it->second);
    return eOk;
}

// --- filing --------------------------------------------------------------------------------

int TsMeDirectedGraph::writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const
{
    std::vector<TsMeDirectedGraphNode*> order;
    if (int st = getSortedNodes(order); st != eOk)
        return st;
    std::int32_t name = 0;
    // All nodes are named before the first is written, so a node's writeTo can refer to any other
    // by name. Names run from 1 in sorted order, the same numbers that readFrom hands out by
    // counting.
    for (TsMeDirectedGraphNode* n : order)
        op.setNodeName(n, ++name);
    auto ok = [&] { return filer->filerStatus() == Tsrn::eOk; };
    filer->writeInt32(static_cast<std::int32_t>(order.size()));
    for (TsMeDirectedGraphNode* n : order) {
        filer->writeString(n->isA()->name());
        if (int st = n->writeTo(filer, op); st != eOk)
            return st;
    }
    filer->writeInt32(numEdges());
    for (TsMeDirectedGraphNode* n : order)
        for (TsMeDirectedGraphNode* s : mData.at(n).succ) {
            std::int32_t a = 0, b = 0;
            op.nameForPtr(n, a);
            op.nameForPtr(s, b);
            filer->writeInt32(a);
            filer->writeInt32(b);
        }
    std::int32_t attribs = 0;
    // The count goes before the attributes, so this pass must accept the same ones as the writing
    // pass below; acceptsAttrib may not change its answer in between.
    for (TsMeDirectedGraphNode* n : order)
        for (TsMeDirectedGraphNodeAttrib* a : mData.at(n).attribs)
            attribs += n->acceptsAttrib(*a) ? 1 : 0;
    filer->writeInt32(attribs);
    for (TsMeDirectedGraphNode* n : order)
        for (TsMeDirectedGraphNodeAttrib* a : mData.at(n).attribs) {
            if (!n->acceptsAttrib(*a))
                continue;
            std::int32_t owner = 0;
            op.nameForPtr(n, owner);
            filer->writeInt32(owner);
            filer->writeString(a->isA()->name());
            if (int st = a->writeTo(filer, op); st != eOk)
                return st;
        }
    return ok() ? eOk : eBadRecord;
}

int TsMeDirectedGraph::readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op)
{
    auto count = [&](std::int32_t& n) {
        n = -1;
        return filer->readInt32(&n) == Tsrn::eOk && n >= 0 && n <= kMaxRecordItems;
    };
    std::int32_t nodes = 0;
    if (!count(nodes))
        return eBadRecord;
    for (std::int32_t i = 1; i <= nodes; ++i) {
        std::string cls;
        if (filer->readString(&cls) != Tsrn::eOk)
            return eBadRecord;
        auto* node = static_cast<TsMeDirectedGraphNode*>(makeNamed(cls, TsMeDirectedGraphNode::desc()));
        // Without its class the node's data cannot be read past, so the read ends here instead of
        // skipping the node.
        if (node == nullptr)
            return eBadRecord;
        // The graph owns the node before its data is read, so a failed read leaves no stray
        // object. Nodes added before the failure stay in the graph.
        addNode(node);
        // Named before its own readFrom, which can therefore resolve this node and earlier ones;
        // later nodes have no name yet.
        op.setNodeName(node, i);
        if (int st = node->readFrom(filer, op); st != eOk)
            return st;
    }
    std::int32_t edges = 0;
    if (!count(edges))
        return eBadRecord;
    int result = eOk;
    for (std::int32_t i = 0; i < edges; ++i) {
        std::int32_t a = 0, b = 0;
        if (filer->readInt32(&a) != Tsrn::eOk || filer->readInt32(&b) != Tsrn::eOk)
            return eBadRecord;
        TsMeDirectedGraphNode *from = nullptr, *to = nullptr;
        // A damaged edge (unknown name, a loop, one that closes a cycle) is left out
        // and reported once all is read, so the rest of the record stays in step.
        if (op.getPtrFromName(a, from) != eOk || op.getPtrFromName(b, to) != eOk || from == nullptr ||
            to == nullptr || TsMeDirectedGraph::addEdge(from, to) != eOk)
            result = eBadRecord;
    }
    std::int32_t attribs = 0;
    if (!count(attribs))
        return eBadRecord;
    for (std::int32_t i = 0; i < attribs; ++i) {
        std::int32_t owner = 0;
        std::string cls;
        if (filer->readInt32(&owner) != Tsrn::eOk || filer->readString(&cls) != Tsrn::eOk)
            return eBadRecord;
        auto* a = static_cast<TsMeDirectedGraphNodeAttrib*>(makeNamed(cls, TsMeDirectedGraphNodeAttrib::desc()));
        if (a == nullptr)
            return eBadRecord;
        // Read in full before it is attached, and so deleted here on failure, as no graph owns it
        // yet.
        if (int st = a->readFrom(filer, op); st != eOk) {
            delete a;
            return st;
        }
        TsMeDirectedGraphNode* node = nullptr;
        // The attribute's data is already read at this point, so one with a bad owner can be
        // dropped and the loop goes on; the result still reports the damage.
        if (op.getPtrFromName(owner, node) != eOk || node == nullptr || addAttributeFor(node, a) != eOk) {
            delete a;
            result = eBadRecord;
        }
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return eBadRecord;
    return result;
}

int TsMeDirectedGraph::replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb)
{
    const TsMeDirectedGraph* src = op.graph();
    TsMeDirectedGraph* dst = op.toGraph();
    // Works on the operation's two graphs, not on this one. They must differ, or the copies would
    // be added to the graph being copied.
    if (src == nullptr || dst == nullptr || src == dst)
        return eRefused;
    std::vector<TsMeDirectedGraphNode*> order;
    if (int st = src->getSortedNodes(order); st != eOk)
        return st;
    std::vector<std::pair<TsMeDirectedGraphNode*, TsMeDirectedGraphNode*>> pairs;
    pairs.reserve(order.size());
    for (TsMeDirectedGraphNode* n : order) {
        TsMeDirectedGraphNode* made = nullptr;
        if (int st = n->makeNode(op, made); st != eOk)
            return st;
        // A null result with eOk leaves the node out: it gets no counterpart, and
        // fixupNodeRelations then drops the edges that start from it.
        if (made == nullptr)
            continue;
        // makeNode may hand over a node the target already has; it is then paired but not added
        // again.
        if (!dst->contains(made))
            dst->addNode(made);
        op.setNewNodePtr(n, made);
        pairs.emplace_back(n, made);
    }
    // Runs after all nodes are paired, so a node's replicate can find the counterpart of any other
    // node through the operation. Edges wait for the next loop and attributes for the last, when
    // all nodes have their contents.
    for (auto& [from, to] : pairs)
        if (int st = to->replicate(op, resolveDb, *from); st != eOk)
            return st;
    for (auto& [from, to] : pairs)
        if (int st = to->fixupNodeRelations(op, *from); st != eOk)
            return st;
    for (auto& [from, to] : pairs)
        for (TsMeDirectedGraphNodeAttrib* a : src->mData.at(from).attribs) {
            // The copy is asked, not the source node, so a counterpart of another class can turn
            // down attributes its source carried.
            if (!to->acceptsAttrib(*a))
                continue;
            TsMeDirectedGraphNodeAttrib* made = nullptr;
            if (int st = a->makeNode(op, made); st != eOk)
                return st;
            if (made == nullptr)
                continue;
            // Tells a new attribute from one the target already owns. One that sits on the right
            // node passes both branches and only has its contents replicated.
            auto owner = dst->mAttribOwner.find(made);
            if (owner == dst->mAttribOwner.end()) {
                if (dst->addAttributeFor(to, made) != eOk) {
                    // Not attached, so nothing else would delete it.
                    delete made;
                    return eRefused;
                }
            } else if (owner->second != to) {
                // An attribute of another node handed over: it goes with the counterpart.
                dst->detachAttribFrom(owner->second, made);
                dst->addAttributeFor(to, made);
            }
            // The attribute already belongs to the target at this point, so a failure needs no
            // cleanup here; what was copied so far stays in the target.
            if (int st = made->replicate(op, resolveDb, *a); st != eOk)
                return st;
        }
    return eOk;
}
