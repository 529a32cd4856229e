/*
 * Files a part graph node as the engine's node fields followed by the part reference. The read and
 * write methods must keep the same order, since the filer holds plain consecutive values.
 */
#include "TsFwPartGraphNode.h"

FW_DEFINE_DATABASE(TsFwPartGraphNode, TsMeDGrNode, "PARTGRAPHNODE");

TsFwPartGraphNode::TsFwPartGraphNode() = default;
TsFwPartGraphNode::TsFwPartGraphNode(const DbRef__TsFwPart& part) : mPart(part) {}
TsFwPartGraphNode::~TsFwPartGraphNode() = default;

Tsrn::ErrorStatus TsFwPartGraphNode::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeDGrNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Written only after the base succeeded; dwgInFields expects it at this place.
    return mPart.dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwPartGraphNode::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeDGrNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    return mPart.dwgInFields(filer);
}
