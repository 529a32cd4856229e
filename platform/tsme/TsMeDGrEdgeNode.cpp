/*
 * Stores the two ends of a graph edge as object ids and files them after the base node's fields.
 * Disconnecting opens the head for writing and hands it the tail as the predecessor to drop; the
 * edge's own ids stay as they are.
 */
#include "TsMeDGrEdgeNode.h"

#include "TsMeStatus.h"
#include "TsMeWriteAccess.h"

TSRX_DXF_DEFINE_MEMBERS(TsMeDGrEdgeNode, TsMeDGrNode, 25, 0, 0, "TSMEDGREDGENODE", "TsMe");

TsMeDGrEdgeNode::TsMeDGrEdgeNode() = default;
TsMeDGrEdgeNode::~TsMeDGrEdgeNode() = default;

void TsMeDGrEdgeNode::setEnds(const TsDbObjectId& head, const TsDbObjectId& tail)
{
    assertWriteEnabled();
    mHead = head;
    mTail = tail;
}

int TsMeDGrEdgeNode::disconnectEdgeNode()
{
    if (mHead.isNull())
        return TsMe::eFail;
    TsMeWriteAccess access(mHead);
    auto* head = TsMeDGrNode::cast(access.object());
    if (head == nullptr)
        return TsMe::eWrongObject;
    return head->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(mTail));
}

Tsrn::ErrorStatus TsMeDGrEdgeNode::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeDGrNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Soft pointers refer to the ends without owning them. Head comes before tail, as dwgInFields
    // expects.
    filer->writeSoftPointerId(mHead);
    filer->writeSoftPointerId(mTail);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsMeDGrEdgeNode::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeDGrNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readObjectId(&mHead);
    filer->readObjectId(&mTail);
    return filer->filerStatus();
}
