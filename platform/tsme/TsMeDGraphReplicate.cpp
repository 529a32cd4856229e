// Replication of part of a graph into another graph, with the map of the
// inputs outside the replicated set.
#include "TsMeDGraphReplicate.h"

#include "TsMeDGrLinks.h"
#include "TsMeStatus.h"
#include "TsMeWriteAccess.h"

#include <algorithm>

// --- the input map ---------------------------------------------------------------------

DbRef<TsMeDGrNode> DGrNodeInputResolveDb::refNewInput(const DbRef<TsMeDGrNode>& oldInput) const
{
    // The replica wins over a pair, so an input that is itself among the replicated nodes is read
    // through its copy even if a pair was entered for it too. With neither, oldInput comes back
    // unchanged, and tsmeReplicateNodes takes that equality as the sign of an outside input.
    const DbRef<TsMeDGrNode> replica = refNewNode(oldInput, 1);
    if (!replica.isNull())
        return replica;
    auto in = mInputPairs.find(oldInput.id());
    return in == mInputPairs.end() ? oldInput : DbRef<TsMeDGrNode>(in->second);
}

int DGrNodeInputResolveDb::addInputNodes(const DbRef<TsMeDGrNode>& oldInput, const DbRef<TsMeDGrNode>& newInput)
{
    if (oldInput.isNull() || newInput.isNull())
        return TsMe::eFail;
    // emplace leaves an existing entry alone, so a pairing once made is not replaced. Entering A
    // with B twice gives eOk both times; entering A with C afterwards gives eFail, and A stays
    // paired with B.
    auto [it, made] = mInputPairs.emplace(oldInput.id(), newInput.id());
    return made || it->second == newInput.id() ? TsMe::eOk : TsMe::eFail;
}

DbRef<TsMeDGrNode> DGrNodeInputResolveDb::findNewInput(const DbRef<TsMeDGrNode>& oldInput) const
{
    auto it = mInputPairs.find(oldInput.id());
    return it == mInputPairs.end() ? DbRef<TsMeDGrNode>() : DbRef<TsMeDGrNode>(it->second);
}

void DGrNodeInputResolveDb::getInputNodes(TsMeDGrNodeTsMeDbRefSet& inputs,
                                          TsMeDGrNodeTsMeDbRefArray& placeholders) const
{
    // Appends to what the caller passes in and clears neither list. addPlaceholder admits an input
    // once, so two lists that start empty end with the same length.
    for (std::size_t i = 0; i < mOutside.size(); ++i) {
        inputs.add(mOutside[i]);
        placeholders.append(mStandIns[i]);
    }
}

DbRef<TsMeDGrNode> DGrNodeInputResolveDb::placeholderOf(const TsDbObjectId& input) const
{
    // The two vectors are matched by index, so whatever inserts into or removes from one must do
    // the same to the other.
    for (std::size_t i = 0; i < mOutside.size(); ++i)
        if (mOutside[i] == input)
            return DbRef<TsMeDGrNode>(mStandIns[i]);
    return DbRef<TsMeDGrNode>();
}

void DGrNodeInputResolveDb::addPlaceholder(const TsDbObjectId& input, const TsDbObjectId& placeholder)
{
    // The first placeholder of an input stays; a second one for it, or a null id on either side,
    // is ignored without a report.
    if (input.isNull() || placeholder.isNull() || !placeholderOf(input).isNull())
        return;
    mOutside.push_back(input);
    mStandIns.push_back(placeholder);
}

// --- replication ------------------------------------------------------------------------

int tsmeReplicateNodes(const TsMeDGraph& source, const TsMeDGrNodeTsMeDbRefArray& nodes, DGrNodeResolveDb& resolver,
                       TsMeDGraph* target, TsMeDGrEdgeFilter filter)
{
    auto* inputs = dynamic_cast<DGrNodeInputResolveDb*>(&resolver);
    if (target == nullptr)
        return TsMe::eWrongObject;
    TsDbDatabase* db = target->database() != nullptr ? target->database() : source.database();
    // All replicas are made before any connection, because a node may read another that comes
    // later in the list, and refNewNode can name that one's replica only once it exists.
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
            // The filter is asked about typed connections only; a plain one has no edge node to
            // show it and passes whatever the filter.
            if (filter != nullptr && !c.edge.isNull() && filter(DbRef<TsMeDGrEdgeNode>(c.edge)) == 0)
                continue;
            DbRef<TsMeDGrNode> input = inputs != nullptr ? inputs->refNewInput(DbRef<TsMeDGrNode>(c.node))
                                                         : resolver.refNewInput(DbRef<TsMeDGrNode>(c.node));
            // The placeholder is looked up before one is made, so replicas share it: when two
            // nodes read outside input X, the first makes the placeholder and the second finds it.
            if (input.id() == c.node && inputs != nullptr && inputs->inputPlaceholders()) {
                input = inputs->placeholderOf(c.node);
                if (input.isNull()) {
                    auto* standIn = new TsMeDGrNode;
                    TsDbObjectId id;
                    // Only a node the database refused is deleted here; one it took is closed
                    // instead and from then on reached through its id.
                    if (standIn->TsMeObject::addToDatabase(TsMeDatabaseContext(db, TsDbObjectId()), id) != Tsrn::eOk) {
                        delete standIn;
                        return TsMe::eFail;
                    }
                    standIn->close();
                    target->addGraphNode(DbRef<TsMeDGrNode>(id));
                    inputs->addPlaceholder(c.node, id);
                    input = DbRef<TsMeDGrNode>(id);
                }
            }
            // A replica that connected this input itself keeps that connection;
            // an input the source reaches more than once is reached as often again.
            int st = TsMe::eOk;
            if (copy->hasPredecessor(input.id())) {
                // Connections of one kind (plain, or edges of one class) pair up in order.
                const auto kind = [](const TsDbObjectId& edge) -> const void* {
                    // Kinds are compared as addresses: null for a plain connection, the class for
                    // an edge that can be read, and otherwise the address of the edge id itself,
                    // which matches no other connection.
                    const TsDbObject* e = edge.isNull() ? nullptr : tsmePeekObject(edge);
                    return edge.isNull() ? nullptr : e != nullptr ? static_cast<const void*>(e->isA()) : &edge;
                };
                const auto sameKind = [&](const TsMeDGrNode& node, const TsDbObjectId& to, std::size_t upTo) {
                    int count = 0;
                    const auto& list = node.predecessorConnections();
                    for (std::size_t k = 0; k < upTo && k < list.size(); ++k)
                        count += list[k].node == to && kind(list[k].edge) == kind(c.edge) ? 1 : 0;
                    return count;
                };
                const auto& sp = n->predecessorConnections();
                const bool several = std::count_if(sp.begin(), sp.end(),
                                                   [&](const TsMeDGrConnection& o) { return o.node == c.node; }) > 1;
                // Gives the position of c in the source's list, which holds only while c and sp
                // refer to the same list.
                const std::size_t at = static_cast<std::size_t>(&c - sp.data());
                // The copy must hold more connections of this kind than the source has before c
                // for c to count as made. Say the source reads X by two plain connections and the
                // copy already made one: at the first, 1 > 0 skips it; at the second, 1 > 1 is
                // false, so another is added.
                if (!several ||
                    sameKind(*copy, input.id(), copy->predecessorConnections().size()) > sameKind(*n, c.node, at))
                    continue;
            }
            const bool beside = copy->hasPredecessor(input.id());
            if (c.edge.isNull()) {
                st = beside ? tsmeConnectBeside(*copy, TsDbObjectId(), input.id()) : copy->connectNode(input);
            } else {
                const TsMeDGrNode* edge = tsmePeekNode(c.edge);
                DbRef<TsMeDGrNode> newEdge;
                // Each typed connection gets an edge replica of its own. No resolver is passed, so
                // this call has no map in which to enter the edge and its replica.
                st = edge != nullptr ? edge->replicateNode(nullptr, db, newEdge) : TsMe::eWrongObject;
                if (st == TsMe::eOk)
                    st = beside ? tsmeConnectBeside(*copy, newEdge.id(), input.id())
                                : copy->connectNode(DbRef<TsMeDGrEdgeNode>(newEdge.id()), input);
            }
            if (st != TsMe::eOk)
                return st;
        }
    }
    return TsMe::eOk;
}

int tsmeReplicateGraph(const TsMeDGraph& source, TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter,
                       const TsMeDGrNodeTsMeDbRefArray& start, DGrNodeResolveDb& resolver,
                       const DbRef<TsMeDGraph>& newGraph)
{
    auto* inputs = dynamic_cast<DGrNodeInputResolveDb*>(&resolver);
    TsMeDGrNodeTsMeDbRefArray ordered;
    int st = source.topologicallySortNodes(start, &ordered, select, filter);
    // A cycle is let through: tsmeReplicateNodes connects in a second pass over finished replicas,
    // so the connections do not depend on the order of the list.
    if (st != TsMe::eOk && st != TsMe::eCycle)
        return st;
    TsMeWriteAccess access(newGraph.id());
    auto* target = TsMeDGraph::cast(access.object());
    if (target == nullptr)
        return TsMe::eWrongObject;
    st = tsmeReplicateNodes(source, ordered, resolver, target, filter);
    if (st != TsMe::eOk)
        return st;
    // The copy reads, in place of each paired input the source reads, its pair.
    if (inputs != nullptr)
        for (const auto& [read, pair] : inputs->inputPairs())
            if (source.isInputNode(DbRef<TsMeDGrNode>(read)) && !target->isGraphNode(pair) &&
                !target->isInputNode(DbRef<TsMeDGrNode>(pair)))
                target->addInputNode(DbRef<TsMeDGrNode>(pair));
    return TsMe::eOk;
}

int tsmeTransferInputNodes(TsMeDGraph& graph, DGrNodeInputResolveDb& resolver,
                           const TsMeDGrNodeTsMeDbRefArray& placeholders, const TsMeDGrNodeTsMeDbRefArray& inputs)
{
    if (placeholders.length() != inputs.length())
        return TsMe::eFail;
    // The check has a loop of its own so that a bad last entry is found before the first
    // placeholder has left the graph. A null input answers eNotInGraph too.
    for (int i = 0; i < inputs.length(); ++i)
        if (inputs[i].isNull() || !graph.isGraphNode(placeholders[i].id()))
            return TsMe::eNotInGraph;
    for (int i = 0; i < inputs.length(); ++i) {
        graph.deleteGraphNode(placeholders[i]);
        if (!graph.isInputNode(inputs[i]))
            graph.addInputNode(inputs[i]);
        // An input already paired with another node keeps that pair; addInputNodes would refuse to
        // change it.
        if (resolver.findNewInput(inputs[i]).isNull())
            resolver.addInputNodes(inputs[i], inputs[i]);
    }
    return TsMe::eOk;
}

