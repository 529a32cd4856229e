#pragma once
// A typed connection of the engine graph: a node object that sits on the
// connection between its tail (the input) and its head (the dependent node).
// It is not a node of the graph's node set; walks meet it only through the
// edge filters.
#include <tsme/TsMeDGrNode.h>

class TsMeDGrEdgeNode : public TsMeDGrNode {
    TSRX_DECLARE_MEMBERS(TsMeDGrEdgeNode);

    TsMeDGrEdgeNode();
    ~TsMeDGrEdgeNode() override;

    DbRef<TsMeDGrNode> getHeadNode() const { return DbRef<TsMeDGrNode>(mHead); }
    DbRef<TsMeDGrNode> getTailNode() const { return DbRef<TsMeDGrNode>(mTail); }
    const TsDbObjectId& headId() const { return mHead; }
    const TsDbObjectId& tailId() const { return mTail; }
    // Removes the connection this edge types from both of its nodes.
    int disconnectEdgeNode();

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    friend class TsMeDGrNode;
    void setEnds(const TsDbObjectId& head, const TsDbObjectId& tail);

    TsDbObjectId mHead;
    TsDbObjectId mTail;
};
