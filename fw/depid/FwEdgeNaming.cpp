/*
 * Names an edge by the feature tags on the surfaces of its two faces, and finds edges again from
 * two such names. The list builders put ids of a common owner feature at the head of both lists,
 * and the graph connection code falls back on those heads as inputs. The edge search goes from ids
 * to surfaces, to faces, to common edges; it narrows the second id's search through a candidate
 * list shared with the feature id matching.
 */
#include "FwEdgeNaming.h"

#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwDepId.h"
#include "feature/FwFeatureIdMatch.h"

#include <gkr/api.h>

#include <algorithm>

namespace FwDepId {

namespace {

// Takes null because a coedge on the open border of a sheet has no partner.
FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

// The first pair of tags of one owner feature on the two surfaces, preferring
// the feature earliest in the part.
bool findCommonTagFeaturePair(const SURFACE* a, const SURFACE* b, ATTRIB_STAG*& pa, ATTRIB_STAG*& pb)
{
    pa = pb = nullptr;
    ENTITY_LIST ta, tb;
    getStagsSortedByFeature(a, ta);
    getStagsSortedByFeature(b, tb);
    for (ENTITY* x = ta.first(); x; x = ta.next())
        for (int i = 0; i < tb.count(); ++i) {
            auto* sa = static_cast<ATTRIB_STAG*>(x);
            auto* sb = static_cast<ATTRIB_STAG*>(tb[i]);
            if (sb == nullptr || !(sa->featureId().ownerFeature() == sb->featureId().ownerFeature()))
                continue;
            // A later match replaces the kept pair only when isEarlierInOwner returns 1 for its
            // feature; otherwise the first match stays.
            if (pa == nullptr ||
                isEarlierInOwner(sa->featureId().ownerFeature(), pa->featureId().ownerFeature()) == 1) {
                pa = sa;
                pb = sb;
            }
        }
    return pa != nullptr;
}

// The owner feature of an id as the graph sees it: its leaf when the owner is unknown.
DbRef__TsFwFeature connectingOwner(const TsFwFeatureId& id)
{
    DbRef__TsFwFeature owner = id.ownerFeature();
    return owner.isNull() ? id.leafFeature() : owner;
}

} // namespace

void restrictCandidateFaces(const ENTITY_LIST& faces)
{
    // Adds to what the shared list already holds, so entries left from an earlier call would widen
    // the search.
    ENTITY_LIST& candidates = FwFeatureIdMatch::candidateFaces();
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        if (f == nullptr)
            continue;
        candidates.add(f);
        for (LOOP* l = f->loop(); l != nullptr; l = l->next())
            for (COEDGE* c : l->coedges())
                candidates.add(faceOf(c->partner()));
    }
}

void clearCandidateFaces() { FwFeatureIdMatch::candidateFaces().clear(); }

void appendTagIds(const SURFACE* surface, SurfaceIdResolverList& list, const TsFwFeatureId* except)
{
    ENTITY_LIST tags;
    getStagsSortedByFeature(surface, tags);
    for (ENTITY* t = tags.first(); t; t = tags.next()) {
        TsFwFeatureId id;
        id.initForMatching(static_cast<ATTRIB_STAG*>(t));
        if (except == nullptr || !(id == *except))
            list.append(id);
    }
}

void buildFaceIdLists(const SURFACE* a, const SURFACE* b, SurfaceIdResolverList& la, SurfaceIdResolverList& lb)
{
    ATTRIB_STAG* pa = nullptr;
    ATTRIB_STAG* pb = nullptr;
    TsFwFeatureId ia, ib;
    // With a tagged by F1 and F2, and b by F2 and F3, the lists become F2, F1 and F2, F3. The
    // paired ids are passed on as exceptions so that they are not listed twice; without a common
    // feature both lists simply keep part order.
    if (findCommonTagFeaturePair(a, b, pa, pb)) {
        ia.initForMatching(pa);
        ib.initForMatching(pb);
        la.append(ia);
        lb.append(ib);
    }
    appendTagIds(a, la, pa != nullptr ? &ia : nullptr);
    appendTagIds(b, lb, pb != nullptr ? &ib : nullptr);
}

bool haveCommonTagFeature(const SURFACE* a, const SURFACE* b)
{
    ATTRIB_STAG* pa = nullptr;
    ATTRIB_STAG* pb = nullptr;
    return findCommonTagFeaturePair(a, b, pa, pb);
}

Fw::Status findEdgesBetweenFeatureIds(const DbRef__TsFwBodyId& bodyId, const TsFwFeatureId& a, const TsFwFeatureId& b,
                                      std::vector<EDGE*>& edges, std::vector<CURVE*>& curves, ENTITY_LIST* surfacesA,
                                      ENTITY_LIST* surfacesB)
{
    edges.clear();
    curves.clear();
    const BODY* body = bodyOf(bodyId);
    ENTITY_LIST sa, sb, fa, fb;
    if (body == nullptr || findSurfaces(a, bodyId, sa) == eNotFound)
        return eNotFound;
    for (ENTITY* s = sa.first(); s; s = sa.next())
        TsFwDepId::getFacesOnSurface(body, static_cast<SURFACE*>(s), fa);
    // The first id is searched without narrowing. A face sharing an edge with one of its faces is
    // a neighbour, so the second search can be held to this set. The list is cleared before the
    // status is tested, so that no return leaves later searches narrowed.
    restrictCandidateFaces(fa);
    const Fw::Status st = findSurfaces(b, bodyId, sb);
    clearCandidateFaces();
    // Other statuses, such as 5016 for several candidates, go on, because all surfaces found are
    // tried.
    if (st == eNotFound || sb.iteration_count() == 0)
        return eNotFound;
    for (ENTITY* s = sb.first(); s; s = sb.next())
        TsFwDepId::getFacesOnSurface(body, static_cast<SURFACE*>(s), fb);
    ENTITY_LIST found;
    for (int i = 0; i < fa.count(); ++i)
        for (int j = 0; j < fb.count(); ++j)
            if (fa[i] != nullptr && fb[j] != nullptr)
                TsFwDepId::getCommonEdges(static_cast<FACE*>(fa[i]), static_cast<FACE*>(fb[j]), found);
    for (ENTITY* e = found.first(); e; e = found.next()) {
        auto* edge = static_cast<EDGE*>(e);
        edges.push_back(edge);
        // Several edges can lie on one curve, so positions in the two vectors need not match:
        // three edges on two curves give three and two entries.
        if (CURVE* c = edge->geometry(); c != nullptr && std::find(curves.begin(), curves.end(), c) == curves.end())
            curves.push_back(c);
    }
    // Filled before the edge test, so the caller has the surfaces of both names even when 5000
    // means that the faces share no edge.
    if (surfacesA != nullptr)
        for (ENTITY* s = sa.first(); s; s = sa.next())
            surfacesA->add(s);
    if (surfacesB != nullptr)
        for (ENTITY* s = sb.first(); s; s = sb.next())
            surfacesB->add(s);
    return edges.empty() ? eNotFound : Fw::eOk;
}

DbRef__TsFwFeature getOwnerTagFeature(const ENTITY* entity)
{
    const ATTRIB_OWNTAG* tag = entity != nullptr ? findOwnerTag(entity) : nullptr;
    return tag != nullptr ? tag->feature() : DbRef__TsFwFeature();
}

void connectResolverListPair(const DbRef__TsFwFeature& owner, const SurfaceIdResolverList& a,
                             const SurfaceIdResolverList& b, TsFwFeatureTsMeDbRefSet& features, InstancePairs* pairs)
{
    auto connect = [&](const SurfaceIdResolverList& list, int at) {
        if (at >= 0 && at < list.length())
            list[at].getDependencyGraphConnections(features, pairs);
    };
    if (owner.isNull()) {
        connect(a, 0);
        connect(b, 0);
        return;
    }
    auto positionOf = [&](const SurfaceIdResolverList& list) {
        for (int i = 0; i < list.length(); ++i)
            if (connectingOwner(list[i]) == owner)
                return i;
        return -1;
    };
    // Only the sign of a position matters. Owner R with lists F1, R and F2, F3 gives 1 and -1: R
    // is added, and F2 is connected for the second side.
    const int ia = positionOf(a);
    const int ib = positionOf(b);
    features.add(owner.id());
    // The faces the owner did not name are inputs; an edge the owner named on
    // both sides needs nothing more.
    if (ia < 0)
        connect(a, 0);
    if (ib < 0)
        connect(b, 0);
}

} // namespace FwDepId
