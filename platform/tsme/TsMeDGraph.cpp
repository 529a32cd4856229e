#include "TsMeDGraph.h"

#include "TsMeStatus.h"
#include "TsMeWriteAccess.h"

#include <tsdb/TsDbDatabaseImpl.h>
#include <tsrn/TsUtil.h>

#include <deque>
#include <unordered_map>

TSRX_DXF_DEFINE_MEMBERS(TsMeDGraph, TsMeObject, 25, 0, 0, "TSMEDGRAPH", "TsMe");

namespace {

bool follow(TsMeDGrEdgeFilter filter, const TsDbObjectId& edge)
{
    if (edge.isNull() || filter == nullptr)
        return true;
    return filter(DbRef<TsMeDGrEdgeNode>(edge)) != 0;
}

void toArray(const std::vector<TsDbObjectId>& ids, TsMeDGrNodeTsMeDbRefArray* out)
{
    if (out == nullptr)
        return;
    out->removeAll();
    out->reserve(static_cast<int>(ids.size()));
    for (const TsDbObjectId& id : ids)
        out->append(id);
}

} // namespace

TsMeDGraph::TsMeDGraph() = default;
TsMeDGraph::~TsMeDGraph() = default;

int TsMeDGraph::addGraphNode(const DbRef<TsMeDGrNode>& node)
{
    if (node.isNull(1) || tsmePeekNode(node.id()) == nullptr)
        return TsMe::eWrongObject;
    if (mNodes.contains(node.id()))
        return TsMe::eFail;
    assertWriteEnabled();
    mNodes.add(node.id());
    membershipChanged();
    return TsMe::eOk;
}

int TsMeDGraph::deleteGraphNode(const DbRef<TsMeDGrNode>& node, int flag)
{
    if (!mNodes.contains(node.id()))
        return TsMe::eNotInGraph;
    assertWriteEnabled();
    mNodes.remove(node.id());
    membershipChanged();
    if (flag != 0) {
        TsMeWriteAccess access(node.id());
        if (auto* n = TsMeDGrNode::cast(access.object()))
            n->disconnectNode();
    }
    return TsMe::eOk;
}

int TsMeDGraph::getGraphNodes(TsMeDGrNodeTsMeDbRefArray& out) const
{
    out.removeAll();
    for (int i = 0; i < mNodes.length(); ++i)
        out.append(mNodes[i]);
    return TsMe::eOk;
}

void TsMeDGraph::nodesWithFlags(std::uint32_t mask, TsMeDGrNodeTsMeDbRefArray& out) const
{
    out.removeAll();
    const auto flagged = [&](const TsDbObjectId& id) {
        const TsMeDGrNode* n = tsmePeekNode(id);
        return n != nullptr && n->isFlagBitOn(mask);
    };
    if (!mFlagged.valid || mFlagged.mask != mask || mFlagged.raises != TsMeDGrNode::watchedRaises()) {
        // Watch first, so that a bit raised from now on drops what is found.
        TsMeDGrNode::watchFlags(mask);
        mFlagged = FlaggedNodes{true, mask, TsMeDGrNode::watchedRaises(), {}};
        for (int i = 0; i < mNodes.length(); ++i)
            if (flagged(mNodes[i].id()))
                mFlagged.ids.push_back(mNodes[i].id());
    } else {
        // Bits only went off since: keep the nodes that still carry one.
        std::erase_if(mFlagged.ids, [&](const TsDbObjectId& id) { return !flagged(id); });
    }
    for (const TsDbObjectId& id : mFlagged.ids)
        out.append(id);
}

int TsMeDGraph::addInputNode(const DbRef<TsMeDGrNode>& node)
{
    if (node.isNull())
        return TsMe::eWrongObject;
    assertWriteEnabled();
    mInputs.add(node.id());
    return TsMe::eOk;
}

std::size_t TsMeDGraph::rFIFOSelectNode(std::span<const TsDbObjectId>) { return 0; }
int TsMeDGraph::bIncludeEdgeNodes(const DbRef<TsMeDGrEdgeNode>&) { return 1; }
int TsMeDGraph::bExcludeEdgeNodes(const DbRef<TsMeDGrEdgeNode>&) { return 0; }

int TsMeDGraph::sortMembers(const std::vector<TsDbObjectId>& members, TsMeDGrSelectFcn select,
                            TsMeDGrEdgeFilter filter, std::vector<TsDbObjectId>& out,
                            std::size_t* placedCount) const
{
    DGrIdIndex index(members.size());
    for (std::size_t k = 0; k < members.size(); ++k)
        index.insert(members[k], static_cast<int>(k));
    return sortIndexed(members, index, select, filter, out, placedCount);
}

int TsMeDGraph::sortIndexed(const std::vector<TsDbObjectId>& members, const DGrIdIndex& index,
                            TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter, std::vector<TsDbObjectId>& out,
                            std::size_t* placedCount, const std::vector<const TsMeDGrNode*>* peeked) const
{
    if (select == nullptr)
        select = &rFIFOSelectNode;
    const auto nodeAt = [&](std::size_t k) { return peeked != nullptr ? (*peeked)[k] : tsmePeekNode(members[k]); };
    // Inputs among the members not yet placed, by member position; -1 once placed.
    std::vector<int> pending(members.size(), 0);
    for (std::size_t k = 0; k < members.size(); ++k) {
        const TsDbObjectId& id = members[k];
        const TsMeDGrNode* n = nodeAt(k);
        if (n == nullptr)
            continue;
        int count = 0;
        for (const TsMeDGrConnection& c : n->predecessorConnections())
            if (c.node != id && index.contains(c.node) && follow(filter, c.edge))
                ++count;
        pending[k] = count;
    }
    // The ready nodes, and beside each its member position.
    std::vector<TsDbObjectId> ready;
    std::vector<std::size_t> readyAt;
    std::size_t head = 0;
    for (std::size_t k = 0; k < members.size(); ++k)
        if (pending[k] == 0) {
            ready.push_back(members[k]);
            readyAt.push_back(k);
        }
    const std::size_t before = out.size();
    out.reserve(before + members.size());
    while (head < ready.size()) {
        std::size_t pick = select(std::span<const TsDbObjectId>(ready.data() + head, ready.size() - head));
        if (pick >= ready.size() - head)
            pick = 0;
        const TsDbObjectId id = ready[head + pick];
        const std::size_t at = readyAt[head + pick];
        if (pick == 0) {
            ++head;
        } else {
            ready.erase(ready.begin() + static_cast<std::ptrdiff_t>(head + pick));
            readyAt.erase(readyAt.begin() + static_cast<std::ptrdiff_t>(head + pick));
        }
        out.push_back(id);
        pending[at] = -1;
        const TsMeDGrNode* n = nodeAt(at);
        if (n == nullptr)
            continue;
        for (const TsMeDGrConnection& c : n->successorConnections()) {
            const int next = index.find(c.node);
            if (next < 0 || pending[static_cast<std::size_t>(next)] <= 0 || c.node == id || !follow(filter, c.edge))
                continue;
            if (--pending[static_cast<std::size_t>(next)] == 0) {
                ready.push_back(c.node);
                readyAt.push_back(static_cast<std::size_t>(next));
            }
        }
    }
    if (placedCount != nullptr)
        *placedCount = out.size() - before;
    if (out.size() - before == members.size())
        return TsMe::eOk;
    // Nodes on or behind a cycle never became ready: they go last, in their
    // given order, so that nothing is lost.
    for (std::size_t k = 0; k < members.size(); ++k)
        if (pending[k] > 0)
            out.push_back(members[k]);
    return TsMe::eCycle;
}

std::vector<TsDbObjectId> TsMeDGraph::reach(const TsMeDGrNodeTsMeDbRefArray& seeds, bool forward,
                                            TsMeDGrEdgeFilter filter, DGrIdIndex& index,
                                            const DGrIdIndex* stop, std::vector<const TsMeDGrNode*>* peeked) const
{
    std::vector<TsDbObjectId> found;
    std::vector<const TsMeDGrNode*> nodes;
    const auto add = [&](const TsDbObjectId& id) {
        if (index.insert(id, static_cast<int>(found.size()))) {
            found.push_back(id);
            nodes.push_back(tsmePeekNode(id));
        }
    };
    for (int i = 0; i < seeds.length(); ++i)
        if (isMember(seeds[i].id()))
            add(seeds[i].id());
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (stop != nullptr && stop->contains(found[k]))
            continue;
        const TsMeDGrNode* n = nodes[k];
        if (n == nullptr)
            continue;
        const auto& next = forward ? n->successorConnections() : n->predecessorConnections();
        for (const TsMeDGrConnection& c : next)
            if (!index.contains(c.node) && isMember(c.node) && follow(filter, c.edge))
                add(c.node);
    }
    if (peeked != nullptr)
        *peeked = std::move(nodes);
    return found;
}

bool TsMeDGraph::isMember(const TsDbObjectId& id) const
{
    if (!mMemberIndexValid) {
        mMemberIndex = DGrIdIndex(static_cast<std::size_t>(mNodes.length()));
        for (int i = 0; i < mNodes.length(); ++i)
            mMemberIndex.insert(mNodes[i].id(), i);
        mMemberIndexValid = true;
    }
    return mMemberIndex.contains(id);
}

void TsMeDGraph::membershipChanged()
{
    mMemberIndexValid = false;
    mFlagged.valid = false;
}

int TsMeDGraph::findAffectedNodes(TsMeDGrNodeTsMeDbRefArray* out, TsMeDGrSelectFcn select,
                                  TsMeDGrEdgeFilter filter) const
{
    std::vector<TsDbObjectId> members;
    members.reserve(static_cast<std::size_t>(mNodes.length()));
    for (int i = 0; i < mNodes.length(); ++i)
        members.push_back(mNodes[i].id());
    std::vector<TsDbObjectId> sorted;
    int st = sortMembers(members, select, filter, sorted);
    toArray(sorted, out);
    return st;
}

int TsMeDGraph::sortedReach(const TsMeDGrNodeTsMeDbRefArray& from, bool forward, TsMeDGrSelectFcn select,
                            TsMeDGrEdgeFilter filter, std::vector<TsDbObjectId>& sorted,
                            const DGrIdIndex* stop) const
{
    DGrIdIndex index;
    std::vector<const TsMeDGrNode*> nodes;
    const std::vector<TsDbObjectId> members = reach(from, forward, filter, index, stop, &nodes);
    return sortIndexed(members, index, select, filter, sorted, nullptr, &nodes);
}

int TsMeDGraph::sortedClosure(const TsMeDGrNodeTsMeDbRefArray& from, bool forward, TsMeDGrNodeTsMeDbRefArray* out,
                              TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const
{
    std::vector<TsDbObjectId> sorted;
    int st = sortedReach(from, forward, select, filter, sorted);
    toArray(sorted, out);
    return st;
}

int TsMeDGraph::findAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& from, TsMeDGrNodeTsMeDbRefArray* out,
                                  TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const
{
    return sortedClosure(from, true, out, select, filter);
}

int TsMeDGraph::findAncestralNodes(const TsMeDGrNodeTsMeDbRefArray& from, TsMeDGrNodeTsMeDbRefArray* out,
                                   TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const
{
    return sortedClosure(from, false, out, select, filter);
}

int TsMeDGraph::topologicallySortNodes(const TsMeDGrNodeTsMeDbRefArray& in, TsMeDGrNodeTsMeDbRefArray* out,
                                       TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const
{
    DGrIdIndex wanted(static_cast<std::size_t>(in.length()));
    for (int i = 0; i < in.length(); ++i)
        wanted.insert(in[i].id(), i);
    std::vector<TsDbObjectId> sorted;
    int st = sortedReach(in, true, select, filter, sorted);
    // Each listed node once, where the order puts it; listed nodes that are
    // not in the graph keep their place at the end.
    std::vector<char> placed(static_cast<std::size_t>(in.length()), 0);
    std::vector<TsDbObjectId> result;
    result.reserve(static_cast<std::size_t>(in.length()));
    const auto take = [&](const TsDbObjectId& id) {
        const int at = wanted.find(id);
        if (at >= 0 && placed[static_cast<std::size_t>(at)] == 0) {
            placed[static_cast<std::size_t>(at)] = 1;
            result.push_back(id);
        }
    };
    for (const TsDbObjectId& id : sorted)
        take(id);
    for (int i = 0; i < in.length(); ++i)
        take(in[i].id());
    toArray(result, out);
    return st;
}

int TsMeDGraph::getSubGraphNodes(TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter,
                                 const TsMeDGrNodeTsMeDbRefArray& start, const TsMeDGrNodeTsMeDbRefArray& end,
                                 TsMeDGrNodeTsMeDbRefArray* out) const
{
    DGrIdIndex stop(static_cast<std::size_t>(end.length()));
    for (int i = 0; i < end.length(); ++i)
        stop.insert(end[i].id(), i);
    std::vector<TsDbObjectId> sorted;
    int st = sortedReach(start, true, select, filter, sorted, &stop);
    toArray(sorted, out);
    return st;
}

bool TsMeDGraph::pathExists(const DbRef<TsMeDGrNode>& from, const DbRef<TsMeDGrNode>& to,
                            TsMeDGrEdgeFilter filter) const
{
    if (from.isNull() || to.isNull())
        return false;
    if (from.id() == to.id())
        return true;
    DGrIdIndex seen;
    seen.insert(from.id(), 0);
    std::vector<TsDbObjectId> stack{from.id()};
    while (!stack.empty()) {
        const TsMeDGrNode* n = tsmePeekNode(stack.back());
        stack.pop_back();
        if (n == nullptr)
            continue;
        for (const TsMeDGrConnection& c : n->successorConnections()) {
            if (!follow(filter, c.edge))
                continue;
            if (c.node == to.id())
                return true;
            if (seen.insert(c.node, 0))
                stack.push_back(c.node);
        }
    }
    return false;
}

int TsMeDGraph::replicateNodes(const TsMeDGrNodeTsMeDbRefArray& nodes, DGrNodeResolveDb& resolver,
                               TsMeDGraph* target) const
{
    if (target == nullptr)
        return TsMe::eWrongObject;
    TsDbDatabase* db = target->database() != nullptr ? target->database() : database();
    for (int i = 0; i < nodes.length(); ++i) {
        const TsMeDGrNode* n = tsmePeekNode(nodes[i].id());
        if (n == nullptr)
            return TsMe::eWrongObject;
        DbRef<TsMeDGrNode> copy;
        int st = n->replicateNode(&resolver, db, copy);
        if (st != TsMe::eOk)
            return st;
        target->addGraphNode(copy);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        const TsMeDGrNode* n = tsmePeekNode(nodes[i].id());
        DbRef<TsMeDGrNode> newNode = resolver.refNewNode(nodes[i], 1);
        TsMeWriteAccess access(newNode.id());
        auto* copy = TsMeDGrNode::cast(access.object());
        if (copy == nullptr)
            return TsMe::eFail;
        for (const TsMeDGrConnection& c : n->predecessorConnections()) {
            DbRef<TsMeDGrNode> input = resolver.refNewInput(DbRef<TsMeDGrNode>(c.node));
            int st = TsMe::eOk;
            if (c.edge.isNull()) {
                st = copy->connectNode(input);
            } else {
                const TsMeDGrNode* edge = tsmePeekNode(c.edge);
                DbRef<TsMeDGrNode> newEdge;
                st = edge != nullptr ? edge->replicateNode(nullptr, db, newEdge) : TsMe::eWrongObject;
                if (st == TsMe::eOk)
                    st = copy->connectNode(DbRef<TsMeDGrEdgeNode>(newEdge.id()), input);
            }
            if (st != TsMe::eOk)
                return st;
        }
    }
    return TsMe::eOk;
}

int TsMeDGraph::audit(TsMeAuditReport& report, bool fix)
{
    int found = 0;
    std::vector<TsDbObjectId> bad;
    for (int i = 0; i < mNodes.length(); ++i) {
        const TsDbObjectId& id = mNodes[i].id();
        const char* what = nullptr;
        if (id.isNull() || tsdbObjectOf(id) == nullptr)
            what = "is missing";
        else if (id.isErased())
            what = "is erased";
        else if (tsmePeekNode(id) == nullptr)
            what = "is not a graph node";
        if (what != nullptr) {
            report.report("graph " + getDbHandle().toString() + ": node " + id.handle().toString() + " " + what);
            bad.push_back(id);
        }
    }
    found += static_cast<int>(bad.size());
    if (fix && !bad.empty()) {
        assertWriteEnabled();
        for (const TsDbObjectId& id : bad)
            mNodes.remove(id);
        membershipChanged();
        report.fixed += static_cast<int>(bad.size());
    }
    for (int i = 0; i < mNodes.length(); ++i) {
        const TsDbObjectId id = mNodes[i].id();
        if (tsmePeekNode(id) == nullptr)
            continue;
        if (!fix) {
            found += const_cast<TsMeDGrNode*>(tsmePeekNode(id))->auditConnections(report, false);
            continue;
        }
        TsMeWriteAccess access(id);
        if (auto* n = TsMeDGrNode::cast(access.object()))
            found += n->auditConnections(report, true);
    }
    // Cycles: report each node left unsorted; with fix, cut the inputs of one
    // such node that are themselves unsorted, until the graph sorts.
    for (int round = 0; round <= mNodes.length(); ++round) {
        std::vector<TsDbObjectId> members, sorted;
        for (int i = 0; i < mNodes.length(); ++i)
            members.push_back(mNodes[i].id());
        std::size_t placedCount = 0;
        if (sortMembers(members, nullptr, nullptr, sorted, &placedCount) != TsMe::eCycle)
            break;
        std::vector<TsDbObjectId> left = cycleCore(
            std::vector<TsDbObjectId>(sorted.begin() + static_cast<std::ptrdiff_t>(placedCount), sorted.end()));
        if (left.empty())
            break;
        if (round == 0) {
            for (const TsDbObjectId& id : left)
                report.report("graph " + getDbHandle().toString() + ": node " + id.handle().toString()
                              + " lies on a cycle");
            found += static_cast<int>(left.size());
        }
        if (!fix)
            break;
        // Cut one input connection of the first node that closes the cycle.
        std::unordered_set<TsDbObjectId> core(left.begin(), left.end());
        TsMeWriteAccess access(left.front());
        auto* n = TsMeDGrNode::cast(access.object());
        if (n == nullptr)
            break;
        TsDbObjectId cut;
        for (const TsMeDGrConnection& c : n->predecessorConnections())
            if (core.count(c.node) != 0) {
                cut = c.node;
                break;
            }
        if (cut.isNull() || n->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(cut)) != TsMe::eOk)
            break;
        report.fixed += 1;
    }
    return found;
}

std::vector<TsDbObjectId> TsMeDGraph::cycleCore(const std::vector<TsDbObjectId>& unsorted) const
{
    // Peel off the unsorted nodes that no unsorted node depends on: what stays
    // lies on a cycle (the rest only depends on one).
    std::unordered_map<TsDbObjectId, int> dependents;
    for (const TsDbObjectId& id : unsorted)
        dependents.emplace(id, 0);
    for (const TsDbObjectId& id : unsorted)
        if (const TsMeDGrNode* n = tsmePeekNode(id))
            for (const TsMeDGrConnection& c : n->predecessorConnections())
                if (c.node != id && dependents.count(c.node) != 0)
                    ++dependents[c.node];
    std::vector<TsDbObjectId> peel;
    for (const TsDbObjectId& id : unsorted)
        if (dependents[id] == 0)
            peel.push_back(id);
    for (std::size_t k = 0; k < peel.size(); ++k) {
        dependents[peel[k]] = -1;
        if (const TsMeDGrNode* n = tsmePeekNode(peel[k]))
            for (const TsMeDGrConnection& c : n->predecessorConnections()) {
                auto it = dependents.find(c.node);
                if (it != dependents.end() && it->second > 0 && --it->second == 0)
                    peel.push_back(c.node);
            }
    }
    std::vector<TsDbObjectId> core;
    for (const TsDbObjectId& id : unsorted)
        if (dependents[id] > 0)
            core.push_back(id);
    return core;
}

void TsMeDGraph::print(std::string* out, int index, int) const
{
    std::string text;
    for (int i = 0; i < mNodes.length(); ++i) {
        if (index >= 0 && i != index)
            continue;
        text += "[" + std::to_string(i) + "] ";
        if (const TsMeDGrNode* n = tsmePeekNode(mNodes[i].id()))
            n->printNodeSpecificData(text);
        else
            text += "(missing node)";
        text += "\n";
    }
    if (out != nullptr)
        *out += text;
    else
        tsutPrintf("%s", text.c_str());
}

Tsrn::ErrorStatus TsMeDGraph::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es == Tsrn::eOk)
        es = dwgOutRefSet(filer, mNodes);
    return es != Tsrn::eOk ? es : dwgOutRefSet(filer, mInputs);
}

Tsrn::ErrorStatus TsMeDGraph::dwgInFields(TsDbDwgFiler* filer)
{
    // Members that did not survive (missing objects) drop out; audit reports
    // the ones that are there but wrong.
    membershipChanged();
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es == Tsrn::eOk)
        es = dwgInRefSet(filer, mNodes);
    return es != Tsrn::eOk ? es : dwgInRefSet(filer, mInputs);
}
