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
    if (es != Tsrn::eOk)
        return es;
    filer->writeUInt32(static_cast<std::uint32_t>(mNodes.length()));
    for (int i = 0; i < mNodes.length(); ++i)
        filer->writeSoftPointerId(mNodes[i].id());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsMeUGraph::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mNodes.removeAll();
    std::uint32_t n = 0;
    es = filer->readUInt32(&n);
    if (es != Tsrn::eOk)
        return es;
    if (n > filer->size())
        return Tsrn::eEndOfFile;
    for (std::uint32_t i = 0; i < n && es == Tsrn::eOk; ++i) {
        TsDbObjectId id;
        es = filer->readObjectId(&id);
        if (es == Tsrn::eOk && !id.isNull())
            mNodes.add(id);
    }
    return filer->filerStatus();
}
