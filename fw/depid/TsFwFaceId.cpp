/*
 * Finds a face again by the names its resolver keeps and, where those fit several faces, by an
 * edge that just one of them has. The constructor looks for such an edge and holds its id as
 * pending; adding the face id to a database adds the edge id too and turns it into a stored
 * reference and a dependency. Target queries collect the candidates from the resolver first and
 * turn to the stored edge id only when more than one is left. A flag bit says whether the
 * reference exists, and filing relies on it to know whether one follows in the stream.
 */
#include "TsFwFaceId.h"

#include "app/msgfile/MessageFile.h"
#include "depid/TsFwEdgeId.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>

FW_DEFINE_DATABASE(TsFwFaceId, TsFwDepId, "FACEID");

TsFwFaceId::TsFwFaceId(const DbRef__TsFwBodyId& bodyId, FACE* face) : TsFwDepId(bodyId), mResolver(face)
{
    // The bit has to be set before the candidate query below, which passes it to the resolver, as
    // every later search does.
    if (face != nullptr && !mResolver.nameSettles(bodyId))
        setFlagBitOn(kNameShared);
    // A face its record cannot tell from others keeps the name of one of its
    // own edges: the first that no other candidate has.
    ENTITY_LIST candidates;
    // With no face, a failed search or a single candidate there is nothing to tell apart, so no
    // edge id is made.
    if (face == nullptr || getTarget(candidates) != Fw::eOk || candidates.iteration_count() < 2)
        return;
    ENTITY_LIST own;
    api_get_edges(face, own);
    // Suppose the face has edges e1, e2 and e3 and another candidate meets it at e1. The lookup
    // finds e1 in that candidate's edges, so e1 is passed over and e2 is taken. If every edge is
    // shared, the loop ends and the face id stays without an edge id.
    for (ENTITY* e = own.first(); e; e = own.next()) {
        bool shared = false;
        for (int i = 0; i < candidates.count() && !shared; ++i) {
            ENTITY_LIST other;
            shared = candidates[i] != nullptr && candidates[i] != face && api_get_edges(candidates[i], other).ok() &&
                     other.lookup(e) >= 0;
        }
        if (!shared) {
            // Deleted by the share only while no database holds it.
            mPendingEdgeId.reset(new TsFwEdgeId(bodyId, static_cast<EDGE*>(e)), [](TsFwEdgeId* id) {
                if (id->objectId().isNull())
                    delete id;
            });
            return;
        }
    }
}

// The copy takes a share in the same pending edge id and does not duplicate it; the deleter runs
// when the last share goes.
TsFwFaceId::TsFwFaceId(const TsFwFaceId& other)
    : TsFwDepId(other), mResolver(other.mResolver), mEdgeId(other.mEdgeId), mPendingEdgeId(other.mPendingEdgeId)
{}

TsFwFaceId& TsFwFaceId::operator=(const TsFwFaceId& other)
{
    if (this != &other) {
        TsFwDepId::operator=(other);
        mResolver = other.mResolver;
        mEdgeId = other.mEdgeId;
        mPendingEdgeId = other.mPendingEdgeId;
    }
    return *this;
}

int TsFwFaceId::copyFields(TsFwFaceId* target) const
{
    const int st = TsFwDepId::copyFields(target);
    if (target != nullptr)
        target->mResolver = mResolver;
    return st;
}

// Gives the resolver's raw answer: neither exclusion nor the edge id plays a part here.
// modelTarget adds both.
Fw::Status TsFwFaceId::getTarget(ENTITY_LIST& faces) const
{
    return mResolver.compute(getBodyId(), faces, isFlagBitOn(kNameShared));
}

Fw::Status TsFwFaceId::getTarget(FACE*& face, int logical) const
{
    // The status describes the search in the model body; the conversion to the displayed face
    // below does not alter it.
    const Fw::Status st = modelTarget(face);
    // Callers that show or pick the face get the part's displayed counterpart.
    if (logical != 0)
        face = static_cast<FACE*>(toLogical(face));
    return st;
}

int TsFwFaceId::highlightTarget(int on)
{
    FACE* face = nullptr;
    // Asks for the displayed face and insists on eOk, so an ambiguous face is not highlighted
    // although the query may hand one back.
    return getTarget(face, 1) == Fw::eOk ? highlightEntity(face, on) : 0;
}

Fw::Status TsFwFaceId::modelTarget(FACE*& face) const
{
    // Cleared first, so that an excluded or unfound id leaves no stale pointer with the caller.
    face = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    ENTITY_LIST candidates;
    const Fw::Status st = getTarget(candidates);
    if (st == FwDepId::eNotFound || candidates.iteration_count() == 0)
        return FwDepId::eNotFound;
    face = static_cast<FACE*>(candidates[0]);
    // A single candidate keeps the resolver's status as it is, doubt included. With several and no
    // stored edge id, eOk becomes eSeveralCandidates, while a status that already reports a doubt
    // is kept.
    if (candidates.iteration_count() == 1)
        return st;
    // Several candidates: the first is given back, and the answer says so.
    if (mEdgeId.isNull())
        return st == Fw::eOk ? FwDepId::eSeveralCandidates : st;
    // The edge id names one of the face's own edges: the face is the only
    // candidate that has it.
    face = nullptr;
    const TsFwEdgeId* edgeId = mPendingEdgeId ? mPendingEdgeId.get() : TsFwEdgeId::cast(tsmePeekObject(mEdgeId.id()));
    if (edgeId == nullptr)
        return FwDepId::eNotFound;
    EDGE* edge = nullptr;
    // The edge is asked for with logical 0 because the candidates are faces of the model body and
    // the lookup below compares pointers; an edge of the displayed body would not be found among
    // theirs.
    const Fw::Status es = edgeId->getTarget(edge, 0);
    // The test is on the edge, not on the status: a split edge comes with status 5016 and a usable
    // piece, and the search goes on with that piece.
    if (edge == nullptr)
        return es;
    for (int i = 0; i < candidates.count(); ++i) {
        ENTITY_LIST edges;
        if (candidates[i] == nullptr || !api_get_edges(candidates[i], edges).ok() || edges.lookup(edge) < 0)
            continue;
        // A second candidate with the edge makes the choice impossible. With candidates A, B and
        // C, an edge on B alone gives B, but an edge between A and B gives null and eNotFound.
        if (face != nullptr) {
            face = nullptr;
            return FwDepId::eNotFound;
        }
        face = static_cast<FACE*>(candidates[i]);
    }
    // A doubt of the edge id (a split edge) is the face's doubt too.
    return face != nullptr ? es : FwDepId::eNotFound;
}

Fw::Status TsFwFaceId::compute(const TsFwComputeContext& ctx)
{
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    // An ambiguous re-find still gives a face: the id computed, and its
    // target query reports the ambiguity.
    FACE* face = nullptr;
    return mResolver.compute(getBodyId(), face, isFlagBitOn(kNameShared)) == FwDepId::eNotFound ? FwDepId::eNotFound
                                                                                                : Fw::eOk;
}

int TsFwFaceId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* face = TsFwFaceId::cast(tsmePeekObject(other.id()));
    return face != nullptr && face->mResolver == mResolver ? 1 : 0;
}

Fw::Status TsFwFaceId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mResolver.getSurfIdInResolvers(out);
    return Fw::eOk;
}

void TsFwFaceId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mResolver.removeFeature(feature);
}

void TsFwFaceId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                 const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mResolver.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwFaceId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mResolver.setArrayInstance(arrayFeature, instance);
}

void TsFwFaceId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mResolver.getReferencedFeatures(features, pairs);
}

void TsFwFaceId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mResolver.getDependencyGraphConnections(features, pairs);
}

// ---- Adding to the database: the edge id goes in with the face id and
// becomes its input.

void TsFwFaceId::adoptEdgeId()
{
    // The raw pointer stays usable after the share is reset below, since the deleter spares an
    // object that has an object id. An edge id that did not get into the database stops at the
    // next test and remains pending.
    TsFwEdgeId* edge = mPendingEdgeId.get();
    if (edge == nullptr || edge->objectId().isNull())
        return;
    mEdgeId = DbRef__TsFwDepId(edge->objectId());
    // The database owns it now; the share no longer deletes it.
    mPendingEdgeId.reset();
    // Must remain the last use of the edge pointer here; the steps after it work through the
    // stored reference.
    edge->close();
    setFlagBitOn(kHasEdgeId);
    connectDepNode(DbRef__TsFwDepNode(mEdgeId.id()), true);
}

TsMeObject* TsFwFaceId::addToDatabase(TsMeDatabaseContext* ctx)
{
    TsMeObject* added = TsFwDepId::addToDatabase(ctx);
    // The edge id follows only once the face id itself is in. If that failed, the share keeps the
    // pending edge id and still frees it.
    if (added != nullptr && mPendingEdgeId) {
        mPendingEdgeId->addToDatabase(ctx);
        adoptEdgeId();
    }
    return added;
}

TsMeObject* TsFwFaceId::addToDatabase(int connect, TsDbDatabase* db, int flag, const TsFwFeatureTsMeDbRefSet* excluded)
{
    TsMeObject* added = TsFwDepId::addToDatabase(connect, db, flag, excluded);
    if (added != nullptr && mPendingEdgeId) {
        mPendingEdgeId->addToDatabase(connect, db, flag, excluded);
        adoptEdgeId();
    }
    return added;
}

TsMeObject* TsFwFaceId::addToDatabaseStart(int connect, TsDbDatabase* db, int flag,
                                           const TsFwFeatureTsMeDbRefSet* excluded)
{
    // The first half of a two-step add: the edge id is started along with the face id but not
    // adopted. Until addToDatabaseComplete has run, the stored reference and its flag bit are not
    // set by this path.
    TsMeObject* added = TsFwDepId::addToDatabaseStart(connect, db, flag, excluded);
    if (added != nullptr && mPendingEdgeId)
        mPendingEdgeId->addToDatabaseStart(connect, db, flag, excluded);
    return added;
}

TsMeObject* TsFwFaceId::addToDatabaseComplete(int connect, TsDbDatabase* db, int flag)
{
    TsMeObject* added = TsFwDepId::addToDatabaseComplete(connect, db, flag);
    if (added != nullptr && mPendingEdgeId) {
        mPendingEdgeId->addToDatabaseComplete(connect, db, flag);
        adoptEdgeId();
    }
    return added;
}

TsMeDBString TsFwFaceId::userName() const { return TsMeDBString(messageOrDefault("Face", 94, 1)); }

void TsFwFaceId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    const auto* face = TsFwFaceId::cast(&source);
    if (face == nullptr)
        return;
    const TsFwFaceIdResolver copy = face->mResolver;
    mResolver.replicateFaceIdResolver(resolver, copy, 0);
    // The resolver translates the source's reference to the node that stands for it in the copy;
    // taking the id over unchanged would tie the replica to the source's edge id.
    if (!face->mEdgeId.isNull() && resolver != nullptr)
        mEdgeId = DbRef__TsFwDepId(resolver->refNewNode(DbRef<TsMeDGrNode>(face->mEdgeId.id()), 1).id());
}

void TsFwFaceId::postRestore(const TsFwVersion& version)
{
    TsFwDepId::postRestore(version);
    if (version < TsFwVersion(2, 0, 0, 0))
        mResolver.postRestore();
}

// The lost-reference test must precede the base call, since the flag bits go out with the base
// fields. If the object is not open for writing the bit stays, and a null reference is written
// below, which keeps the stream in step with the reader.
Tsrn::ErrorStatus TsFwFaceId::dwgOutFields(TsDbDwgFiler* filer) const
{
    // An edge id that was lost leaves no bit behind.
    if (isFlagBitOn(kHasEdgeId) && mEdgeId.isNull() && isWriteEnabled())
        const_cast<TsFwFaceId*>(this)->setFlagBitOff(kHasEdgeId);
    Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (!FwDepId::filesNaming(filer))
        return filer->filerStatus();
    mResolver.dwgOutFields(filer);
    // The reader expects the reference whenever the bit went out.
    if (isFlagBitOn(kHasEdgeId))
        mEdgeId.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFaceId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    if (!FwDepId::filesNaming(filer))
        return filer->filerStatus();
    if ((es = mResolver.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    // The bit was read with the base fields above, so it already tells whether a reference comes
    // next. The order of base fields, resolver and reference must match dwgOutFields.
    if (isFlagBitOn(kHasEdgeId))
        mEdgeId.dwgInFields(filer, 0);
    return filer->filerStatus();
}
