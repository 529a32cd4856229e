// Keeping a dependency id consistent with the rest of the drawing: exclusion
// with the outside clients' reactors, ids of parts in external references,
// the audit of the id's graph connections, and giving the id up as an input.
#include "depid/TsFwDepId.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepEdgeSecondaryDepId.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/FwSoftDependents.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeExclusionReactor.h>

namespace {

// Short name for the node bit that marks a failed compute; a failed id skips the predecessor test
// in setExclusionFlags.
constexpr std::uint32_t kFailed = TsFwDepNode::kComputeFailed;

// A node that cannot be looked up counts as not excluded, so a dangling predecessor never excludes
// an id by itself.
bool isExcludedNode(const TsDbObjectId& id)
{
    const TsMeDGrNode* n = tsmePeekNode(id);
    return n != nullptr && n->isFlagBitOn(TsFwDepNode::kExcluded);
}

// Calls f on every reactor of the set that opens.
template <class F>
void eachReactor(const DbRefTsMeValSet<TsMeObject>& reactors, F f)
{
    for (int i = 0; i < reactors.length(); ++i) {
        DbRef<TsMeExclusionReactor> r(reactors[i].id(), TsDb::kForWrite);
        if (r.isOpen())
            f(*r.get());
    }
}

// The successors of the node that are constrained sketches, in order.
std::vector<TsDbObjectId> sketchSuccessors(const TsMeDGrNode& node)
{
    TsMeDGrNodeTsMeDbRefArray succs;
    node.getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, succs);
    // Ids are collected instead of pointers, so the caller can open each sketch for write after
    // the graph query has finished.
    std::vector<TsDbObjectId> out;
    for (int i = 0; i < succs.length(); ++i)
        if (dynamic_cast<const FwAuxiliaryDepIdUser*>(tsmePeekObject(succs[i].id())) != nullptr)
            out.push_back(succs[i].id());
    return out;
}

// Opens the sketch for write and calls f on its role; false when it cannot open.
template <class F>
bool withSketch(const TsDbObjectId& id, F f)
{
    // The result only tells whether the object opened. An object without the sketch role is closed
    // again untouched and still answers true.
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForWrite) != Tsrn::eOk)
        return false;
    if (auto* s = dynamic_cast<FwAuxiliaryDepIdUser*>(obj))
        f(*s);
    obj->close();
    return true;
}

void report(TsMeAuditContext& ctx, int n)
{
    // The same n goes to both counts, so call this once per repair with the number of items it
    // covers.
    ctx.errorsFound(n);
    ctx.errorsFixed(n);
}

} // namespace

void TsFwDepId::setExclusionFlags(std::uint32_t flags, int kind, int notify)
{
    // An id with several inputs stays in use until one of them is excluded. With three
    // predecessors and none excluded the call ends here; with one excluded, or with no
    // predecessors, it goes on. Kind 2, which refreshXref passes for kCombineExcluded, and failed
    // ids skip this test.
    if (!isFlagBitOn(kFailed) && kind != 2) {
        TsMeDGrNodeTsMeDbRefArray preds;
        getPredecessors(&TsMeDGraph::bIncludeEdgeNodes, preds);
        bool anyExcluded = false;
        for (int i = 0; i < preds.length() && !anyExcluded; ++i)
            anyExcluded = isExcludedNode(preds[i].id());
        if (preds.length() > 0 && !anyExcluded)
            return;
    }
    // The base sets the bits first; the reactor calls below choose their message from the bits as
    // they stand afterwards.
    TsFwDepNode::setExclusionFlags(flags, kind, notify);
    // The sketch geometry bound to the id leaves its sketch's solver, unless
    // outside clients depend on the id.
    if (!hasExternalDependents()) {
        const TsDbObjectId self = objectId();
        for (const TsDbObjectId& sketch : sketchSuccessors(*this))
            withSketch(sketch, [&](FwAuxiliaryDepIdUser& s) {
                std::vector<TsDbObjectId> features;
                s.suppressAuxiliaryDepid(self, features);
            });
    }
    if (notify == 0)
        return;
    const TsDbObjectId self = objectId();
    const bool suppressed = isFlagBitOn(kSuppressed);
    const bool versioned = isFlagBitOn(kVersioned);
    // Suppression wins when both bits are on. With neither on, the reactors are opened but told
    // nothing.
    eachReactor(mReactors, [&](TsMeExclusionReactor& r) {
        if (suppressed)
            r.suppressed(self);
        else if (versioned)
            r.versioned(self);
    });
}

void TsFwDepId::clearExclusionFlags(std::uint32_t flags, int notify)
{
    // Read before the base call, which may clear these bits; they decide below which message the
    // reactors get.
    const bool wasVersioned = isFlagBitOn(kVersioned);
    const bool wasSuppressed = isFlagBitOn(kSuppressed);
    TsFwDepNode::clearExclusionFlags(flags, notify);
    // Nothing is given back when the id was neither versioned nor suppressed, or while kExcluded
    // still reads on after the base call because another reason remains.
    if ((!wasVersioned && !wasSuppressed) || isFlagBitOn(kExcluded))
        return;
    if (!hasExternalDependents()) {
        const TsDbObjectId self = objectId();
        Fw::Status st = Fw::eOk;
        for (const TsDbObjectId& sketch : sketchSuccessors(*this)) {
            withSketch(sketch, [&](FwAuxiliaryDepIdUser& s) { st = s.unsuppressAuxiliaryDepid(self); });
            // The first sketch that refuses ends the walk, but the reactors are still told. A
            // sketch that cannot be opened leaves st at eOk, so the walk passes over it.
            if (st != Fw::eOk)
                break;
        }
    }
    if (notify == 0)
        return;
    const TsDbObjectId self = objectId();
    eachReactor(mReactors, [&](TsMeExclusionReactor& r) {
        // Same precedence as in setExclusionFlags. The early return above guarantees that the else
        // branch means the id was versioned.
        if (wasSuppressed)
            r.unsuppressed(self);
        else
            r.unversioned(self);
    });
}

void TsFwDepId::orphaned()
{
    const TsDbObjectId self = objectId();
    eachReactor(mReactors, [&](TsMeExclusionReactor& r) { r.orphaned(self); });
}

void TsFwDepId::attachReactor(DbRef<TsMeExclusionReactor>& reactor)
{
    if (reactor.isNull())
        return;
    // Has to precede the change to the set, so that the change can be undone.
    assertWriteEnabled();
    mReactors.add(reactor.id());
}

void TsFwDepId::removeReactor(DbRef<TsMeExclusionReactor>& reactor)
{
    if (reactor.isNull())
        return;
    assertWriteEnabled();
    mReactors.remove(reactor.id());
}

bool TsFwDepId::xrefUnloaded() const
{
    // A body id without a database counts as unloaded. A drawing without a reference block is an
    // ordinary one, so its ids are never unloaded.
    TsDbDatabase* db = mBodyId.id().database();
    if (db == nullptr)
        return true;
    const TsDbObjectId block = db->xrefBlockId();
    if (block.isNull())
        return false;
    TsDbBlockTableRecord* btr = nullptr;
    if (tsdbOpenObject(btr, block, TsDb::kForRead) != Tsrn::eOk)
        return false;
    const TsDb::XrefStatus status = btr->xrefStatus();
    btr->close();
    // Any status besides these two counts as unloaded, so a reference that failed to resolve is
    // handled like one unloaded on purpose.
    return status != TsDb::kXrfNotAnXref && status != TsDb::kXrfResolved;
}

TsDbDatabase* TsFwDepId::xrefDatabase() const
{
    // The order matters: once xrefUnloaded has answered false, the database read below is known to
    // be non-null.
    if (mBodyId.isNull() || xrefUnloaded())
        return nullptr;
    TsDbDatabase* db = mBodyId.id().database();
    return db != database() ? db : nullptr;
}

int TsFwDepId::refreshXref(int notify)
{
    // Works out the exclusion the id should have now as a state bit plus a type bit, then compares
    // it with this old value. Only a difference leads to a change and an answer of 1.
    const std::uint32_t old = exclusionFlags(1);
    setNeedsCompute();
    std::uint32_t bit = 0;
    std::uint32_t type = kComputeExcluded;
    if (xrefUnloaded()) {
        bit = kSuppressed;
    } else {
        // Only features that are both referenced and graph connections can exclude the id.
        // Referenced {A, B} with connections {B, C} leaves s = {B}.
        TsFwFeatureTsMeDbRefSet referenced, connections;
        getReferencedFeatures(referenced, nullptr);
        getDependencyGraphConnections(connections, nullptr);
        TsFwFeatureTsMeDbRefSet s;
        for (int i = 0; i < referenced.length(); ++i)
            if (connections.contains(referenced[i].id()))
                s.add(referenced[i].id());
        if (s.isEmpty()) {
            setFlagBitOff(kAllExclusion);
            return old != 0 ? 1 : 0;
        }
        DbRef<TsFwPart> p(part().id(), TsDb::kForRead);
        // Looks for features carrying the wanted bit and stops at the first that is also
        // kCombineExcluded, because type has then changed. If A is suppressed and B is suppressed
        // and kCombineExcluded, the result is kSuppressed with type kCombineExcluded.
        auto scan = [&](std::uint32_t wanted) {
            for (int i = 0; i < s.length() && type == kComputeExcluded; ++i) {
                const TsMeDGrNode* f = tsmePeekNode(s[i].id());
                if (f == nullptr || !f->isFlagBitOn(wanted))
                    continue;
                bit = wanted;
                if (f->isFlagBitOn(kCombineExcluded))
                    type = kCombineExcluded;
            }
        };
        const bool tableDriven = p.isOpen() && p->isTableDriven();
        const bool combined = p.isOpen() && p->isCombined();
        // The two answers are already copied, so the part is not held open during the trial
        // compute.
        p.release();
        if (tableDriven) {
            // Versioning is looked for first; suppression counts only when no feature is
            // versioned.
            scan(kVersioned);
            if (bit == 0)
                scan(kSuppressed);
        }
        if (bit == 0) {
            // Without a state bit the type must go too, so that bit | type becomes 0 and means not
            // excluded.
            type = 0;
            // Combined parts: a trial compute tells whether the id still finds its target.
            if (combined) {
                // The trial has to run as if the id were not excluded. The bits are put back
                // afterwards, so the comparison and the calls below still start from the old
                // state.
                const std::uint32_t saved = flagWord() & kAllExclusion;
                setFlagBitOff(kAllExclusion);
                Fw::Status st = Fw::eOk;
                {
                    // A failed trial leaves the kernel as it was.
                    outcome result;
                    FwAcisUtil::FwKernelBulletin board(result);
                    st = compute(TsFwComputeAsNormalContext());
                    if (st != Fw::eOk)
                        result = outcome(1);
                }
                setFlagBitOn(saved);
                if (st != Fw::eOk) {
                    // An id that was already excluded keeps its old bits when the trial fails, and
                    // no change is reported.
                    if (old != 0)
                        return 0;
                    bit = kSuppressed;
                    type = kCombineExcluded;
                }
            }
        }
    }
    const std::uint32_t now = bit | type;
    if (now == old)
        return 0;
    if (notify != 0) {
        // The type selects the kind: kCombineExcluded becomes 2, which gets past the predecessor
        // test in setExclusionFlags.
        if (bit != 0)
            setExclusionFlags(bit, type == kCombineExcluded ? 2 : 1, notify);
        else
            clearExclusionFlags(old, notify);
        return 1;
    }
    // Without notification the bits are written directly, so neither sketches nor reactors are
    // touched.
    setFlagBitOff(kAllExclusion);
    if (now != 0)
        setFlagBitOn(now);
    return 1;
}

int TsFwDepId::audit(TsMeAuditContext& ctx)
{
    if (isErased())
        return 0;
    // An unloaded body id cannot be checked. A loaded one must lead to a part that opens and has a
    // base, or the id is erased.
    if (!mBodyId.isUnloaded()) {
        const TsFwBodyId* body = TsFwBodyId::cast(tsmePeekObject(mBodyId.id()));
        DbRef<TsFwPart> p(body != nullptr ? body->part().id() : TsDbObjectId(), TsDb::kForRead);
        if (mBodyId.isNull() || body == nullptr || !p.isOpen() || p->base().isNull()) {
            p.release();
            report(ctx, 1);
            erase();
            return 0;
        }
    }
    // The manager checks below compare nodes with this drawing's manager, so an id whose body lies
    // in another drawing stops here.
    if (mBodyId.isUnloaded() || mBodyId.id().database() != database())
        return 1;
    // Secondary-dependency connections to another manager's nodes go.
    const DbRef__TsFwDepMgr mine = getDepMgr();
    int cut = 0;
    TsMeDGrNodeTsMeDbRefArray preds, succs;
    getPredecessors(&TsFwDepMgr::bSecondaryDepIdEdges, preds);
    for (int i = 0; i < preds.length(); ++i) {
        const TsFwDepNode* n = TsFwDepNode::cast(tsmePeekNode(preds[i].id()));
        if (n != nullptr && n->getDepMgr().id() != mine.id() && disconnectNode(preds[i]) == 0)
            ++cut;
    }
    if (cut != 0)
        report(ctx, cut);
    cut = 0;
    getSuccessors(&TsFwDepMgr::bSecondaryDepIdEdges, succs);
    for (int i = 0; i < succs.length(); ++i) {
        // The successor holds this id as its input, so it is opened for write and does the
        // disconnecting itself.
        DbRef<TsFwDepNode> n(succs[i].id(), TsDb::kForWrite);
        if (n.isOpen() && n->getDepMgr().id() != mine.id() && n->disconnectNode(DbRef<TsMeDGrNode>(objectId())) == 0)
            ++cut;
    }
    if (cut != 0)
        report(ctx, cut);
    auditConnections(ctx.report(), ctx.fixErrors());
    // Both lists are queried again because the cuts and auditConnections may have changed the
    // edges.
    getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, succs);
    getPredecessors(&TsMeDGraph::bIncludeEdgeNodes, preds);
    // Without successors or outside clients nothing uses the id any more.
    if (succs.length() == 0 && !hasExternalDependents()) {
        report(ctx, 1);
        erase();
        return 0;
    }
    if (hasExternalDependents()) {
        DbRef<TsFwDepMgr> mgr(mine.id(), TsDb::kForWrite);
        if (mgr.isOpen()) {
            // An id held by outside clients has to be listed in its manager, even if no feature
            // follows it.
            if (!mgr->isGraphNode(objectId())) {
                report(ctx, 1);
                mgr->addGraphNode(DbRef<TsMeDGrNode>(objectId()));
            }
        } else {
            report(ctx, 1);
            // With its manager gone, an id that still has inputs is erased; one without inputs is
            // adopted by the drawing's manager.
            if (preds.length() > 0) {
                erase();
                return 0;
            }
            const DbRef__TsFwDepMgr adopted = TsFwAppl::getDepMgr(database());
            DbRef<TsFwDepMgr> m(adopted.id(), TsDb::kForWrite);
            if (m.isOpen()) {
                setDepMgr(adopted);
                if (!m->isGraphNode(objectId()))
                    m->addGraphNode(DbRef<TsMeDGrNode>(objectId()));
            }
        }
    }
    // An id kept by outside clients but without inputs gets them rebuilt: direct ones for
    // connections, secondary edges for other referenced features of the same manager.
    if (preds.length() == 0 && hasExternalDependents()) {
        TsFwFeatureTsMeDbRefSet connections, referenced;
        getDependencyGraphConnections(connections, nullptr);
        if (connections.isEmpty())
            return 1;
        getReferencedFeatures(referenced, nullptr);
        int inConnections = 0;
        for (int i = 0; i < referenced.length(); ++i) {
            const TsDbObjectId f = referenced[i].id();
            const TsFwDepNode* fn = TsFwDepNode::cast(tsmePeekNode(f));
            const bool sameManager = fn != nullptr && fn->getDepMgr().id() == mine.id();
            if (!connections.contains(f)) {
                if (fn == nullptr || !sameManager)
                    continue;
                auto* edge = new TsFwDepEdgeSecondaryDepId;
                TsDbObjectId edgeId;
                if (database()->addTsDbObject(edgeId, edge) != Tsrn::eOk) {
                    // Until the database accepts the edge it belongs to this code and is deleted;
                    // after that it can only be erased, as done below.
                    delete edge;
                    continue;
                }
                edge->close();
                if (connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(f)) != 0) {
                    DbRef<TsMeDGrEdgeNode> e(edgeId, TsDb::kForWrite);
                    if (e.isOpen())
                        e->erase();
                    report(ctx, 1);
                    erase();
                    return 0;
                }
            } else {
                // Counted before the connection is tried, and also for a feature of another
                // manager.
                ++inConnections;
                if (sameManager && connectDepNode(DbRef__TsFwDepNode(f), true) != 0) {
                    report(ctx, 1);
                    erase();
                    return 0;
                }
            }
        }
        if (inConnections == 0) {
            report(ctx, 1);
            erase();
            return 0;
        }
        // Connections {A, B} with only A referenced give 1 against 2, so the answer is 0 although
        // the id stays.
        return inConnections == connections.length() ? 1 : 0;
    }
    return 1;
}

int TsFwDepId::resolveAsInput(DGrNodeResolveDb*, const DbRef__TsFwDepNode&, int* resolved, int* second,
                              DbRef__TsFwDepNode*)
{
    // Starts as given up; any successor that keeps the id sets it back to 0. That is not an error,
    // so the return value stays 0.
    if (resolved != nullptr)
        *resolved = 1;
    if (second != nullptr)
        *second = 1;
    // A profile gives the id up by deleting the sketch geometry bound to it,
    // unless one of its loops stands on the id; any other dependant keeps it.
    TsMeDGrNodeTsMeDbRefArray succs;
    getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, succs);
    const TsDbObjectId self = objectId();
    for (int i = 0; i < succs.length(); ++i) {
        const auto* role = dynamic_cast<const FwAuxiliaryDepIdUser*>(tsmePeekObject(succs[i].id()));
        if (role == nullptr || !role->isProfile()) {
            if (resolved != nullptr)
                *resolved = 0;
            continue;
        }
        // This asks about all successor profiles, not just the current one, so a refusal comes
        // before this profile loses geometry.
        if (bIsPartOfProfile(nullptr) != 0)
            return Fw::eGenericError;
        int deleted = 0;
        Fw::Status st = Fw::eOk;
        DbRef<TsMeDGrNode> profile(succs[i].id(), TsDb::kForWrite);
        if (!profile.isOpen())
            return Fw::eGenericError;
        if (auto* s = dynamic_cast<FwAuxiliaryDepIdUser*>(profile.get()))
            st = s->deleteGeometryBoundTo(self, deleted);
        if (st != Fw::eOk)
            return st;
        // The edge is cut only when geometry was really deleted; otherwise the profile still
        // counts as keeping the id.
        if (deleted > 0)
            profile->disconnectNode(DbRef<TsMeDGrNode>(self));
        else if (resolved != nullptr)
            *resolved = 0;
    }
    return 0;
}

bool TsFwDepId::removeAsSoftDependency()
{
    TsMeDGrNodeTsMeDbRefArray succs;
    getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, succs);
    for (int i = 0; i < succs.length(); ++i) {
        DbRef<TsFwFeature> f(succs[i].id(), TsDb::kForWrite);
        // The first successor that opens as a feature decides alone. Only without one does
        // isPurgable answer.
        if (f.isOpen() && TsFwFeature::cast(f.get()) != nullptr)
            return f->removeSoftDependency(this);
    }
    return isPurgable() != 0;
}

int TsFwDepId::bIsPartOfProfile(DbRef<TsFwFeature>* profile) const
{
    if (profile != nullptr)
        *profile = DbRef<TsFwFeature>();
    // bHasModelEdge takes a list of nodes, so the id is wrapped in a list of one.
    TsMeDGrNodeTsMeDbRefArray one;
    one.append(objectId());
    for (const TsDbObjectId& id : sketchSuccessors(*this)) {
        const auto* role = dynamic_cast<const FwAuxiliaryDepIdUser*>(tsmePeekObject(id));
        if (role != nullptr && role->isProfile() && role->bHasModelEdge(one)) {
            if (profile != nullptr)
                *profile = DbRef<TsFwFeature>(id);
            return 1;
        }
    }
    return 0;
}
