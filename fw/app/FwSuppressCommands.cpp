/*
 * Sets or clears the suppressed mark on dependency-graph nodes and, on request, recomputes the
 * model. Both commands ask the dependency manager which other nodes are affected, change the flags
 * node by node, and then call updateModel. When that returns eOk they call
 * exclusionEventPostUpdate, which suppresses the dependants of nodes that failed to compute and
 * updates once more. Nodes are passed around by id and opened for one step at a time, and a node
 * that does not open is passed over or counted as failed.
 */
#include "app/FwSuppressCommands.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"

#include <qit/CI_Msg.h>
#include <tsdb/TsRxDictionary.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <cstdint>
#include <strings.h>
#include <string>

namespace {

using NodeArray = TsMeDGrNodeTsMeDbRefArray;
constexpr std::uint32_t kSuppressed = TsFwDepNode::kSuppressed;
constexpr int kMsgModule = 120;

// Calls f with the node open for write; false when it does not open.
template <class F>
bool withNode(const TsDbObjectId& id, F f)
{
    DbRef<TsFwDepNode> n(id, TsDb::kForWrite);
    if (!n.isOpen())
        return false;
    f(n.get());
    return true;
}

// The node's exclusion bit with its kind bits; 0 when it is neither suppressed nor
// excluded or does not open.
std::uint32_t exclusionOf(const TsDbObjectId& id)
{
    DbRef<TsFwDepNode> n(id, TsDb::kForRead);
    return n.isOpen() ? n->exclusionFlags(1) : 0;
}

bool isExcluded(const TsDbObjectId& id) { return (exclusionOf(id) & TsFwDepNode::kExcluded) != 0; }

DbRef<TsFwPart> partOf(const TsDbObjectId& id)
{
    DbRef<TsFwDepNode> n(id, TsDb::kForRead);
    return n.isOpen() ? n->part() : DbRef<TsFwPart>();
}

void removeFrom(NodeArray& list, const TsDbObjectId& id)
{
    // Searches again after each removal, so duplicates go as well and the shifted indices do no
    // harm.
    for (int i = list.find(id); i >= 0; i = list.find(id))
        list.removeAt(i);
}

void appendOnce(NodeArray& list, const TsDbObjectId& id)
{
    if (!list.contains(id))
        list.append(id);
}

// The composite holding a feature, when the feature is in one.
DbRef<TsFwFeature> compositeOf(const TsDbObjectId& id)
{
    DbRef<TsFwFeature> f(id, TsDb::kForRead);
    DbRef<TsFwFeature> composite;
    // isInComposite fills in the composite; a node that is not a feature, or stands alone, gives a
    // null reference.
    if (!f.isOpen() || !f->isInComposite(composite))
        return DbRef<TsFwFeature>();
    return composite;
}

// Parameters are left to the parameter manager by the post-update suppression.
bool isParameter(const TsDbObjectId& id)
{
    TsRxDictionary* classes = tsrxClassDictionary();
    // The class is found by name at run time; while it is not registered, no node counts as a
    // parameter.
    const TsRxClass* param = classes ? TsRxClass::cast(classes->at("TsFwParam")) : nullptr;
    DbRef<TsFwDepNode> n(id, TsDb::kForRead);
    return param != nullptr && n.isOpen() && n->isKindOf(param);
}

DbRef<TsFwDepMgr> currentDepMgr() { return TsFwAppl::getDepMgr(nullptr); }

Fw::Status updateModel(int resetParts, int report)
{
    DbRef<TsFwDepMgr> mgr(currentDepMgr().id(), TsDb::kForWrite);
    return mgr.isOpen() ? mgr->updateModel(resetParts, report, nullptr) : Fw::eGenericError;
}

// A message whose one "%s" takes the name; the text is never used as a format.
void printNamed(const char* text, const std::string& name)
{
    std::string line = text;
    // Replaces just the first "%s"; a text without one is printed unchanged, without the name.
    const std::size_t at = line.find("%s");
    if (at != std::string::npos)
        line.replace(at, 2, name);
    tsutPrintf("%s", line.c_str());
}

// "Cannot unsuppress ... feature." for a feature, "... node." for any other node.
void reportCannotUnsuppress(const TsDbObjectId& id)
{
    DbRef<TsFwDepNode> n(id, TsDb::kForRead);
    if (!n.isOpen())
        return;
    if (TsFwFeature::cast(n.get()) != nullptr)
        printNamed(messageOrDefault("Cannot unsuppress %s feature.\n", kMsgModule, 7), n->userName().str());
    else
        printNamed(messageOrDefault("Cannot unsuppress %s node.\n", kMsgModule, 9), n->userName().str());
}

void printUpdateFailed() { tsutPrintf("%s", messageOrDefault("Update model failed.", kMsgModule, 4)); }

// Shows the message and asks; Enter answers yes.
bool confirmSuppression()
{
    CI_Msg::message(messageOrDefault("The highlighted features will be suppressed.", kMsgModule, 26));
    tsedInitGet(0, "Yes_Yes No_No");
    const std::string prompt = std::string("\n") + messageOrDefault("Continue?", kMsgModule, 27) + " [Yes/No] <Yes>: ";
    char answer[133] = {};
    const int rc = tsedGetKword(prompt.c_str(), answer);
    // A typed No and every other return code, such as a cancel, count as a refusal.
    return rc == TSRT_NONE || (rc == TSRT_NORM && strcasecmp(answer, "Yes") == 0);
}

// Redraws the active part instance and the display after a suppression.
void redraw()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    TsFwPartInstance active;
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        active = appl->activePartInst();
    appl.release();
    DbRef<TsFwPart> part(active.part().id(), TsDb::kForRead);
    if (part.isOpen())
        part->draw();
    part.release();
    tsedUpdateDisplay();
}

} // namespace

// With a single part given, the answer depends on whether the node lies in it. Otherwise it comes
// from the flags its direct predecessors carry at this moment, so those must be marked before
// their dependants are asked about.
int suppressionKind(const DbRef<TsFwPart>& singlePart, const DbRef<TsMeDGrNode>& node)
{
    if (!singlePart.isNull())
        return partOf(node.id()).id() == singlePart.id() ? 1 : 2;
    NodeArray predecessors;
    {
        DbRef<TsFwDepNode> n(node.id(), TsDb::kForRead);
        if (!n.isOpen())
            return 2;
        n->getPredecessors(nullptr, predecessors);
    }
    // Kind 2 stands unless a predecessor is excluded, and a combine-excluded one settles it at
    // once. Example: predecessors flagged excluded and then combine-excluded first set kind to 1,
    // but the second returns 2.
    int kind = 2;
    for (int i = 0; i < predecessors.length(); ++i) {
        const std::uint32_t flags = exclusionOf(predecessors[i].id());
        if ((flags & TsFwDepNode::kCombineExcluded) != 0)
            return 2;
        if ((flags & TsFwDepNode::kExcluded) != 0)
            kind = 1;
    }
    return kind;
}

Fw::Status onSuppressFeat(NodeArray& nodes, TsFwPartTsMeDbRefSet& parts, int confirm, int update, int queue)
{
    if (nodes.isEmpty())
        return Fw::eOk;
    // The set matters only when it holds exactly one part; with none or several, suppressionKind
    // looks at predecessors instead.
    const DbRef<TsFwPart> singlePart = parts.length() == 1 ? parts[0] : DbRef<TsFwPart>();
    NodeArray affected;
    {
        DbRef<TsFwDepMgr> mgr(currentDepMgr().id(), TsDb::kForRead);
        if (!mgr.isOpen())
            return Fw::eGenericError;
        // The search gets a copy, so the caller's list stays as it was for the loops below.
        NodeArray given = nodes;
        mgr->findSuppressAffectedNodes(given, affected, 0, 1);
    }
    if (confirm != 0 && !confirmSuppression())
        return Fw::eCancelled;

    // The chosen nodes are marked first, with kind 0, because suppressionKind reads those marks
    // when it classifies the dependants. Each is also taken out of affected, so the second loop
    // deals with dependants alone.
    const bool queueThem = update != 0 || queue != 0;
    for (int i = 0; i < nodes.length(); ++i) {
        removeFrom(affected, nodes[i].id());
        withNode(nodes[i].id(), [&](TsFwDepNode* n) {
            n->setExclusionFlags(kSuppressed, 0, 1);
            if (queueThem)
                n->queueForUpdate();
        });
    }
    for (int i = 0; i < affected.length(); ++i) {
        const TsDbObjectId id = affected[i].id();
        // A dependant that is already excluded keeps the kind it has, and a node without a part is
        // left alone.
        if (isExcluded(id) || partOf(id).isNull())
            continue;
        const int kind = suppressionKind(singlePart, affected[i]);
        withNode(id, [&](TsFwDepNode* n) {
            n->setExclusionFlags(kSuppressed, kind, 1);
            if (queueThem)
                n->queueForUpdate();
        });
        // The composite around a dependant takes the same mark and kind, but is not queued here.
        // One the caller chose itself is skipped and so keeps kind 0.
        const DbRef<TsFwFeature> composite = compositeOf(id);
        if (!composite.isNull() && !nodes.contains(composite.id()))
            withNode(composite.id(), [&](TsFwDepNode* c) { c->setExclusionFlags(kSuppressed, kind, 1); });
    }

    Fw::Status result = Fw::eOk;
    if (update != 0) {
        // An eOk from updateModel does not mean that every node computed: the follow-up call looks
        // at the manager's model state and acts when that reports an update failure.
        if (updateModel(1, 0) != Fw::eOk) {
            printUpdateFailed();
            result = Fw::eCancelled;
        } else if (exclusionEventPostUpdate(1, nullptr) != Fw::eOk) {
            result = Fw::eCancelled;
        }
    }
    // Runs after a failed update too, since the flags have changed by then.
    redraw();
    return result;
}

Fw::Status onUnsuppressFeat(NodeArray& nodes, int withAffected, int update)
{
    // failed gathers nodes from three places: the search, unsuppress calls that do not return eOk,
    // and affected nodes whose mark remains after clearing. If withAffected is 0 or the manager
    // does not open, the search adds nothing and just the given nodes are handled.
    NodeArray affected, failed;
    if (withAffected != 0) {
        DbRef<TsFwDepMgr> mgr(currentDepMgr().id(), TsDb::kForRead);
        if (mgr.isOpen())
            mgr->findUnsuppressAffectedNodes(nodes, affected, failed, 1, 1);
        // Nodes that cannot come back leave the caller's list before the loop tries them, and the
        // remaining chosen nodes leave affected so that they are not handled twice.
        for (int i = 0; i < failed.length(); ++i)
            removeFrom(nodes, failed[i].id());
        for (int i = 0; i < nodes.length(); ++i)
            removeFrom(affected, nodes[i].id());
    }

    for (int i = 0; i < nodes.length(); ++i) {
        // Starts as an error, so a node that does not open for write is counted as failed.
        Fw::Status st = Fw::eGenericError;
        withNode(nodes[i].id(), [&](TsFwDepNode* n) { st = n->unsuppress(update, 1); });
        if (st != Fw::eOk)
            appendOnce(failed, nodes[i].id());
    }
    for (int i = 0; i < affected.length(); ++i) {
        const TsDbObjectId id = affected[i].id();
        if (partOf(id).isNull())
            continue;
        const DbRef<TsFwFeature> composite = compositeOf(id);
        // The composite is cleared before the member's own flags are tested, so it comes back even
        // when the member is not suppressed itself.
        if (!composite.isNull() && (exclusionOf(composite.id()) & kSuppressed) != 0)
            withNode(composite.id(), [](TsFwDepNode* c) { c->clearExclusionFlags(c->exclusionFlags(1), 1); });
        if ((exclusionOf(id) & kSuppressed) == 0)
            continue;
        withNode(id, [](TsFwDepNode* n) { n->clearExclusionFlags(n->exclusionFlags(1), 1); });
        // Reads the flags again to see whether clearing worked; a node still suppressed goes to
        // failed and is not queued for update.
        if ((exclusionOf(id) & kSuppressed) != 0)
            appendOnce(failed, id);
        else if (update != 0)
            withNode(id, [](TsFwDepNode* n) { n->queueForUpdate(); });
    }

    for (int i = 0; i < failed.length(); ++i) {
        // A failed node that is not excluded at this point gets neither a message nor the failed
        // mode.
        if (!isExcluded(failed[i].id()))
            continue;
        reportCannotUnsuppress(failed[i].id());
        withNode(failed[i].id(), [](TsFwDepNode* n) { n->setUnsuppressFailedMode(1); });
    }
    if (update == 0)
        return Fw::eOk;

    Fw::Status result = Fw::eOk;
    NodeArray suppressedAgain;
    if (updateModel(1, 0) != Fw::eOk) {
        printUpdateFailed();
        result = Fw::eCancelled;
    } else if (exclusionEventPostUpdate(1, &suppressedAgain) != Fw::eOk) {
        result = Fw::eGenericError;
    }
    int others = 0;
    // Nodes this command tried to bring back are named one by one; other features share a single
    // message. Example: with A requested and A, B and C suppressed again, where B is a feature and
    // C is not, A is named and others becomes 1.
    for (int i = 0; i < suppressedAgain.length(); ++i) {
        const TsDbObjectId id = suppressedAgain[i].id();
        if (nodes.contains(id) || affected.contains(id)) {
            reportCannotUnsuppress(id);
        } else {
            DbRef<TsFwFeature> f(id, TsDb::kForRead);
            others += f.isOpen() ? 1 : 0;
        }
    }
    if (others != 0)
        tsutPrintf("%s", messageOrDefault("Additional features suppressed due to compute failures.\n", kMsgModule, 25));
    return result;
}

Fw::Status exclusionEventPostUpdate(int update, NodeArray* suppressed)
{
    NodeArray candidates;
    {
        DbRef<TsFwDepMgr> mgr(currentDepMgr().id(), TsDb::kForRead);
        // Without a manager, or in a model state other than UpdateFailure, there is nothing to do
        // and the result is eOk.
        if (!mgr.isOpen() || mgr->modelState() != FwModelState::UpdateFailure)
            return Fw::eOk;
        NodeArray failedNodes;
        mgr->computeFailedNodes(failedNodes);
        for (int i = 0; i < failedNodes.length(); ++i) {
            const TsDbObjectId id = failedNodes[i].id();
            DbRef<TsFwDepNode> n(id, TsDb::kForRead);
            if (n.isOpen() && !n->hasExternalDependents() && !isParameter(id))
                candidates.append(id);
        }
        if (candidates.isEmpty())
            return Fw::eOk;
        NodeArray affected;
        mgr->findSuppressAffectedNodes(candidates, affected, 0, 1);
        // The manager is released here because updateModel opens it again for write.
        mgr.release();
        for (int i = 0; i < affected.length(); ++i) {
            const TsDbObjectId id = affected[i].id();
            if (isExcluded(id) || partOf(id).isNull())
                continue;
            // Kind is always 1 here; suppressionKind is not consulted, unlike in onSuppressFeat.
            withNode(id, [](TsFwDepNode* n) { n->setExclusionFlags(kSuppressed, 1, 1); });
            if (suppressed != nullptr)
                suppressed->append(id);
        }
    }
    // This second update passes report as 1, where the commands passed 0 for the first. With
    // update 0 the new marks stay set, but the model is not recomputed.
    return update != 0 ? updateModel(1, 1) : Fw::eAcisError;
}
