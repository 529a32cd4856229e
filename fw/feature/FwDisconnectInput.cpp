/*
 * Cuts the feature's own dependency first, then on request opens the node for write, drops its
 * remaining connections and erases it; a failing step stops the rest, without restoring earlier
 * ones.
 */
#include "feature/FwDisconnectInput.h"

#include "feature/TsFwFeature.h"

#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

Fw::Status FwFeature::disconnectAndErase(TsFwFeature& feature, const DbRef<TsMeDGrNode>& node, int erase)
{
    int st = feature.disconnectNode(node);
    if (st != TsMe::eOk || erase == 0)
        return Fw::Status(st);
    TsMeWriteAccess access(node.id());
    auto* n = TsMeDGrNode::cast(access.object());
    if (n == nullptr)
        return Fw::eGenericError;
    if ((st = n->disconnectNode()) != TsMe::eOk)
        return Fw::Status(st);
    return Fw::Status(n->erase());
}
