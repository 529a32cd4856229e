/*
 * Holds a model whose graph has gained nodes since the last update. An added node goes through
 * queueWhenFlagged(), and the manager's changed-node list then serves as the record of what is
 * new. allowableSketch() reads that list, and rollbackAffectedParts() decides part by part whether
 * a roll-back is needed.
 */
#include "TsFwDepMgrStateBehind.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateBehind::TsFwDepMgrStateBehind(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateBehind::~TsFwDepMgrStateBehind() = default;

Fw::Status TsFwDepMgrStateBehind::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::ReplaceOnly, newState); }

Fw::Status TsFwDepMgrStateBehind::addDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    return queueWhenFlagged(node, flag);
}

int TsFwDepMgrStateBehind::allowableSketch(const TsDbObjectId& sketch) const
{
    const TsFwDepMgr* mgr = manager();
    // A null id is refused before the search, so it cannot match an entry whose own id is null.
    if (mgr == nullptr || sketch.isNull())
        return 0;
    const TsFwDepNodeTsMeDbRefArray& added = mgr->changedNodes();
    for (int i = 0; i < added.length(); ++i)
        if (added[i].id() == sketch)
            return 1;
    return 0;
}

Fw::Status TsFwDepMgrStateBehind::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    // The feature's edited mark, a node flag of its own.
    constexpr std::uint32_t kFeatureEdited = 0x08000000;
    for (int i = 0; i < parts.length(); ++i) {
        const DbRef__TsFwDepNode feature = earliestAffectedFeature(parts[i]);
        const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekObject(feature.id()));
        if (node == nullptr || !node->isFlagBitOn(kFeatureEdited))
            continue;
        // Only a cancel ends the walk. With any other result the loop goes on to the next part.
        if (rollbackPart(parts[i], feature, false, nullptr) == Fw::eCancelled)
            return Fw::eCancelled;
    }
    return Fw::eOk;
}
