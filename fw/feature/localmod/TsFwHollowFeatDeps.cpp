// What a shell offers the update, the deletion and the reorder of features: it can give
// up a face that a predecessor made (the face stops being open or thickened), relax and
// restore single face-id edges, and drop open faces whose ids failed before it computes.
#include "feature/localmod/TsFwHollowFeat.h"

#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwFeatureReorder.h"
#include "params/TsFwParam.h"
#include "part/TsFwBase.h"

#include <tsme/TsMeDGrEdgeNode.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

namespace {

constexpr Fw::Status kPredFailed = Fw::Status(5079);
// Nodes excluded from the update (suppressed or rolled past) do not count as failed.
constexpr std::uint32_t kExcludedBits = 0x8800;

bool isExactly(const TsDbObjectId& id, TsRxClass* cls)
{
    const TsDbObject* o = tsmePeekObject(id);
    return o != nullptr && o->isA() == cls;
}

bool isEdgeNode(const TsDbObjectId& id) { return TsMeDGrEdgeNode::cast(tsmePeekObject(id)) != nullptr; }

// The node's predecessors that are not edge nodes; false when the node is not there.
bool nodePredecessors(const TsDbObjectId& id, std::vector<TsDbObjectId>& out)
{
    out.clear();
    const auto* n = dynamic_cast<const TsMeDGrNode*>(tsmePeekObject(id));
    if (n == nullptr)
        return false;
    TsMeDGrNodeTsMeDbRefArray preds;
    n->getPredecessors(nullptr, preds);
    for (int i = 0; i < preds.length(); ++i)
        if (!isEdgeNode(preds[i].id()))
            out.push_back(preds[i].id());
    return true;
}

bool hangsOn(const TsDbObjectId& id, const TsDbObjectId& pred)
{
    std::vector<TsDbObjectId> preds;
    return nodePredecessors(id, preds) && std::find(preds.begin(), preds.end(), pred) != preds.end();
}

Fw::Status breakableOf(const TsDbObjectId& shell, const TsDbObjectId& node, int& breakable)
{
    breakable = 0;
    const auto* s = TsFwHollowFeat::cast(tsmePeekObject(shell));
    return s != nullptr ? s->predecessorDependencyBreakable(node, breakable) : Fw::Status(5000);
}

Fw::Status breakOf(const TsDbObjectId& shell, const TsDbObjectId& node)
{
    DbRef<TsFwHollowFeat> s(shell, TsDb::kForWrite);
    return s.isOpen() ? s->breakPredecessorDependency(node) : Fw::Status(5000);
}

const bool gShellOperationsInstalled = (FwFeatureReorder::setShellOperations(&breakableOf, &breakOf), true);

} // namespace

bool TsFwHollowFeat::reachesShell(const TsDbObjectId& node) const
{
    (void)gShellOperationsInstalled;
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgrId()));
    return mgr != nullptr && mgr->pathExists(DbRef<TsMeDGrNode>(node), DbRef<TsMeDGrNode>(objectId()), nullptr);
}

Fw::Status TsFwHollowFeat::predecessorDependencyBreakable(const TsDbObjectId& node, int& breakable) const
{
    breakable = 0;
    if (isExactly(node, TsFwBase::desc()))
        return Fw::eOk;
    if (!reachesShell(node)) {
        breakable = 1;
        return Fw::eOk;
    }
    // The face ids that hang on the node: each hangs on exactly one predecessor.
    FaceIds ids;
    getAllFaceIds(ids);
    std::vector<TsDbObjectId> noted;
    for (int i = 0; i < ids.length(); ++i) {
        std::vector<TsDbObjectId> preds;
        if (!nodePredecessors(ids[i].id(), preds))
            return kRefused;
        if (preds.size() != 1)
            return kRefused;
        if (preds[0] == node && noted.empty())
            noted.push_back(node);
    }
    // Everything the shell depends on, through any path.
    std::vector<TsDbObjectId> all;
    if (!nodePredecessors(objectId(), all))
        return kRefused;
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::vector<TsDbObjectId> preds;
        nodePredecessors(all[i], preds);
        for (const TsDbObjectId& p : preds)
            if (std::find(all.begin(), all.end(), p) == all.end())
                all.push_back(p);
    }
    for (const TsDbObjectId& n : noted) {
        const auto it = std::find(all.begin(), all.end(), n);
        if (it == all.end())
            return kRefused;
        all.erase(it);
    }
    breakable = std::find(all.begin(), all.end(), node) == all.end() ? 1 : 0;
    return Fw::eOk;
}

Fw::Status TsFwHollowFeat::breakPredecessorDependency(const TsDbObjectId& node)
{
    if (!reachesShell(node))
        return Fw::eOk;
    const bool faceId = isExactly(node, TsFwFaceId::desc());
    const FaceIds open = mExcluded;
    // The faces that stay change the wall.
    queueForUpdate();
    if (faceId && open.find(node) >= 0)
        return removeAndDisconnectExcludedFace(DbRef<TsFwFaceId>(node));
    if (!faceId)
        for (int i = 0; i < open.length(); ++i)
            if (hangsOn(open[i].id(), node))
                if (const Fw::Status st = removeAndDisconnectExcludedFace(open[i]); st != Fw::eOk)
                    return st;
    DbRefTsMeValArray<TsFwParam> params;
    FaceIds ids;
    getOverrideThickness(params, ids);
    for (int i = 0; i < ids.length(); ++i) {
        const bool hangs = faceId ? ids[i].id() == node : hangsOn(ids[i].id(), node);
        if (hangs)
            if (const Fw::Status st = removeAndDisconnectOverrideThickness(ids[i]); st != Fw::eOk)
                return st;
    }
    return Fw::eOk;
}

Fw::Status TsFwHollowFeat::relaxDependency(const TsDbObjectId& node)
{
    FaceIds ids;
    getAllFaceIds(ids);
    if (ids.find(node) < 0)
        return Fw::eOk;
    return disconnectNode(DbRef<TsMeDGrNode>(node)) == 0 ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwHollowFeat::resetRelaxedDependency(const TsDbObjectId& node)
{
    return connectDepNode(DbRef__TsFwDepNode(node));
}

Fw::Status TsFwHollowFeat::processComputeFailedPredNode()
{
    std::vector<TsDbObjectId> preds;
    nodePredecessors(objectId(), preds);
    for (const TsDbObjectId& p : preds) {
        const auto* n = TsFwDepNode::cast(tsmePeekObject(p));
        if (n == nullptr || n->computedSuccessfully() || n->isFlagBitOn(kExcludedBits))
            continue;
        if (!isExactly(p, TsFwFaceId::desc())) {
            tsutPrintf("\nPredecessors failed to compute.");
            return kPredFailed;
        }
        // A failed open face stops being open; a failed override face is left alone.
        if (mExcluded.find(p) >= 0 && removeAndDisconnectExcludedFace(DbRef<TsFwFaceId>(p)) != Fw::eOk)
            return kPredFailed;
    }
    return Fw::eOk;
}
