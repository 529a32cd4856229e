/*
 * Answers which surfaces, faces, edges and vertices of a part's body go with a feature, a parent
 * chain or a feature id. The usual path runs from the feature to its part's body, over the body's
 * surfaces, and then over two kinds of tags: those naming what made a surface and those naming
 * what modified it. Surface searches append to the caller's list and return its count, earlier
 * entries included. Other functions order parent chains, clean up id lists or rewrite tags. An
 * installed query, shared through a static pointer, tells whether a pattern includes a given
 * feature.
 */
#include "feature/FwFeatureIdQueries.h"

#include "feature/FwFeatureIdMatch.h"
#include "feature/FwFeatureIdUtil.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwArrayParentFeatureId.h"

#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/StagCursor.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <cstring>

namespace {
// While this is null, isPatternedDraftSurface answers false, so no draft surface is held back as
// patterned.
FwFeatureIdQueries::IncludesFeatureFcn gIncludesFeature = nullptr;

// Collects the surfaces before the first call of f. A null body yields an empty list, which is why
// callers pass the result of featurePartBody without a check.
template <class F>
void forSurfaces(const BODY* body, F f)
{
    ENTITY_LIST surfaces;
    FwFeatureIdQueries::bodySurfaces(body, surfaces);
    for (int i = 0; i < surfaces.count(); ++i)
        if (auto* s = static_cast<SURFACE*>(surfaces[i]))
            f(s);
}

// A return inside f only moves on to the next tag. f must not remove the tag it is given, since
// the search continues from it.
template <class F>
void forModTags(const SURFACE* surface, F f)
{
    for (ATTRIB* a = find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_SMODTAG_TYPE()); a;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_SMODTAG_TYPE()))
        f(static_cast<ATTRIB_SMODTAG*>(a));
}

// The cosmetic thread counts only its faces numbered 0.
bool passesThreadRule(bool thread, const TsFwFeatureId& tagId) { return !thread || tagId.surfaceId() == 0; }

bool isThread(const DbRef__TsFwFeature& f) { return FwFeatureIds::featureIsExactly(f, "KlvxExternalThreadFeat"); }
} // namespace

BODY* featurePartBody(const DbRef__TsFwFeature& feature)
{
    // Looked at in place: the feature or its part may be open for write (a
    // feature asking about its own geometry).
    const auto* f = feature.isNull() ? nullptr : TsFwFeature::cast(tsmePeekObject(feature.id()));
    if (f == nullptr)
        return nullptr;
    const FwPartRead part(f->part().id());
    return part.get() != nullptr ? part->getBody() : nullptr;
}

BODY* featureIdPartBody(const TsFwFeatureId& id)
{
    BODY* body = featurePartBody(id.ownerFeature());
    // The leaf's part is tried only when the owner yields no body, for instance because the owner
    // is null or cannot be read.
    return body != nullptr ? body : featurePartBody(id.leafFeature());
}

int getSurfacesOfParentList(const TsFwParentFeatureIdList& list, ENTITY_LIST& surfaces)
{
    if (!list.start())
        return surfaces.iteration_count();
    // The first link of the chain decides which part's body is searched.
    forSurfaces(featurePartBody(list.start()->feature()), [&](SURFACE* s) {
        for (StagCursor c(s); !c.attribIteratorAtEnd(); c.next())
            if (c.tag()->featureId().areAncestors(list)) {
                surfaces.add(s);
                // One matching tag is enough for the surface, so its remaining tags are not looked
                // at.
                break;
            }
    });
    return surfaces.iteration_count();
}

int getFacesOfParentList(const TsFwParentFeatureIdList& list, ENTITY_LIST& faces)
{
    ENTITY_LIST surfaces;
    BODY* body = list.start() ? featurePartBody(list.start()->feature()) : nullptr;
    // The surface list starts empty here, so a count of 0 really means that no surface matched the
    // chain.
    if (!body || getSurfacesOfParentList(list, surfaces) == 0)
        return 0;
    FwFeatureListUtil::addFacesOnSurfaces(body, surfaces, faces);
    return faces.iteration_count();
}

int getRelatedSurfacesOfFeature(const DbRef__TsFwFeature& feature, ENTITY_LIST& surfaces)
{
    const bool thread = isThread(feature);
    forSurfaces(featurePartBody(feature), [&](SURFACE* s) {
        for (StagCursor c(s); !c.attribIteratorAtEnd(); c.next()) {
            const TsFwFeatureId& id = c.tag()->featureId();
            if (id.ownerFeature() == feature && passesThreadRule(thread, id)) {
                surfaces.add(s);
                break;
            }
        }
    });
    // Surfaces the feature only modified carry its modification tag and may name another feature
    // as their owner, so the loop above would miss them.
    addSurfacesModifiedByFeature(feature, surfaces);
    return surfaces.iteration_count();
}

int getRelatedSurfacesOfId(const TsFwFeatureId& id, ENTITY_LIST& surfaces)
{
    const DbRef__TsFwFeature owner = id.ownerFeature();
    const bool thread = isThread(owner);
    forSurfaces(featureIdPartBody(id), [&](SURFACE* s) {
        for (StagCursor c(s); !c.attribIteratorAtEnd(); c.next()) {
            TsFwFeatureId any = c.tag()->featureId();
            // The copy loses its surface number and vertex names so that tags of one feature and
            // chain compare alike whatever face they number. The id asked for is not blanked, so
            // it has to come without a surface number itself.
            any.surfaceId(TsFwFeatureId::kNullFeatSurfId);
            any.invalidateVertexNames();
            // The thread rule looks at the tag's own id, because the copy no longer has the number
            // that must be 0.
            if (id == any && passesThreadRule(thread, c.tag()->featureId())) {
                surfaces.add(s);
                break;
            }
        }
    });
    addSurfacesModifiedByFeature(owner, surfaces);
    return surfaces.iteration_count();
}

int addSurfacesModifiedByFeature(const DbRef__TsFwFeature& feature, ENTITY_LIST& surfaces)
{
    if (feature.isNull())
        return surfaces.iteration_count();
    const bool draft = FwFeatureIds::featureIsKindOf(feature, "TsFwFaceTaperFeat") == 1;
    const bool shell = FwFeatureIds::featureIsKindOf(feature, "TsFwHollowFeat") == 1;
    forSurfaces(featurePartBody(feature), [&](SURFACE* s) {
        forModTags(s, [&](ATTRIB_SMODTAG* t) {
            if (!(t->feature() == feature))
                return;
            // Surfaces that reached the draft through a pattern are left out, so the draft reports
            // only those it modified outside the pattern.
            if (draft && isPatternedDraftSurface(feature, s))
                return;
            // For a shell nothing is added, so its modification tags never widen the result.
            if (!shell)
                surfaces.add(s);
        });
    });
    return surfaces.iteration_count();
}

bool isPatternedDraftSurface(const DbRef__TsFwFeature& feature, const SURFACE* surface)
{
    if (FwFeatureIds::featureIsKindOf(feature, "TsFwConstructionFeat") != 1 || !gIncludesFeature)
        return false;
    for (StagCursor c(const_cast<SURFACE*>(surface)); !c.attribIteratorAtEnd(); c.next())
        for (const TsFwParentFeatureId* l = c.tag()->featureId().parentFeatures().start(); l; l = l->next())
            if (l->isArrayParent() && !l->feature().isNull() &&
                FwFeatureIds::featureIsExactly(l->feature(), "TsFwPatternFeat") &&
                gIncludesFeature(l->feature().id(), feature.id()))
                return true;
    return false;
}

void addSurfaceModifierFeatures(const SURFACE* surface, TsFwFeatureTsMeDbRefSet& features)
{
    forModTags(surface, [&](ATTRIB_SMODTAG* t) {
        if (!t->feature().isNull())
            features.add(t->feature().id());
    });
}

void addSurfaceModifierIds(const SURFACE* surface, TsFwFeatureIdTsMeValArray& ids)
{
    forModTags(surface, [&](ATTRIB_SMODTAG* t) {
        if (FwFeatureIds::featureIsKindOf(t->feature(), "TsFwHollowFeat") != 0)
            return; // a shell, or a class that cannot be told
        // An empty chain and no surface number make the id stand for the modifying feature as a
        // whole, so several tags of one feature yield a single entry.
        const TsFwFeatureId id(TsFwParentFeatureIdList(), t->feature(), TsFwFeatureId::kNullFeatSurfId);
        // The check also covers ids the caller brought along, so an id already in the array is not
        // repeated.
        for (int i = 0; i < ids.length(); ++i)
            if (ids[i] == id)
                return;
        ids.append(id);
    });
}

void removeDraftAndSplitIds(TsFwFeatureIdTsMeValArray& ids)
{
    for (int i = 0; i < ids.length();) {
        const DbRef__TsFwFeature owner = ids[i].ownerFeature();
        const int draft = FwFeatureIds::featureIsKindOf(owner, "TsFwFaceTaperFeat");
        // The two tests treat a class that cannot be told (-1) differently: the draft test drops
        // the id, while the split test needs a definite 1.
        const bool drop = draft != 0 || FwFeatureIds::featureIsKindOf(owner, "TsFwSplitFeat") == 1;
        if (drop)
            ids.removeAt(i); // the next element moves into place i
        else
            ++i;
    }
}

// Walks both chains from the start and lets the first differing link decide. For a = P, Q and b =
// P, R the answer is whether Q stands before R in their part. If b's chain runs out first, as with
// a = P, Q and b = P with leaf L, Q is compared with L. 0 also covers chains that cannot be
// ordered.
int isParentChainEarlier(const TsFwParentFeatureIdList& a, const TsFwFeatureId& b)
{
    const TsFwParentFeatureIdList& bp = b.parentFeatures();
    if (!a.start() || bp.areAncestors(a))
        return 0;
    const TsFwParentFeatureId* la = a.start();
    const TsFwParentFeatureId* lb = bp.start();
    for (; la && lb; la = la->next(), lb = lb->next())
        if (!(la->feature() == lb->feature()))
            return isEarlierInOwner(la->feature(), lb->feature());
    if (!la)
        return 0; // b's chain is at least as long and agrees all along
    return isEarlierInOwner(la->feature(), b.leafFeature());
}

int getArrayInstance(const DbRef__TsFwFeature& array, const FACE* face, DbRef__TsFwFeature& feature, long& instance)
{
    SURFACE* surface = face ? face->geometry() : nullptr;
    if (!surface)
        return 0;
    for (StagCursor c(surface); !c.attribIteratorAtEnd(); c.next()) {
        // Held for the whole walk because l points into this id's chain.
        const TsFwFeatureId id = c.featureId();
        for (const TsFwParentFeatureId* l = id.parentFeatures().start(); l; l = l->next())
            if (l->isArrayParent() && l->feature() == array) {
                // What the array repeats is the next link below it, or the leaf when the array is
                // the last link. A chain of array, X with leaf F gives X, and a chain of just the
                // array gives F.
                feature = l->next() ? l->next()->feature() : id.leafFeature();
                // The cast relies on the isArrayParent test above. Both outputs are written only
                // on a match, so a result of 0 leaves them untouched.
                instance = static_cast<const TsFwArrayParentFeatureId*>(l)->instanceId();
                return 1;
            }
    }
    return 0;
}

bool isParentFeatureType(TsFwFeatureId id, const TsRxClass* cls)
{
    for (const TsFwParentFeatureId* l = id.parentFeatures().start(); l; l = l->next()) {
        // A link without a feature ends the search with false, even if a later link would match. A
        // null class also gives false.
        if (l->feature().isNull())
            return false;
        if (cls && FwFeatureIds::featureIsExactly(l->feature(), cls->name()))
            return true;
    }
    return false;
}

void nullSidFeatReferences(BODY* body)
{
    forSurfaces(body, [](SURFACE* s) {
        for (StagCursor c(s); !c.attribIteratorAtEnd(); c.next()) {
            // Only the leaf is replaced in this copy, so the parent chain and surface number are
            // written back as they were.
            TsFwFeatureId id = c.tag()->featureId();
            id.leafFeature(DbRef__TsFwFeature());
            c.tag()->setFeatureId(id);
        }
    });
}

int getFreeVerticesOnSurface(const BODY* body, const SURFACE* surface, ENTITY_LIST& vertices)
{
    if (!body)
        return vertices.iteration_count();
    ENTITY_LIST coedges;
    get_all_coedges(const_cast<BODY*>(body), coedges);
    for (int i = 0; i < coedges.count(); ++i) {
        auto* c = static_cast<COEDGE*>(coedges[i]);
        // A coedge with a partner borders another face there, so only open borders of the body get
        // past this test.
        if (!c || c->partner())
            continue;
        LOOP* loop = c->loop();
        FACE* face = loop ? loop->face() : nullptr;
        if (face && face->geometry() == surface && c->edge())
            vertices.add(c->edge()->start());
    }
    return vertices.iteration_count();
}

// Only collects edges, despite its name. A chain holding just the array link picks the faces of
// that instance, and their edges are then candidates. Those edges may border faces of other
// features too, so filterFeatureEdges decides which are passed on.
int highlightFeatureInstanceEdges(const DbRef__TsFwFeature& feature, long instance, ENTITY_LIST& edges)
{
    TsFwParentFeatureIdList list;
    list.push(TsFwArrayParentFeatureId(feature, instance));
    ENTITY_LIST faces, candidates;
    getFacesOfParentList(list, faces);
    for (int i = 0; i < faces.count(); ++i)
        if (faces[i])
            get_all_edges(faces[i], candidates);
    return filterFeatureEdges(feature, candidates, edges);
}

namespace FwFeatureIdQueries {

void setIncludesFeatureQuery(IncludesFeatureFcn query) { gIncludesFeature = query; }

void bodySurfaces(const BODY* body, ENTITY_LIST& surfaces)
{
    if (body)
        get_all_surfaces(const_cast<BODY*>(body), surfaces);
}

} // namespace FwFeatureIdQueries
