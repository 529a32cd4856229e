/*
 * Base behaviour of ids that name topology on a part's body: holding the body id, linking into the
 * dependency graph, filing, replication and listing. Subclasses report features through
 * getReferencedFeatures and getDependencyGraphConnections; a referenced feature that is also in
 * the second set gets a plain connection, one that is not goes through a secondary edge. compute
 * later reads those secondary edges to judge whether the id can still stand. Adding to a database
 * happens in one call or as a start and complete pair, and ids brought in by a bind are linked
 * when the command ends.
 */
#include "TsFwDepId.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepEdgePatternInstance.h"
#include "depmgr/TsFwDepEdgeSecondaryDepId.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/FwFeatureIdMatch.h"
#include "feature/FwPartRead.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwHighlight.h"

#include <gkr/api.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrLinks.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <algorithm>
#include <cstdio>

FW_DEFINE_RUNTIME(TsFwDepId, TsFwDepNode);

namespace {

const TsFwVersion kSubclassBitsMoved(4, 0, 0, 20);
const TsFwVersion kSecondaryEdgesMade(2, 0, 0, 14);

const TsFwDepNode* peekDepNode(const TsDbObjectId& id) { return TsFwDepNode::cast(tsmePeekNode(id)); }

// A new edge of class E in the database (closed); null id when it could not be added.
template <class E>
TsDbObjectId newEdge(TsDbDatabase* db, E* edge)
{
    TsDbObjectId id;
    // The edge is owned here until the add succeeds, so a failure or a null database deletes it.
    // Afterwards it belongs to the database and is closed, and callers work with its id.
    if (db == nullptr || edge->TsMeObject::addToDatabase(TsMeDatabaseContext(db, TsDbObjectId()), id) != Tsrn::eOk) {
        delete edge;
        return TsDbObjectId();
    }
    edge->close();
    return id;
}

} // namespace

TsFwDepId::TsFwDepId(const TsFwDepId& other) : TsFwDepNode(), mBodyId(other.mBodyId), mReactors(other.mReactors)
{
    // The base copyFields takes a non-const pointer, hence the cast; the receiver is the node
    // written to and the argument the one read.
    TsFwDepNode::copyFields(const_cast<TsFwDepId*>(&other));
}

TsFwDepId& TsFwDepId::operator=(const TsFwDepId& other)
{
    if (this != &other) {
        TsFwDepNode::copyFields(const_cast<TsFwDepId*>(&other));
        mBodyId = other.mBodyId;
        mReactors = other.mReactors;
    }
    return *this;
}

int TsFwDepId::copyFields(TsFwDepId* target) const
{
    if (target == nullptr)
        return TsMe::eFail;
    // Here this object is the source, the reverse of the base call. The target's mReactors are
    // left alone, unlike in assignment, and the body id is copied whatever the base status.
    const int st = target->TsFwDepNode::copyFields(const_cast<TsFwDepId*>(this));
    target->mBodyId = mBodyId;
    return st;
}

DbRef__TsFwPart TsFwDepId::part() const
{
    if (mBodyId.isNull())
        return DbRef__TsFwPart();
    // The part is reached through the body id node, so a later setPart on that node changes the
    // answer for the ids that share it.
    const auto* bodyId = TsFwBodyId::cast(tsmePeekNode(mBodyId.id()));
    return bodyId != nullptr ? bodyId->part() : DbRef__TsFwPart();
}

TsFwDepId::TsFwDepId(const DbRef__TsFwBodyId& bodyId) : mBodyId(bodyId) { anchorBodyId(); }

void TsFwDepId::setBodyId(const DbRef__TsFwBodyId& bodyId)
{
    mBodyId = bodyId;
    anchorBodyId();
}

void TsFwDepId::anchorBodyId()
{
    // An anchor already there is kept. A new one is needed just when the body id lives in a
    // different database from this id; before the id has a database, the working one counts as
    // home.
    if (mBodyId.xrefAnchor() != nullptr || mBodyId.isNull())
        return;
    TsDbDatabase* home = database() != nullptr ? database() : TsMeService::currentDoc().workingDatabase();
    if (home != nullptr && mBodyId.id().database() != home)
        mBodyId.anchorIn(home);
}

void TsFwDepId::setNeedsCompute()
{
    if (hasExternalDependents())
        setFlagBitOn(kNeedsCompute);
}

// Defaults for ids that keep no record of topology: success with nothing listed, nothing
// highlighted and no features reported. With these, makeConnection leaves an id without inputs, so
// a subclass that depends on features must override both feature queries.
Fw::Status TsFwDepId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList&) const { return Fw::eOk; }
int TsFwDepId::highlightTarget(int) { return 0; }
void TsFwDepId::removeFeature(const DbRef__TsFwFeature&) {}
void TsFwDepId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature&, const TsFwFeatureTsMeDbRefArray&) {}
void TsFwDepId::setArrayInstance(const DbRef__TsFwFeature&, long) {}
void TsFwDepId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet&, FwDepId::InstancePairs*) const {}
void TsFwDepId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet&, FwDepId::InstancePairs*) const {}

// ---- Graph inputs

bool TsFwDepId::connectable(const DbRef__TsFwFeature& feature) const
{
    if (feature.isNull())
        return false;
    // An id with no database of its own yet accepts the feature's drawing as it is, and then the
    // shared dependency manager alone decides.
    const TsFwDepNode* node = peekDepNode(feature.id());
    // The stand-in's naming scope is the drawing: a feature of another drawing is out of scope.
    return node != nullptr && feature.id().database() == (database() != nullptr ? database() : feature.id().database())
           && node->depMgrId() == depMgrId();
}

void TsFwDepId::makeConnection(const TsFwFeatureTsMeDbRefSet* excluded, bool complete)
{
    // Inputs already known to the other side are disconnected properly, so that
    // no input keeps a successor link to this id.
    if (!objectId().isNull()) {
        TsMeDGrNodeTsMeDbRefArray old;
        // Edge nodes are asked for too, since an input may hang on a secondary or pattern edge and
        // not directly on this id. The list is a separate array, so disconnecting does not upset
        // the loop.
        getPredecessors(TsMeDGraph::bIncludeEdgeNodes, old);
        for (int i = 0; i < old.length(); ++i)
            disconnectDirectPredecessor(old[i]);
    }
    // An id not yet in a database skips the block above but still starts from an empty input list
    // here.
    setPredecessors({});

    TsFwFeatureTsMeDbRefSet referenced, connections;
    FwDepId::InstancePairs referencedPairs, connectionPairs;
    getReferencedFeatures(referenced, &referencedPairs);
    getDependencyGraphConnections(connections, &connectionPairs);
    TsDbDatabase* db = database() != nullptr ? database() : tsdbWorkingDatabase();
    auto isExcluded = [&](const DbRef__TsFwFeature& f) { return excluded != nullptr && excluded->contains(f.id()); };
    // Complete mode connects only features in scope under the same manager;
    // start mode connects every feature that is there.
    auto qualifies = [&](const DbRef__TsFwFeature& f) { return complete ? connectable(f) : !f.isNull(); };
    auto connectThrough = [&](const TsDbObjectId& edge, const DbRef__TsFwFeature& f) {
        if (edge.isNull())
            return;
        const DbRef<TsMeDGrEdgeNode> e(edge);
        const DbRef<TsMeDGrNode> input(f.id());
        // A pattern-instance edge goes beside the plain or secondary connection
        // the id already has to the same pattern.
        if (complete)
            tsmeConnectBeside(*this, edge, f.id());
        else
            connectNodeStart(e, input);
    };

    for (int i = 0; i < referenced.length(); ++i) {
        const DbRef__TsFwFeature f(referenced[i].id());
        if (isExcluded(f) || !qualifies(f))
            continue;
        if (connections.contains(f.id()))
            connectDepNode(DbRef__TsFwDepNode(f.id()), complete);
        else
            connectThrough(newEdge(db, new TsFwDepEdgeSecondaryDepId), f);
    }

    std::vector<TsDbObjectId> secondaryMade;
    for (const auto& [instance, f] : referencedPairs) {
        if (isExcluded(f) || !qualifies(f))
            continue;
        if (connectionPairs.count({instance, f}) == 0) {
            // Several instances of one pattern share one secondary edge made in this loop, but
            // each pair gets its own instance edge. With pairs (2, P) and (5, P), neither in
            // connectionPairs, P gets one secondary edge and two instance edges.
            if (std::find(secondaryMade.begin(), secondaryMade.end(), f.id()) == secondaryMade.end()) {
                connectThrough(newEdge(db, new TsFwDepEdgeSecondaryDepId), f);
                secondaryMade.push_back(f.id());
            }
        } else {
            connectDepNode(DbRef__TsFwDepNode(f.id()), complete);
        }
        connectThrough(newEdge(db, new TsFwDepEdgePatternInstance(static_cast<std::uint32_t>(instance))), f);
    }
}

void TsFwDepId::immediateCompute()
{
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(depMgrId()));
    // While the model is not stable the compute is skipped. Its status is not handed on, so a
    // failed compute does not make the add fail.
    if (mgr != nullptr && mgr->modelState() == FwModelState::Stable)
        compute(TsFwComputeAsNormalContext::defaultContext());
}

TsMeObject* TsFwDepId::addToDatabase(int connect, TsDbDatabase* db, int flag, const TsFwFeatureTsMeDbRefSet* excluded)
{
    // The base add comes first because complete mode compares this id's database and manager with
    // those of each feature.
    if (TsFwDepNode::addToDatabase(connect != 0 ? 1 : 0, db, flag) == nullptr)
        return nullptr;
    if (connect != 0) {
        makeConnection(excluded, true);
        immediateCompute();
    }
    return this;
}

TsMeObject* TsFwDepId::addToDatabaseStart(int connect, TsDbDatabase*, int, const TsFwFeatureTsMeDbRefSet* excluded)
{
    // This half does not add the id to a database, so its links are only begun here and wait for
    // addToDatabaseComplete to finish them.
    if (connect != 0)
        makeConnection(excluded, false);
    return this;
}

TsMeObject* TsFwDepId::addToDatabaseComplete(int connect, TsDbDatabase* db, int flag)
{
    if (TsFwDepNode::addToDatabase(connect != 0 ? 1 : 0, db, flag) == nullptr)
        return nullptr;
    if (connect != 0) {
        connectNodeComplete();
        immediateCompute();
    }
    return this;
}

TsMeObject* TsFwDepId::addToDatabase(TsMeDatabaseContext* ctx)
{
    if (TsFwDepNode::addToDatabase(ctx) == nullptr)
        return nullptr;
    const auto* nodeCtx = dynamic_cast<TsFwDepNodeDbContext*>(ctx);
    // Links are made only for a persistent add through a TsFwDepNodeDbContext that asks for them.
    // No instance pairs are collected on this path, so it makes no pattern-instance edges.
    if (ctx->persistence() == 0 || nodeCtx == nullptr || nodeCtx->bDoConnect() == 0)
        return this;
    TsFwFeatureTsMeDbRefSet referenced, connections;
    getReferencedFeatures(referenced, nullptr);
    getDependencyGraphConnections(connections, nullptr);
    for (int i = 0; i < referenced.length(); ++i) {
        const TsDbObjectId f = referenced[i].id();
        if (f.isNull())
            continue;
        if (connections.contains(f)) {
            connectNode(DbRef<TsMeDGrNode>(f));
        } else {
            const TsDbObjectId edge = newEdge(ctx->database(), new TsFwDepEdgeSecondaryDepId);
            if (!edge.isNull())
                connectNode(DbRef<TsMeDGrEdgeNode>(edge), DbRef<TsMeDGrNode>(f));
        }
    }
    // Ids copied by a deep clone compute once the clone is complete.
    if (TsFwEditorReactor::dcInProgress() == 0)
        immediateCompute();
    return this;
}

int TsFwDepId::reconnectAfterBind(const TsDbObjectId& id)
{
    // The call was queued during filing, so by now the id may be erased or gone; a peek finds that
    // out before write access is asked for.
    const auto* peek = TsFwDepId::cast(tsmePeekNode(id));
    if (peek == nullptr || peek->isErased())
        return 0;
    TsMeWriteAccess access(id);
    auto* self = TsFwDepId::cast(access.object());
    if (self == nullptr)
        return 0;
    const DbRef__TsFwPart part = self->part();
    FwPartRead p(part.id());
    if (p.get() == nullptr || p->base().isNull())
        return 0;
    const TsFwDepNode* base = peekDepNode(p->base().id());
    if (base == nullptr || base->depMgrId() != self->depMgrId())
        return 0;
    // An id with links on either side is already part of the graph, so a second queued call stops
    // here once the first has made a link.
    if (!self->predecessorConnections().empty() || !self->successorConnections().empty())
        return 0;
    TsFwFeatureTsMeDbRefSet referenced, connections;
    self->getReferencedFeatures(referenced, nullptr);
    self->getDependencyGraphConnections(connections, nullptr);
    if (connections.length() == 0)
        return 0;
    TsDbDatabase* db = self->database() != nullptr ? self->database() : tsdbWorkingDatabase();
    for (int i = 0; i < referenced.length(); ++i) {
        const DbRef__TsFwFeature f(referenced[i].id());
        const bool inScope = !f.isNull() && peekDepNode(f.id()) != nullptr && f.id().database() == db;
        if (connections.contains(f.id())) {
            if (inScope)
                self->connectDepNode(DbRef__TsFwDepNode(f.id()), true);
            continue;
        }
        const TsDbObjectId edge = newEdge(db, new TsFwDepEdgeSecondaryDepId);
        if (inScope && !edge.isNull())
            self->connectNode(DbRef<TsMeDGrEdgeNode>(edge), DbRef<TsMeDGrNode>(f.id()));
    }
    return 0;
}

// ---- Compute

Fw::Status TsFwDepId::compute(const TsFwComputeContext&)
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    TsMeDGrNodeTsMeDbRefArray inputs;
    getPredecessors(&TsFwDepMgr::bSecondaryDepIdEdges, inputs);
    // Plain connections pass every filter: keep only those made through a secondary edge.
    int secondary = 0;
    for (int i = 0; i < inputs.length(); ++i) {
        const DbRef<TsMeDGrEdgeNode> edge = getEdgeNode(inputs[i].id());
        if (edge.isNull())
            continue;
        ++secondary;
        const TsFwDepNode* n = peekDepNode(inputs[i].id());
        // One computed input behind a secondary edge is enough: with three such inputs of which
        // two failed, the result is still eOk. Only when all of them failed does
        // ePredecessorsFailed follow; with none at all there is nothing to fail.
        if (n != nullptr && n->computedSuccessfully() != 0)
            return Fw::eOk;
    }
    return secondary == 0 ? Fw::eOk : Fw::ePredecessorsFailed;
}

Fw::Status TsFwDepId::computeBase(const TsFwComputeContext& ctx)
{
    // The qualified name calls this class's compute directly. A virtual call would land in the
    // subclass compute that called computeBase and recurse without end.
    return mBodyId.isNull() ? FwDepId::eNotFound : TsFwDepId::compute(ctx);
}

ENTITY* TsFwDepId::toLogical(ENTITY* entity) const
{
    if (entity == nullptr || mBodyId.isNull())
        return entity;
    // When the part does not open the entity comes back unchanged, so highlighting still has
    // something to show.
    FwPartRead p(part().id());
    return p.get() != nullptr ? p->toLogical(entity) : entity;
}

int TsFwDepId::highlightEntity(ENTITY* entity, int on) const
{
    if (entity == nullptr)
        return 0;
    TsFwPartInstance instance;
    instance = part();
    FwSelect::highlightSubEnt(entity, instance, on);
    return 1;
}

int TsFwDepId::highlightEdgesOnCurve(const CURVE* curve, int on) const
{
    const BODY* b = body();
    if (curve == nullptr || b == nullptr)
        return 0;
    int done = 0;
    for (ENTITY* e : b->entities(GK_EDGE))
        if (static_cast<EDGE*>(e)->geometry() == curve)
            done |= highlightEntity(e, on);
    return done != 0 ? 1 : 0;
}

// ---- Filing

TsFwVersion TsFwDepId::readerVersion(const TsDbDwgFiler* filer) const
{
    // Undo and clone streams are written by the running program, so its own version applies; a
    // file takes the version of the drawing it belongs to.
    if (filer->filerType() != TsDb::kFileFiler)
        return TsFwAppl::getImageVersion();
    return TsFwAppl::getDatabaseVersion(filer->database() != nullptr ? filer->database() : database());
}

Tsrn::ErrorStatus TsFwDepId::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsFwDepNode::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    switch (filer->filerType()) {
    case TsDb::kFileFiler:
        mBodyId.dwgOutFields(filer, 0);
        break;
    case TsDb::kUndoFiler:
        dwgOutRefSet(filer, mReactors);
        mBodyId.dwgOutFields(filer, 0);
        break;
    case TsDb::kIdFiler:
    case TsDb::kDeepCloneFiler:
    case TsDb::kWblockCloneFiler: {
        const bool alone = predecessorConnections().empty() && successorConnections().empty();
        // A linked id without external dependents writes 0 and no body id; an id with no links at
        // all, or one with external dependents, writes 1 and then the body id. The byte tells the
        // reader whether a reference follows.
        const std::uint8_t carriesBody = alone || hasExternalDependents() ? 1 : 0;
        filer->writeUInt8(carriesBody);
        if (carriesBody != 0)
            mBodyId.dwgOutFields(filer, 0);
        break;
    }
    default:
        break;
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDepId::dwgInFields(TsDbDwgFiler* filer) { return dwgInFields(filer, readerVersion(filer)); }

Tsrn::ErrorStatus TsFwDepId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepNode::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    switch (filer->filerType()) {
    case TsDb::kFileFiler: {
        mBodyId.dwgInFields(filer, 0);
        // Older files hold the subclass bits three places lower. Each one set is cleared and set
        // again at eight times its value, so a bit worth 4 would become 32; the rest of the word
        // is kept.
        const std::uint32_t old = flagWord() & kOldSubclassBits;
        if (version < kSubclassBitsMoved && old != 0)
            setFlagWord((flagWord() & ~old) | (old << 3));
        break;
    }
    case TsDb::kUndoFiler:
        // Read in the order dwgOutFields writes them, reactors before the body id.
        dwgInRefSet(filer, mReactors);
        mBodyId.dwgInFields(filer, 0);
        anchorBodyId();
        break;
    case TsDb::kIdFiler:
    case TsDb::kDeepCloneFiler:
    case TsDb::kWblockCloneFiler: {
        std::uint8_t carriesBody = 0;
        filer->readUInt8(&carriesBody);
        // With 0 no reference follows in the stream, and mBodyId keeps the value it had.
        if (carriesBody != 0) {
            mBodyId.dwgInFields(filer, 0);
            anchorBodyId();
        }
        // An id bound or inserted from a reference drawing joins this
        // drawing's graph once the command is over.
        const TsDb::DeepCloneType dc = TsFwEditorReactor::dcContext();
        if (filer->filerType() == TsDb::kIdFiler && carriesBody != 0
            && (dc == TsDb::kDcXrefBind || dc == TsDb::kDcXrefInsert) && !isErased()) {
            // The lambda holds the object id, not this, because the object may no longer be there
            // when the command ends.
            const TsDbObjectId self = objectId();
            processAtEndOfCommand([self] { TsFwDepId::reconnectAfterBind(self); });
        }
        break;
    }
    default:
        break;
    }
    return filer->filerStatus();
}

void TsFwDepId::postRestore() { postRestore(TsFwAppl::getDatabaseVersion(database())); }

void TsFwDepId::postRestore(const TsFwVersion& version)
{
    if (version < kSecondaryEdgesMade) {
        TsFwFeatureTsMeDbRefSet referenced;
        getReferencedFeatures(referenced, nullptr);
        const auto* graph = TsMeDGraph::cast(tsmePeekObject(depMgrId()));
        for (int i = 0; i < referenced.length(); ++i) {
            const DbRef__TsFwFeature f(referenced[i].id());
            if (hasPredecessor(f.id()) || !connectable(f))
                continue;
            // An input that already depends on this id would close a cycle.
            if (graph != nullptr
                && graph->pathExists(DbRef<TsMeDGrNode>(objectId()), DbRef<TsMeDGrNode>(f.id()),
                                     &TsFwDepMgr::bSecondaryDepIdEdges))
                continue;
            const TsDbObjectId edge = newEdge(database(), new TsFwDepEdgeSecondaryDepId);
            if (!edge.isNull())
                connectNode(DbRef<TsMeDGrEdgeNode>(edge), DbRef<TsMeDGrNode>(f.id()));
        }
    }
    if (version <= kSubclassBitsMoved && hasExternalDependents() && !successorConnections().empty())
        clearExternalDependents();
    // Comes after the clearing above, because it flags the id only while it still has external
    // dependents.
    setNeedsCompute();
}

// ---- Replication

void TsFwDepId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    // A replica names topology of the target part's body; without a target
    // part it stays on the source's.
    mBodyId = source.mBodyId;
    const auto* dep = dynamic_cast<const DepResolverDb*>(resolver);
    if (dep == nullptr || dep->refPart().isNull())
        return;
    // If the target part does not open, the source's body id stays in place as well.
    FwPartRead target(dep->refPart().id());
    if (target.get() != nullptr)
        mBodyId = DbRef__TsFwBodyId(target->bodyId().id());
}

int TsFwDepId::replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const
{
    const int st = TsFwDepNode::replicateNode(resolver, db, out);
    if (st != TsMe::eOk)
        return st;
    // The base class makes the node; copyReplicaFields is virtual, so calling it on the copy lets
    // a subclass bring over its own record as well.
    TsMeWriteAccess access(out.id());
    if (auto* copy = TsFwDepId::cast(access.object()))
        copy->copyReplicaFields(*this, resolver);
    return st;
}

void TsFwDepId::printNodeSpecificData(std::string& out) const
{
    TsDbDatabase* bodyDb = mBodyId.isNull() ? nullptr : mBodyId.id().database();
    // An unloaded reference's drawing is gone: the block the reference is
    // anchored to in this drawing stands for the part.
    const DbXrefAnchor* anchor = mBodyId.xrefAnchor();
    // A body id whose database is still there takes that database's block; the anchor is asked
    // only when there is none.
    const TsDbObjectId block = bodyDb != nullptr ? bodyDb->xrefBlockId()
                               : anchor != nullptr ? anchor->homeBlock()
                                                   : TsDbObjectId();
    out += "\nDependency id in part\t: ";
    if (xrefUnloaded() && !block.isNull())
        out += "U-" + std::to_string(static_cast<long>(block.handle().value()));
    else if (bodyDb == nullptr)
        out += "**UNK**";
    else
        out += TsFwPart::listingName(part().id());
    out += "\n";
    TsFwDepNode::printNodeSpecificData(out);
}

// ---- Topology queries

int TsFwDepId::getFacesOnSurface(const BODY* body, const SURFACE* surface, ENTITY_LIST& faces)
{
    FwFeatureIdMatch::facesOnSurface(body, surface, faces);
    return faces.iteration_count();
}

int TsFwDepId::getEdgesOnFaces(const FACE* a, const FACE* b, ENTITY_LIST& edges, ENTITY_LIST& curves)
{
    // Walks the loops of a and keeps the edges whose partner coedge lies on b. The count returned
    // covers the whole list, with what the caller already had in it; a null face adds nothing.
    if (a != nullptr && b != nullptr)
        for (LOOP* loop = a->loop(); loop != nullptr; loop = loop->next())
            for (COEDGE* c : loop->coedges()) {
                COEDGE* partner = c->partner();
                if (partner != nullptr && partner->loop() != nullptr && partner->loop()->face() == b) {
                    edges.add(c->edge());
                    curves.add(c->edge()->geometry());
                }
            }
    return edges.iteration_count();
}

int TsFwDepId::getCommonEdges(const FACE* a, const FACE* b, ENTITY_LIST& edges)
{
    ENTITY_LIST curves;
    return getEdgesOnFaces(a, b, edges, curves);
}
