/*
 * Walks from a feature, an id or a parent chain to the faces and edges it accounts for, and back
 * from topology to owners. The forward path runs through surfaces: the related ones are found
 * first, then the part body's faces lying on them, then the edges of those faces, which are
 * filtered by who owns the two faces beside each edge. Apart from getEdgesAtVertex, results are
 * added to the caller's list without clearing it, so a returned count includes what was already
 * there.
 */
#include "feature/FwFeatureListUtil.h"

#include "feature/FwFeatureIdMatch.h"
#include "feature/FwFeatureIdQueries.h"
#include "feature/FwFeatureIdUtil.h"

#include "depid/ATTRIB_STAG.h"
#include "depid/StagCursor.h"

#include <tsdb/entities/TsDbExtents.h>

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <functional>
#include <unordered_map>

namespace {
SURFACE* surfaceOf(ENTITY* face)
{
    auto* f = dynamic_cast<FACE*>(face);
    return f ? f->geometry() : nullptr;
}

void edgesOfFaces(const ENTITY_LIST& faces, ENTITY_LIST& edges)
{
    for (int i = 0; i < faces.count(); ++i)
        if (faces[i])
            get_all_edges(faces[i], edges);
}

// Edges answer only with both of their manifold faces.
bool twoFaces(ENTITY* e, FACE*& f1, FACE*& f2)
{
    auto* edge = dynamic_cast<EDGE*>(e);
    f1 = f2 = nullptr;
    if (!edge)
        return false;
    edge_manifold_faces(edge, f1, f2);
    // An edge for which one face stays null, such as one on a sheet's boundary, is kept by neither
    // pass of twoPassFilter.
    return f1 && f2;
}

// The two passes of edge ownership: the first keeps edges a face settles alone;
// only when it keeps none does the second accept faces shared with later owners.
int twoPassFilter(const ENTITY_LIST& candidates, ENTITY_LIST& out,
                  const std::function<bool(FACE*, FACE*)>& firstPass, const std::function<bool(FACE*)>& secondPass)
{
    // The list may already hold entries from the caller, so growth, not emptiness, tells whether
    // the first pass kept anything.
    const int before = out.iteration_count();
    for (int i = 0; i < candidates.count(); ++i) {
        FACE *f1, *f2;
        if (twoFaces(candidates[i], f1, f2) && firstPass(f1, f2))
            out.add(candidates[i]);
    }
    if (out.iteration_count() == before)
        for (int i = 0; i < candidates.count(); ++i) {
            FACE *f1, *f2;
            if (twoFaces(candidates[i], f1, f2) && (secondPass(f1) || secondPass(f2)))
                out.add(candidates[i]);
        }
    return out.iteration_count();
}

bool takesAllEdges(const DbRef__TsFwFeature& f)
{
    // The answer -1 also satisfies the first test: an owner whose class cannot be told, a null one
    // included, takes all edges. The split test accepts a definite yes alone.
    return FwFeatureIds::featureIsKindOf(f, "TsFwFaceTaperFeat") != 0 ||
           FwFeatureIds::featureIsKindOf(f, "TsFwSplitFeat") == 1;
}

int edgesOfOwner(const DbRef__TsFwFeature& owner, const ENTITY_LIST& faces, ENTITY_LIST& edges)
{
    ENTITY_LIST candidates;
    edgesOfFaces(faces, candidates);
    if (takesAllEdges(owner)) {
        edges.add(candidates);
        return edges.iteration_count();
    }
    return filterFeatureEdges(owner, candidates, edges);
}

bool hasPrefix(const TsFwFeatureId& id, const TsFwParentFeatureIdList& list)
{
    return id.parentFeatures().areAncestors(list) != 0;
}

// Faces of the list kept when the one id their surface carries passes the test.
int keepSingleIdFaces(const ENTITY_LIST& faces, ENTITY_LIST& out, const std::function<bool(const TsFwFeatureId&)>& keep)
{
    for (int i = 0; i < faces.count(); ++i) {
        SURFACE* s = surfaceOf(faces[i]);
        if (!s)
            continue;
        TsFwFeatureIdTsMeValArray ids;
        collectEntityFeatureIds(s, ids);
        // A surface tagged by one feature and modified by another that is no shell carries two
        // ids, so its faces are dropped even if one id matches.
        if (ids.length() == 1 && keep(ids[0]))
            out.add(faces[i]);
    }
    return out.iteration_count();
}
} // namespace

void getOwnerFeatures(const SURFACE* surface, TsFwFeatureTsMeDbRefSet& features)
{
    if (!surface)
        return;
    for (StagCursor c(const_cast<SURFACE*>(surface)); !c.attribIteratorAtEnd(); c.next()) {
        const DbRef__TsFwFeature owner = c.tag()->featureId().ownerFeature();
        if (!owner.isNull())
            features.add(owner.id());
    }
    addSurfaceModifierFeatures(surface, features);
}

void collectEntityFeatureIds(const ENTITY* entity, TsFwFeatureIdTsMeValArray& ids)
{
    if (!entity)
        return;
    for (StagCursor c(const_cast<ENTITY*>(entity)); !c.attribIteratorAtEnd(); c.next()) {
        TsFwFeatureId id = c.tag()->featureId();
        // The face number and vertex names are blanked before the comparison, so tags numbered 3
        // and 7 that agree otherwise are stored as one id. Kept apart, they would make the surface
        // fail the single-id tests.
        id.surfaceId(TsFwFeatureId::kNullFeatSurfId);
        id.invalidateVertexNames();
        bool present = false;
        for (int i = 0; i < ids.length() && !present; ++i)
            present = ids[i] == id;
        if (!present)
            ids.append(id);
    }
    if (auto* s = dynamic_cast<const SURFACE*>(entity))
        addSurfaceModifierIds(s, ids);
}

void selectFeaturesContainingEdgeorFace(const ENTITY_LIST& entities, const TsFwFeatureTsMeDbRefSet& features,
                                        TsFwFeatureTsMeDbRefSet& out)
{
    if (entities.iteration_count() == 0 || features.isEmpty())
        return;
    for (int k = 0; k < features.length(); ++k) {
        ENTITY_LIST edges, faces;
        getFeatureEdges(features[k], edges);
        FwFeatureListUtil::relatedFaces(features[k], faces);
        for (int i = 0; i < entities.count(); ++i) {
            ENTITY* e = entities[i];
            const bool hit = (dynamic_cast<EDGE*>(e) && edges.lookup(e) >= 0) ||
                             (dynamic_cast<FACE*>(e) && faces.lookup(e) >= 0);
            if (hit) {
                out.add(features[k].id());
                break;
            }
        }
    }
}

int getFeatureEdges(const DbRef__TsFwFeature& feature, ENTITY_LIST& edges)
{
    ENTITY_LIST faces;
    FwFeatureListUtil::relatedFaces(feature, faces);
    return edgesOfOwner(feature, faces, edges);
}

// The id picks the faces, but the edges are then filtered by its owner feature, so an edge can be
// kept on the strength of that feature's other ids.
int getFeatureEdges(const TsFwFeatureId& id, ENTITY_LIST& edges)
{
    ENTITY_LIST faces;
    getFacesOfFeatureId(id, faces);
    return edgesOfOwner(id.ownerFeature(), faces, edges);
}

// Stricter than getFacesOfFeatureId: a face stays when its surface carries this id and no other.
// Collected ids have their face number blanked, so the argument is compared with that form.
int getFeatureFaces(const TsFwFeatureId& id, ENTITY_LIST& faces)
{
    ENTITY_LIST all;
    getFacesOfFeatureId(id, all);
    return keepSingleIdFaces(all, faces, [&](const TsFwFeatureId& only) { return only == id; });
}

int getFacesOfFeatureId(const TsFwFeatureId& id, ENTITY_LIST& faces)
{
    ENTITY_LIST surfaces;
    BODY* body = featureIdPartBody(id);
    if (!body || getRelatedSurfacesOfId(id, surfaces) == 0)
        return faces.iteration_count();
    FwFeatureListUtil::addFacesOnSurfaces(body, surfaces, faces);
    return faces.iteration_count();
}

int getFeatureFaces(const TsFwParentFeatureIdList& list, ENTITY_LIST& faces)
{
    ENTITY_LIST all;
    getFacesOfParentList(list, all);
    return keepSingleIdFaces(all, faces, [&](const TsFwFeatureId& only) { return hasPrefix(only, list); });
}

int getFeatureEdges(const TsFwParentFeatureIdList& list, ENTITY_LIST& edges)
{
    ENTITY_LIST faces, candidates;
    getFacesOfParentList(list, faces);
    edgesOfFaces(faces, candidates);
    return filterChainEdges(list, candidates, edges);
}

int filterFeatureEdges(const DbRef__TsFwFeature& feature, const ENTITY_LIST& candidates, ENTITY_LIST& out)
{
    std::unordered_map<FACE*, TsFwFeatureTsMeDbRefSet> owners;
    auto ownersOf = [&](FACE* f) -> const TsFwFeatureTsMeDbRefSet& {
        auto it = owners.find(f);
        if (it == owners.end()) {
            it = owners.emplace(f, TsFwFeatureTsMeDbRefSet()).first;
            getOwnerFeatures(f->geometry(), it->second);
        }
        return it->second;
    };
    auto ownedBy = [&](FACE* f) { return ownersOf(f).contains(feature.id()); };
    auto ownedAlone = [&](FACE* f) { return ownedBy(f) && ownersOf(f).length() == 1; };
    // With owners A, B and C on a face, A passes when isEarlierInOwner holds for A against B and
    // against C; B fails as soon as it is not earlier than A. This hands a shared face to its
    // earliest owner.
    auto ownedBeforeOthers = [&](FACE* f) {
        if (!ownedBy(f))
            return false;
        const TsFwFeatureTsMeDbRefSet& set = ownersOf(f);
        for (int i = 0; i < set.length(); ++i)
            if (!(set[i] == feature) && !isEarlierInOwner(feature, set[i]))
                return false;
        return true;
    };
    // An edge is the feature's at once when it owns both sides, even jointly with others, or is
    // the sole owner of one side.
    return twoPassFilter(
        candidates, out,
        [&](FACE* f1, FACE* f2) { return (ownedBy(f1) && ownedBy(f2)) || ownedAlone(f1) || ownedAlone(f2); },
        ownedBeforeOthers);
}

int filterChainEdges(const TsFwParentFeatureIdList& list, const ENTITY_LIST& candidates, ENTITY_LIST& out)
{
    // References into an unordered_map stay valid when it grows. sharedUnder relies on this: it
    // holds the first face's ids while looking up the second's may insert.
    std::unordered_map<FACE*, TsFwFeatureIdTsMeValArray> idsByFace;
    auto idsOf = [&](FACE* f) -> const TsFwFeatureIdTsMeValArray& {
        auto it = idsByFace.find(f);
        if (it == idsByFace.end()) {
            it = idsByFace.emplace(f, TsFwFeatureIdTsMeValArray()).first;
            collectEntityFeatureIds(f->geometry(), it->second);
            // A face made by one feature and later drafted would carry two ids; dropping the
            // draft's leaves one, so it can still count as single under the chain.
            removeDraftAndSplitIds(it->second);
        }
        return it->second;
    };
    auto singleUnder = [&](FACE* f) { return idsOf(f).length() == 1 && hasPrefix(idsOf(f)[0], list); };
    // The same id must be on both faces. Two different ids that both start with the chain do not
    // satisfy this test, though singleUnder may still accept the edge.
    auto sharedUnder = [&](FACE* f1, FACE* f2) {
        const TsFwFeatureIdTsMeValArray& a = idsOf(f1);
        const TsFwFeatureIdTsMeValArray& b = idsOf(f2);
        for (int i = 0; i < a.length(); ++i)
            for (int j = 0; j < b.length(); ++j)
                if (a[i] == b[j] && hasPrefix(a[i], list))
                    return true;
        return false;
    };
    // Each id outside the chain must come later than it, and at least one id must be under it; a
    // face left with no ids is refused.
    auto underBeforeOthers = [&](FACE* f) {
        const TsFwFeatureIdTsMeValArray& ids = idsOf(f);
        bool any = false;
        for (int i = 0; i < ids.length(); ++i) {
            if (hasPrefix(ids[i], list))
                any = true;
            else if (!isParentChainEarlier(list, ids[i]))
                return false;
        }
        return any;
    };
    return twoPassFilter(
        candidates, out,
        [&](FACE* f1, FACE* f2) { return sharedUnder(f1, f2) || singleUnder(f1) || singleUnder(f2); },
        underBeforeOthers);
}

void getEdgesAtVertex(VERTEX* vertex, ENTITY_LIST& edges)
{
    // Cleared before the checks, so a null vertex, or one whose chain of owners does not end in a
    // body, gives an empty list and not stale edges.
    edges.clear();
    ENTITY* owner = find_owning_entity(vertex);
    if (!vertex || !dynamic_cast<BODY*>(owner))
        return;
    ENTITY_LIST all;
    get_all_edges(owner, all);
    for (int i = 0; i < all.count(); ++i) {
        auto* e = static_cast<EDGE*>(all[i]);
        if (e && (e->start() == vertex || e->end() == vertex))
            edges.add(e);
    }
}

// Climbs one level per round, for example vertex, edge, coedge, loop, face, shell, lump, body, and
// stops where the owner pointer is null. The result can therefore be a loose face or edge, so
// callers that need a body must check the type.
ENTITY* find_owning_entity(ENTITY* entity)
{
    if (!entity)
        return nullptr;
    if (auto* a = dynamic_cast<ATTRIB*>(entity)) {
        if (!a->entity())
            return a;
        entity = a->entity();
    }
    for (;;) {
        ENTITY* up = nullptr;
        if (auto* v = dynamic_cast<VERTEX*>(entity))
            up = v->edge();
        else if (auto* e = dynamic_cast<EDGE*>(entity))
            up = e->coedge();
        else if (auto* c = dynamic_cast<COEDGE*>(entity))
            up = c->owner();
        else if (auto* l = dynamic_cast<LOOP*>(entity))
            up = l->face();
        else if (auto* f = dynamic_cast<FACE*>(entity))
            up = f->shell();
        else if (auto* s = dynamic_cast<SHELL*>(entity))
            up = s->lump();
        else if (auto* l = dynamic_cast<LUMP*>(entity))
            up = l->body();
        else if (auto* w = dynamic_cast<WIRE*>(entity))
            up = w->body();
        else
            return entity; // a body, or an entity of another kind
        if (!up)
            return entity;
        entity = up;
    }
}

namespace FwFeatureListUtil {

// Goes through the body's faces and tests each surface, so the faces come in the body's order and
// several faces on one surface are all added.
void addFacesOnSurfaces(const BODY* body, const ENTITY_LIST& surfaces, ENTITY_LIST& faces)
{
    if (!body)
        return;
    ENTITY_LIST all;
    get_all_faces(const_cast<BODY*>(body), all);
    for (int i = 0; i < all.count(); ++i) {
        SURFACE* s = surfaceOf(all[i]);
        if (s && surfaces.lookup(s) >= 0)
            faces.add(all[i]);
    }
}

int relatedFaces(const DbRef__TsFwFeature& feature, ENTITY_LIST& faces)
{
    ENTITY_LIST surfaces;
    if (getRelatedSurfacesOfFeature(feature, surfaces) > 0)
        addFacesOnSurfaces(featurePartBody(feature), surfaces, faces);
    return faces.iteration_count();
}

bool featureExtents(const DbRef__TsFwFeature&, TsDbExtents&)
{
    // Features do not report geometric extents of their own.
    return false;
}

} // namespace FwFeatureListUtil
