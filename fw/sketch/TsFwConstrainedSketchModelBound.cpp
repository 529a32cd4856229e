// The sketch's geometry bound to model topology and work features: its
// suppression while what it is bound to is excluded, and its removal when
// the sketch gives up the dependency.
#include "sketch/TsFwConstrainedSketch.h"

#include "depid/TsFwDatumRefId.h"
#include "depid/TsFwDepId.h"
#include "depid/TsFwDepRefId.h"
#include "depid/TsFwWorkPtRefId.h"
#include "feature/work/TsFwDatumFeat.h"

#include <tsme/TsMeDGrNode.h>

#include <algorithm>

namespace {
// Finds the geometry bound to a given dependency id or feature and suppresses, restores or removes
// it. boundTo reads the link from a node's record, and the methods compare it with the wanted id
// while walking the group's geometry. The vectors features and nodes run in parallel: entry i of
// one names the sketch that owns entry i of the other, and a node already listed is passed over.
// On removal the nodes are first taken out of the group and listed, then the dependency is
// disconnected, and last the listed geometry is erased.
bool listed(const std::vector<TsDbObjectId>& list, const TsDbObjectId& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// What the node's record is bound to: the dependency id, work point sketch or
// work feature; null for geometry of the sketch or a host entity.
TsDbObjectId boundTo(const TsDbObjectId& node)
{
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> r(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    if (!r.isOpen())
        return {};
    // The reference points into the open record, so only the object id read through it is
    // returned, by value.
    const TsFwGeometryID& id = r->getGeometryID();
    if (const auto* dep = TsFwDepRefId::cast(&id))
        return dep->ref().id();
    // The cast accepts any class derived from FwFeatureOriginId, which is how one test serves
    // several kinds of origin.
    if (const auto* origin = dynamic_cast<const FwFeatureOriginId*>(&id))
        return origin->ref().id();
    return {};
}

// Only dependency ids bind through TsFwDepRefId; work features and sketched
// work points through their own origin kinds.
bool bindsKind(const TsDbObjectId& node, const TsDbObject* target)
{
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> r(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    if (!r.isOpen())
        return false;
    const TsFwGeometryID& id = r->getGeometryID();
    if (TsFwDepRefId::cast(&id) != nullptr)
        return TsFwDepId::cast(target) != nullptr;
    if (TsFwDatumRefId::cast(&id) != nullptr)
        return TsFwDatumFeat::cast(target) != nullptr;
    // For a work point origin the class of target is not tested; the caller's comparison of ids
    // decides alone.
    return TsFwWorkPtRefId::cast(&id) != nullptr;
}
} // namespace

// The answer is false for every list, so with this method the callers below go on to the bound
// geometry.
bool TsFwConstrainedSketch::bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray&) const { return false; }

Fw::Status TsFwConstrainedSketch::suppressAuxiliaryDepid(const TsDbObjectId& id, int* handled,
                                                         std::vector<TsDbObjectId>& features,
                                                         std::vector<TsDbObjectId>& nodes)
{
    // handled is optional and is reset before the first return, so the caller never reads a stale
    // 1.
    if (handled != nullptr)
        *handled = 0;
    TsMeDGrNodeTsMeDbRefArray one;
    one.append(id);
    if (bHasModelEdge(one))
        return Fw::eOk; // a loop of the sketch stands on it
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return Fw::eBadInput;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    group->getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        const TsDbObjectId n = geometry[i].id();
        // A node dealt with in an earlier call counts as handled but is not suppressed again.
        if (listed(nodes, n) && listed(features, objectId())) {
            if (handled != nullptr)
                *handled = 1;
            continue;
        }
        // boundTo can also return a work feature or work point sketch. The cast limits suppression
        // to real dependency ids, even when the ids match.
        if (boundTo(n) != id || TsFwDepId::cast(tsmePeekObject(id)) == nullptr)
            continue;
        if (const Fw::Status r = group->suppressGeometryNode(DbRef<TsFwConstrainedGeometry>(n)); r != Fw::eOk)
            return r;
        // The pair is recorded only after the suppression succeeded, so after an error the lists
        // name just the nodes that really changed. Both vectors must grow together.
        features.push_back(objectId());
        nodes.push_back(n);
        if (handled != nullptr)
            *handled = 1;
    }
    return Fw::eOk;
}

Fw::Status TsFwConstrainedSketch::suppressAuxiliaryDepid(const TsDbObjectId& id, std::vector<TsDbObjectId>& features)
{
    // The node list starts empty, so bound nodes are suppressed even if features already names
    // this sketch.
    std::vector<TsDbObjectId> nodes;
    return suppressAuxiliaryDepid(id, nullptr, features, nodes);
}

Fw::Status TsFwConstrainedSketch::unsuppressAuxiliaryDepid(const TsDbObjectId& id)
{
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return Fw::eBadInput;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    group->getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i)
        if (boundTo(geometry[i].id()) == id && TsFwDepId::cast(tsmePeekObject(id)) != nullptr)
            return group->unsuppressGeometryNode(DbRef<TsFwConstrainedGeometry>(geometry[i].id()));
    // Finding nothing bound to the id is not an error.
    return Fw::eOk;
}

Fw::Status TsFwConstrainedSketch::deleteGeometryBoundTo(const TsDbObjectId& id, int& deleted)
{
    // The count is reset before anything can fail. On an error it tells how many nodes were
    // deleted before the failing one.
    deleted = 0;
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return Fw::eBadInput;
    // The stored datum point is cleared ahead of the search, whether or not any node turns out to
    // be bound to id.
    group->setStoredDatumPoint(TsDbObjectId());
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    group->getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        const TsDbObjectId n = geometry[i].id();
        DbRef<TsFwConstrainedGeometry> g(n, TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> r(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
        const TsFwDepRefId* dep = r.isOpen() ? TsFwDepRefId::cast(&r->getGeometryID()) : nullptr;
        // dep points into the record, so the answer is saved in a bool before r and g are
        // released. They are released so that the node is not held open for read while the group
        // deletes it.
        const bool bound = dep != nullptr && dep->ref().id() == id;
        r.release();
        g.release();
        if (!bound)
            continue;
        if (const Fw::Status st = group->deleteGeometryNode(DbRef<TsFwConstrainedGeometry>(n), 1); st != Fw::eOk)
            return st;
        ++deleted;
    }
    return Fw::eOk;
}

Fw::Status TsFwConstrainedSketch::removeAuxiliaryDependency(const TsDbObjectId& node,
                                                            std::vector<TsDbObjectId>& features,
                                                            std::vector<TsDbObjectId>& nodes)
{
    const TsDbObject* target = tsmePeekObject(node);
    TsMeDGrNodeTsMeDbRefArray one;
    one.append(node);
    // The model edge test applies to dependency ids only; for a work feature or work point the
    // search goes on directly.
    if (TsFwDepId::cast(target) != nullptr && bHasModelEdge(one))
        return Fw::eOk;
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return Fw::eBadInput;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    group->getGeometryNodes(geometry);
    // Takes a node out of the group and lists it. The pair is recorded even when the deletion
    // fails, unlike in suppressAuxiliaryDepid. Listed nodes are still to be erased, which
    // removeSoftDependency does through deleteConstrainedGeometry.
    const auto takeOut = [&](const TsDbObjectId& n) {
        const Fw::Status r = group->deleteGeometryNode(DbRef<TsFwConstrainedGeometry>(n), 0);
        features.push_back(objectId());
        nodes.push_back(n);
        return r;
    };
    for (int i = 0; i < geometry.length(); ++i) {
        const TsDbObjectId n = geometry[i].id();
        if ((listed(nodes, n) && listed(features, objectId())) || boundTo(n) != node || !bindsKind(n, target))
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray auxiliary;
        // The auxiliary geometry is asked for while n is still in the group, before takeOut
        // removes it.
        if (const Fw::Status r = group->getAuxiliaryGeometry(DbRef<TsFwConstrainedGeometry>(n), auxiliary);
            r != Fw::eOk)
            return r;
        if (const Fw::Status r = takeOut(n); r != Fw::eOk)
            return r;
        for (int k = 0; k < auxiliary.length(); ++k)
            if (!listed(nodes, auxiliary[k].id()))
                if (const Fw::Status r = takeOut(auxiliary[k].id()); r != Fw::eOk)
                    return r;
    }
    return Fw::eOk;
}

void TsFwConstrainedSketch::deleteConstrainedGeometry(const TsDbObjectId& geometry)
{
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (!group.isOpen())
        return;
    // The node leaves the group's graph before the object itself is erased, so the graph does not
    // go on holding an erased node.
    group->deleteGraphNode(geometry);
    DbRef<TsFwConstrainedGeometry> g(geometry, TsDb::kForWrite);
    if (g.isOpen())
        g->erase();
}

bool TsFwConstrainedSketch::removeSoftDependency(TsFwDepNode* node)
{
    // False means that nothing was touched. True is returned even when no geometry was bound to
    // the node, since the dependency is disconnected all the same.
    if (node == nullptr)
        return false;
    TsMeDGrNodeTsMeDbRefArray one;
    one.append(node->objectId());
    if (bHasModelEdge(one))
        return false;
    std::vector<TsDbObjectId> features, geometry;
    // The bound geometry is collected before the disconnection, and erased only after it.
    removeAuxiliaryDependency(node->objectId(), features, geometry);
    disconnectNode(DbRef<TsMeDGrNode>(node->objectId()));
    for (std::size_t i = 0; i < features.size() && i < geometry.size(); ++i) {
        // This sketch is already at hand, so its own geometry is erased directly; another sketch
        // has to be opened for write by its id.
        if (features[i] == objectId()) {
            deleteConstrainedGeometry(geometry[i]);
            continue;
        }
        DbRef<TsFwConstrainedSketch> other(features[i], TsDb::kForWrite);
        if (other.isOpen())
            other->deleteConstrainedGeometry(geometry[i]);
    }
    return true;
}

void TsFwConstrainedSketch::connectNewDepIDs(const TsFwConstrainedGeometryTsMeDbRefArray& nodes)
{
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId id = boundTo(nodes[i].id());
        // Free sketch geometry gives a null id, and work features give ids that are no TsFwDepId.
        // Both are skipped, so only dependency ids are connected.
        if (!id.isNull() && TsFwDepId::cast(tsmePeekObject(id)) != nullptr)
            connectDepNode(DbRef__TsFwDepNode(id)); // a cycle leaves the node unconnected
    }
}
