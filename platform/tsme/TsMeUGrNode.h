#pragma once
// A node of the engine's undirected graph (TsMeUGraph): it knows its adjacent
// nodes. A connection is kept on both nodes, so connecting or disconnecting
// opens the other node for write.
#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

class TsMeUGrNode;
using TsMeUGrNodeTsMeDbRefArray = DbRefTsMeValArray<TsMeUGrNode>;
// A list of node lists (one per cycle or path); the caller owns the lists.
using TsMeUGrNodeTsMeDbRefArrayTsMePtrArray = std::vector<TsMeUGrNodeTsMeDbRefArray*>;

class TsMeUGrNode : public TsMeObject {
    TSRX_DECLARE_MEMBERS(TsMeUGrNode);

    TsMeUGrNode();
    ~TsMeUGrNode() override;

    // TsMe::eWrongObject for a null, itself or an object that is no graph node;
    // connecting twice changes nothing.
    int connectNode(const DbRef<TsMeUGrNode>& other);
    // TsMe::eNotInGraph when the two are not connected.
    int disconnectNode(const DbRef<TsMeUGrNode>& other);
    // Drops every connection (on both sides).
    void disconnectAll();
    // `with` takes this node's place among the given adjacent nodes: each
    // lists `with` where it listed this node (so the order of a constraint's
    // geometry stays), `with` lists them, and this node keeps no connection.
    // TsMe::eWrongObject for a null, itself or an object that is no graph node.
    int replaceNode(const TsMeUGrNodeTsMeDbRefArray& adjacent, const DbRef<TsMeUGrNode>& with);
    // A replica starts with its source's connections: each peer is replaced by
    // what replicaOf answers for it, or dropped when that is null. Only this
    // side changes (the peers' replicas remap their own).
    void remapConnections(const std::function<TsDbObjectId(const TsDbObjectId&)>& replicaOf);
    const DbRefTsMeValSet<TsDbObject>& adjacentNodes() const { return mAdjacent; }
    int numAdjacentNodes() const { return mAdjacent.length(); }

    // Debug print in the DOT language: the node's line (its name "n<handle>",
    // its class, the index when it is not -1, and the node-specific data) into
    // nodes, its name into cluster, and each connection once as
    // "\"n<a>\" -- \"n<b>\"" (smaller handle first, no ';') into edges.
    virtual void printDTFile(std::string& nodes, std::string& cluster, std::set<std::string>& edges, int index) const;
    virtual void printDTFileNodeSpecificData(std::string&) const {}

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRefTsMeValSet<TsDbObject> mAdjacent;
};
