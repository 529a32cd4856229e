/*
 * Keeps one foreign body tied into this drawing's dependency graph as that body unloads, reloads,
 * is inserted or is swapped for another. A node's record in its manager is made through
 * externalizePart and dropped through localizePart, so filing, restoring and erasing a bridge each
 * pass through the manager. Dependents hang on ordering edge objects, and moving one to another
 * bridge means replacing its edge. Suppression flags carry the state of the body to the
 * dependents: a refresh either queues the node for an update or lifts the flags directly.
 */
#include "TsFwBridgeNode.h"

#include "TsFwDepEdgeParametricBooleanOrdering.h"
#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateXrefPartsOutOfDate.h"
#include "TsFwDepNodeDbContext.h"

#include "app/TsFwEditorReactor.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <cstdio>

FW_DEFINE_DATABASE(TsFwBridgeNode, TsFwDepNode, "FWBRIDGERNODE");

namespace {

// Runs fn on the manager held open for write, and skips it when the id does not open as a manager.
// A caller that reads a result out of fn must therefore set its default beforehand, as refreshXref
// does with `waiting`.
template <class Fn>
void withManager(const TsDbObjectId& id, Fn fn)
{
    TsMeWriteAccess access(id);
    if (auto* mgr = TsFwDepMgr::cast(access.object()))
        fn(mgr);
}

// The successors of the node along parametric-boolean ordering edges.
TsMeDGrNodeTsMeDbRefArray booleanUsers(const TsMeDGrNode* node)
{
    // The list is a snapshot of ids, so callers can rewire the edges while they walk it. A null
    // node gives an empty list.
    TsMeDGrNodeTsMeDbRefArray users;
    if (node != nullptr)
        node->getSuccessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, users);
    return users;
}

// Moves `user` from `from` to `to` through a new parametric-boolean ordering
// edge of the database.
void reconnect(TsDbDatabase* db, const TsDbObjectId& user, const TsDbObjectId& from, const TsDbObjectId& to)
{
    // The old edge is looked up through `from`, so its id must be taken before the disconnect
    // removes that link. The inner scope closes the user before the edge is opened and erased.
    TsDbObjectId oldEdge;
    {
        TsMeWriteAccess access(user);
        auto* n = TsMeDGrNode::cast(access.object());
        if (n == nullptr)
            return;
        oldEdge = n->getEdgeNode(from).id();
        n->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(from));
    }
    if (!oldEdge.isNull()) {
        TsMeWriteAccess access(oldEdge);
        if (access.object() != nullptr)
            access.object()->erase();
    }
    // Until addToDatabase succeeds the edge belongs to this function, which deletes it on failure.
    // Afterwards the database owns it, so it is closed and referred to by id only.
    auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
    TsDbObjectId edgeId;
    TsFwDepNodeDbContext ctx(db, nullptr, 1);
    if (edge->addToDatabase(ctx, edgeId) != Tsrn::eOk) {
        delete edge;
        return;
    }
    edge->close();
    TsMeWriteAccess access(user);
    if (auto* n = TsMeDGrNode::cast(access.object()))
        n->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(to));
}

} // namespace

TsFwBridgeNode::TsFwBridgeNode() = default;
TsFwBridgeNode::TsFwBridgeNode(const DbRef__TsFwPart& body) : mBody(body) {}
TsFwBridgeNode::~TsFwBridgeNode() = default;

int TsFwBridgeNode::copyFields(TsFwBridgeNode* from)
{
    const int st = TsFwDepNode::copyFields(from);
    mBody = from->mBody;
    return st;
}

// The open here is only a test: the caller receives the plain reference, and the read access ends
// on return.
DbRef__TsFwPart TsFwBridgeNode::part() const
{
    DbRef__TsFwPart p(mBody.id(), TsDb::kForRead);
    return p.isOpen() ? mBody : DbRef__TsFwPart();
}

bool TsFwBridgeNode::xrefUnloaded() const { return mBody.isUnloaded(); }

TsDbDatabase* TsFwBridgeNode::xrefDatabase() const
{
    const DbRef__TsFwPart p = part();
    return p.isNull() ? nullptr : p.id().database();
}

// Only parametric-boolean ordering edges count as use; a successor linked in another way does not
// keep the node.
int TsFwBridgeNode::isPurgable() const { return booleanUsers(this).isEmpty() ? 1 : 0; }

// No geometry is built here. The status alone tells the update whether the body can be used.
Fw::Status TsFwBridgeNode::compute(const TsFwComputeContext&)
{
    return isSuppressed() ? Fw::eSoftFailure : Fw::eOk;
}

// Returns 0 when there is nothing to react to: the body is unloaded and the node is already
// suppressed and excluded from compute, or it is loaded but does not open as a part. Otherwise the
// node is queued and 1 is returned.
int TsFwBridgeNode::refreshXref(int)
{
    if (xrefUnloaded()) {
        if (isSuppressed() && computeExcluded())
            return 0;
    } else {
        if (part().isNull())
            return 0;
        // Direct users lose their suppression here unless the user excluded them. With three
        // suppressed users, one of them excluded by the user, two are cleared.
        if (isSuppressed() && !combineExcluded()) {
            const TsMeDGrNodeTsMeDbRefArray users = booleanUsers(this);
            for (int i = 0; i < users.length(); ++i) {
                TsMeWriteAccess access(users[i].id());
                auto* n = TsFwDepNode::cast(access.object());
                if (n != nullptr && n->isSuppressed() && !n->userExcluded())
                    n->clearExclusionFlags(kSuppressed, 1);
            }
        }
    }
    // Stays true when the manager already carries the decorator or takes the new one; only a
    // refused state change makes it false. A refused state is still owned here and is deleted.
    bool waiting = true;
    withManager(depMgrId(), [&](TsFwDepMgr* mgr) {
        if (mgr->hasXrefPartsOutOfDateDecorator() != 0)
            return;
        auto* state = new TsFwDepMgrStateXrefPartsOutOfDate(DbRef__TsFwDepMgr(mgr->objectId()));
        if (mgr->changeState(state) != Fw::eOk) {
            delete state;
            waiting = false;
        }
    });
    // A model that waits for an update takes no out-of-date decorator: a
    // reloaded bridge then releases what it suppressed at once, rather than
    // leaving its users suppressed with the body back.
    if (!waiting && !xrefUnloaded()) {
        // The bridge's own flags go first, since a dependent stays suppressed while one of its
        // inputs is excluded.
        clearExclusionFlags(exclusionFlags(1), 0);
        if (const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgrId())))
            releaseDependents(mgr, objectId());
    }
    queueForUpdate();
    return 1;
}

void TsFwBridgeNode::releaseDependents(const TsFwDepMgr* mgr, const TsDbObjectId& bridge)
{
    // The whole affected set is collected before a flag changes. Each node is first looked at
    // without opening it, and only those that are suppressed, and not by the user, are opened for
    // write.
    TsMeDGrNodeTsMeDbRefArray from, reached;
    from.append(bridge);
    mgr->findAffectedNodes(from, &reached, &TsMeDGraph::rFIFOSelectNode, nullptr);
    for (int i = 0; i < reached.length(); ++i) {
        const auto* n = TsFwDepNode::cast(tsmePeekNode(reached[i].id()));
        if (n == nullptr || reached[i].id() == bridge || !n->isSuppressed() || n->userExcluded())
            continue;
        TsMeWriteAccess access(reached[i].id());
        if (auto* w = TsFwDepNode::cast(access.object()))
            w->clearExclusionFlags(kSuppressed, 1);
    }
}

void TsFwBridgeNode::acceptConnections()
{
    const DbRef__TsFwPart p = part();
    if (p.isNull() || p.id().database() != database())
        return;
    // The part's present bridge is read in a scope of its own, so the part is closed again before
    // its dependents are rewired.
    TsDbObjectId partBridge;
    {
        DbRef__TsFwPart open(p.id(), TsDb::kForRead);
        if (open.isOpen())
            partBridge = open->bridge().id();
    }
    const TsMeDGrNodeTsMeDbRefArray users = booleanUsers(tsmePeekNode(partBridge));
    for (int i = 0; i < users.length(); ++i)
        reconnect(database(), users[i].id(), partBridge, objectId());
}

// Runs at the end of the command, so it takes an id and checks everything again: by then the node
// may be erased, or its body may be null or lie in another database. Without a bridge on the part
// the node stays as it is, dependents included.
void TsFwBridgeNode::localizeAfterInsert(const TsDbObjectId& nodeId)
{
    const auto* node = TsFwBridgeNode::cast(tsmePeekNode(nodeId));
    if (node == nullptr || nodeId.isErased() || node->mBody.isNull() || node->mBody.id().database() != nodeId.database())
        return;
    TsDbObjectId partBridge;
    {
        DbRef__TsFwPart p(node->mBody.id(), TsDb::kForRead);
        if (!p.isOpen())
            return;
        partBridge = p->bridge().id();
    }
    if (partBridge.isNull())
        return;
    const TsMeDGrNodeTsMeDbRefArray users = booleanUsers(node);
    for (int i = 0; i < users.length(); ++i)
        reconnect(nodeId.database(), users[i].id(), nodeId, partBridge);
    // The node goes only after its dependents have moved, so that none is left hanging on an
    // erased predecessor.
    TsMeWriteAccess access(nodeId);
    if (access.object() != nullptr)
        access.object()->erase();
}

// A link is kept when its target is a live dependency node of the same manager and database that
// also links back. With five links, two of them to erased nodes, three are kept and 2 is returned.
// The node is made writable only if something was dropped.
int TsFwBridgeNode::audit()
{
    std::vector<TsMeDGrConnection> kept;
    const std::vector<TsMeDGrConnection>& succs = successorConnections();
    for (const TsMeDGrConnection& c : succs) {
        TsDbObjectId target = c.node;
        // A link may lead to an edge object; the dependent is then that edge's first successor. An
        // edge with no successor leaves a null target, and the link is dropped.
        if (const auto* edge = TsMeDGrEdgeNode::cast(tsmePeekNode(c.node))) {
            TsMeDGrNodeTsMeDbRefArray next;
            edge->getSuccessors(nullptr, next);
            target = next.isEmpty() ? TsDbObjectId() : next[0].id();
        }
        const auto* dep = TsFwDepNode::cast(tsmePeekNode(target));
        if (dep == nullptr || target.isErased() || dep->depMgrId() != depMgrId() || target.database() != database())
            continue;
        // The way back may be recorded through this node or through the edge, so either one counts
        // as a match.
        bool linked = false;
        for (const TsMeDGrConnection& p : dep->predecessorConnections())
            linked = linked || p.node == objectId() || p.edge == c.node || p.node == c.node;
        if (linked)
            kept.push_back(c);
    }
    const int dropped = static_cast<int>(succs.size() - kept.size());
    if (dropped > 0) {
        assertWriteEnabled();
        setSuccessors(kept);
    }
    return dropped;
}

// Returns 1 when nothing was wrong, 0 when something was repaired. A node left without boolean
// users is erased and reported as one error, however many links it lost; if users remain, three
// dropped links count as three.
int TsFwBridgeNode::audit(TsMeAuditContext& context)
{
    const int dropped = audit();
    if (dropped == 0)
        return 1;
    if (isPurgable() != 0) {
        erase();
        context.errorsFound(1);
        context.errorsFixed(1);
    } else {
        context.errorsFound(dropped);
        context.errorsFixed(dropped);
    }
    return 0;
}

// An unloaded body is entered with the manager as well; only a reference that is null without
// being unloaded is passed over.
void TsFwBridgeNode::postRestore()
{
    if (mBody.isNull() && !mBody.isUnloaded())
        return;
    const DbRef__TsFwPart body = mBody;
    const DbRef__TsFwDepNode self(objectId());
    withManager(depMgrId(), [&](TsFwDepMgr* mgr) { mgr->externalizePart(body, self); });
}

void TsFwBridgeNode::printNodeSpecificData(std::string& out) const
{
    char line[128];
    // An unloaded body is shown by the handle of its anchor's home block, in decimal, and a loaded
    // one by its own handle in hex: the value 31 prints as U-31 or as 1f.
    if (xrefUnloaded()) {
        const TsDbObjectId block = mBody.xrefAnchor() != nullptr ? mBody.xrefAnchor()->homeBlock() : TsDbObjectId();
        if (block.isNull())
            std::snprintf(line, sizeof line, "\nBridge node to part\t: **UNK**\n");
        else
            std::snprintf(line, sizeof line, "\nBridge node to part\t: U-%ld\n", static_cast<long>(block.handle().value()));
    } else {
        // Parts carry no name of their own here: the body is shown by its handle.
        std::snprintf(line, sizeof line, "\nBridge node to part\t: %llx\n",
                      static_cast<unsigned long long>(mBody.id().handle().value()));
    }
    out += line;
    TsFwDepNode::printNodeSpecificData(out);
}

Tsrn::ErrorStatus TsFwBridgeNode::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Other filer kinds carry the base fields only. The kinds listed here and the order, base
    // before body, must match dwgInFields, or reading goes out of step.
    switch (filer->filerType()) {
    case TsDb::kFileFiler:
    case TsDb::kUndoFiler:
    case TsDb::kIdXlateFiler:
    case TsDb::kDeepCloneFiler:
    case TsDb::kWblockCloneFiler:
        return mBody.dwgOutFields(filer, 2);
    default:
        return filer->filerStatus();
    }
}

Tsrn::ErrorStatus TsFwBridgeNode::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDepNode::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind == TsDb::kIdXlateFiler) {
        // Translation can change which body the reference names, so the old id is kept for
        // comparison.
        const TsDbObjectId before = mBody.id();
        const Tsrn::ErrorStatus st = mBody.dwgInFields(filer, 2);
        if (st != Tsrn::eOk)
            return st;
        // During an xref insert the rewiring waits for the end of the command. The callback
        // captures the id and not `this`, as the object may be gone by then.
        if (TsFwEditorReactor::dcContext() == TsDb::kDcXrefInsert && !isErased()) {
            const TsDbObjectId self = objectId();
            processAtEndOfCommand([self]() { localizeAfterInsert(self); });
        } else if (before != mBody.id()) {
            // The manager forgets the old body before this node is entered for the new one.
            const DbRef__TsFwPart oldBody(before);
            const DbRef__TsFwPart body = mBody;
            const DbRef__TsFwDepNode node(objectId());
            withManager(depMgrId(), [&](TsFwDepMgr* mgr) {
                mgr->localizePart(oldBody);
                mgr->externalizePart(body, node);
            });
        }
        return Tsrn::eOk;
    }
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler || kind == TsDb::kDeepCloneFiler ||
        kind == TsDb::kWblockCloneFiler)
        return mBody.dwgInFields(filer, 2);
    return filer->filerStatus();
}

// The manager forgets the body only on a real erase. Undo, an aborting transaction and an unerase
// leave its records alone here.
Tsrn::ErrorStatus TsFwBridgeNode::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        const DbRef__TsFwPart body = mBody;
        withManager(depMgrId(), [&](TsFwDepMgr* mgr) { mgr->localizePart(body); });
    }
    return TsFwDepNode::subErase(erasing);
}
