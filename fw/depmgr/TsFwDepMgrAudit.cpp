// The manager's audit: the engine graph's own check, then the changed-node
// list, the local parts and the nodes of their features the graph lost.
#include "depmgr/TsFwDepMgr.h"

#include "part/TsFwPart.h"

#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeWriteAccess.h>

#include <unordered_set>

namespace {

void foundAndFixed(TsMeAuditContext& context, int n)
{
    if (n <= 0)
        return;
    context.errorsFound(n);
    context.errorsFixed(n);
}

} // namespace

int TsFwDepMgr::audit(TsMeAuditContext& context)
{
    assertWriteEnabled();
    TsMeAuditReport& report = context.report();
    const int fixedBefore = report.fixed;
    const int problems = TsMeDGraph::audit(report, true);
    if (problems > 0) {
        context.errorsFound(problems);
        context.errorsFixed(report.fixed - fixedBefore);
    }
    const int sound = problems == 0 ? 1 : 0;
    if (sound == 1) {
        // Null entries of the changed-node list.
        int nulls = 0;
        for (int i = mChanged.length() - 1; i >= 0; --i) {
            if (mChanged[i].isNull()) {
                mChanged.removeAt(i);
                ++nulls;
            }
        }
        foundAndFixed(context, nulls);
    }

    // Local parts that are gone leave the list; the others audit themselves,
    // and their features (and the dependency ids those read) that the graph
    // lost are collected.
    std::unordered_set<TsDbObjectId> inGraph;
    for (int i = 0; i < getGraphNodes().length(); ++i)
        inGraph.insert(getGraphNodes()[i].id());
    TsMeDGrNodeTsMeDbRefArray missing;
    const auto collect = [&](const TsDbObjectId& id) {
        if (!id.isNull() && inGraph.count(id) == 0 && !missing.contains(id))
            missing.append(id);
    };
    int goneParts = 0;
    for (int i = 0; i < mLocalParts.length();) {
        TsMeWriteAccess access(mLocalParts[i].id());
        auto* part = mLocalParts[i].isErased() ? nullptr : TsFwPart::cast(access.object());
        if (part == nullptr) {
            mLocalParts.removeAt(i);
            ++goneParts;
            continue;
        }
        part->audit(context);
        const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
        for (int f = 0; f < features.length(); ++f) {
            collect(features[f].id());
            const TsMeDGrNode* node = tsmePeekNode(features[f].id());
            if (node == nullptr)
                continue;
            TsMeDGrNodeTsMeDbRefArray inputs;
            node->getPredecessors(&bSecondaryDepIdEdges, inputs);
            for (int k = 0; k < inputs.length(); ++k)
                collect(inputs[k].id());
        }
        ++i;
    }
    foundAndFixed(context, goneParts);

    // Missing nodes of this manager come back into the graph; others go.
    for (int i = 0; i < missing.length(); ++i) {
        const TsDbObjectId id = missing[i].id();
        const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekNode(id));
        if (node != nullptr && node->depMgrId() == objectId()) {
            addGraphNode(DbRef<TsMeDGrNode>(id));
        } else {
            TsMeWriteAccess access(id);
            if (access.object() != nullptr)
                access.object()->erase();
        }
    }
    foundAndFixed(context, missing.length());
    return sound;
}
