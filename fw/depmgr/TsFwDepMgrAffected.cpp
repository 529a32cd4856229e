// Affected-node determination of TsFwDepMgr: which nodes a deletion,
// suppression, unsuppression or recompute reaches, and which soft
// dependencies can be given up so that fewer nodes are lost.
#include "TsFwDepMgr.h"

#include "FwSoftDependents.h"
#include "TsFwDepMgrStateDetermineComputeFailures.h"
#include "TsFwDepMgrStateDetermineUnsuppressFailures.h"
#include "src/FwDrawing.h"
#include "src/FwPartAccess.h"

#include <tsme/TsMeStatus.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The node that stands for the part as a tool body of other parts.
TsDbObjectId bridgeOf(const TsDbObjectId& part)
{
    // Stays null when the part cannot be read or names no bridge, so callers treat a null id as
    // "no bridge".
    TsDbObjectId bridge;
    FwPartAccess::read(part, [&](const TsFwPart& p) { bridge = p.bridge().id(); });
    return bridge;
}

using NodeArray = TsMeDGrNodeTsMeDbRefArray;
using Pair = std::pair<TsDbObjectId, TsDbObjectId>; // (dependent, dependency)

// The class is looked up by its registered name at run time. An object that cannot be peeked and a
// name that finds no class both give false, so a misspelt name fails silently.
bool isA(const TsDbObjectId& id, const char* className)
{
    const TsDbObject* obj = tsmePeekObject(id);
    const TsRxClass* cls = tsrxClassByName(className);
    return obj != nullptr && cls != nullptr && obj->isA()->isDerivedFrom(cls);
}

// Gives null for an object of another class, which is why partOf and the exclusion tests further
// down check the pointer first.
const TsFwDepNode* peekDepNode(const TsDbObjectId& id) { return TsFwDepNode::cast(tsmePeekObject(id)); }

TsDbObjectId partOf(const TsDbObjectId& id)
{
    const TsFwDepNode* n = peekDepNode(id);
    return n != nullptr ? n->part().id() : TsDbObjectId();
}

// A node that cannot be peeked counts as not flagged.
bool flagged(const TsDbObjectId& id, std::uint32_t bits)
{
    const TsMeDGrNode* n = tsmePeekNode(id);
    return n != nullptr && n->isFlagBitOn(bits);
}

// Runs fn on the node opened for write, seen in role R (skipped when it has
// not that role); answers whether it ran.
template <class R, class Fn>
bool withRole(const TsDbObjectId& id, Fn&& fn)
{
    TsDbObject* obj = nullptr;
    // A null id or a failed open ends here with false, and fn has not run. Callers that need to
    // know whether something happened set a variable inside fn or test this result.
    if (id.isNull() || tsdbOpenObject(obj, id, TsDb::kForWrite) != Tsrn::eOk)
        return false;
    // The roles are reached by a cast across from the database object. The pointer is valid until
    // the close below, so fn must not keep it.
    R* role = dynamic_cast<R*>(obj);
    if (role != nullptr)
        fn(role);
    obj->close();
    return role != nullptr;
}

// The same cast as in withRole, but on the peeked object, so asking for a role does not open the
// node for write.
template <class R>
bool hasRole(const TsDbObjectId& id)
{
    return dynamic_cast<const R*>(tsmePeekObject(id)) != nullptr;
}

// The dependency ids among the node's direct inputs.
NodeArray depIdInputs(const TsDbObjectId& id)
{
    // The result is a separate array, so callers can cut the very inputs they are walking through.
    NodeArray preds, out;
    if (const TsMeDGrNode* n = tsmePeekNode(id))
        n->getPredecessors(&TsMeDGraph::bExcludeEdgeNodes, preds);
    for (int i = 0; i < preds.length(); ++i)
        if (isA(preds[i].id(), "TsFwDepId"))
            out.append(preds[i].id());
    return out;
}

// A cut connection, with the edge node that typed it, so that it can be made
// again exactly.
struct Cut {
    TsDbObjectId node;
    TsDbObjectId input;
    TsDbObjectId edge;
};

// Opens the node for write itself. Callers that work on the same node through withRole therefore
// call this after their lambda has returned and the node is closed again.
Cut disconnect(const TsDbObjectId& node, const TsDbObjectId& input)
{
    Cut cut{node, input, {}};
    withRole<TsMeDGrNode>(node, [&](TsMeDGrNode* n) {
        // The edge node has to be read before the connection goes, since it is found through that
        // connection. It is what lets reconnect restore the edge with its type.
        cut.edge = n->getEdgeNode(input).id();
        n->disconnectNode(DbRef<TsMeDGrNode>(input));
    });
    return cut;
}

void reconnect(const Cut& cut)
{
    withRole<TsMeDGrNode>(cut.node, [&](TsMeDGrNode* n) {
        // An input that is already connected is left alone, so a repeated call adds no second
        // edge.
        if (n->hasPredecessor(cut.input))
            return;
        // A null edge means that no edge node was found at the cut, so the connection is made
        // again without one.
        if (cut.edge.isNull())
            n->connectNode(DbRef<TsMeDGrNode>(cut.input));
        else
            n->connectNode(DbRef<TsMeDGrEdgeNode>(cut.edge), DbRef<TsMeDGrNode>(cut.input));
    });
}

// Parts of the nodes, in order of first appearance (null parts skipped).
std::vector<TsDbObjectId> partsOf(const NodeArray& nodes, bool featuresOnly)
{
    std::vector<TsDbObjectId> parts;
    for (int i = 0; i < nodes.length(); ++i) {
        if (featuresOnly && !isA(nodes[i].id(), "TsFwFeature"))
            continue;
        const TsDbObjectId p = partOf(nodes[i].id());
        if (!p.isNull() && std::find(parts.begin(), parts.end(), p) == parts.end())
            parts.push_back(p);
    }
    return parts;
}

// A node without a part is in no list, because partsOf leaves null parts out.
bool inParts(const std::vector<TsDbObjectId>& parts, const TsDbObjectId& node)
{
    return std::find(parts.begin(), parts.end(), partOf(node)) != parts.end();
}

// The arrays of the target's parts that array a feature of the target but are
// not in it yet (and pass `accept`) are appended to nodes; whether any was.
template <class Accept>
bool addArrays(const NodeArray& target, NodeArray& nodes, Accept&& accept)
{
    // One pass, measured against target alone. With target {F}, an array A of F is added, but an
    // array B of A is not, because A is in nodes and not in target. Callers run their search again
    // after a true result, so that whatever depends on A is reached.
    bool added = false;
    for (const TsDbObjectId& partId : partsOf(target, false)) {
        TsFwFeatureTsMeDbRefArray features;
        FwPartAccess::read(partId, [&](const TsFwPart& p) { features = p.getAllFeatures(); });
        for (int i = 0; i < features.length(); ++i) {
            const TsDbObjectId f = features[i].id();
            const auto* array = dynamic_cast<const FwFeatureArrayRole*>(tsmePeekObject(f));
            // accept stands last on purpose: findUnsuppressAffectedNodes passes one that records
            // the feature and clears its flags, so it must not run for a feature the other tests
            // turn down.
            if (array == nullptr || target.contains(f) || nodes.contains(f) || !target.contains(array->baseFeature()) ||
                !accept(f))
                continue;
            nodes.append(f);
            added = true;
        }
    }
    return added;
}

// Every deleted construction feature leaves the patterns that pattern it.
void detachFromPatterns(const NodeArray& affected)
{
    for (int i = 0; i < affected.length(); ++i) {
        const TsDbObjectId f = affected[i].id();
        if (!isA(f, "TsFwConstructionFeat"))
            continue;
        NodeArray patterns;
        // The patterns are copied into an array before the first one is opened and changed, so the
        // walk does not run over edges that are being removed.
        if (const TsMeDGrNode* n = tsmePeekNode(f))
            n->getSuccessors(&TsFwDepMgr::bPatternFeatureEdges, patterns);
        for (int k = 0; k < patterns.length(); ++k)
            withRole<FwFeaturePatternRole>(patterns[k].id(),
                                           [&](FwFeaturePatternRole* p) { p->disconnectAndRemoveInstancedFeature(f); });
    }
}

// Nodes that are not features are passed over. The reactors get ids, not open objects.
void announceAboutToChange(TsDbDatabase* db, const NodeArray& nodes)
{
    for (int i = 0; i < nodes.length(); ++i) {
        if (!isA(nodes[i].id(), "TsFwFeature"))
            continue;
        const TsDbObjectId part = partOf(nodes[i].id());
        for (TsImAppReactor* r : FwDrawing::appReactors(db))
            r->onFeatureAboutToChange(part, nodes[i].id(), 0);
    }
}

} // namespace

int TsFwDepMgr::usedAsToolBody(const DbRef__TsFwPart& part) const
{
    // A part is a tool body when something combines it: its bridge feeds a
    // parametric-boolean ordering edge.
    const TsMeDGrNode* bridge = tsmePeekNode(bridgeOf(part.id()));
    // A part without a bridge node cannot feed another part, so it is no tool body. The answer is
    // 0 or 1, and callers compare it with 1.
    if (bridge == nullptr)
        return 0;
    TsMeDGrNodeTsMeDbRefArray users;
    bridge->getSuccessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, users);
    return users.isEmpty() ? 0 : 1;
}

namespace {

// A trial update of the model under `state` (a transient decorator); the
// marked nodes from the earliest of the given nodes on, in compute order.
void trialFailures(TsFwDepMgr& mgr, TsFwDepMgrState* state, const NodeArray& nodes, NodeArray& failing,
                   Fw::Status (TsFwDepMgr::*remove)())
{
    // The trial changes the model state for its span: a manager its caller
    // opened for read is open for write meanwhile.
    const bool upgraded = !mgr.isWriteEnabled() && mgr.upgradeOpen() == Tsrn::eOk;
    // The order of the tests matters: changeState must not run on a manager that is not open for
    // write. When the state is refused, it never joined the chain and is deleted here. Once
    // accepted it belongs to the chain, and the remove call at the end takes it off.
    if (!mgr.isWriteEnabled() || mgr.changeState(state) != Fw::eOk) {
        delete state;
        if (upgraded)
            mgr.downgradeOpen();
        return;
    }
    // The status is not used. The verdict of the trial is read from the kMarked flag of the nodes,
    // while the trial state still stands.
    mgr.updateModel(0, 0, nullptr);
    NodeArray ordered;
    mgr.findAffectedNodes(&ordered, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
    // The scan starts at the earliest given node found (the first when none is).
    int start = -1;
    // Marked nodes that compute before the given ones are not blamed on them. With the order A, B,
    // C, D and the given nodes C and B, start becomes 1, so a mark on A is ignored while marks on
    // B, C and D are reported.
    for (int i = 0; i < nodes.length(); ++i) {
        const int at = ordered.find(nodes[i].id());
        if (at >= 0 && (start < 0 || at < start))
            start = at;
    }
    for (int i = start < 0 ? 0 : start; i < ordered.length(); ++i)
        if (flagged(ordered[i].id(), TsFwDepNode::kMarked))
            failing.append(ordered[i].id());
    (mgr.*remove)();
    // Write access is given back only if it was taken here. A manager the caller already had open
    // for write stays that way.
    if (upgraded)
        mgr.downgradeOpen();
}

} // namespace

// Appends to failing without clearing it, so the caller passes an empty array. The decorator and
// the function that removes it form a pair and have to be changed together.
void TsFwDepMgr::findComputeAffectedNodes(const NodeArray& nodes, NodeArray& failing)
{
    trialFailures(*this, new TsFwDepMgrStateDetermineComputeFailures(DbRef__TsFwDepMgr(objectId()), nodes), nodes,
                  failing, &TsFwDepMgr::removeDetermineComputeFailures);
}

// Works like findComputeAffectedNodes, with the decorator and remover for unsuppression. Here too
// failing is appended to, and pickCandidates empties it before each trial.
void TsFwDepMgr::findUnsuppressFailedNodes(const NodeArray& nodes, NodeArray& failing)
{
    trialFailures(*this, new TsFwDepMgrStateDetermineUnsuppressFailures(DbRef__TsFwDepMgr(objectId()), nodes), nodes,
                  failing, &TsFwDepMgr::removeDetermineUnsuppressFailures);
}

// Runs two trials. The first finds what fails; then the soft links between failing sketches and
// failing ids are cut, and the second shows which sketches survive without them. If id D and
// sketch S fail first and only D fails after the cut, the result is failing {D} and the pair (S,
// D). All cuts are undone before the return.
void TsFwDepMgr::findMinimumSetComputeAffectedNodes(const NodeArray& nodes, NodeArray& failing, NodeArray& sketches,
                                                    NodeArray& ids)
{
    NodeArray first;
    findComputeAffectedNodes(nodes, first);
    // Failing sketches let go of failing auxiliary ids for a second trial.
    std::vector<Cut> cuts;
    for (int i = 0; i < first.length(); ++i) {
        const TsDbObjectId sketch = first[i].id();
        if (!hasRole<FwAuxiliaryDepIdUser>(sketch))
            continue;
        const NodeArray inputs = depIdInputs(sketch);
        for (int k = 0; k < inputs.length(); ++k) {
            const TsDbObjectId id = inputs[k].id();
            // An input that does not fail itself cannot be what brings the sketch down, so its
            // link is kept.
            if (!first.contains(id))
                continue;
            NodeArray one;
            one.append(id);
            bool cut = false;
            withRole<FwAuxiliaryDepIdUser>(sketch, [&](FwAuxiliaryDepIdUser* s) {
                // Returning here leaves cut false: the sketch needs this id for a model edge, so
                // the dependency is not a soft one and stays in place for the second trial.
                if (s->bHasModelEdge(one))
                    return;
                std::vector<TsDbObjectId> features;
                s->suppressAuxiliaryDepid(id, features);
                cut = true;
            });
            if (cut)
                cuts.push_back(disconnect(sketch, id));
        }
    }
    NodeArray second;
    findComputeAffectedNodes(nodes, second);
    sketches.removeAll();
    ids.removeAll();
    // A pair counts only if the cut saved the sketch while the id still fails. A sketch that fails
    // again has another reason, and an id that no longer fails need not be given up.
    for (const Cut& c : cuts)
        if (!second.contains(c.node) && second.contains(c.input)) {
            sketches.append(c.node);
            ids.append(c.input);
        }
    // Covers every cut, including those that saved nothing. The connection is made first, so the
    // sketch has its input back when the id is unsuppressed.
    for (const Cut& c : cuts) {
        reconnect(c);
        withRole<FwAuxiliaryDepIdUser>(c.node, [&](FwAuxiliaryDepIdUser* s) { s->unsuppressAuxiliaryDepid(c.input); });
    }
    failing = second;
}

// Unlike the trials above, this changes the model for good. The shorter of the two lists sets the
// number of pairs handled.
void TsFwDepMgr::removeSoftFailures(const NodeArray& sketches, const NodeArray& ids)
{
    std::vector<Pair> geometry; // (sketch, constrained geometry)
    for (int i = 0; i < sketches.length() && i < ids.length(); ++i) {
        const TsDbObjectId sketch = sketches[i].id();
        withRole<FwAuxiliaryDepIdUser>(sketch, [&](FwAuxiliaryDepIdUser* s) {
            std::vector<TsDbObjectId> features, freed;
            s->removeAuxiliaryDependency(ids[i].id(), features, freed);
            for (const TsDbObjectId& g : freed)
                geometry.emplace_back(sketch, g);
        });
        // The returned Cut is dropped because this connection is not made again.
        disconnect(sketch, ids[i].id());
    }
    // Freed geometry is deleted in a pass of its own, after every listed dependency is gone. The
    // sketch is opened anew for each piece.
    for (const Pair& g : geometry)
        withRole<FwAuxiliaryDepIdUser>(g.first,
                                       [&](FwAuxiliaryDepIdUser* s) { s->deleteConstrainedGeometry(g.second); });
}

// Takes one of two routes. If a given part is a tool body and minimumSet is asked for, trial
// updates tell which nodes really fail. Otherwise a walk through the graph collects everything
// downstream, and removeSoftDeleteDependencies reduces it by what can survive without its soft
// inputs. dropSoftFailures decides whether the soft dependencies found are then really given up or
// merely taken into account.
Fw::Status TsFwDepMgr::findDeleteAffectedNodes(const NodeArray& nodes, NodeArray& affected, bool hardShells,
                                               bool minimumSet, bool dropSoftFailures, bool withArrays,
                                               bool featurePartsOnly)
{
    const std::vector<TsDbObjectId> parts = partsOf(nodes, featurePartsOnly);
    bool toolBodies = false;
    // The assignment inside the condition is intended: the loop stops at the first tool body, and
    // toolBodies keeps that answer for the choice of route.
    for (const TsDbObjectId& p : parts)
        if ((toolBodies = usedAsToolBody(DbRef__TsFwPart(p)) == 1))
            break;
    NodeArray work = nodes;
    const auto any = [](const TsDbObjectId&) { return true; };

    if (toolBodies && minimumSet) {
        NodeArray sketches, ids;
        findMinimumSetComputeAffectedNodes(work, affected, sketches, ids);
        // Arrays whose base feature is lost join the nodes to delete, and the trials run again.
        // The second run empties sketches and ids itself, so pairs from the first run do not
        // linger.
        if (withArrays && addArrays(affected, work, any)) {
            affected.removeAll();
            findMinimumSetComputeAffectedNodes(work, affected, sketches, ids);
        }
        if (!sketches.isEmpty() && dropSoftFailures)
            removeSoftFailures(sketches, ids);
        detachFromPatterns(affected);
        return Fw::eOk;
    }

    NodeArray scratch;
    // With tool bodies the walk also runs into the parts that combine them, so it goes to scratch
    // and is filtered before it reaches affected.
    NodeArray& target = toolBodies ? scratch : affected;
    int st = findAffectedNodes(work, &target, &TsMeDGraph::rFIFOSelectNode, &TsFwDepMgr::bExcludeDeletingFeatureEdges);
    if (st == TsMe::eOk && withArrays && addArrays(target, work, any))
        st = findAffectedNodes(work, &target, &TsMeDGraph::rFIFOSelectNode, &TsFwDepMgr::bExcludeDeletingFeatureEdges);
    if (st != TsMe::eOk) {
        affected.removeAll();
        return Fw::eGenericError;
    }
    // Keeps the nodes of the given parts. If P is deleted from and Q combines P, the walk reaches
    // nodes of both, and those of Q are dropped here.
    if (toolBodies) {
        affected.removeAll();
        for (int i = 0; i < target.length(); ++i)
            if (inParts(parts, target[i].id()))
                affected.append(target[i].id());
    }

    NodeArray dependents, dependencies;
    if (removeSoftDeleteDependencies(work, affected, hardShells, dependents, dependencies) != Fw::eOk) {
        affected.removeAll();
        return Fw::eGenericError;
    }
    if (dropSoftFailures) {
        NodeArray sketches, ids;
        // dependents and dependencies are parallel lists: entry i says that node d survives if it
        // gives up id. Arrays and shells do so at once, while sketches are gathered and handled
        // together after the loop.
        for (int i = 0; i < dependents.length(); ++i) {
            const TsDbObjectId d = dependents[i].id(), id = dependencies[i].id();
            if (hasRole<FwFeatureArrayRole>(d)) {
                disconnect(d, id);
                withRole<FwFeatureArrayRole>(d, [&](FwFeatureArrayRole* a) { a->removeInputNode(id); });
            } else if (hasRole<FwRelaxableDependent>(d)) {
                Fw::Status broken = Fw::eOk;
                withRole<FwRelaxableDependent>(
                    d, [&](FwRelaxableDependent* s) { broken = s->breakPredecessorDependency(id); });
                // The shell's own status is passed on to the caller unchanged, as the declaration
                // promises.
                if (broken != Fw::eOk)
                    return broken;
            } else if (hasRole<FwAuxiliaryDepIdUser>(d)) {
                sketches.append(d);
                ids.append(id);
            }
        }
        if (!sketches.isEmpty())
            removeSoftFailures(sketches, ids);
    }
    detachFromPatterns(affected);
    return Fw::eOk;
}

// Finds by experiment which dependents can be saved. Every soft link between two affected nodes is
// cut or relaxed, the affected nodes are determined again, and whatever dropped out is recorded
// with the id it has to lose. The links are then restored, because giving them up for good is the
// caller's decision. On success affected holds the reduced set.
Fw::Status TsFwDepMgr::removeSoftDeleteDependencies(const NodeArray& nodes, NodeArray& affected, bool hardShells,
                                                    NodeArray& dependents, NodeArray& dependencies)
{
    // Each cut soft dependency, and whether the cut suppressed the id in a
    // sketch or relaxed a shell, so that it can be undone exactly.
    struct SoftCut {
        // For a relaxed shell this holds just the two ids with a null edge, since nothing was
        // disconnected.
        Cut cut;
        bool suppressed = false;
        bool relaxed = false;
    };
    std::vector<SoftCut> cuts;
    std::vector<Pair> subSketchIds; // (sketch of an array's sub-model, id)

    // Goes through all cuts even after a failed reset and answers the first failure. The list is
    // emptied at the end, so a second call would do nothing.
    const auto restore = [&]() -> Fw::Status {
        Fw::Status result = Fw::eOk;
        for (const SoftCut& c : cuts) {
            if (!c.relaxed)
                reconnect(c.cut);
            if (c.suppressed)
                withRole<FwAuxiliaryDepIdUser>(
                    c.cut.node, [&](FwAuxiliaryDepIdUser* s) { s->unsuppressAuxiliaryDepid(c.cut.input); });
            if (c.relaxed)
                withRole<FwRelaxableDependent>(c.cut.node, [&](FwRelaxableDependent* s) {
                    const Fw::Status st = s->resetRelaxedDependency(c.cut.input);
                    if (result == Fw::eOk)
                        result = st;
                });
        }
        cuts.clear();
        return result;
    };

    for (int i = 0; i < affected.length(); ++i) {
        const TsDbObjectId d = affected[i].id();
        const NodeArray inputs = depIdInputs(d);
        for (int k = 0; k < inputs.length(); ++k) {
            const TsDbObjectId id = inputs[k].id();
            // An input that survives the deletion is no reason for losing the dependent, so its
            // link is not touched.
            if (!affected.contains(id))
                continue;
            if (hasRole<FwAuxiliaryDepIdUser>(d)) {
                NodeArray one;
                one.append(id);
                bool soft = false, suppressed = false;
                withRole<FwAuxiliaryDepIdUser>(d, [&](FwAuxiliaryDepIdUser* s) {
                    if (s->bHasModelEdge(one))
                        return;
                    soft = true;
                    // An id that was suppressed beforehand is not suppressed again, and suppressed
                    // stays false. Otherwise restore would unsuppress something that this function
                    // did not suppress.
                    if (!flagged(id, TsFwDepNode::kSuppressed)) {
                        std::vector<TsDbObjectId> features;
                        suppressed = s->suppressAuxiliaryDepid(id, features) == Fw::eOk;
                    }
                });
                if (soft)
                    cuts.push_back({disconnect(d, id), suppressed, false});
            } else if (hasRole<FwFeatureArrayRole>(d)) {
                // Any dependency id of an array counts as soft, without a further question to the
                // array.
                cuts.push_back({disconnect(d, id), false, false});
            } else if (!hardShells && hasRole<FwRelaxableDependent>(d)) {
                // A shell keeps its connection and is asked to relax the dependency instead. If it
                // refuses, everything cut so far is undone before its status is returned. With
                // hardShells this branch is skipped, so a shell goes down with its inputs.
                Fw::Status st = Fw::eOk;
                withRole<FwRelaxableDependent>(d, [&](FwRelaxableDependent* s) { st = s->relaxDependency(id); });
                if (st != Fw::eOk) {
                    restore();
                    return st;
                }
                cuts.push_back({{d, id, {}}, false, true});
            }
        }
    }

    // Sketches inside the affected arrays' sub-models let go of the same ids.
    for (int i = 0; i < affected.length(); ++i) {
        NodeArray sub;
        const bool array =
            withRole<FwFeatureArrayRole>(affected[i].id(), [&](FwFeatureArrayRole* a) { a->subModelNodes(sub); });
        if (!array)
            continue;
        for (int k = 0; k < sub.length(); ++k)
            for (const SoftCut& c : cuts) {
                const TsDbObjectId id = c.cut.input;
                // No pair is recorded for an id that is already suppressed, so the last loop does
                // not unsuppress it.
                if (flagged(id, TsFwDepNode::kSuppressed))
                    continue;
                withRole<FwAuxiliaryDepIdUser>(sub[k].id(), [&](FwAuxiliaryDepIdUser* s) {
                    std::vector<TsDbObjectId> features;
                    s->suppressAuxiliaryDepid(id, features);
                    subSketchIds.emplace_back(sub[k].id(), id);
                });
            }
    }

    // With nothing cut or suppressed, a second walk would find the same nodes, so affected stays
    // as it came in and both lists stay empty.
    if (!cuts.empty() || !subSketchIds.empty()) {
        NodeArray now;
        const int st =
            findAffectedNodes(nodes, &now, &TsMeDGraph::rFIFOSelectNode, &TsFwDepMgr::bExcludeDeletingFeatureEdges);
        if (st != TsMe::eOk) {
            restore();
            for (const Pair& p : subSketchIds)
                withRole<FwAuxiliaryDepIdUser>(p.first,
                                               [&](FwAuxiliaryDepIdUser* s) { s->unsuppressAuxiliaryDepid(p.second); });
            return static_cast<Fw::Status>(st);
        }
        affected = now;
        // Say D is deleted and S depends on it softly: affected was {D, S} and is now {D}, which
        // gives the pair (S, D). A dependent still in the set is lost for another reason, so
        // cutting its link would gain nothing.
        for (const SoftCut& c : cuts)
            if (!affected.contains(c.cut.node) && affected.contains(c.cut.input)) {
                dependents.append(c.cut.node);
                dependencies.append(c.cut.input);
            }
        const Fw::Status reset = restore();
        if (reset != Fw::eOk)
            return reset;
    }

    // The sketches of sub-models do not appear in the lists the caller receives. An id that some
    // dependent has to give up is therefore removed from them here, together with the geometry it
    // constrained, and any other id is just unsuppressed.
    for (const Pair& p : subSketchIds)
        withRole<FwAuxiliaryDepIdUser>(p.first, [&](FwAuxiliaryDepIdUser* s) {
            s->unsuppressAuxiliaryDepid(p.second);
            if (!dependencies.contains(p.second))
                return;
            std::vector<TsDbObjectId> features, geometry;
            s->removeAuxiliaryDependency(p.second, features, geometry);
            for (const TsDbObjectId& g : geometry)
                s->deleteConstrainedGeometry(g);
        });
    return Fw::eOk;
}

// a set to 1 treats shells as hard, and b set to 1 asks for the minimum set. Soft dependencies are
// not dropped, since suppressed nodes remain in the model. If the search fails, affected is empty
// and nothing is announced.
void TsFwDepMgr::findSuppressAffectedNodes(const NodeArray& nodes, NodeArray& affected, int a, int b)
{
    findDeleteAffectedNodes(nodes, affected, a == 1, b == 1, false, true, false);
    announceAboutToChange(database(), affected);
}

// Walks forward from the given nodes and collects those that were excluded through another node in
// the same way. Their exclusion flags are cleared for the search, arrays of the candidates are
// added, and the flags are put back before anything is announced. The caller gets ids; the
// unsuppression itself is not done here.
void TsFwDepMgr::findUnsuppressAffectedNodes(const NodeArray& nodes, NodeArray& affected, NodeArray& failing, int,
                                             int withToolBodies)
{
    affected.removeAll();
    if (nodes.isEmpty())
        return;
    const std::vector<TsDbObjectId> parts = partsOf(nodes, false);
    const TsFwDepNode* firstNode = peekDepNode(nodes[0].id());
    // The first node decides the kind of exclusion for the whole call. If it has none, kind is 0,
    // carries is always false, and no node beyond the given ones is collected.
    const std::uint32_t kind = firstNode != nullptr ? firstNode->exclusionFlags(0) : 0;
    NodeArray work = nodes;
    bool toolBodies = false;
    for (const TsDbObjectId& p : parts)
        if ((toolBodies = usedAsToolBody(DbRef__TsFwPart(p)) == 1))
            break;

    // Reads work at the time of the call, so bridges and arrays added to it later widen the next
    // walk.
    const auto closure = [&](NodeArray& reached) {
        reached.removeAll();
        findAffectedNodes(work, &reached, &TsMeDGraph::rFIFOSelectNode, &TsFwDepMgr::bExcludeFeatureOrderingEdges);
    };
    NodeArray reached;
    closure(reached);
    if (toolBodies) {
        // The parts' bridge nodes carry the unsuppression on to the parts that
        // use them as tool bodies.
        NodeArray bridges;
        // Repeats until no new bridge turns up. If Q combines P and R combines Q, the first round
        // adds the bridge of P and reaches Q, the second adds that of Q and reaches R, and the
        // third adds nothing. It ends because a bridge already listed is not added again.
        for (bool grew = true; grew;) {
            grew = false;
            for (const TsDbObjectId& p : partsOf(reached, false)) {
                if (usedAsToolBody(DbRef__TsFwPart(p)) != 1)
                    continue;
                const TsDbObjectId b = bridgeOf(p);
                if (b.isNull() || reached.contains(b) || bridges.contains(b))
                    continue;
                bridges.append(b);
                work.append(b);
                grew = true;
            }
            if (grew)
                closure(reached);
        }
        // The bridges served to carry the walk across parts. They are taken out again so that they
        // are neither unsuppressed nor handed to a trial.
        for (int i = 0; i < bridges.length(); ++i) {
            work.removeAt(work.find(bridges[i].id()));
            reached.removeAt(reached.find(bridges[i].id()));
        }
    }

    // The exclusion bits of every node to unsuppress are cleared for the trial
    // and put back at the end.
    NodeArray remembered;
    std::vector<std::int32_t> saved;
    // Both bits are required. A node excluded in its own right lacks kExcludedThroughOther and
    // stays excluded when its input comes back.
    const auto carries = [&](const TsDbObjectId& id) {
        const TsFwDepNode* n = peekDepNode(id);
        return n != nullptr && kind != 0 && n->isFlagBitOn(kind) && n->isFlagBitOn(TsFwDepNode::kExcludedThroughOther);
    };
    const auto remember = [&](const TsDbObjectId& id) {
        // A second call for the same node would save flags that are already cleared, and the
        // original ones could not be put back.
        if (remembered.contains(id))
            return;
        NodeArray one;
        one.append(id);
        TsFwDepNode::clearExclusionFlags(one, saved);
        remembered.append(id);
    };
    NodeArray collected;
    // The given nodes are taken whatever their flags are. The tests are finished before the first
    // flag is cleared, because carries reads the very bits that remember clears.
    for (int i = 0; i < reached.length(); ++i)
        if (work.contains(reached[i].id()) || carries(reached[i].id()))
            collected.append(reached[i].id());
    for (int i = 0; i < collected.length(); ++i)
        remember(collected[i].id());

    NodeArray candidates;
    const auto pickCandidates = [&](bool recompute) {
        candidates.removeAll();
        failing.removeAll();
        // With tool bodies a trial update decides: whatever would fail after unsuppression is left
        // out of the candidates and stays in failing for the caller. recompute plays no part here,
        // as the arrays added are already in work and collected.
        if (toolBodies && withToolBodies) {
            findUnsuppressFailedNodes(work, failing);
            for (int i = 0; i < collected.length(); ++i)
                if (!failing.contains(collected[i].id()))
                    candidates.append(collected[i].id());
            return;
        }
        if (recompute) {
            closure(reached);
            // The arrays added to work may reach further nodes. These are tested while their flags
            // are still set, then collected and cleared like the first ones.
            for (int i = 0; i < reached.length(); ++i)
                if (!remembered.contains(reached[i].id()) && carries(reached[i].id())) {
                    collected.append(reached[i].id());
                    remember(reached[i].id());
                }
        }
        for (int i = 0; i < collected.length(); ++i)
            if (inParts(parts, collected[i].id()))
                candidates.append(collected[i].id());
    };
    pickCandidates(false);
    // Arrays of unsuppressed base features come back with them.
    const bool grown = addArrays(candidates, work, [&](const TsDbObjectId& f) {
        // The flags must be tested before remember clears them. Recording the array here makes the
        // second pickCandidates see it as already unsuppressed.
        if (!carries(f))
            return false;
        collected.append(f);
        remember(f);
        return true;
    });
    if (grown)
        pickCandidates(true);

    // The flags go back before the announcement, so the reactors meet the model as it was before
    // the change.
    TsFwDepNode::restoreExclusionFlags(remembered, saved);
    announceAboutToChange(database(), remembered);
    // Nodes of other parts can get this far on the trial route, and they are kept only if the
    // combine excluded them. That flag is read after the restore, so the test sees its original
    // value.
    for (int i = 0; i < candidates.length(); ++i)
        if (inParts(parts, candidates[i].id()) || flagged(candidates[i].id(), TsFwDepNode::kCombineExcluded))
            affected.append(candidates[i].id());
}
