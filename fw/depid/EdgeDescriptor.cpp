/*
 * Turns an edge of a body into a record that no longer needs that edge, and finds the matching
 * curve again in a recomputed body. The constructor moves to one representative edge of the curve,
 * then records the surface ids of its two faces, the kind and, where these leave a choice, a
 * position. resolve tries pairs of ids, one from each list, and resolvePair lists and filters the
 * edges as the constructor did. The stored position has a meaning only while both build their
 * lists in the same way. The other methods edit, compare or file the two id lists.
 */
#include "EdgeDescriptor.h"

#include "depid/ATTRIB_STAG.h"
#include "depid/FwEdgeNaming.h"
#include "depid/TsFwLoopResolver.h"
#include "feature/FwFeatureIdMatch.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <algorithm>
#include <functional>

namespace {

// Gives null for a missing coedge or loop, so a partner() result can be passed in unchecked.
FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

// The kind of the edge seen from face to other face.
std::uint32_t kindOf(EDGE* edge, FACE* face, FACE* other)
{
    return static_cast<std::uint32_t>(FwDepId::getGeomType(edge, face, other));
}

// The earliest owner feature of the tags on the surfaces of the edge's faces.
DbRef__TsFwFeature earliestTagOwner(EDGE* edge)
{
    // Stays null when neither face has a surface tag with an owner feature, which the caller reads
    // as untagged.
    DbRef__TsFwFeature best;
    COEDGE* c = edge->coedge();
    for (COEDGE* side : {c, c != nullptr ? c->partner() : nullptr}) {
        FACE* f = faceOf(side);
        if (f == nullptr)
            continue;
        ENTITY_LIST tags;
        getStagsSortedByFeature(f->geometry(), tags);
        for (ENTITY* t = tags.first(); t; t = tags.next()) {
            const DbRef__TsFwFeature owner = static_cast<ATTRIB_STAG*>(t)->featureId().ownerFeature();
            if (!owner.isNull() && (best.isNull() || isEarlierInOwner(owner, best) == 1))
                best = owner;
        }
    }
    return best;
}

void forEachList(SurfaceIdResolverList& a, SurfaceIdResolverList& b, const std::function<void(TsFwFeatureId&)>& fn)
{
    for (SurfaceIdResolverList* list : {&a, &b})
        for (TsFwFeatureId& id : *list)
            fn(id);
}

// The filers whose records hold the owner feature and both lists, but neither kind nor position.
bool carriesClones(const TsDbDwgFiler* filer)
{
    const auto t = filer->filerType();
    return t == TsDb::kIdFiler || t == TsDb::kDeepCloneFiler || t == TsDb::kWblockCloneFiler;
}

} // namespace

namespace FwDepId {

// Walks the edges on the curve once, keeping the best so far. Only a strictly earlier owner
// replaces a tagged choice, so between equals the edge listed first stays. Edges that share a
// curve thus lead to the same one, and descriptors made from them record the same faces.
EDGE* getRepresentativeEdgeOfCurve(const BODY* body, const CURVE* curve)
{
    if (body == nullptr || curve == nullptr)
        return nullptr;
    EDGE* chosen = nullptr;
    DbRef__TsFwFeature chosenOwner;
    for (EDGE* edge : FwFeatureIdMatch::edgesOnCurve(body, curve)) {
        const DbRef__TsFwFeature owner = earliestTagOwner(edge);
        // An untagged edge is taken only when nothing else is; a tagged one
        // beats it, and the earliest owner wins among tagged ones.
        if (chosen == nullptr ||
            (!owner.isNull() && (chosenOwner.isNull() || isEarlierInOwner(owner, chosenOwner) == 1))) {
            chosen = edge;
            chosenOwner = owner;
        }
    }
    return chosen;
}

} // namespace FwDepId

// An early return leaves a usable but poorer record. Without two faces the id lists stay empty and
// resolve gives eNotFound. When the edges between the ids cannot be listed, mIndex stays -1 and
// resolvePair goes by the kind alone.
EdgeDescriptor::EdgeDescriptor(const DbRef__TsFwBodyId& bodyId, EDGE* edge)
{
    if (edge == nullptr)
        return;
    EDGE* r = FwDepId::getRepresentativeEdgeOfCurve(FwDepId::bodyOf(bodyId), edge->geometry());
    // The given edge stands in when the body cannot be had or lists no edge on the curve.
    if (r == nullptr)
        r = edge;
    FACE* f1 = faceOf(r->coedge());
    FACE* f2 = r->coedge() != nullptr ? faceOf(r->coedge()->partner()) : nullptr;
    if (f1 == nullptr || f2 == nullptr)
        return;
    // The kind depends on which face is looked from, so f1 comes first here and in the call that
    // fills the lists.
    mGeomType = kindOf(r, f1, f2);
    FwDepId::buildFaceIdLists(f1->geometry(), f2->geometry(), mFaceIds1, mFaceIds2);
    mOwner = FwDepId::getOwnerTagFeature(r->geometry());
    // The first entry of both lists is read below, so neither may be empty.
    if (isEmptyDescriptor())
        return;
    std::vector<EDGE*> edges;
    std::vector<CURVE*> curves;
    // The position is measured with the first id of each list, which is also the pair resolve
    // tries first.
    if (FwDepId::findEdgesBetweenFeatureIds(bodyId, mFaceIds1[0], mFaceIds2[0], edges, curves) != Fw::eOk)
        return;
    auto positionIn = [&](const std::vector<CURVE*>& list) {
        const auto at = std::find(list.begin(), list.end(), r->geometry());
        return at == list.end() ? -1 : static_cast<int>(at - list.begin());
    };
    if (mGeomType != 0) {
        std::vector<CURVE*> same;
        for (EDGE* e : edges) {
            FACE* a = faceOf(e->coedge());
            FACE* b = e->coedge() != nullptr ? faceOf(e->coedge()->partner()) : nullptr;
            // Seen from the face the record names first.
            if (a != nullptr && b != nullptr && b->geometry() == f1->geometry() && a->geometry() == f2->geometry())
                std::swap(a, b);
            if (kindOf(e, a, b) == mGeomType && std::find(same.begin(), same.end(), e->geometry()) == same.end())
                same.push_back(e->geometry());
        }
        // One curve of this kind needs no position, and mIndex stays -1. With three such curves
        // and r on the second, mIndex becomes 1. The clamp keeps the value within std::int8_t.
        if (same.size() > 1)
            mIndex = static_cast<std::int8_t>(std::clamp(positionIn(same), -1, 127));
    } else {
        // Kind 0 does not filter, so the position counts through the whole list of common curves
        // and mGeomSub keeps its length. With r on the third of three curves, mIndex is 2 and
        // mGeomSub is 3.
        mIndex = static_cast<std::int8_t>(std::clamp(positionIn(curves), -1, 127));
        mGeomSub = static_cast<std::uint8_t>(std::min<std::size_t>(curves.size(), 255));
    }
}

// Leaves curve alone when it returns eNotFound. Any other status comes with a curve, if need be
// just the first common one, so the caller must look at the status to know how good the match is.
Fw::Status EdgeDescriptor::resolvePair(const DbRef__TsFwBodyId& bodyId, const TsFwFeatureId& a, const TsFwFeatureId& b,
                                       CURVE*& curve, std::vector<CURVE*>* candidates) const
{
    std::vector<EDGE*> edges;
    std::vector<CURVE*> curves;
    ENTITY_LIST sa, sb;
    if (FwDepId::findEdgesBetweenFeatureIds(bodyId, a, b, edges, curves, &sa, &sb) != Fw::eOk || curves.empty())
        return FwDepId::eNotFound;
    // Takes the common curves before the kind is looked at, so candidates may hold curves of other
    // kinds.
    if (candidates != nullptr)
        candidates->insert(candidates->end(), curves.begin(), curves.end());
    if (mGeomType != 0 || mIndex < 0) {
        // The two faces can be put in the recorded order only if each id stands for a single
        // surface. Otherwise the kind is taken in the coedge's own order.
        const bool oriented = sa.iteration_count() == 1 && sb.iteration_count() == 1;
        std::vector<CURVE*> same;
        for (EDGE* e : edges) {
            FACE* fa = faceOf(e->coedge());
            FACE* fb = e->coedge() != nullptr ? faceOf(e->coedge()->partner()) : nullptr;
            if (oriented && fa != nullptr && fb != nullptr && fa->geometry() == sb[0] && fb->geometry() == sa[0])
                std::swap(fa, fb);
            if (kindOf(e, fa, fb) == mGeomType && std::find(same.begin(), same.end(), e->geometry()) == same.end())
                same.push_back(e->geometry());
        }
        // The position counts among curves of the recorded kind. With mIndex 1 and three such
        // curves the second is returned with eOk; if one is left, 1 is out of range and the first
        // common curve is given as ambiguous.
        if (mIndex >= 0) {
            if (static_cast<std::size_t>(mIndex) < same.size()) {
                curve = same[static_cast<std::size_t>(mIndex)];
                return Fw::eOk;
            }
            curve = curves[0];
            return FwDepId::eAmbiguousMatch;
        }
        // No position was recorded, so exactly one curve of the kind is a full match. With none or
        // several, the curve is a guess and the status says so.
        curve = same.empty() ? curves[0] : same[0];
        return same.size() == 1 ? Fw::eOk : FwDepId::eAmbiguousMatch;
    }
    // From here the kind is 0 and a position is known. For mIndex 2, a list of two curves has no
    // such entry and falls back to the first.
    if (static_cast<std::size_t>(mIndex) >= curves.size()) {
        curve = curves[0];
        return FwDepId::eAmbiguousMatch;
    }
    curve = curves[static_cast<std::size_t>(mIndex)];
    // A changed count means the position may now point at another curve. With mIndex 2 and
    // mGeomSub 3, three curves give the third with eSeveralCandidates; four give the third as
    // ambiguous.
    if (mGeomSub != curves.size())
        return FwDepId::eAmbiguousMatch;
    return curves.size() == 1 ? Fw::eOk : FwDepId::eSeveralCandidates;
}

Fw::Status EdgeDescriptor::resolve(const DbRef__TsFwBodyId& bodyId, CURVE*& curve,
                                   std::vector<CURVE*>* candidates) const
{
    curve = nullptr;
    if (isEmptyDescriptor())
        return FwDepId::eNotFound;
    // The first pair with a full match ends the search, so candidates then lacks the curves of
    // pairs not yet tried.
    Fw::Status kept = FwDepId::eNotFound;
    for (const TsFwFeatureId& a : mFaceIds1)
        for (const TsFwFeatureId& b : mFaceIds2) {
            CURVE* found = nullptr;
            const Fw::Status st = resolvePair(bodyId, a, b, found, candidates);
            if (st == Fw::eOk) {
                curve = found;
                return st;
            }
            // The lower status wins, so eSeveralCandidates (5016) beats eAmbiguousMatch (5020).
            // eNotFound (5000) is lower still and needs its own test, or no later result could
            // replace it.
            if (st != FwDepId::eNotFound && (kept == FwDepId::eNotFound || st < kept)) {
                kept = st;
                curve = found;
            }
        }
    return kept;
}

Fw::Status EdgeDescriptor::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    for (const SurfaceIdResolverList* list : {&mFaceIds1, &mFaceIds2})
        for (const TsFwFeatureId& id : *list)
            out.push_back(id);
    return Fw::eOk;
}

// The lists are compared entry by entry, so the same ids in another order count as different.
bool EdgeDescriptor::isEqual(const EdgeDescriptor& other) const
{
    auto same = [](const SurfaceIdResolverList& a, const SurfaceIdResolverList& b) {
        if (a.length() != b.length())
            return false;
        for (int i = 0; i < a.length(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    };
    return mGeomType == other.mGeomType && mIndex == other.mIndex && mGeomSub == other.mGeomSub &&
           same(mFaceIds1, other.mFaceIds1) && same(mFaceIds2, other.mFaceIds2);
}

void EdgeDescriptor::replicate(DGrNodeResolveDb* resolver, const EdgeDescriptor& source, int flag)
{
    // The target is cleared before the source is read, so source must not be this same object.
    auto copyList = [&](SurfaceIdResolverList& to, const SurfaceIdResolverList& from) {
        to.clear();
        for (const TsFwFeatureId& id : from) {
            TsFwFeatureId copy;
            copy.replicateFeatureId(resolver, id, flag);
            to.append(copy);
        }
    };
    copyList(mFaceIds1, source.mFaceIds1);
    copyList(mFaceIds2, source.mFaceIds2);
    mGeomType = source.mGeomType;
    mGeomSub = source.mGeomSub;
    mIndex = source.mIndex;
}

void EdgeDescriptor::removeFeature(const DbRef__TsFwFeature& feature)
{
    for (SurfaceIdResolverList* list : {&mFaceIds1, &mFaceIds2})
        for (int i = 0; i < list->length();)
            if (FwDepId::refersTo((*list)[i], feature))
                list->removeAt(i);
            else
                ++i;
}

void EdgeDescriptor::postRestore()
{
    forEachList(mFaceIds1, mFaceIds2, [](TsFwFeatureId& id) { id.dropNullHeadParent(); });
}

void EdgeDescriptor::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                     const TsFwFeatureTsMeDbRefArray& children)
{
    forEachList(mFaceIds1, mFaceIds2,
                [&](TsFwFeatureId& id) { id.insertArrayParentBeforeChildren(arrayFeature, children); });
}

void EdgeDescriptor::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    forEachList(mFaceIds1, mFaceIds2, [&](TsFwFeatureId& id) { id.setParentArrayInstance(arrayFeature, instance); });
}

void EdgeDescriptor::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    for (const SurfaceIdResolverList* list : {&mFaceIds1, &mFaceIds2})
        for (const TsFwFeatureId& id : *list)
            id.collectReferencedFeatures(features, pairs);
    if (!mOwner.isNull())
        features.add(mOwner.id());
}

void EdgeDescriptor::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                   FwDepId::InstancePairs* pairs) const
{
    FwDepId::connectResolverListPair(mOwner, mFaceIds1, mFaceIds2, features, pairs);
}

Tsrn::ErrorStatus EdgeDescriptor::dwgOutFields(TsDbDwgFiler* filer) const
{
    const auto t = filer->filerType();
    if (t == TsDb::kFileFiler || t == TsDb::kUndoFiler) {
        mFaceIds1.dwgOutFields(filer);
        mFaceIds2.dwgOutFields(filer);
        filer->writeUInt32(mGeomType);
        filer->writeUInt8(mGeomSub);
        // An mIndex of -1 is written as 255, and the cast to std::int8_t on reading turns it back
        // into -1.
        filer->writeUInt8(static_cast<std::uint8_t>(mIndex));
    } else if (carriesClones(filer)) {
        // The owner precedes the lists, and dwgInFields must read in the same order.
        filer->writeSoftPointerId(mOwner.id());
        mFaceIds1.dwgOutFields(filer);
        mFaceIds2.dwgOutFields(filer);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus EdgeDescriptor::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const auto t = filer->filerType();
    const bool plain = t == TsDb::kFileFiler || t == TsDb::kUndoFiler;
    if (!plain && !carriesClones(filer))
        return filer->filerStatus();
    // Read into a copy: a damaged record changes nothing.
    EdgeDescriptor read = *this;
    // For kIdFiler the lists are read over the entries already there; the other filers start from
    // empty lists.
    if (t != TsDb::kIdFiler) {
        read.mFaceIds1.clear();
        read.mFaceIds2.clear();
    }
    Tsrn::ErrorStatus es = Tsrn::eOk;
    if (!plain) {
        TsDbObjectId owner;
        if ((es = filer->readObjectId(&owner)) != Tsrn::eOk)
            return es;
        read.mOwner = DbRef__TsFwFeature(owner);
    }
    if ((es = read.mFaceIds1.dwgInFields(filer, version)) != Tsrn::eOk ||
        (es = read.mFaceIds2.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    if (plain) {
        std::uint8_t sub = 0, index = 0;
        filer->readUInt32(&read.mGeomType);
        filer->readUInt8(&sub);
        filer->readUInt8(&index);
        read.mGeomSub = sub;
        read.mIndex = static_cast<std::int8_t>(index);
        // This kind of record holds no owner, so one left from earlier contents is cleared.
        read.mOwner = DbRef__TsFwFeature();
    }
    // The single reads above are not checked one by one; a failure among them shows here, before
    // the copy is taken over.
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    *this = read;
    return Tsrn::eOk;
}
