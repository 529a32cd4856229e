/*
 * Stores a tree node's part reference behind the base node's data, reading and writing it under
 * the same filer test so that both directions stay in step.
 */
#include "part/TsFwPartTreeNode.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_UNGUARDED(TsFwPartTreeNode, TsMeTreeNode, "TSRNPARTTREENODE")

namespace {
bool carriesPart(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

void TsFwPartTreeNode::setPart(const DbRef<TsFwPart>& part)
{
    assertWriteEnabled();
    mPart = part;
}

Tsrn::ErrorStatus TsFwPartTreeNode::dwgInFields(TsDbDwgFiler* filer)
{
    assertWriteEnabled(false, false);
    const Tsrn::ErrorStatus es = TsMeTreeNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The part follows the base fields, as in dwgOutFields. With other filers, such as a copy's,
    // nothing is read and mPart keeps its value.
    if (carriesPart(filer))
        mPart.dwgInFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPartTreeNode::dwgOutFields(TsDbDwgFiler* filer) const
{
    assertReadEnabled();
    const Tsrn::ErrorStatus es = TsMeTreeNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (carriesPart(filer))
        mPart.dwgOutFields(filer, 0);
    return filer->filerStatus();
}
