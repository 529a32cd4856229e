#pragma once
// The engine's undirected graph: a set of member objects (constraint groups
// keep their members in one). Only membership is offered.
#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

class TsMeUGraph : public TsMeObject {
    TSRX_DECLARE_MEMBERS(TsMeUGraph);

    TsMeUGraph();
    ~TsMeUGraph() override;

    int addGraphNode(const TsDbObjectId& node);
    // TsMe::eNotInGraph when the object is not a member.
    int deleteGraphNode(const TsDbObjectId& node);
    const DbRefTsMeValSet<TsDbObject>& getGraphNodes() const { return mNodes; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRefTsMeValSet<TsDbObject> mNodes;
};
