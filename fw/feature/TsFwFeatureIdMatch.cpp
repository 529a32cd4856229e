// The feature id against kernel bodies and the dependency graph: the id of a
// face, the surfaces that carry an id, rewriting after an upgrade compute,
// repairs after a read or an array insertion, replication onto copied features
// and the features a reference through the id depends on.
#include "feature/TsFwFeatureId.h"

#include "feature/FwFeatureIdMatch.h"
#include "feature/FwFeatureIdUtil.h"
#include "feature/TsFwArrayParentFeatureId.h"

#include "app/TsFwEditorReactor.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwBodyId.h"
#include "depid/StagCursor.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <algorithm>
#include <vector>

namespace {
using NodeRef = DbRef<TsMeDGrNode>;

// Stands in for the position of a feature that has none, so that it loses to a feature with a real
// position when the lowest index wins.
constexpr int kNoIndex = 100000;

bool isNullOrErased(const DbRef__TsFwFeature& f) { return f.isNull(1); }

// The feature's position in its part; a large index when it has none.
int cachedIndex(const DbRef__TsFwFeature& f)
{
    TsDbObjectId part;
    int index = 0;
    return TsFwPart::featurePosition(f.id(), part, index) ? index : kNoIndex;
}

NodeRef asNode(const DbRef__TsFwFeature& f) { return NodeRef(f.id()); }
DbRef__TsFwFeature asFeature(const NodeRef& n) { return DbRef__TsFwFeature(n.id()); }

// The resolver works on graph nodes, so the feature goes in as a node and its replica comes back
// as a feature. A null feature or no resolver gives null, which callers store in the chain as it
// is.
DbRef__TsFwFeature mapped(DGrNodeResolveDb* resolver, const DbRef__TsFwFeature& f)
{
    if (f.isNull() || !resolver)
        return DbRef__TsFwFeature();
    return asFeature(resolver->refNewNode(asNode(f), 1));
}

// The array and child of a feature array's replicated sub-model; nulls when the
// resolver knows of none.
void newSubModelNodes(DGrNodeResolveDb* resolver, const DbRef__TsFwFeature& array, const DbRef__TsFwFeature& child,
                      DbRef__TsFwFeature& newArray, DbRef__TsFwFeature& newChild)
{
    newArray = DbRef__TsFwFeature();
    newChild = DbRef__TsFwFeature();
    // The cast also yields null for a null resolver, so both outputs are then the nulls set above
    // and callers need no test of their own.
    auto* dep = dynamic_cast<DepResolverDb*>(resolver);
    if (!dep)
        return;
    NodeRef oldArray = asNode(array), oldChild = asNode(child), outArray, outChild;
    dep->getNewSubModelNode(oldArray, oldChild, &outArray, &outChild);
    newArray = asFeature(outArray);
    newChild = asFeature(outChild);
}

bool isFeatureArray(const DbRef__TsFwFeature& f) { return FwFeatureIds::featureIsKindOf(f, "TsFwFeatureArray") == 1; }

// A feature's counterpart in the deep clone in progress: its clone, itself when
// its part stays outside the clone, else its replica in the graph.
DbRef__TsFwFeature deepCloneLookup(DGrNodeResolveDb* resolver, const DbRef__TsFwFeature& f)
{
    if (f.isNull())
        return DbRef__TsFwFeature();
    // The clone map is asked first: a feature that was itself cloned must resolve to that clone,
    // whatever its part or the graph would give. If the feature can't be opened below, the graph
    // decides.
    if (TsDbIdMapping* map = TsFwEditorReactor::dcMap()) {
        const TsDbObjectId clone = map->lookup(f.id());
        if (!clone.isNull())
            return DbRef__TsFwFeature(clone);
    }
    DbRef__TsFwFeature open(f.id());
    if (open.open(TsDb::kForRead, true) == Tsrn::eOk) {
        const TsDbObjectId part = open->part().id();
        if (!part.isNull() && TsFwEditorReactor::partInMap(part, false))
            return f;
    }
    return mapped(resolver, f);
}

// The combine an owner chain of pattern and combine links leads to, if any.
DbRef__TsFwFeature combineOfChain(const TsFwParentFeatureIdList& parents)
{
    // Derived classes don't count here, as the test is for the exact class. The chain pattern,
    // pattern, combine gives the combine; pattern, fillet gives null, because a link of another
    // kind ends the walk before a combine is reached.
    const TsFwParentFeatureId* first = parents.start();
    if (!first || first->feature().isNull() ||
        !(FwFeatureIds::featureIsExactly(first->feature(), "TsFwPatternFeat") ||
          FwFeatureIds::featureIsExactly(first->feature(), "TsFwParametricBoolean")))
        return DbRef__TsFwFeature();
    for (const TsFwParentFeatureId* l = first; l; l = l->next()) {
        if (l->feature().isNull())
            return DbRef__TsFwFeature();
        if (FwFeatureIds::featureIsExactly(l->feature(), "TsFwParametricBoolean"))
            return l->feature();
        if (!FwFeatureIds::featureIsExactly(l->feature(), "TsFwPatternFeat"))
            return DbRef__TsFwFeature();
    }
    return DbRef__TsFwFeature();
}
} // namespace

bool FwInstanceFeatureLess::operator()(const std::pair<long, DbRef__TsFwFeature>& a,
                                       const std::pair<long, DbRef__TsFwFeature>& b) const
{
    // Only the low 32 bits are compared, as unsigned: instance -1 becomes 4294967295 and sorts
    // after 0, 1, 2 and so on. Equal instances fall back to the object id, so two features with
    // the same instance stay distinct.
    const auto ia = static_cast<std::uint32_t>(a.first), ib = static_cast<std::uint32_t>(b.first);
    if (ia != ib)
        return ia < ib;
    return a.second.id() < b.second.id();
}

// The id is reset first, so a null face, a face without a surface or a surface without tags leaves
// an empty id. With several tags the id whose owner comes earliest is taken, in one pass that
// keeps the best owner so far.
void TsFwFeatureId::initFromFace(const FACE* face)
{
    *this = TsFwFeatureId();
    SURFACE* surface = face ? face->geometry() : nullptr;
    if (!surface)
        return;
    StagCursor c(surface);
    if (c.attribIteratorAtEnd())
        return;
    *this = c.tag()->featureId();
    DbRef__TsFwFeature best = ownerFeature();
    for (c.next(); !c.attribIteratorAtEnd(); c.next()) {
        const DbRef__TsFwFeature owner = c.tag()->featureId().ownerFeature();
        if (isEarlierInOwner(owner, best)) {
            *this = c.tag()->featureId();
            best = owner;
        }
    }
}

// A null tag leaves the id as it was, unlike initFromFace, which empties it. The tag's id must be
// copied before limitedMode is asked, since the answer is about this id. In limited mode the
// surface id is reduced here, because findSurfaces reduces only the tags' side of its comparison.
void TsFwFeatureId::initForMatching(const ATTRIB_STAG* tag)
{
    if (!tag)
        return;
    *this = tag->featureId();
    if (FwFeatureIdMatch::limitedMode(*this, true))
        surfaceId(FwFeatureIdMatch::reducedSurfaceId(surfaceId()));
}

// Collects the surfaces with a tag equal to this id and turns their number into the status: one
// gives eOk, several eNonDeterministic, none or a null body eGenericError. The list is cleared
// first, so earlier contents never count.
Fw::Status TsFwFeatureId::findSurfaces(const BODY* body, ENTITY_LIST& surfaces) const
{
    surfaces.clear();
    if (!body)
        return Fw::eGenericError;
    const bool limited = FwFeatureIdMatch::limitedMode(*this, false);

    // A construction feature may name its faces under a parent chain of its own.
    const TsFwFeatureId* searched = this;
    TsFwFeatureId withParents;
    TsFwParentFeatureIdList registered;
    // The leaf's own registered chain is tried first, then that of the combine its parents lead
    // to. The chain is appended to a copy, so this id stays unchanged, and later comparisons go
    // through searched.
    if (FwFeatureIds::featureIsKindOf(mLeaf, "TsFwConstructionFeat") == 1) {
        DbRef__TsFwFeature combine;
        if (FwFeatureIdMatch::registeredParentList(mLeaf, registered) ||
            (!(combine = combineOfChain(mParents)).isNull() &&
             FwFeatureIdMatch::registeredParentList(combine, registered))) {
            withParents = *this;
            withParents.append(registered);
            searched = &withParents;
        }
    }

    // This list is shared state, set outside this method. When it has entries they replace the
    // body's faces altogether, and the body is then only tested for null.
    ENTITY_LIST& candidates = FwFeatureIdMatch::candidateFaces();
    ATTRIB_STAG* firstMatch = nullptr;
    // The whole body is searched through its lookup; a narrowed or limited search
    // walks its faces.
    if (candidates.iteration_count() == 0 && !limited)
        firstMatch = FwFeatureIdMatch::surfacesNamed(body, *searched, surfaces);
    ENTITY_LIST all;
    if (candidates.iteration_count() == 0 && limited)
        get_all_faces(const_cast<BODY*>(body), all);
    ENTITY_LIST& faces = candidates.iteration_count() == 0 ? all : candidates;

    // After a lookup through surfacesNamed both lists are empty and this loop does nothing. It
    // does work when candidates were given or the search is limited.
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = dynamic_cast<FACE*>(faces[i]);
        SURFACE* surface = face ? face->geometry() : nullptr;
        if (!surface)
            continue;
        for (StagCursor c(surface); !c.attribIteratorAtEnd(); c.next()) {
            bool match = false;
            if (limited) {
                TsFwFeatureId reduced = c.tag()->featureId();
                // Done on a copy, so the tag on the body keeps its full surface id.
                reduced.surfaceId(FwFeatureIdMatch::reducedSurfaceId(reduced.surfaceId()));
                match = reduced == *searched;
            } else {
                match = c.tag()->featureId() == *searched;
            }
            if (match) {
                if (!firstMatch)
                    firstMatch = c.tag();
                surfaces.add(surface);
                // One matching tag is enough for a surface; going on could only add the same
                // surface again.
                break;
            }
        }
    }

    // Remembers this id together with the first tag it matched. The two lists are parallel: they
    // are pushed together, so entry k of one belongs to entry k of the other. The address of this
    // id is stored, not a copy, so the id must stay in place for as long as the list is used. Ids
    // whose owner lies outside the working database are not recorded.
    if (limited && firstMatch) {
        TsDbDatabase* working = TsMeService::currentDoc().workingDatabase();
        auto* ids = TsFwDepMgr::mpCachedSurfIdResolver;
        if (ids && ownerFeature().id().database() == working) {
            auto* self = const_cast<TsFwFeatureId*>(this);
            bool cached = false;
            // Only entries from mLength upward are checked for a duplicate; those below it are
            // left out. With mLength 4 and 7 entries, indices 6, 5 and 4 are compared.
            for (int k = static_cast<int>(ids->size()) - 1; k >= TsFwDepMgr::mLength && k >= 0; --k)
                if ((*ids)[static_cast<std::size_t>(k)] == self) {
                    cached = true;
                    break;
                }
            if (!cached && TsFwDepMgr::mpCachedAttribPointer) {
                ids->push_back(self);
                TsFwDepMgr::mpCachedAttribPointer->push_back(firstMatch);
            }
        }
    }

    const int n = surfaces.iteration_count();
    return n == 1 ? Fw::eOk : (n > 1 ? Fw::eNonDeterministic : Fw::eGenericError);
}

namespace {
// A null or unopenable reference gives a null body, which findSurfaces reports as eGenericError,
// so the overloads taking a body id need no error path of their own.
const BODY* bodyOf(const DbRef<TsFwBodyId>& bodyId)
{
    DbRef<TsFwBodyId> b(bodyId.id());
    if (b.isNull() || b.open(TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    return b->body();
}
} // namespace

Fw::Status TsFwFeatureId::findSurfaces(const DbRef<TsFwBodyId>& bodyId, ENTITY_LIST& surfaces) const
{
    return findSurfaces(bodyOf(bodyId), surfaces);
}

Fw::Status TsFwFeatureId::findSurface(const DbRef<TsFwBodyId>& bodyId, SURFACE*& surface) const
{
    return findSurface(bodyOf(bodyId), surface);
}

Fw::Status TsFwFeatureId::findSurface(const BODY* body, SURFACE*& surface) const
{
    ENTITY_LIST surfaces;
    const Fw::Status st = findSurfaces(body, surfaces);
    // With several matches the first surface is still handed out and the status says
    // eNonDeterministic. With none the caller's pointer is left untouched, so the status must be
    // tested before it is used.
    if (st != Fw::eGenericError)
        surface = static_cast<SURFACE*>(surfaces[0]);
    return st;
}

// Rewrites this id from a tag that it matches in reduced form. The result is 1 on each path, so it
// doesn't tell whether anything was rewritten. The comparison is made on a copy of the tag's id,
// with the surface id reduced and the array instance ignored when this id has instance -1.
int TsFwFeatureId::matchTagForUpdate(const ATTRIB_STAG* tag)
{
    if (!tag)
        return 1;
    TsFwFeatureId copy = tag->featureId();
    const std::int32_t full = copy.mSurfaceId;
    if (arrayInstance() == -1)
        copy.setArrayInstance(-1);
    copy.surfaceId(FwFeatureIdMatch::reducedSurfaceId(full));
    if (!(copy == *this))
        return 1;
    // The part above the low 10 bits, when positive, becomes the new surface id and the rest of
    // this id stays. For example 5122 is 5 * 1024 + 2, so the id becomes 5. Values up to 1023 give
    // 0 here and go on to the choice among the surface's tags.
    if ((full >> 10) > 0) {
        mSurfaceId = full >> 10;
        return 1;
    }
    if (isNullOrErased(mLeaf))
        return 1;
    const ATTRIB_STAG* chosen = nullptr;
    int best = kNoIndex;
    // Looks through the tags on the same entity for the owner with the lowest position. On a tie a
    // later tag replaces the choice only if its leaf is present and no fillet. Because best starts
    // at kNoIndex, an owner without a position counts as a tie, so its tag too is taken only with
    // such a leaf. If nothing qualifies, this id is unchanged.
    for (StagCursor c(tag->entity()); !c.attribIteratorAtEnd(); c.next()) {
        const int d = cachedIndex(c.tag()->featureId().ownerFeature());
        if (d < best) {
            chosen = c.tag();
            best = d;
        } else if (d == best) {
            const DbRef__TsFwFeature& leaf = c.tag()->featureId().leafFeature();
            if (!leaf.isNull() && FwFeatureIds::featureIsKindOf(leaf, "TsFwFillet") == 0)
                chosen = c.tag();
        }
    }
    if (chosen) {
        *this = chosen->featureId();
        // The chosen tag may be another than the one passed in, so its surface id has not been
        // shifted yet. For a fillet the low 10 bits are dropped as above.
        if (FwFeatureIds::featureIsExactly(mLeaf, "TsFwFillet"))
            mSurfaceId >>= 10;
    }
    return 1;
}

void TsFwFeatureId::dropNullHeadParent()
{
    const TsFwParentFeatureId* first = mParents.start();
    // The popped link is no longer owned by the list and has to be deleted here. Only one link is
    // dropped, even if the next one is null too.
    if (first && first->feature().isNull(1))
        delete mParents.pop();
}

void TsFwFeatureId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& array,
                                                     const TsFwFeatureTsMeDbRefArray& features)
{
    // Only the owner decides: an id that merely has a listed feature further down its chain is
    // left alone, and so is an id without an owner.
    const DbRef__TsFwFeature owner = ownerFeature();
    if (!owner.isNull() && features.lookup(owner.id()) >= 0)
        mParents.append(TsFwArrayParentFeatureId(array, -1));
}

// Builds the id of a copied feature from the source's. The surface id and vertex names are taken
// over in each case; keepReferences stops there and leaves this id's chain and leaf alone.
// Otherwise each branch fills features and leaf, and the new chain is stored at the end.
TsMe::Status TsFwFeatureId::replicateFeatureId(DGrNodeResolveDb* resolver, const TsFwFeatureId& source,
                                               int keepReferences)
{
    mSurfaceId = source.mSurfaceId;
    if (this != &source)
        mVertexNames = source.mVertexNames;
    if (keepReferences)
        return TsMe::eOk;

    // The new chain: the source's links with null features; `features` fills them,
    // element i to link i.
    TsFwParentFeatureIdList links(source.mParents);
    TsFwFeatureTsMeDbRefArray none;
    for (int i = 0; i < links.nbrParents(); ++i)
        none.append(DbRef__TsFwFeature());
    links.parentFeatures(none);
    TsFwFeatureTsMeDbRefArray features;
    DbRef__TsFwFeature leaf;
    // This points into the source's own chain. The source may be this very object, so mParents and
    // mLeaf must not be written until the branches below have finished reading.
    const TsFwParentFeatureId* first = source.mParents.start();

    if (TsFwEditorReactor::dcInProgress()) {
        const TsFwParentFeatureId* walk = first;
        // An array and its child are replicated as a pair, so both come from one sub-model lookup.
        // For the chain array, B, C with leaf L, the pair replaces array and B, while C and L are
        // looked up in the clone. With the array alone in the chain, its child is the leaf.
        if (first && first->isArrayParent() && !first->feature().isNull() && isFeatureArray(first->feature())) {
            const TsFwParentFeatureId* second = first->next();
            DbRef__TsFwFeature newArray, newChild;
            newSubModelNodes(resolver, first->feature(), second ? second->feature() : source.mLeaf, newArray,
                             newChild);
            features.append(newArray);
            if (!second) {
                leaf = newChild;
                walk = nullptr;
            } else {
                features.append(newChild);
                walk = second->next();
            }
        } else if (first) {
            features.append(mapped(resolver, first->feature()));
            walk = first->next();
        }
        for (; walk; walk = walk->next())
            features.append(deepCloneLookup(resolver, walk->feature()));
        // Also reached when the sub-model lookup gave no child, so the leaf gets a second chance
        // in the clone map and the graph. An id without a chain is resolved through the graph
        // alone.
        if (leaf.isNull()) {
            if (first)
                leaf = deepCloneLookup(resolver, source.mLeaf);
            else
                leaf = mapped(resolver, source.mLeaf);
        }
    } else if (!first) {
        leaf = mapped(resolver, source.mLeaf);
    } else if (!first->isArrayParent()) {
        // Outside a deep clone only the owner's link is replaced; deeper links and the leaf go on
        // naming the features they named before.
        features.append(mapped(resolver, first->feature()));
        for (const TsFwParentFeatureId* l = first->next(); l; l = l->next())
            features.append(l->feature());
        leaf = source.mLeaf;
    } else {
        const DbRef__TsFwFeature a = mapped(resolver, first->feature());
        const TsFwParentFeatureId* second = first->next();
        // Whether the head stays an array link depends on its replica, not on the source feature.
        // A null replica counts as no array.
        const bool aIsArray = !a.isNull() && isFeatureArray(a);
        if (second && aIsArray) {
            DbRef__TsFwFeature newArray, newChild;
            if (!second->isArrayParent())
                newSubModelNodes(resolver, first->feature(), second->feature(), newArray, newChild);
            else {
                // Two array links: the outer array's replica, the inner link kept.
                newArray = a;
                newChild = second->feature();
            }
            features.append(newArray);
            features.append(newChild);
            for (const TsFwParentFeatureId* l = second->next(); l; l = l->next())
                features.append(l->feature());
            leaf = source.mLeaf;
        } else if (second) {
            // The head's replica is no array, so its link is dropped. It has to leave links as
            // well, since features now starts with the second feature and element i must still
            // meet link i.
            delete links.remove();
            features.append(mapped(resolver, second->feature()));
            for (const TsFwParentFeatureId* l = second->next(); l; l = l->next())
                features.append(l->feature());
            leaf = source.mLeaf;
        } else if (aIsArray) {
            DbRef__TsFwFeature newArray, newChild;
            newSubModelNodes(resolver, first->feature(), source.mLeaf, newArray, newChild);
            features.append(newArray);
            leaf = newChild;
        } else {
            // With its only link gone, the new id has an empty chain and just the replica of the
            // leaf.
            delete links.remove();
            leaf = mapped(resolver, source.mLeaf);
        }
    }
    links.parentFeatures(features);
    mParents = links;
    mLeaf = leaf;
    return TsMe::eOk;
}

// Chooses which features become graph neighbours of this id. Without an instance set or a chain it
// is the owner. Otherwise the first link decides: a composite passes on to the leaf, a pattern
// array is recorded with its instances, and another kind is added itself. A null or erased first
// link adds nothing.
void TsFwFeatureId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                  FwInstanceFeatureSet* instances) const
{
    const TsFwParentFeatureId* first = mParents.start();
    if (!instances || !first) {
        const DbRef__TsFwFeature owner = ownerFeature();
        if (!isNullOrErased(owner))
            features.add(owner.id());
        return;
    }
    const DbRef__TsFwFeature& f = first->feature();
    if (isNullOrErased(f))
        return;
    if (FwFeatureIds::featureIsExactly(f, "TsFwCompositeFeat")) {
        if (!isNullOrErased(mLeaf))
            features.add(mLeaf.id());
        return;
    }
    if (FwFeatureIds::featureIsExactly(f, "TsFwPatternFeat") && first->isArrayParent()) {
        const TsFwParentFeatureId* l = first;
        // Records the leading run of pattern links. With pattern P1 instance 3, P2 instance 5 and
        // leaf L, the pairs 3/P1 and 5/P2 are inserted and L is added. isArrayParent has to be
        // tested before the cast to the array link.
        for (; l && l->isArrayParent() && !l->feature().isNull() &&
               FwFeatureIds::featureIsExactly(l->feature(), "TsFwPatternFeat");
             l = l->next())
            instances->insert({static_cast<const TsFwArrayParentFeatureId*>(l)->instanceId(), l->feature()});
        // The leaf is added only if the run used up the whole chain; a link of another kind leaves
        // just the pairs found so far.
        if (!l && !mLeaf.isNull())
            features.add(mLeaf.id());
        return;
    }
    features.add(f.id());
}

void TsFwFeatureId::collectReferencedFeatures(TsFwFeatureTsMeDbRefSet& features,
                                              FwInstanceFeatureSet* instances) const
{
    DbRef__TsFwFeature owner = ownerFeature();
    // An owner that is missing, can't be opened or is erased contributes nothing, not even its
    // modifying features.
    if (owner.isNull() || owner.open(TsDb::kForRead) != Tsrn::eOk || owner->isErased())
        return;
    if (instances)
        getDependencyGraphConnections(features, instances);
    else
        features.add(owner.id());
    FwFeatureIdMatch::addModifyingFeatures(*this, owner, features);
}
