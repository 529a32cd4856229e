#pragma once
// A node of the engine's undirected graph (TsMeUGraph): it knows its adjacent
// nodes. A connection is kept on both nodes, so connecting or disconnecting
// opens the other node for write.
#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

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
    const DbRefTsMeValSet<TsDbObject>& adjacentNodes() const { return mAdjacent; }
    int numAdjacentNodes() const { return mAdjacent.length(); }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRefTsMeValSet<TsDbObject> mAdjacent;
};
