// Questions about the part's excluded nodes (suppressed, versioned), asked
// of the part alone or together with the parts it uses as tool bodies, and
// whether a failure or a suppression lies among the parts tied to it.
#include "part/TsFwPart.h"

#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"

#include <tsme/TsMeDGraph.h>

namespace {

const TsFwDepNode* peekNode(const TsDbObjectId& id) { return dynamic_cast<const TsFwDepNode*>(tsmePeekObject(id)); }

// A node excluded only because another node is counts as not excluded when skipping.
bool excludedBy(const TsFwDepNode* n, std::uint32_t mask, bool skip)
{
    if (n == nullptr || (skip && n->isFlagBitOn(TsFwDepNode::kExcludedThroughOther)))
        return false;
    return n->isFlagBitOn(mask);
}

// Any node of the component `parts` whose part is among them.
bool inComponent(const TsMeDGrNodeTsMeDbRefArray& nodes, const TsFwDepMgr::PartArray& parts)
{
    for (int i = 0; i < nodes.length(); ++i) {
        const TsFwDepNode* n = peekNode(nodes[i].id());
        const DbRef__TsFwPart part = n != nullptr ? n->part() : DbRef__TsFwPart();
        if (!part.isNull() && parts.contains(part.id()))
            return true;
    }
    return false;
}

} // namespace

int TsFwPart::hasNodesWith(std::uint32_t mask, bool tools, bool skip) const
{
    for (int i = 0; i < mFeatures.length(); ++i)
        if (excludedBy(peekNode(mFeatures[i].id()), mask, skip))
            return 1;
    if (!tools)
        return 0;
    DbRefTsMeValArray<TsFwPart> bodies;
    getToolBodies(bodies);
    for (int i = 0; i < bodies.length(); ++i)
        if (const DbRef<TsFwPart> tool(bodies[i].id(), TsDb::kForRead); tool.isOpen())
            if (tool->hasNodesWith(mask, false, skip))
                return 1;
    return 0;
}

int TsFwPart::hasSuppressedNodes(bool tools, bool skip) const { return hasNodesWith(TsFwDepNode::kSuppressed, tools, skip); }
int TsFwPart::hasVersionedNodes(bool tools, bool skip) const { return hasNodesWith(TsFwDepNode::kVersioned, tools, skip); }
int TsFwPart::hasExcludedNodes(bool tools, bool skip) const { return hasNodesWith(TsFwDepNode::kExcluded, tools, skip); }

void TsFwPart::getAllVersionedNodes(TsMeDGrNodeTsMeDbRefArray& out, bool tools, bool skip) const
{
    if (tools) {
        DbRefTsMeValArray<TsFwPart> bodies;
        getToolBodies(bodies);
        for (int i = 0; i < bodies.length(); ++i)
            if (const DbRef<TsFwPart> tool(bodies[i].id(), TsDb::kForRead);
                tool.isOpen() && tool->database() == database())
                tool->getAllVersionedNodes(out, false, skip);
    }
    TsMeDGrNodeTsMeDbRefArray features, affected;
    for (int i = 0; i < mFeatures.length(); ++i)
        if (!mFeatures[i].isNull())
            features.append(DbRef<TsMeDGrNode>(mFeatures[i].id()));
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgr().id()));
    if (mgr == nullptr || mgr->findAffectedNodes(features, &affected, &TsMeDGraph::rFIFOSelectNode,
                                                 &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges) != 0)
        return;
    for (int i = 0; i < affected.length(); ++i)
        if (excludedBy(peekNode(affected[i].id()), TsFwDepNode::kVersioned, skip))
            out.append(affected[i]);
}

int TsFwPart::updateFailure() const
{
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgr().id()));
    if (mgr == nullptr)
        return 0;
    TsMeDGrNodeTsMeDbRefArray failed;
    mgr->computeFailedNodes(failed);
    if (failed.length() == 0)
        return 0;
    TsFwDepMgr::PartArray parts;
    mgr->getConnectedComponent(DbRef__TsFwPart(objectId()), parts);
    return inComponent(failed, parts) ? 1 : 0;
}

int TsFwPart::nodesSuppressed() const
{
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgr().id()));
    if (mgr == nullptr)
        return 0;
    TsMeDGrNodeTsMeDbRefArray suppressed;
    mgr->suppressedNodes(suppressed);
    if (suppressed.length() == 0)
        return 0;
    TsFwDepMgr::PartArray parts;
    mgr->getConnectedComponent(DbRef__TsFwPart(objectId()), parts);
    return inComponent(suppressed, parts) ? 1 : 0;
}

void TsFwPart::getPartsModified(TsMeDGrEdgeFilter filter, DbRefTsMeValArray<TsFwPart>& out) const
{
    TsFwDepMgr::getPartsModified(DbRef__TsFwDepNode(bridge().id()), filter, out);
}
