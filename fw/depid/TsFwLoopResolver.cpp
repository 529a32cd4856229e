/*
 * Names a loop by the ids of its face and of the faces across its edges, and finds that loop again
 * in a recomputed body. collectLoopNeighbours fills two parallel lists of ids and edge types, both
 * for a record built from a loop and for the candidate loops in search, so the two sides follow
 * the same rules and can be compared. search goes from the own id to surfaces, then to faces, then
 * to loops, and matchResolverLists scores each loop it tries. Whatever edits or files a record has
 * to keep neighbour i and edge type i together.
 */
#include "TsFwLoopResolver.h"

#include "depid/TsFwDepId.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

namespace FwDepId {

namespace {
// Outward normal of a face at a point on it.
vector faceNormal(FACE* face, const position& p)
{
    const surface& s = face->geometry()->equation();
    vector n = s.eval_normal(s.param(p));
    // The surface's normal knows nothing of the face, so a REVERSED face needs it negated.
    return face->sense() == REVERSED ? -n : n;
}
} // namespace

int getGeomType(EDGE* edge, FACE* face, FACE* other)
{
    const CURVE* c = edge != nullptr ? edge->geometry() : nullptr;
    // Without a curve the kind is 0. Without both faces the low three bits stay 0, a value that
    // none of the convexity codes 1, 2 and 4 uses.
    const int kind = c != nullptr ? c->equation().type() : 0;
    if (c == nullptr || face == nullptr || other == nullptr)
        return kind << 3;
    // The coedge of the edge in the face gives the direction of travel.
    COEDGE* coedge = nullptr;
    for (LOOP* l = face->loop(); l != nullptr && coedge == nullptr; l = l->next())
        for (COEDGE* k : l->coedges())
            if (k->edge() == edge) {
                coedge = k;
                break;
            }
    const double t = 0.5 * (edge->start_param() + edge->end_param());
    position p;
    vector d;
    c->equation().eval(t, p, &d);
    if (coedge != nullptr && coedge->sense() == REVERSED)
        d = -d;
    // The normal crossed with d lies in the face's tangent plane, so the sign of side tells
    // whether the other face's normal leans along that direction or against it.
    const vector inward = faceNormal(face, p) * d;
    const double side = faceNormal(other, p) % inward;
    const double len = inward.len();
    // d need not be a unit vector, so the tolerance is scaled by len. The result fits in the three
    // bits below the kind: a kind of 3 with a negative side gives 3 * 8 + 1 = 25.
    const int convexity = len < 1e-12 || std::fabs(side) <= resnor * len ? 4 : side < 0 ? 1 : 2;
    return (kind << 3) | convexity;
}

void collectLoopNeighbours(LOOP* loop, SurfaceIdResolverList& ids, Int32TsMeValList& types)
{
    if (loop == nullptr)
        return;
    for (COEDGE* c : loop->coedges()) {
        // An edge with no loop across it, or with a neighbour whose id has no leaf feature, adds
        // to neither list. The lists stay parallel, and the edges on either side of the gap become
        // adjacent entries.
        COEDGE* partner = c->partner();
        if (partner == nullptr || partner->loop() == nullptr)
            continue;
        FACE* neighbour = partner->loop()->face();
        TsFwFeatureId n;
        n.initFromFace(neighbour);
        if (n.leafFeature().isNull())
            continue;
        ids.append(n);
        types.append(getGeomType(c->edge(), loop->face(), neighbour));
    }
}

// Turns the longer list against the shorter one, since a recomputed loop may start at another
// coedge. With equal edge types, record A B C D against candidate C D A B agrees in full at r = 2
// and gives eOk; against B C D it agrees at r = 1 and gives eLoopSubsetMatch. Against A B X D it
// has three matches but a longest run of two, which gives eLoopRunOfTwo with count 3.
Fw::Status matchResolverLists(const SurfaceIdResolverList& n1, const Int32TsMeValList& t1,
                              const SurfaceIdResolverList& n2, const Int32TsMeValList& t2, int& count)
{
    if (n1.isEmpty() && n2.isEmpty())
        return Fw::eOk;
    // Two empty lists have returned above, so the longer one has an entry and the modulo by len is
    // never by zero.
    const bool firstRotates = n1.length() >= n2.length();
    const SurfaceIdResolverList& rn = firstRotates ? n1 : n2;
    const Int32TsMeValList& rt = firstRotates ? t1 : t2;
    const SurfaceIdResolverList& fn = firstRotates ? n2 : n1;
    const Int32TsMeValList& ft = firstRotates ? t2 : t1;
    const int m = fn.length();
    const int len = rn.length();
    // A missing type reads as -1, so a type list shorter than its id list is not read past its
    // end.
    auto typeAt = [](const Int32TsMeValList& t, int i) { return i < t.length() ? t[i] : -1; };
    count = 0;
    int maxRun = 0;
    for (int r = 0; r < len; ++r) {
        // run starts afresh with each rotation, while maxRun keeps the best over all rotations
        // tried.
        int matches = 0, run = 0;
        for (int j = 0; j < m; ++j) {
            const int k = (r + j) % len;
            if (typeAt(rt, k) == typeAt(ft, j) && rn[k] == fn[j]) {
                ++matches;
                ++run;
            } else {
                run = 0;
            }
            maxRun = std::max(maxRun, run);
        }
        if (maxRun == m) {
            count = m;
            break;
        }
        count = std::max(count, matches);
    }
    if (maxRun == m)
        return n1.length() == n2.length() ? Fw::eOk : eLoopSubsetMatch;
    if (maxRun >= 3)
        return eLoopRunOfThree;
    if (maxRun == 2)
        return eLoopRunOfTwo;
    return count >= 1 ? eAmbiguousMatch : eNotFound;
}

} // namespace FwDepId

TsFwLoopResolver::TsFwLoopResolver(LOOP* loop)
{
    if (loop == nullptr)
        return;
    mOwnId.initFromFace(loop->face());
    FwDepId::collectLoopNeighbours(loop, mNeighbours, mEdgeTypes);
}

void TsFwLoopResolver::setRecord(const TsFwFeatureId& own, const SurfaceIdResolverList& neighbours,
                                 const Int32TsMeValList& types)
{
    mOwnId = own;
    mNeighbours = neighbours;
    mEdgeTypes = types;
}

Fw::Status TsFwLoopResolver::getSurfIdInResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    out.push_back(mOwnId);
    for (const TsFwFeatureId& n : mNeighbours)
        out.push_back(n);
    return Fw::eOk;
}

// No rotation is tried here, unlike in matchResolverLists.
bool TsFwLoopResolver::operator==(const TsFwLoopResolver& other) const
{
    return mOwnId == other.mOwnId && mEdgeTypes == other.mEdgeTypes && mNeighbours == other.mNeighbours;
}

// loops should come in empty, because its entry count at the end decides whether a full match is
// reported. A null body id gives eNotFound.
Fw::Status TsFwLoopResolver::search(const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& loops) const
{
    if (bodyId.isNull())
        return FwDepId::eNotFound;
    ENTITY_LIST surfaces, faces;
    FwDepId::findSurfaces(mOwnId, bodyId, surfaces);
    const BODY* body = FwDepId::bodyOf(bodyId);
    for (int i = 0; i < surfaces.count(); ++i)
        TsFwDepId::getFacesOnSurface(body, static_cast<SURFACE*>(surfaces[i]), faces);

    LOOP* best = nullptr;
    Fw::Status bestCode = FwDepId::eNotFound;
    int bestCount = 0;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        if (face == nullptr)
            continue;
        for (LOOP* loop = face->loop(); loop != nullptr; loop = loop->next()) {
            SurfaceIdResolverList ids;
            Int32TsMeValList types;
            FwDepId::collectLoopNeighbours(loop, ids, types);
            // matchResolverLists leaves count alone when both lists are empty, so it needs a value
            // here.
            int count = 0;
            const Fw::Status code = FwDepId::matchResolverLists(mNeighbours, mEdgeTypes, ids, types, count);
            if (code == FwDepId::eNotFound)
                continue;
            if (code == Fw::eOk) {
                loops.add(loop);
                bestCode = Fw::eOk;
                // This leaves only the current face; the faces after it are still searched and can
                // each add a loop.
                break;
            }
            if (code < bestCode) {
                best = loop;
                bestCode = code;
            } else if (count > bestCount) {
                bestCount = count;
                best = loop;
                bestCode = code;
            }
        }
    }
    // Full matches win; otherwise a partial match still gives its loop back, with its score.
    if (loops.iteration_count() != 0)
        return Fw::eOk;
    if (bestCode != FwDepId::eNotFound && best != nullptr)
        loops.add(best);
    return bestCode;
}

void TsFwLoopResolver::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mOwnId.collectReferencedFeatures(features, pairs);
    for (const TsFwFeatureId& n : mNeighbours)
        n.collectReferencedFeatures(features, pairs);
}

void TsFwLoopResolver::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                       const TsFwFeatureTsMeDbRefArray& children)
{
    // The own id and the neighbours take the same edit, because search finds the face by the one
    // and compares loops by the other.
    mOwnId.insertArrayParentBeforeChildren(arrayFeature, children);
    for (TsFwFeatureId& n : mNeighbours)
        n.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwLoopResolver::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    mOwnId.setArrayInstance(arrayFeature, instance);
    for (TsFwFeatureId& n : mNeighbours)
        n.setArrayInstance(arrayFeature, instance);
}

void TsFwLoopResolver::removeFeature(const DbRef__TsFwFeature& feature)
{
    // The two lists stay parallel: an entry goes with its edge type.
    SurfaceIdResolverList ids;
    Int32TsMeValList types;
    for (int i = 0; i < mNeighbours.length(); ++i)
        if (!FwDepId::refersTo(mNeighbours[i], feature)) {
            ids.append(mNeighbours[i]);
            // An entry without a stored type gets 0, so both lists come out equally long, as
            // dwgInFields requires.
            types.append(i < mEdgeTypes.length() ? mEdgeTypes[i] : 0);
        }
    mNeighbours = ids;
    mEdgeTypes = types;
}

Fw::Status TsFwLoopResolver::replicate(DGrNodeResolveDb* resolver, const TsFwLoopResolver& source, int mode)
{
    mOwnId.replicateFeatureId(resolver, source.mOwnId, mode);
    // The copies are gathered apart, so the loop reads an unchanged list even when source is this
    // record.
    SurfaceIdResolverList copied;
    for (const TsFwFeatureId& n : source.mNeighbours) {
        TsFwFeatureId c;
        c.replicateFeatureId(resolver, n, mode);
        copied.append(c);
    }
    mNeighbours = copied;
    mEdgeTypes = source.mEdgeTypes;
    return Fw::eOk;
}

void TsFwLoopResolver::postRestore()
{
    mOwnId.dropNullHeadParent();
    for (TsFwFeatureId& n : mNeighbours)
        n.dropNullHeadParent();
}

// dwgInFields reads in this same order, so a change here needs the same change there.
Tsrn::ErrorStatus TsFwLoopResolver::dwgOutFields(TsDbDwgFiler* filer) const
{
    mOwnId.dwgOutFieldsFull(filer);
    mNeighbours.dwgOutFields(filer);
    mEdgeTypes.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwLoopResolver::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const TsDb::FilerType kind = filer->filerType();
    // When cloning, whatever lists the record held are emptied before the read.
    if (kind == TsDb::kDeepCloneFiler || kind == TsDb::kWblockCloneFiler) {
        mNeighbours.clear();
        mEdgeTypes.removeAll();
    }
    Tsrn::ErrorStatus es = mOwnId.dwgInFieldsVersioned(filer, version);
    if (es == Tsrn::eOk)
        es = mNeighbours.dwgInFields(filer, version);
    if (es == Tsrn::eOk)
        es = mEdgeTypes.dwgInFields(filer);
    // Types and neighbours are paired by index, so a record with unequal lengths is refused.
    if (es == Tsrn::eOk && mEdgeTypes.length() != mNeighbours.length())
        es = Tsrn::eInvalidInput;
    return es != Tsrn::eOk ? es : filer->filerStatus();
}
