/*
 * Answers the engine's exclusion queries by opening the node for read and calling the matching
 * query of TsFwDepNode. All six methods go through ask and keep no state between calls.
 */
#include "TsFwXExclusion.h"

#include "TsFwDepNode.h"

#include <tsme/DbRef.h>

FW_DEFINE_RUNTIME(TsFwXExclusion, TsMeXExclusion)

namespace {

// The member pointer selects the question, so the opening and its failure case are written once.
bool ask(const TsDbObjectId& id, bool (TsFwDepNode::*query)() const)
{
    DbRef<TsFwDepNode> node(id, TsDb::kForRead);
    // The open test must come first: && stops there, and the node is not touched when the opening
    // failed.
    return node.isOpen() && (node.get()->*query)();
}

} // namespace

bool TsFwXExclusion::isSuppressed(const TsDbObjectId& id) const { return ask(id, &TsFwDepNode::isSuppressed); }
bool TsFwXExclusion::isVersioned(const TsDbObjectId& id) const { return ask(id, &TsFwDepNode::isVersioned); }
bool TsFwXExclusion::isExcluded(const TsDbObjectId& id) const { return ask(id, &TsFwDepNode::isExcluded); }
bool TsFwXExclusion::isUserExcluded(const TsDbObjectId& id) const { return ask(id, &TsFwDepNode::userExcluded); }
bool TsFwXExclusion::isComputeExcluded(const TsDbObjectId& id) const { return ask(id, &TsFwDepNode::computeExcluded); }
bool TsFwXExclusion::isCombineExcluded(const TsDbObjectId& id) const { return ask(id, &TsFwDepNode::combineExcluded); }
