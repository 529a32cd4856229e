#pragma once
// A node of the engine's directed graph. A node knows its predecessors (the
// inputs it depends on) and its successors (the nodes that depend on it); a
// connection may carry an edge node that types it. The flag word is shared:
// the engine owns the bits below 0x200, the classes above the node the rest.
#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class DGrNodeResolveDb;
class TsMeDGrEdgeNode;
class TsMeDGrNode;

using TsMeDGrNodeTsMeDbRefArray = DbRefTsMeValArray<TsMeDGrNode>;
using TsMeDGrNodeTsMeDbRefSet = DbRefTsMeValSet<TsMeDGrNode>;
// Edge filter: nonzero lets a traversal pass the typed connection. Plain
// connections (no edge node) are always passed.
using TsMeDGrEdgeFilter = int (*)(const DbRef<TsMeDGrEdgeNode>& edge);
// Node selection: given the nodes ready at once (in the order they became
// ready), answers the index of the one to take next.
using TsMeDGrSelectFcn = std::size_t (*)(std::span<const TsDbObjectId> ready);

// One connection as a node stores it: the node at the other end and the edge
// node that types it (null for a plain connection).
struct TsMeDGrConnection {
    TsDbObjectId node;
    TsDbObjectId edge;
    bool operator==(const TsMeDGrConnection&) const = default;
};

class TsMeDGrNode : public TsMeObject {
    TSRX_DECLARE_MEMBERS(TsMeDGrNode);

    // Engine flag bits.
    static constexpr std::uint32_t kEngineBits = 0x01FF;
    // The node is being erased (set by erase, cleared by unerase): traversals
    // that ask whether a node is still there test it.
    static constexpr std::uint32_t kErasedFlag = 0x0002;

    TsMeDGrNode();
    ~TsMeDGrNode() override;

    // Flag word. isFlagBitOn is true when ANY bit of the mask is set.
    bool isFlagBitOn(std::uint32_t mask) const { return (mFlags & mask) != 0; }
    void setFlagBitOn(std::uint32_t mask);
    void setFlagBitOff(std::uint32_t mask);
    std::uint32_t flagWord() const { return mFlags; }
    // Replaces the whole word (readers converting older layouts use it).
    void setFlagWord(std::uint32_t flags);
    // Bits whose raising is counted: every time one of them goes on in any
    // node (by a setter, a copy, a read or an undo) the count grows, so a
    // list of the nodes carrying them stays good while the count stands.
    static void watchFlags(std::uint32_t mask);
    static std::uint64_t watchedRaises();
    // Grows whenever any node's connections change (connect, disconnect, a
    // read, an undo, an audit fix, an erase or the node's end): a copy of the
    // connections stays good while it stands.
    static std::uint64_t connectionChanges();
    // The nodes whose connections changed after the first `since` changes, in
    // order (a node may come more than once); false when so many changes came
    // since that the recent ones kept no longer reach back that far.
    static bool connectionChangesSince(std::uint64_t since, std::vector<TsDbObjectId>& out);

    // Makes this node depend on `input` (plain, or through `edge`). Both must be
    // in a database; the two nodes and the edge record undo. A second
    // connection to the same input is refused (TsMe::eFail).
    int connectNode(const DbRef<TsMeDGrNode>& input);
    int connectNode(const DbRef<TsMeDGrEdgeNode>& edge, const DbRef<TsMeDGrNode>& input);
    // First half of a connection for a node not yet in a database: only this
    // node records it; connectNodeComplete (once it is in the database) tells
    // the inputs and edges.
    int connectNodeStart(const DbRef<TsMeDGrNode>& input);
    int connectNodeStart(const DbRef<TsMeDGrEdgeNode>& edge, const DbRef<TsMeDGrNode>& input);
    int connectNodeComplete();
    // Removes every connection of the node, both ways.
    int disconnectNode();
    // Removes the connection to one input (TsMe::eFail when there is none).
    int disconnectDirectPredecessor(const DbRef<TsMeDGrNode>& input);
    int disconnectNode(const DbRef<TsMeDGrNode>& input) { return disconnectDirectPredecessor(input); }

    // Neighbours through the filter, in connection order. With append 0 the
    // list is emptied first.
    int getPredecessors(TsMeDGrEdgeFilter filter, TsMeDGrNodeTsMeDbRefArray& out, int append = 0) const;
    int getSuccessors(TsMeDGrEdgeFilter filter, TsMeDGrNodeTsMeDbRefArray& out, int append = 0) const;
    const std::vector<TsMeDGrConnection>& predecessorConnections() const { return mPreds; }
    const std::vector<TsMeDGrConnection>& successorConnections() const { return mSuccs; }
    void setPredecessors(const std::vector<TsMeDGrConnection>& preds);
    void setSuccessors(const std::vector<TsMeDGrConnection>& succs);
    // The edge node of the connection to `input` (null when plain or absent).
    DbRef<TsMeDGrEdgeNode> getEdgeNode(const TsDbObjectId& input) const;
    bool hasPredecessor(const TsDbObjectId& input) const;

    // Copies the flag word of `from` (connections are not copied).
    int copyFields(const TsMeDGrNode* from);
    // Makes a copy of this node in `db`: same class, copyFields, not connected.
    // The resolver, when given, records the pair. Answers the engine status.
    virtual int replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const;
    // Text of the node for print: the class and handle; derived nodes add theirs.
    virtual void printNodeSpecificData(std::string& out) const;
    // Checks the connections: every neighbour exists and knows this node back.
    // With fix, drops the connections that do not hold. Answers the count.
    virtual int auditConnections(TsMeAuditReport& report, bool fix);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    friend class TsMeDGraph;
    static Tsrn::ErrorStatus readConnections(TsDbDwgFiler* filer, std::vector<TsMeDGrConnection>& out);
    static Tsrn::ErrorStatus writeConnections(TsDbDwgFiler* filer, const std::vector<TsMeDGrConnection>& list);
    int connectCommon(const TsDbObjectId& edge, const DbRef<TsMeDGrNode>& input, bool complete);
    // Replaces the flag word, counting a raised watched bit.
    void putFlags(std::uint32_t flags);
    // Counts a change of this node's connections and keeps its id among the recent ones.
    void connectionsChanged() const;

    std::uint32_t mFlags = 0;
    std::vector<TsMeDGrConnection> mPreds;
    std::vector<TsMeDGrConnection> mSuccs;
    std::vector<TsMeDGrConnection> mPending; // started, not completed
};

// Direct read access to a node without opening it: graph walks use it so that
// they work while their caller holds nodes open for write. Null when the id
// does not lead to a node (null, unknown, or another class).
const TsMeDGrNode* tsmePeekNode(const TsDbObjectId& id);
// The same for any object (null for a null or unknown id).
const TsDbObject* tsmePeekObject(const TsDbObjectId& id);
// Ask for memory without waiting for it: the id record of `id`, or the first
// lines of the object behind it (best once its record is at hand). Nothing is
// read from file.
void tsmePrefetchId(const TsDbObjectId& id);
void tsmePrefetchObject(const TsDbObjectId& id);
// A loop over many objects whose memory went cold calls this at each step
// `at` of `refs` (an array or set of references): the object `ahead` steps
// on, and the id record twice as far, are asked for, so that their misses
// overlap instead of coming one after another.
template <class Refs>
void tsmePrefetchAhead(const Refs& refs, int at, int ahead = 8)
{
    if (at + 2 * ahead < refs.length())
        tsmePrefetchId(refs[at + 2 * ahead].id());
    if (at + ahead < refs.length())
        tsmePrefetchObject(refs[at + ahead].id());
}
