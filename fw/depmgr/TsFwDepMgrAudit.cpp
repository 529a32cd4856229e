// The manager's audit: the engine graph's own check; then, for a sound graph,
// array marks of old drawings, the changed-node list, links to nodes outside
// the graph, features of other drawings and nodes whose part is gone; and
// always the local parts and the nodes of their features the graph lost.
#include "depmgr/TsFwDepMgr.h"

#include "app/msgfile/MessageFile.h"
#include "depid/TsFwDepId.h"
#include "depmgr/TsFwDepMgrStateSketchEdited.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateSurfCutEdited.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "depmgr/src/FwDrawing.h"
#include "part/TsFwPart.h"

#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <unordered_set>

namespace {

const TsFwVersion kArrayMarksReliable(4, 0, 0, 0);
constexpr std::uint32_t kArrayMember = 0x1000;

void foundAndFixed(TsMeAuditContext& context, int n)
{
    if (n <= 0)
        return;
    context.errorsFound(n);
    context.errorsFixed(n);
}

bool isOfClass(const TsDbObject* obj, const char* className)
{
    const TsRxClass* cls = tsrxClassByName(className);
    return obj != nullptr && cls != nullptr && obj->isA() != nullptr && obj->isA()->isDerivedFrom(cls);
}

bool opensAsPart(const TsDbObjectId& id)
{
    return !id.isNull() && !id.isErased() && TsFwPart::cast(tsmePeekObject(id)) != nullptr;
}

// A node outside the graph joins it when it is the manager's; others go.
void adoptOrErase(TsFwDepMgr& mgr, const TsDbObjectId& id)
{
    const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekObject(id));
    if (node != nullptr && node->depMgrId() == mgr.objectId()) {
        mgr.addGraphNode(DbRef<TsMeDGrNode>(id));
        return;
    }
    TsMeWriteAccess access(id);
    if (access.object() != nullptr)
        access.object()->erase();
}

// The innermost state of the chain (through the decorators).
TsFwDepMgrState* innermost(TsFwDepMgrState* s)
{
    while (s != nullptr && s->nextState() != nullptr)
        s = s->nextState();
    return s;
}

// A sketch or surface-cut edit forgets an edited feature that is going.
void forgetEditedFeature(TsFwDepMgrState* state, const TsMeDGrNodeTsMeDbRefArray& going)
{
    if (auto* sketch = dynamic_cast<TsFwDepMgrStateSketchEdited*>(state)) {
        if (going.contains(sketch->editedFeatureId()))
            sketch->setOldLayoutFields(TsDbObjectId(), sketch->restoreUcs(), sketch->ucsOrigin(), sketch->ucsXDir(),
                                       sketch->ucsYDir());
    } else if (auto* cut = dynamic_cast<TsFwDepMgrStateSurfCutEdited*>(state)) {
        if (going.contains(cut->editedFeatureId()))
            cut->setOldLayoutFields(TsDbObjectId());
    }
}

// A node whose part data is incomplete: a feature or a body id without its
// part, a dependency id whose body id names a part that is gone, any other
// node that names a part that is gone.
bool partDataIncomplete(const TsFwDepNode* node)
{
    if (isOfClass(node, "TsFwDepId")) {
        const auto* id = dynamic_cast<const TsFwDepId*>(node);
        const TsDbObjectId bodyId = id != nullptr ? id->getBodyId().id() : TsDbObjectId();
        const TsFwDepNode* body = TsFwDepNode::cast(tsmePeekObject(bodyId));
        return body != nullptr && !opensAsPart(body->part().id());
    }
    const TsDbObjectId part = node->part().id();
    if (isOfClass(node, "TsFwFeature") || isOfClass(node, "TsFwBodyId"))
        return !opensAsPart(part);
    return !part.isNull() && !opensAsPart(part);
}

} // namespace

// Drawings before array marks were kept reliably may carry stale ones: when
// the first feature with a part belongs to this drawing, every mark goes.
int TsFwDepMgr::auditArrayMarks()
{
    if (!(FwDrawing::version(database()) < kArrayMarksReliable))
        return 0;
    for (int i = 0; i < getGraphNodes().length(); ++i) {
        const TsFwDepNode* n = TsFwDepNode::cast(tsmePeekObject(getGraphNodes()[i].id()));
        if (!isOfClass(n, "TsFwFeature") || n->part().isNull())
            continue;
        const TsDbObjectId partMgr = FwDrawing::depMgr(n->part().id().database());
        if (partMgr.isNull())
            continue;
        if (partMgr != objectId())
            return 0;
        int cleared = 0;
        for (int k = 0; k < getGraphNodes().length(); ++k) {
            const TsDbObjectId id = getGraphNodes()[k].id();
            const TsMeDGrNode* node = tsmePeekNode(id);
            if (node == nullptr || !node->isFlagBitOn(kArrayMember))
                continue;
            TsMeWriteAccess access(id);
            if (auto* w = TsMeDGrNode::cast(access.object())) {
                w->setFlagBitOff(kArrayMember);
                ++cleared;
            }
        }
        return cleared;
    }
    return 0;
}

// Links to nodes outside the graph: an erased neighbour is cut off; another
// joins the graph when it is this manager's, else it is erased.
int TsFwDepMgr::auditDanglingLinks()
{
    int found = 0;
    const TsMeDGrNodeTsMeDbRefSet nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId id = nodes[i].id();
        const TsMeDGrNode* node = tsmePeekNode(id);
        if (node == nullptr)
            continue;
        for (bool preds : {false, true}) {
            std::vector<TsMeDGrConnection> links =
                preds ? node->predecessorConnections() : node->successorConnections();
            bool cut = false;
            for (auto it = links.begin(); it != links.end();) {
                const TsDbObjectId other = it->node;
                if (other.isNull() || isGraphNode(other) || tsmePeekObject(other) == nullptr) {
                    ++it;
                    continue;
                }
                ++found;
                if (other.isErased()) {
                    if (!it->edge.isNull()) {
                        TsMeWriteAccess edge(it->edge);
                        if (edge.object() != nullptr && !edge.object()->isErased())
                            edge.object()->erase();
                    }
                    it = links.erase(it);
                    cut = true;
                    continue;
                }
                adoptOrErase(*this, other);
                ++it;
            }
            if (cut) {
                TsMeWriteAccess access(id);
                if (auto* w = TsMeDGrNode::cast(access.object())) {
                    if (preds)
                        w->setPredecessors(links);
                    else
                        w->setSuccessors(links);
                }
            }
            node = tsmePeekNode(id);
            if (node == nullptr)
                break;
        }
    }
    return found;
}

// Features that belong to another drawing leave the graph.
int TsFwDepMgr::auditForeignFeatures()
{
    TsMeDGrNodeTsMeDbRefArray foreign;
    for (int i = 0; i < getGraphNodes().length(); ++i) {
        const TsDbObjectId id = getGraphNodes()[i].id();
        if (isOfClass(tsmePeekObject(id), "TsFwFeature") && id.database() != database())
            foreign.append(id);
    }
    if (foreign.isEmpty())
        return 0;
    forgetEditedFeature(innermost(mState), foreign);
    int deleted = 0;
    for (int i = 0; i < foreign.length(); ++i)
        if (deleteGraphNode(DbRef<TsMeDGrNode>(foreign[i].id())) == TsMe::eOk)
            ++deleted;
    return deleted;
}

// Nodes whose part is gone take the nodes computed from them along; the
// model then waits for an update of what is left.
void TsFwDepMgr::auditIncompletePartData(TsMeAuditContext& context)
{
    TsMeDGrNodeTsMeDbRefArray incomplete;
    for (int i = 0; i < getGraphNodes().length(); ++i) {
        const TsDbObjectId id = getGraphNodes()[i].id();
        const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekObject(id));
        if (node != nullptr && partDataIncomplete(node))
            incomplete.append(id);
    }
    if (incomplete.isEmpty())
        return;
    context.errorsFound(incomplete.length());
    tsutPrintf("%s",
               messageOrDefault("\nIncomplete part data was detected.  Attempting database recovery. (1)", 57, 5));
    forgetEditedFeature(innermost(mState), incomplete);
    TsMeDGrNodeTsMeDbRefArray affected;
    findAffectedNodes(incomplete, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes);
    for (int i = affected.length() - 1; i >= 0; --i) {
        TsMeWriteAccess access(affected[i].id());
        if (access.object() != nullptr && !access.object()->isErased())
            access.object()->erase();
    }
    context.errorsFixed(incomplete.length());
    const ModelState state = modelState();
    if (state == FwModelState::UnsuppressOnly || state == FwModelState::Behind)
        return;
    const DbRef__TsFwDepMgr self(objectId());
    TsFwDepMgrState* next = mChanged.isEmpty() ? static_cast<TsFwDepMgrState*>(new TsFwDepMgrStateStable(self))
                                               : new TsFwDepMgrStateUpdateOnly(self);
    if (changeState(next) != Fw::eOk)
        delete next;
}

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
        foundAndFixed(context, auditArrayMarks());
        // Null entries of the changed-node list.
        int nulls = 0;
        for (int i = mChanged.length() - 1; i >= 0; --i) {
            if (mChanged[i].isNull()) {
                mChanged.removeAt(i);
                ++nulls;
            }
        }
        foundAndFixed(context, nulls);
        foundAndFixed(context, auditDanglingLinks());
        foundAndFixed(context, auditForeignFeatures());
        auditIncompletePartData(context);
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
            removeLocalPartAt(i);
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
    for (int i = 0; i < missing.length(); ++i)
        adoptOrErase(*this, missing[i].id());
    foundAndFixed(context, missing.length());
    return sound;
}
