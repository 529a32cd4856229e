// The pattern's links to its instanced features, its answers to the exclusion
// queries and its replication into a copied graph.
#include "feature/pattern/TsFwPatternFeat.h"

#include "depmgr/TsFwDepEdgePatternFeature.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwDisconnectInput.h"
#include "feature/FwObjectRead.h"
#include "feature/pattern/TsFwInstanceSchedule.h"

#include <tsdb/TsRxClass.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrEdgeNode.h>
#include <tsme/TsMeDGrLinks.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <cstring>
#include <memory>

namespace {
// Both are replicateFrom's own results. 15 means the source is no pattern or one of its instanced
// ids yields no node; 1000 means a feature has no replica, or the schedule is missing or cannot be
// cloned.
constexpr int kReplicateFailed = 15;
constexpr int kNoReplica = 1000;

// Compares the run-time class name, so an object of a class derived from the pattern fails here
// although a cast would accept it.
bool exactlyPattern(const TsRxObject* object)
{
    return object != nullptr && object->isA() != nullptr && std::strcmp(object->isA()->name(), "TsFwPatternFeat") == 0;
}

const TsFwDepNode* peekDepNode(const TsDbObjectId& id) { return TsFwDepNode::cast(tsmePeekObject(id)); }

// Another node's exclusion query, which the node keeps protected for the
// manager and for its own kinds.
struct ExclusionQuery : TsFwDepNode {
    static Fw::Status of(const TsFwDepNode& node, TsFwDepNodeTsMeDbRefArray& out)
    {
        // The member pointer is formed through the derived struct, which is what gives access to a
        // protected member of another node. The call is still virtual, so the node's own override
        // answers.
        return (node.*&ExclusionQuery::getExcludedPredecessors)(out);
    }
};

// Whether `node` depends on `on`, in on's graph (the rule connectDepNode refuses cycles by).
bool dependsOn(const TsDbObjectId& node, const TsFwDepNode& on)
{
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(on.depMgrId()));
    // The path is searched from `on` to `node`. Without a manager the answer is false, meaning no
    // dependency was found.
    return mgr != nullptr && mgr->pathExists(DbRef<TsMeDGrNode>(on.objectId()), DbRef<TsMeDGrNode>(node),
                                             &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges);
}
} // namespace

// --- links ------------------------------------------------------------------------------

Fw::Status TsFwPatternFeat::setInstancedFeatures(const TsFwConstructionFeatTsMeDbRefArray& features)
{
    assertWriteEnabled();
    // Refuse a cycle before anything changes.
    for (int i = 0; i < features.length(); ++i) {
        const TsFwDepNode* feature = peekDepNode(features[i].id());
        // Features already in the list skip the path search, since their links were accepted
        // earlier. The test for the pattern itself comes first and needs no readable node.
        if (features[i].id() == objectId() || (feature != nullptr && !mInstancedFeatures.contains(features[i].id()) &&
                                               dependsOn(features[i].id(), *this)))
            return Fw::eCyclicDependency;
        if (feature == nullptr)
            return Fw::eGenericError;
    }
    // Features that leave are unlinked before new ones are linked. With {A, B} held and {B, C}
    // passed, A loses both links here, B is left alone by both loops, and C is linked below.
    for (int i = 0; i < mInstancedFeatures.length(); ++i)
        if (!features.contains(mInstancedFeatures[i].id()) &&
            disconnectInstancedFeature(mInstancedFeatures[i].id()) != Fw::eOk)
            return Fw::eGenericError;
    for (int i = 0; i < features.length(); ++i) {
        const TsDbObjectId id = features[i].id();
        if (mInstancedFeatures.contains(id))
            continue;
        auto* edge = new TsFwDepEdgePatternFeature();
        TsDbObjectId edgeId;
        if (database() == nullptr ||
            edge->TsMeObject::addToDatabase(TsMeDatabaseContext(database(), TsDbObjectId()), edgeId) != Tsrn::eOk) {
            // The database did not take the edge, so it is still owned here and must be deleted.
            // Once added it belongs to the database and is only closed.
            delete edge;
            return Fw::eGenericError;
        }
        edge->close();
        // The first call links through the edge node, the second, with a null edge id, makes the
        // direct link. disconnectInstancedFeature insists on finding both.
        if (tsmeConnectBeside(*this, edgeId, id) != TsMe::eOk ||
            tsmeConnectBeside(*this, TsDbObjectId(), id) != TsMe::eOk)
            return Fw::eGenericError;
    }
    // Replaced only now, because both loops above compare against the old list to tell kept
    // features from leaving and new ones.
    mInstancedFeatures = features;
    return orderInstancedFeatures();
}

bool TsFwPatternFeat::includesFeature(const TsDbObjectId& feature) const
{
    assertReadEnabled();
    if (mInstancedFeatures.contains(feature))
        return true;
    for (int i = 0; i < mInstancedFeatures.length(); ++i) {
        const TsDbObjectId id = mInstancedFeatures[i].id();
        // Skipping its own id keeps the recursion below from re-entering this same pattern.
        if (id == objectId())
            continue;
        FwObjectRead<TsFwPatternFeat> nested(id);
        if (nested && exactlyPattern(nested.get()) && nested->includesFeature(feature))
            return true;
    }
    return false;
}

Fw::Status TsFwPatternFeat::removeInstancedFeaturesDirectConnections()
{
    assertWriteEnabled();
    for (int i = 0; i < mInstancedFeatures.length(); ++i) {
        const TsDbObjectId id = mInstancedFeatures[i].id();
        // Only the plain connection beside the edge is the direct link.
        for (const TsMeDGrConnection& c : predecessorConnections())
            if (c.node == id && c.edge.isNull()) {
                disconnectDirectPredecessor(DbRef<TsMeDGrNode>(id));
                // The disconnect changes the connections being walked, so the loop must end here.
                // A feature without a direct link is passed over and the result stays 0.
                break;
            }
    }
    return Fw::eOk;
}

Fw::Status TsFwPatternFeat::restoreInstancedFeaturesDirectConnections()
{
    assertWriteEnabled();
    for (int i = 0; i < mInstancedFeatures.length(); ++i)
        tsmeConnectBeside(*this, TsDbObjectId(), mInstancedFeatures[i].id());
    return Fw::eOk;
}

Fw::Status TsFwPatternFeat::disconnectInstancedFeature(const TsDbObjectId& feature)
{
    assertWriteEnabled();
    TsDbObjectId edge;
    bool direct = false;
    // Finds both links before touching either, so a missing one is reported with the graph
    // unchanged. A connection through another kind of edge node counts as neither.
    for (const TsMeDGrConnection& c : predecessorConnections()) {
        if (c.node != feature)
            continue;
        if (c.edge.isNull())
            direct = true;
        else if (TsFwDepEdgePatternFeature::cast(tsmePeekObject(c.edge)) != nullptr)
            edge = c.edge;
    }
    if (edge.isNull() || !direct)
        return Fw::eGenericError;
    if (disconnectDirectPredecessor(DbRef<TsMeDGrNode>(feature)) != TsMe::eOk ||
        tsmeDisconnectEdge(*this, edge) != TsMe::eOk)
        return Fw::eGenericError;
    // The edge typed this link alone.
    TsMeWriteAccess access(edge);
    if (auto* e = TsMeDGrEdgeNode::cast(access.object()))
        e->erase();
    return Fw::eOk;
}

Fw::Status TsFwPatternFeat::disconnectAndRemoveInstancedFeature(const TsDbObjectId& feature)
{
    assertWriteEnabled();
    if (!mInstancedFeatures.contains(feature))
        return Fw::eGenericError;
    if (const Fw::Status st = disconnectInstancedFeature(feature); st != Fw::eOk)
        return st;
    // Runs backwards so that a removal does not shift entries still to be visited. The list
    // shrinks only after both links are gone.
    for (int i = mInstancedFeatures.length() - 1; i >= 0; --i)
        if (mInstancedFeatures[i].id() == feature)
            mInstancedFeatures.removeAt(i);
    return Fw::eOk;
}

Fw::Status TsFwPatternFeat::disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase)
{
    assertWriteEnabled();
    if (mInstancedFeatures.contains(node.id()))
        return Fw::eCyclicDependency;
    return FwFeature::disconnectAndErase(*this, node, erase);
}

// --- exclusion -------------------------------------------------------------------------

Fw::Status TsFwPatternFeat::getExcludedPredecessors(TsFwDepNodeTsMeDbRefArray& out) const
{
    // `active` means that some instanced feature, not versioned, is not excluded; `qualified` that
    // an excluded one carries kExcludedThroughOther. Versioned and unreadable features count for
    // neither.
    bool active = false;
    bool qualified = false;
    for (int i = 0; i < mInstancedFeatures.length(); ++i) {
        const TsFwDepNode* f = peekDepNode(mInstancedFeatures[i].id());
        if (f == nullptr || f->isVersioned())
            continue;
        if (!f->isExcluded()) {
            active = true;
            break;
        }
        if (f->isFlagBitOn(kExcludedThroughOther))
            qualified = true;
    }
    const std::uint32_t opposite = oppositeExclusionFlag(exclusionFlags(1));
    for (const TsMeDGrConnection& c : predecessorConnections()) {
        const TsFwDepNode* p = peekDepNode(c.node);
        if (p == nullptr || !p->isExcluded())
            continue;
        const bool instanced = mInstancedFeatures.contains(c.node);
        // With one active instanced feature, the excluded ones are ignored. With none active but A
        // flagged kExcludedThroughOther and B not, B is ignored and A goes on to the checks below.
        if (instanced && (active || (qualified && !p->isFlagBitOn(kExcludedThroughOther))))
            continue;
        if (p->isVersioned()) {
            if (!instanced)
                return Fw::eVersionedPredecessor;
            continue;
        }
        // The opposite flag blocks only while the pattern itself is excluded; combineExcluded
        // blocks in either case.
        if ((isExcluded() && p->isFlagBitOn(opposite)) || p->combineExcluded())
            return Fw::eUnsuppressBlocked;
        // An instanced feature shows up twice among the connections, by its edge and directly, so
        // the first test avoids repeating its query. The query appends deeper nodes ahead of the
        // node itself and may already have added it, hence the second test.
        if (!out.contains(c.node)) {
            if (const Fw::Status st = ExclusionQuery::of(*p, out); st != Fw::eOk)
                return st;
            if (!out.contains(c.node))
                out.append(c.node);
        }
    }
    return Fw::eOk;
}

void TsFwPatternFeat::clearExclusionFlags(std::uint32_t flags, int)
{
    if (!isFlagBitOn(flags & kExcluded))
        return;
    // One excluded predecessor that is not instanced keeps all flags as they are; instanced
    // features are not counted. Otherwise the whole kAllExclusion set goes, not just the bits
    // passed in.
    for (const TsMeDGrConnection& c : predecessorConnections()) {
        const TsFwDepNode* p = peekDepNode(c.node);
        if (p != nullptr && p->isExcluded() && !mInstancedFeatures.contains(c.node))
            return;
    }
    setFlagBitOff(kAllExclusion);
}

// --- replication -------------------------------------------------------------------------

int TsFwPatternFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwConstructionFeat::replicateFrom(source, resolver);
    if (st != TsMe::eOk)
        return st;
    const auto* from = TsFwPatternFeat::cast(&source);
    if (from == nullptr)
        return kReplicateFailed;
    mFlags = from->mFlags;
    // The copy's links come with the graph's connections; only the list maps.
    TsFwConstructionFeatTsMeDbRefArray features;
    // The mapped list is built aside, so a feature that cannot be mapped leaves the pattern's own
    // list as it was. A null resolver maps nothing and ends in 1000 at the first feature.
    for (int i = 0; i < from->mInstancedFeatures.length(); ++i) {
        const TsDbObjectId id = from->mInstancedFeatures[i].id();
        if (tsmePeekNode(id) == nullptr)
            return kReplicateFailed;
        const TsDbObjectId replica =
            resolver != nullptr ? resolver->refNewNode(DbRef<TsMeDGrNode>(id), 1).id() : TsDbObjectId();
        if (replica.isNull())
            return kNoReplica;
        features.append(replica);
    }
    mInstancedFeatures = features;
    if (from->mpSchedule == nullptr)
        return kNoReplica;
    // When the pattern is its own source there is nothing to clone, and the schedule is passed to
    // replicateNode as both target and source.
    if (from != this) {
        std::unique_ptr<TsRxObject> made(from->mpSchedule->clone());
        auto* clone = dynamic_cast<TsFwInstanceSchedule*>(made.get());
        if (clone == nullptr)
            return kNoReplica;
        // Until the cast has succeeded the smart pointer owns the clone and frees it on the early
        // return. After that the pattern takes it over and deletes its previous schedule.
        made.release();
        delete mpSchedule;
        mpSchedule = clone;
    }
    // The clone still comes straight from the source's schedule; this last step hands it the
    // resolver, and its status becomes the result.
    return mpSchedule->replicateNode(resolver, from->mpSchedule);
}
