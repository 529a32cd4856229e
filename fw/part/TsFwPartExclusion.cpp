// Questions about the part's excluded nodes (suppressed, versioned), asked
// of the part alone or together with the parts it uses as tool bodies, and
// whether a failure or a suppression lies among the parts tied to it.
#include "part/TsFwPart.h"

#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "feature/TsFwFeature.h"
#include "params/TsFwMetaTable.h"

#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeWriteAccess.h>

#include <tsme/TsMeDGraph.h>

#include <algorithm>
#include <vector>

namespace {

// Null comes back when nothing can be peeked or the object is no TsFwDepNode, so callers test the
// result first.
const TsFwDepNode* peekNode(const TsDbObjectId& id) { return dynamic_cast<const TsFwDepNode*>(tsmePeekObject(id)); }

// A node excluded only because another node is counts as not excluded when skipping.
bool excludedBy(const TsFwDepNode* n, std::uint32_t mask, bool skip)
{
    // With skip set, a node carrying kExcludedThroughOther answers false even when its mask bit is
    // on. A node that cannot be peeked counts as not excluded.
    if (n == nullptr || (skip && n->isFlagBitOn(TsFwDepNode::kExcludedThroughOther)))
        return false;
    return n->isFlagBitOn(mask);
}

// Any node of the component `parts` whose part is among them.
bool inComponent(const TsMeDGrNodeTsMeDbRefArray& nodes, const TsFwDepMgr::PartArray& parts)
{
    for (int i = 0; i < nodes.length(); ++i) {
        const TsFwDepNode* n = peekNode(nodes[i].id());
        // A node that cannot be peeked gets a null part, which the next test rejects before the
        // lookup.
        const DbRef__TsFwPart part = n != nullptr ? n->part() : DbRef__TsFwPart();
        if (!part.isNull() && parts.contains(part.id()))
            return true;
    }
    return false;
}

bool holds(const TsMeDGrNodeTsMeDbRefArray& nodes, const TsDbObjectId& id)
{
    for (int i = 0; i < nodes.length(); ++i)
        if (nodes[i].id() == id)
            return true;
    return false;
}

// Rebuilds the array without the id: each occurrence goes, the rest keep their order, and an
// absent id changes nothing.
void removeFrom(TsMeDGrNodeTsMeDbRefArray& nodes, const TsDbObjectId& id)
{
    TsMeDGrNodeTsMeDbRefArray kept;
    for (int i = 0; i < nodes.length(); ++i)
        if (nodes[i].id() != id)
            kept.append(nodes[i]);
    nodes = kept;
}

// An object that does not open for write, or is no dependency node, is passed over silently; the
// caller gets no status.
void setExclusion(const TsDbObjectId& id, std::uint32_t flags, int kind)
{
    TsMeWriteAccess access(id);
    if (auto* n = dynamic_cast<TsFwDepNode*>(access.object()))
        n->setExclusionFlags(flags, kind, 1);
}

} // namespace

Fw::Status TsFwPart::attachTable(const DbRef<TsFwMetaTable>& table)
{
    assertWriteEnabled();
    // Both refusals come before any member is written, so a failed call leaves the part as it was.
    if (table.isNull() || TsFwMetaTable::cast(tsmePeekObject(table.id())) == nullptr)
        return static_cast<Fw::Status>(5032);
    // A part holds one table at a time: even the same table is refused until detachTable has
    // cleared the reference.
    if (!mTable.isNull())
        return Fw::eGenericError;
    mTable = table;
    // Reference and flag are set together: detachTable decides by the flag alone and would ignore
    // a table attached without it.
    mPartFlags |= kTableDriven;
    // Reactors are told once both members are set, so a reactor that looks at the part finds it
    // table driven already.
    for (TsImAppReactor* r : FwFeature::appReactors(database()))
        r->onPartTableAttached(objectId(), table.id(), 0);
    return Fw::eOk;
}

Fw::Status TsFwPart::detachTable()
{
    assertWriteEnabled();
    // Detaching a part that is not table driven succeeds without telling the reactors.
    if (!flag(kTableDriven))
        return Fw::eOk;
    // Told before anything is cleared: during the call the part still has its table and its flag.
    for (TsImAppReactor* r : FwFeature::appReactors(database()))
        r->onPartTableDetached(objectId(), 0);
    auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgr().id()));
    // If the manager or the table cannot be reached, the nodes keep their exclusion flags and only
    // the link to the table is dropped below.
    if (mgr != nullptr && TsFwMetaTable::cast(tsmePeekObject(mTable.id())) != nullptr) {
        // What the table versioned directly becomes suppressed by the user.
        TsMeDGrNodeTsMeDbRefArray versioned, direct, affected, failing, others;
        // Tool bodies are left out, but nodes excluded through another node are included; the loop
        // below narrows the list with combineExcluded().
        getAllVersionedNodes(versioned, false, false);
        for (int i = 0; i < versioned.length(); ++i)
            if (const TsFwDepNode* n = peekNode(versioned[i].id()); n != nullptr && !n->combineExcluded())
                direct.append(versioned[i]);
        if (direct.length() > 0) {
            // Asked while the direct nodes are still versioned, because the next loop rewrites
            // their flags.
            mgr->findUnsuppressAffectedNodes(direct, affected, failing, 1, 1);
            for (int i = 0; i < direct.length(); ++i) {
                // Taken out of affected so that the loop over affected cannot replace the kind
                // chosen here, 0 or 1, with 2.
                removeFrom(affected, direct[i].id());
                const TsFwDepNode* n = peekNode(direct[i].id());
                // computeExcluded() is evaluated before the new flags are written, so the kind
                // reflects the node's state under the table.
                setExclusion(direct[i].id(), TsFwDepNode::kSuppressed, n != nullptr && n->computeExcluded() ? 1 : 0);
            }
            std::vector<TsDbObjectId> otherParts;
            bool toolBody = false;
            for (int i = 0; i < affected.length(); ++i) {
                const TsFwDepNode* x = peekNode(affected[i].id());
                if (x == nullptr)
                    continue;
                const DbRef__TsFwPart xPart = x->part();
                // What passes this test is a versioned node of another part, excluded in its own
                // right; it stays versioned and is collected in others.
                if (!x->isVersioned() || xPart.id() == objectId() || x->isFlagBitOn(TsFwDepNode::kExcludedThroughOther)) {
                    setExclusion(affected[i].id(), TsFwDepNode::kSuppressed, 2);
                    continue;
                }
                others.append(affected[i]);
                // Each other part is listed once, so it is opened at most once for the tool-body
                // question, and no more are opened after the first yes.
                if (std::find(otherParts.begin(), otherParts.end(), xPart.id()) == otherParts.end()) {
                    otherParts.push_back(xPart.id());
                    if (!toolBody)
                        if (const DbRef<TsFwPart> p(xPart.id(), TsDb::kForRead); p.isOpen())
                            toolBody = p->usedAsToolbody() != 0;
                }
            }
            for (int i = 0; i < failing.length(); ++i) {
                TsMeWriteAccess access(failing[i].id());
                if (auto* n = dynamic_cast<TsFwDepNode*>(access.object()))
                    n->setUnsuppressFailedMode(1);
            }
            if (toolBody) {
                TsMeDGrNodeTsMeDbRefArray again;
                // With a tool body among the other parts, the nodes that depend on the still
                // versioned ones are worked out afresh and marked versioned too.
                mgr->findSuppressAffectedNodes(others, again, 0, 1);
                for (int i = 0; i < again.length(); ++i) {
                    // The nodes in others are the starting points and keep the flags they have.
                    if (holds(others, again[i].id()))
                        continue;
                    const TsFwDepNode* y = peekNode(again[i].id());
                    const TsDbObjectId yPart = y != nullptr ? y->part().id() : TsDbObjectId();
                    // Kind 1 is for a node whose part is in otherParts, 2 for the rest. If others
                    // holds nodes of part B only, a reached node of B gets 1 and one of part C
                    // gets 2.
                    const bool inS = std::find(otherParts.begin(), otherParts.end(), yPart) != otherParts.end();
                    setExclusion(again[i].id(), TsFwDepNode::kVersioned, inS ? 1 : 2);
                }
            }
        }
    }
    // Cleared last, since the block above still needs mTable to find the table; this also runs
    // when that block was skipped.
    mTable = DbRef<TsFwMetaTable>();
    mPartFlags &= static_cast<std::uint16_t>(~kTableDriven);
    return Fw::eOk;
}

// Looks at the listed features only, not at nodes further along the graph, so it can answer 0
// where getAllVersionedNodes finds some. Tool bodies are fetched only if the part's own features
// give no hit.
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

// Appends to out without clearing it or looking for duplicates; nodes of tool bodies come before
// the part's own.
void TsFwPart::getAllVersionedNodes(TsMeDGrNodeTsMeDbRefArray& out, bool tools, bool skip) const
{
    if (tools) {
        DbRefTsMeValArray<TsFwPart> bodies;
        getToolBodies(bodies);
        // Unlike hasNodesWith, this skips tool bodies that lie in another database.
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
    // On a missing manager or a failed walk, out keeps what the tool bodies have already added.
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
    // The connected component is worked out only when something has failed.
    if (failed.length() == 0)
        return 0;
    TsFwDepMgr::PartArray parts;
    // The failed nodes cover the whole manager; the component narrows the answer to this part and
    // those tied to it.
    mgr->getConnectedComponent(DbRef__TsFwPart(objectId()), parts);
    return inComponent(failed, parts) ? 1 : 0;
}

int TsFwPart::nodesSuppressed() const
{
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgr().id()));
    if (mgr == nullptr)
        return 0;
    // Same scheme as updateFailure, with the manager's suppressed nodes in place of the failed
    // ones.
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
    // The search starts from the part's bridge node, and the caller's filter picks the edges.
    TsFwDepMgr::getPartsModified(DbRef__TsFwDepNode(bridge().id()), filter, out);
}
