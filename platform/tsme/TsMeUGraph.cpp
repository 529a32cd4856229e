#include "TsMeUGraph.h"

#include "TsMeStatus.h"

TSRX_DXF_DEFINE_MEMBERS(TsMeUGraph, TsMeObject, 25, 0, 0, "TSMEUGRAPH", "TsMe");

TsMeUGraph::TsMeUGraph() = default;
TsMeUGraph::~TsMeUGraph() = default;

int TsMeUGraph::addGraphNode(const TsDbObjectId& node)
{
    if (node.isNull())
        return TsMe::eWrongObject;
    if (mNodes.contains(node))
        return TsMe::eFail;
    assertWriteEnabled();
    mNodes.add(node);
    return TsMe::eOk;
}

int TsMeUGraph::deleteGraphNode(const TsDbObjectId& node)
{
    if (!mNodes.contains(node))
        return TsMe::eNotInGraph;
    assertWriteEnabled();
    mNodes.remove(node);
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsMeUGraph::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    return es != Tsrn::eOk ? es : dwgOutRefSet(filer, mNodes);
}

Tsrn::ErrorStatus TsMeUGraph::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    return es != Tsrn::eOk ? es : dwgInRefSet(filer, mNodes);
}
