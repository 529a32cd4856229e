#pragma once
// A node of a block graph: the block table record of one external reference.
#include "FwRxClass.h"

#include <tsme/TsMeDGrNode.h>

class TsFwBlockGraphNode : public TsMeDGrNode {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwBlockGraphNode);

    TsFwBlockGraphNode();
    explicit TsFwBlockGraphNode(const TsDbObjectId& blockId);
    ~TsFwBlockGraphNode() override;

    const TsDbObjectId& blockId() const { return mBlockId; }

private:
    TsDbObjectId mBlockId;
};
