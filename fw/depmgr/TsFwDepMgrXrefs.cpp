// The manager's side of parts of external references: the bridge map, the
// unload of what depends on a reference that went away, and the translation
// of parts from their base features.
#include "TsFwBridgeNode.h"
#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateTranslateParts.h"
#include "TsFwDepNodeDbContext.h"

#include "app/TsFwAppl.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"

#include <asm/TsAsmInternalApi.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

const TsFwBridgeNode* peekBridge(const TsDbObjectId& id) { return TsFwBridgeNode::cast(tsmePeekNode(id)); }

// The key a bridge node is kept under: its body's id, or its own while the
// body does not resolve.
TsDbObjectId keyOf(const TsDbObjectId& node)
{
    const TsFwBridgeNode* b = peekBridge(node);
    // A null key makes refreshXrefs drop the entry, and it cannot match the non-null body id that
    // bridge compares it with.
    if (b == nullptr)
        return TsDbObjectId();
    const TsDbObjectId body = b->body().id();
    return body.isNull() ? node : body;
}

} // namespace

// Looks for the bridge in three places in turn: on the part itself when it lives in this database,
// in mBridges, and last by making a new node if create is not zero. Every path returns eOk, a
// failed creation too, so callers must test out for null to learn whether a bridge was found.
Fw::Status TsFwDepMgr::bridge(const DbRef__TsFwPart& body, DbRef__TsFwDepNode& out, int create)
{
    const TsDbObjectId bodyId = body.id();
    // A local part that opens settles the answer, even if its bridge reference is null; the map is
    // then not consulted.
    if (!bodyId.isNull() && bodyId.database() == database()) {
        DbRef__TsFwPart p(bodyId, TsDb::kForRead);
        if (p.isOpen()) {
            out.setId(p->bridge().id());
            return Fw::eOk;
        }
    }
    if (bodyId.isNull())
        return Fw::eOk;
    // An entry counts only while its node still resolves to this body. If the body no longer
    // resolves, keyOf gives the node's own id, the comparison fails, and a creating call
    // overwrites the entry below.
    if (auto it = mBridges.find(bodyId); it != mBridges.end() && keyOf(it->second) == bodyId) {
        out.setId(it->second);
        return Fw::eOk;
    }
    if (create == 0)
        return Fw::eOk;
    // The reference is anchored before the node is built from it, because refreshXrefs finds the
    // bridges of an unloaded reference by the home block of their body's anchor.
    DbRef__TsFwPart anchored(bodyId);
    anchored.anchorIn(database());
    auto* node = new TsFwBridgeNode(anchored);
    // The node belongs to this function until the database accepts it, so it is deleted on
    // failure. After that it is closed, not deleted.
    if (node->addToDatabase(1, database(), 0) == nullptr) {
        delete node;
        return Fw::eOk;
    }
    const TsDbObjectId nodeId = node->objectId();
    node->close();
    mBridges[bodyId] = nodeId;
    out.setId(nodeId);
    return Fw::eOk;
}

// Works in two modes. With a node it just records that node as the bridge; without one it cuts the
// tool-body users off from the part's own bridge.
Fw::Status TsFwDepMgr::externalizePart(const DbRef__TsFwPart& body, const DbRef__TsFwDepNode& node)
{
    if (!node.isNull()) {
        // Follows the rule of keyOf: a node whose body is null is kept under its own id.
        const TsDbObjectId key = body.id().isNull() ? node.id() : body.id();
        mBridges[key] = node.id();
        return Fw::eOk;
    }
    if (usedAsToolBody(body) == 0)
        return Fw::eOk;
    TsDbObjectId partBridge;
    {
        // The inner scope lets go of the part before the users are opened for write.
        DbRef__TsFwPart p(body.id(), TsDb::kForRead);
        if (!p.isOpen())
            return Fw::eGenericError;
        partBridge = p->bridge().id();
    }
    const TsMeDGrNode* b = tsmePeekNode(partBridge);
    // The users are collected first, so disconnecting them does not alter the list being walked.
    TsMeDGrNodeTsMeDbRefArray users;
    if (b != nullptr)
        b->getSuccessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, users);
    for (int i = 0; i < users.length(); ++i) {
        TsMeWriteAccess access(users[i].id());
        if (auto* n = TsMeDGrNode::cast(access.object()))
            n->disconnectNode(DbRef<TsMeDGrNode>(partBridge));
    }
    return Fw::eOk;
}

// Erases the entry of the body, then sweeps the whole map for entries whose node is erased or is
// no longer a bridge. The bridge nodes themselves are left as they are.
Fw::Status TsFwDepMgr::localizePart(const DbRef__TsFwPart& body)
{
    const TsDbObjectId id = body.id();
    if (!id.isNull())
        mBridges.erase(id);
    // A body that does not resolve any more is found by its node.
    for (auto it = mBridges.begin(); it != mBridges.end();) {
        const TsFwBridgeNode* b = peekBridge(it->second);
        if (b == nullptr || it->second.isErased())
            it = mBridges.erase(it);
        else
            ++it;
    }
    return Fw::eOk;
}

// Hands out a copy, which lets refreshXrefs clear the map and refill it from the result.
std::vector<TsDbObjectId> TsFwDepMgr::bridgeNodes() const
{
    std::vector<TsDbObjectId> out;
    for (const auto& [key, node] : mBridges)
        out.push_back(node);
    return out;
}

// Suppresses the given bridges and what depends on them. The search starts from the bridges plus
// their eligible users, findSuppressAffectedNodes widens that set, and each eligible node in the
// result is then flagged.
Fw::Status TsFwDepMgr::unload(const TsMeDGrNodeTsMeDbRefArray& nodes, bool forUpdate)
{
    // An update call queues nodes, so it is refused before anything is flagged unless the model is
    // Stable or Edited with neither decorator present.
    if (forUpdate) {
        const ModelState s = modelState();
        if (hasToolBodyEditedDecorator() != 0 || hasAssemblyModelerNotInModelModeDecorator() != 0 ||
            (s != FwModelState::Stable && s != FwModelState::Edited))
            return Fw::eGenericError;
    }
    // Leaves alone versioned nodes and those the user suppressed. A flag word of 0x0800 is the
    // user's own suppression and is skipped, while 0x20800 came through another node and may be
    // flagged again.
    const auto eligible = [](const TsFwDepNode* n) {
        return n != nullptr && !n->isVersioned() && (!n->isSuppressed() || !n->userExcluded());
    };
    TsMeDGrNodeTsMeDbRefArray start;
    for (int i = 0; i < nodes.length(); ++i) {
        const TsFwBridgeNode* b = peekBridge(nodes[i].id());
        if (b == nullptr)
            continue;
        start.append(nodes[i].id());
        TsMeDGrNodeTsMeDbRefArray users;
        b->getSuccessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, users);
        for (int u = 0; u < users.length(); ++u)
            if (eligible(TsFwDepNode::cast(tsmePeekNode(users[u].id()))) && !start.contains(users[u].id()))
                start.append(users[u].id());
    }
    TsMeDGrNodeTsMeDbRefArray affected;
    findSuppressAffectedNodes(start, affected, 0, 1);
    for (int i = 0; i < affected.length(); ++i) {
        const TsDbObjectId id = affected[i].id();
        if (!eligible(TsFwDepNode::cast(tsmePeekNode(id))))
            continue;
        const bool given = nodes.contains(id);
        {
            TsMeWriteAccess access(id);
            auto* n = TsFwDepNode::cast(access.object());
            if (n == nullptr)
                continue;
            // Origin 1 marks a given bridge as a dependent, and origin 2 marks the rest as
            // codependent. With the base setExclusionFlags these give 0x20800 and 0x10800.
            if (given)
                n->setExclusionFlags(TsFwDepNode::kSuppressed, 1, 0);
            else
                n->setExclusionFlags(TsFwDepNode::kSuppressed, 2, 1);
        }
        // Runs after the write access above has ended. The given bridges are suppressed but not
        // queued.
        if (!given && forUpdate)
            dirtyDepNode(DbRef__TsFwDepNode(id));
    }
    return Fw::eOk;
}

Fw::Status TsFwDepMgr::refreshXrefs(const TsDbObjectIdArray& blocks, int restoreType, int)
{
    if (restoreType == 6) {
        // Rebuilds the keys from the nodes. A bridge kept under its own id moves to its body's id
        // once the body resolves, and entries that are no longer bridges are dropped.
        const std::vector<TsDbObjectId> nodes = bridgeNodes();
        mBridges.clear();
        for (const TsDbObjectId& node : nodes)
            if (const TsDbObjectId key = keyOf(node); !key.isNull())
                mBridges[key] = node;
        return Fw::eOk;
    }
    auto* assemblies = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi());
    TsMeDGrNodeTsMeDbRefArray collected;
    for (const TsDbObjectId& block : blocks) {
        TsDbDatabase* xdb = nullptr;
        {
            TsDbBlockTableRecord* btr = nullptr;
            // If the block does not open, xdb stays null and the block is handled like an unloaded
            // reference.
            if (tsdbOpenObject(btr, block, TsDb::kForRead) == Tsrn::eOk) {
                xdb = btr->xrefDatabase();
                btr->close();
            }
        }
        if (xdb != nullptr) {
            TsDbObjectId body;
            if (assemblies != nullptr && assemblies->partBodyOf(xdb, body) == TsMe::eOk && !body.isNull()) {
                DbRef__TsFwDepNode node;
                // Passing 0 makes this a pure lookup, so a refresh adds no bridge nodes.
                bridge(DbRef__TsFwPart(body), node, 0);
                if (!node.isNull() && !collected.contains(node.id()))
                    collected.append(node.id());
            }
            continue;
        }
        // The host has already let go of the drawing of an unloaded
        // reference: its bridges are the ones anchored in that block.
        for (const auto& [key, node] : mBridges) {
            const TsFwBridgeNode* b = peekBridge(node);
            const DbXrefAnchor* anchor = b != nullptr ? b->body().xrefAnchor() : nullptr;
            if (anchor != nullptr && anchor->homeBlock() == block && !collected.contains(node))
                collected.append(node);
        }
    }
    // The call asks for an update, so the state check in unload applies even when nothing was
    // collected.
    return unload(collected, true);
}

// All parts are checked before the state changes, so one unsuitable part fails the whole call and
// leaves the model as it was.
Fw::Status TsFwDepMgr::translateParts(const PartArray& parts)
{
    std::vector<TsDbObjectId> bases;
    for (int i = 0; i < parts.length(); ++i) {
        DbRef__TsFwPart p(parts[i].id(), TsDb::kForRead);
        if (!p.isOpen() || p->base().isNull())
            return Fw::eInvalidToolBody;
        const TsDbObjectId base = p->base().id();
        p.release();
        const auto* node = TsFwDepNode::cast(tsmePeekNode(base));
        if (node == nullptr)
            return Fw::eInvalidToolBody;
        // The base must belong to this manager's graph, since this manager runs the update.
        if (node->depMgrId() != objectId())
            return Fw::eNotInWorkingDrawing;
        bases.push_back(base);
    }
    auto* state = new TsFwDepMgrStateTranslateParts(DbRef__TsFwDepMgr(objectId()));
    // A refused state is still owned here and must be deleted. An accepted one stays in use below
    // to receive the base features.
    if (changeState(state) != Fw::eOk) {
        delete state;
        return Fw::eInvalidModelState;
    }
    clearChangedNodes();
    // The base features go to the translation's own state: an outer
    // part-instance-invalid decorator takes parameters only and would leave
    // the translation with nothing to compute and no way back to Stable.
    for (const TsDbObjectId& base : bases)
        state->dirtyDepNode(DbRef__TsFwDepNode(base));
    return updateModel(0, 0, nullptr);
}

Fw::Status TsFwDepMgr::translateParts()
{
    PartArray parts;
    getLocalParts(parts);
    return translateParts(parts);
}

Fw::Status TsFwDepMgr::translatePart(const DbRef__TsFwPart& part)
{
    PartArray parts;
    parts.append(part.id());
    return translateParts(parts);
}
