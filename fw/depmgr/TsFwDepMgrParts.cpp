// The parts of a drawing as the dependency manager knows them: its local
// parts, the order in which parts compute when they are tool bodies of
// others, the parts a node reaches, purging and old-drawing adjustments.
#include "depmgr/TsFwDepMgr.h"

#include "app/TsFwAppl.h"
#include "app/TsFwAssembliesApi.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "depmgr/TsFwPartGraph.h"
#include "depmgr/TsFwPartGraphNode.h"
#include "depmgr/src/FwDrawing.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbListChange.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <memory>
#include <vector>
#include <unordered_set>

namespace {

const TsFwVersion kLocalPartsRegistered(2, 0, 0, 31);
// postRestore compares the drawing's version with these two limits; a drawing below one of them
// does not resume the edit states concerned but goes to UpdateOnly.
const TsFwVersion kToolBodyEditResumable(2, 0, 0, 21);
const TsFwVersion kEditStatesResumable(2, 0, 0, 23);

const TsFwDepNode* peekDepNode(const TsDbObjectId& id) { return TsFwDepNode::cast(tsmePeekNode(id)); }

// The preference list of the running getOrderedParts, consumed by its
// tie-breaker (a plain function, hence process-wide).
DbRefTsMeValArray<TsFwPart>& preferenceList()
{
    // getOrderedParts overwrites this list when it starts and preferredPartFirst takes entries out
    // of it, so two orderings must not run at the same time.
    static DbRefTsMeValArray<TsFwPart> list;
    return list;
}

const TsDbObjectId& partOfGraphNode(const TsDbObjectId& node)
{
    // The function returns a reference, so the null answer needs an object that outlives the call.
    static const TsDbObjectId none;
    const auto* n = TsFwPartGraphNode::cast(tsmePeekNode(node));
    return n != nullptr ? n->part().id() : none;
}

// Of the parts ready together, the one preferred first; the first ready
// one when none is still preferred.
std::size_t preferredPartFirst(std::span<const TsDbObjectId> ready)
{
    DbRefTsMeValArray<TsFwPart>& prefs = preferenceList();
    std::size_t pick = 0;
    int best = -1;
    for (std::size_t i = 0; i < ready.size(); ++i) {
        // With preferences P3, P1 and ready parts P1, P2, P3, P1 is found at 1 and P3 at 0, so
        // index 2 is picked. P3 then leaves the list, and the next call prefers P1.
        const int at = prefs.find(partOfGraphNode(ready[i]));
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            pick = i;
        }
    }
    if (best >= 0)
        prefs.removeAt(best);
    return pick;
}

// A transient graph of parts; its nodes live in the drawing until the graph
// goes, which erases them.
struct PartGraph {
    explicit PartGraph(TsDbDatabase* db) : db(db) {}
    TsDbObjectId nodeOf(const TsDbObjectId& part) const
    {
        // Gives a null id when the part has no node in the graph, which getOrderedParts uses to
        // tell missing parts.
        for (int i = 0; i < graph->getGraphNodes().length(); ++i)
            if (partOfGraphNode(graph->getGraphNodes()[i].id()) == part)
                return graph->getGraphNodes()[i].id();
        return TsDbObjectId();
    }
    TsDbObjectId add(const TsDbObjectId& part)
    {
        auto* node = new TsFwPartGraphNode(DbRef__TsFwPart(part));
        TsDbObjectId id;
        // Until the database accepts the node it belongs to this function, hence the delete on
        // failure. Once added it is only closed, and the null id tells the caller that nothing was
        // added.
        if (db == nullptr || db->addTsDbObject(id, node) != Tsrn::eOk) {
            delete node;
            return TsDbObjectId();
        }
        node->close();
        graph->addGraphNode(DbRef<TsMeDGrNode>(id));
        return id;
    }
    TsDbDatabase* db;
    std::unique_ptr<TsFwPartGraph> graph = std::make_unique<TsFwPartGraph>();
};

// The part is mutable: the working drawing may change it (a part of an
// external reference may not).
bool mutablePart(const TsDbObjectId& part, const TsDbDatabase* home)
{
    return !part.isNull() && part.database() == home;
}

} // namespace

// Answers a part only if it is in the manager's own database and can be read as a part; each other
// case, such as a node of a referenced drawing's part, gives a null id.
TsDbObjectId TsFwDepMgr::nodePart(const TsDbObjectId& node) const
{
    const TsFwDepNode* n = peekDepNode(node);
    if (n == nullptr)
        return {};
    const DbRef__TsFwPart part = n->part();
    if (part.isNull(1) || part.id().database() != database() || TsFwPart::cast(tsmePeekObject(part.id())) == nullptr)
        return {};
    return part.id();
}

void TsFwDepMgr::getLocalParts(PartArray& out)
{
    if (mLocalPartsVerified == 0) {
        // Parts read from a file announce themselves through their nodes: every
        // part that owns a node of the graph is local.
        const TsMeDGrNodeTsMeDbRefSet& nodes = getGraphNodes();
        for (int i = 0; i < nodes.length(); ++i) {
            const TsDbObjectId part = nodePart(nodes[i].id());
            // Many nodes share one part, so the list is tested before each append.
            if (!part.isNull() && !mLocalParts.contains(part))
                appendLocalPart(part);
        }
        // From here on the list counts as complete: later calls skip the scan, and findLocalPart
        // stops after the list instead of walking the nodes.
        mLocalPartsVerified = 1;
    }
    // An erased part is not listed (an undo of the erase brings it back).
    out.removeAll();
    for (int i = 0; i < mLocalParts.length(); ++i)
        if (!mLocalParts[i].isErased())
            out.append(mLocalParts[i]);
}

// Being const, this cannot complete the list as getLocalParts does. It tries the listed parts
// first and, while the list is unverified, goes on to the parts found through the graph nodes
// without registering them.
TsDbObjectId TsFwDepMgr::findLocalPart(const std::function<bool(const TsDbObjectId&)>& test) const
{
    for (int i = 0; i < mLocalParts.length(); ++i)
        if (!mLocalParts[i].isErased() && test(mLocalParts[i].id()))
            return mLocalParts[i].id();
    if (mLocalPartsVerified != 0)
        return {};
    std::unordered_set<TsDbObjectId> seen;
    const TsMeDGrNodeTsMeDbRefSet& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId part = nodePart(nodes[i].id());
        // The set keeps test from running again for each further node of the same part. Listed
        // parts are skipped since the loop above has dealt with them, erased ones included.
        if (!part.isNull() && !mLocalParts.contains(part) && seen.insert(part).second && test(part))
            return part;
    }
    return {};
}

void TsFwDepMgr::getLocalUnconsumedParts(PartArray& out)
{
    auto* assemblies = dynamic_cast<TsFwAssembliesApi*>(TsFwAppl::assembliesApi());
    if (assemblies == nullptr)
        return;
    // getLocalParts empties the array it fills, so a separate one is used and the caller's entries
    // in out survive. Without the assemblies interface out stays untouched.
    PartArray local;
    getLocalParts(local);
    for (int i = 0; i < local.length(); ++i)
        if (assemblies->partConsumption(local[i].id(), database(), 0) > 0)
            out.append(local[i]);
}

void TsFwDepMgr::getAllParts(PartArray& out, int unconsumedOnly, int modelSpaceOnly)
{
    PartArray parts;
    if (unconsumedOnly != 0)
        getLocalUnconsumedParts(parts);
    else
        getLocalParts(parts);
    for (int i = 0; i < parts.length(); ++i) {
        if (modelSpaceOnly != 0) {
            const TsDbObject* p = tsmePeekObject(parts[i].id());
            // A part owned by another block than model space is left out, as is each part when the
            // manager has no database.
            if (p == nullptr || database() == nullptr || p->ownerId() != database()->modelSpaceId())
                continue;
        }
        out.append(parts[i]);
    }
}

void TsFwDepMgr::addLocalPart(const DbRef__TsFwPart& part)
{
    if (part.isNull() || mLocalParts.contains(part.id()))
        return;
    appendLocalPart(part.id());
}

void TsFwDepMgr::appendLocalPart(const TsDbObjectId& part)
{
    assertWriteEnabled(false);
    // What is recorded is the inverse step: undoing an append removes the member. It is recorded
    // before the append because the current length is the index the part is about to take, for
    // example 3 in a list of three.
    recordListChange({TsDbListChange::kRemove, kLocalPartList, std::size_t(mLocalParts.length()), part, {}}, true);
    mLocalParts.append(part);
}

void TsFwDepMgr::removeLocalPartAt(int at)
{
    assertWriteEnabled(false);
    // The inverse of a removal is an insert at the same place. The member is read here, before
    // removeAt drops it, and at must be a valid index of the list.
    recordListChange({TsDbListChange::kInsert, kLocalPartList, std::size_t(at), mLocalParts[at].id(), {}}, true);
    mLocalParts.removeAt(at);
}

// Replays a recorded step on the local parts and leaves steps for other lists to the base class.
// It changes mLocalParts directly, without recording a further change as appendLocalPart and
// removeLocalPartAt do.
void TsFwDepMgr::applyListChange(const TsDbListChange& change)
{
    if (change.list != kLocalPartList) {
        TsMeDGraph::applyListChange(change);
        return;
    }
    // The part is looked up by id, since its index may have moved since the recording. Removing a
    // part that is absent or inserting one that is present does nothing.
    const int at = mLocalParts.find(change.member);
    if (change.kind == TsDbListChange::kRemove) {
        if (at >= 0)
            mLocalParts.removeAt(at);
    } else if (at < 0) {
        // The index is capped at the end of the list: a recorded index of 5 in a list of three
        // inserts at 3.
        mLocalParts.insertAt(static_cast<int>(std::min<std::size_t>(change.index, std::size_t(mLocalParts.length()))),
                             DbRef__TsFwPart(change.member));
    }
}

void TsFwDepMgr::registerLocalPart(TsDbDatabase* db, const TsDbObjectId& part, const TsDbObjectId& replaced)
{
    TsMeWriteAccess access(FwDrawing::depMgr(db));
    auto* mgr = TsFwDepMgr::cast(access.object());
    if (mgr == nullptr)
        return;
    // The replaced part leaves before the new one joins, and the new one goes to the end of the
    // list, not to the old one's place. A part already listed is not added again.
    if (!replaced.isNull())
        mgr->removeLocalPart(DbRef__TsFwPart(replaced));
    mgr->addLocalPart(DbRef__TsFwPart(part));
}

void TsFwDepMgr::removeLocalPart(const DbRef__TsFwPart& part)
{
    const int at = mLocalParts.find(part.id());
    if (at < 0)
        return;
    removeLocalPartAt(at);
}

// Walks from the node to the parts of its successors, then from every feature of those parts
// onwards, adding each part it reaches to the array.
void TsFwDepMgr::getPartsModified(const DbRef__TsFwDepNode& node, TsMeDGrEdgeFilter filter, PartArray& parts)
{
    const TsMeDGrNode* n = node.isNull() ? nullptr : tsmePeekNode(node.id());
    if (n == nullptr)
        return;
    TsMeDGrNodeTsMeDbRefArray succs;
    n->getSuccessors(filter, succs);
    for (int i = 0; i < succs.length(); ++i) {
        const TsFwDepNode* s = peekDepNode(succs[i].id());
        const DbRef__TsFwPart part = s != nullptr ? s->part() : DbRef__TsFwPart();
        // The result doubles as the record of visited parts. Since a part is added before its
        // features are followed, a cycle ends here; parts the caller put in beforehand are neither
        // added nor followed.
        if (part.isNull() || parts.contains(part.id()))
            continue;
        parts.append(part);
        // The part carries the change on from each of its features.
        TsFwFeatureTsMeDbRefArray features;
        {
            // The inner block closes the part before the recursion opens others; only the copied
            // feature list is needed from then on.
            DbRef__TsFwPart p(part.id(), TsDb::kForRead);
            if (p.isOpen())
                features = p->getAllFeatures();
        }
        for (int f = 0; f < features.length(); ++f)
            getPartsModified(DbRef__TsFwDepNode(features[f].id()), filter, parts);
    }
}

Fw::Status TsFwDepMgr::getPartsModified(const DbRef__TsFwPart& body, TsMeDGrEdgeFilter filter, PartArray& parts) const
{
    // The bridge of a part of this drawing is the part's own representative.
    DbRef__TsFwPart p(body.id(), TsDb::kForRead);
    const TsDbObjectId bridge = p.isOpen() ? p->bridge().id() : TsDbObjectId();
    // The part is released before the walk, which opens parts itself. A part that cannot be opened
    // or has no bridge adds nothing and still gives eOk.
    p.release();
    if (!bridge.isNull())
        getPartsModified(DbRef__TsFwDepNode(bridge), filter, parts);
    return Fw::eOk;
}

// Builds a transient graph with a node for each local part, ties every combining part to its tool
// parts, and sorts it so that tools come before the parts that use them. It takes mLocalParts as
// it stands, without the completing scan of getLocalParts.
Fw::Status TsFwDepMgr::getOrderedParts(const PartArray& preferred, DbRefTsMeValSet<TsFwPart>& out) const
{
    preferenceList() = preferred;
    PartGraph parts(database());
    for (int i = 0; i < mLocalParts.length(); ++i)
        parts.add(mLocalParts[i].id());
    // A combine feature ties its part to the part whose body it combines:
    // that tool part's bridge feeds it through a parametric-boolean edge.
    for (int i = 0; i < getGraphNodes().length(); ++i) {
        const TsFwDepNode* n = peekDepNode(getGraphNodes()[i].id());
        if (n == nullptr)
            continue;
        TsMeDGrNodeTsMeDbRefArray tools;
        n->getPredecessors(&bParametricBooleanOrderingEdges, tools);
        for (int t = 0; t < tools.length(); ++t) {
            const TsFwDepNode* tool = peekDepNode(tools[t].id());
            const TsDbObjectId b = n->part().id();
            const TsDbObjectId tPart = tool != nullptr ? tool->part().id() : TsDbObjectId();
            // The combining part must already have a node; if it has none, or the tool's part is
            // unknown, no order can be given and the call fails.
            const TsDbObjectId bNode = parts.nodeOf(b);
            if (bNode.isNull() || tPart.isNull())
                return Fw::eGenericError;
            TsDbObjectId tNode = parts.nodeOf(tPart);
            if (tNode.isNull()) {
                // A tool part of this drawing should have had a node from the first loop, so its
                // absence is an error. One from a referenced drawing is not in mLocalParts and
                // gets its node now.
                if (mutablePart(tPart, database()))
                    return Fw::eGenericError;
                tNode = parts.add(tPart);
            }
            int st = TsMe::eFail;
            {
                TsMeWriteAccess access(bNode);
                // The tool becomes a predecessor of the combining part. The block ends the write
                // access before the node is peeked at below.
                if (auto* bn = TsMeDGrNode::cast(access.object()))
                    st = bn->connectNode(DbRef<TsMeDGrNode>(tNode));
            }
            // The same pair tied twice is one dependency.
            if (st != TsMe::eOk && !tsmePeekNode(bNode)->hasPredecessor(tNode))
                return Fw::eGenericError;
        }
    }
    TsMeDGrNodeTsMeDbRefArray order;
    // If B combines T1 and T2, both are ready at once and B follows them; with T2 preferred the
    // order is T2, T1, B. Edge nodes are excluded because they stand for no part.
    if (parts.graph->findAffectedNodes(&order, &preferredPartFirst, &TsMeDGraph::bExcludeEdgeNodes) != TsMe::eOk)
        return Fw::eGenericError;
    for (int i = 0; i < order.length(); ++i)
        out.add(partOfGraphNode(order[i].id()));
    return Fw::eOk;
}

void TsFwDepMgr::purge()
{
    if (mState == nullptr || mState->purgeAllowed() == 0)
        return;
    backup();
    // Erasing one node can leave another without users, so passes repeat until one erases nothing.
    // The node set is copied for each pass, as erasing may change the graph's own.
    for (bool erased = true; erased;) {
        erased = false;
        const TsMeDGrNodeTsMeDbRefSet nodes = getGraphNodes();
        for (int i = 0; i < nodes.length(); ++i) {
            const TsDbObjectId id = nodes[i].id();
            const TsFwDepNode* n = peekDepNode(id);
            if (n == nullptr || id.isErased() || n->isPurgable() == 0)
                continue;
            TsMeWriteAccess access(id);
            // Only a successful erase asks for another pass; a node that refuses would otherwise
            // keep the loop going for ever.
            if (access.object() != nullptr && access.object()->erase() == Tsrn::eOk)
                erased = true;
        }
    }
}

Fw::Status TsFwDepMgr::syncDepMgr(const DbRef__TsFwDepMgr& other, TsMeDGrNodeTsMeDbRefArray a,
                                  TsMeDGrNodeTsMeDbRefArray b)
{
    const TsFwDepMgr* from = TsFwDepMgr::cast(tsmePeekObject(other.id()));
    if (from == nullptr)
        return Fw::eOk;
    // The arrays are paired by index, and surplus entries of the longer one are ignored: b[i]
    // becomes changed here when a[i] is changed in the other manager.
    for (int i = 0; i < a.length() && i < b.length(); ++i) {
        if (from->changedNodes().contains(a[i].id())) {
            backup();
            mChanged.append(b[i].id());
        }
    }
    return Fw::eOk;
}

void TsFwDepMgr::postRestore()
{
    const TsFwVersion version = FwDrawing::version(database());
    const auto toUpdateOnly = [this]() {
        auto* state = new TsFwDepMgrStateUpdateOnly(DbRef__TsFwDepMgr(objectId()));
        // After a successful change the state belongs to the manager's chain; a refused one is
        // still owned here and is deleted.
        if (changeState(state) != Fw::eOk)
            delete state;
    };
    if (version < kToolBodyEditResumable && hasToolBodyEditedDecorator() != 0)
        toUpdateOnly();
    if (version < kEditStatesResumable) {
        const ModelState state = modelState();
        if (hasToolBodyEditedDecorator() != 0 || state == FwModelState::SketchEdited ||
            state == FwModelState::SurfCutEdited || state == FwModelState::ShellEdited)
            toUpdateOnly();
    }
}

void TsFwDepMgr::getConnectedComponent(const DbRef__TsFwPart& part, PartArray& out) const
{
    out.removeAll();
    out.append(part);
    // Each parametric-boolean ordering edge ties the part of the node that
    // combines (target) to the part of its predecessor (tool).
    struct Tie {
        TsDbObjectId target, tool;
    };
    std::vector<Tie> ties;
    auto partOf = [](const TsDbObjectId& node) {
        const auto* n = dynamic_cast<const TsFwDepNode*>(tsmePeekObject(node));
        return n != nullptr ? n->part().id() : TsDbObjectId();
    };
    TsMeDGrNodeTsMeDbRefArray nodes;
    getGraphNodes(nodes);
    for (int k = 0; k < nodes.length(); ++k) {
        const DbRef<TsMeDGrNode>& ref = nodes[k];
        const TsMeDGrNode* n = tsmePeekNode(ref.id());
        if (n == nullptr)
            continue;
        // A connection without an edge node has no kind to test, so it gives no tie.
        for (const TsMeDGrConnection& c : n->predecessorConnections())
            if (!c.edge.isNull() && bParametricBooleanOrderingEdges(DbRef<TsMeDGrEdgeNode>(c.edge)) != 0)
                ties.push_back({partOf(ref.id()), partOf(c.node)});
    }
    // Starting from A with ties C-B and B-A, the first pass skips C-B, as neither part is known
    // yet, and adds B; the second adds C; the third adds nothing and ends the loop.
    for (bool added = true; added;) {
        added = false;
        for (std::size_t i = 0; i < ties.size();) {
            const bool hasTarget = out.contains(ties[i].target), hasTool = out.contains(ties[i].tool);
            // With both parts known the tie brings nothing new, with neither it may count in a
            // later pass, and a null part can never be added.
            if (hasTarget == hasTool || ties[i].target.isNull() || ties[i].tool.isNull()) {
                ++i;
                continue;
            }
            out.append(DbRef__TsFwPart(hasTarget ? ties[i].tool : ties[i].target));
            // The next tie moves into this place, so i is not advanced.
            ties.erase(ties.begin() + static_cast<std::ptrdiff_t>(i));
            added = true;
        }
    }
}
