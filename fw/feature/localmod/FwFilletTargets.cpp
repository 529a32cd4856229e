/*
 * Turns a fillet's stored edge ids into body edges, repairs the ids that found no edge or one
 * already taken, and grows the targets along smooth chains. getTargetEdges resolves first, then
 * swaps duplicates for equivalent edges, then matches what is left against the smooth sequences.
 * The target list and edgeArray change together: entry i of edgeArray belongs to id i, and edges
 * without an id go behind the ids, so resolution has to come before addSmoothEdgeSequence. Repairs
 * also write the new edge back into the stored id, except during an upgrade compute.
 */
#include "feature/localmod/FwFilletTargets.h"

#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeContext.h"
#include "depmgr/TsFwDepMgr.h"

#include <gkr/api.h>
#include <gkr/blend.h>
#include <gkr/tolerances.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/TsRxDictionary.h>

#include <algorithm>
#include <cmath>

namespace FwLocalMod {

namespace {

const TsFwEdgeId* peekEdgeId(const DbRef__TsFwEdgeId& ref)
{
    return ref.isNull() ? nullptr : TsFwEdgeId::cast(tsmePeekObject(ref.id()));
}

// Copies the list into a vector, without its null entries, so that callers can change the list
// itself while they walk the copy.
std::vector<EDGE*> itemsOf(const ENTITY_LIST& list)
{
    std::vector<EDGE*> out;
    for (int i = 0; i < list.count(); ++i)
        if (list[i] != nullptr)
            out.push_back(static_cast<EDGE*>(list[i]));
    return out;
}

void setItems(ENTITY_LIST& list, const std::vector<EDGE*>& items)
{
    list.clear();
    for (EDGE* e : items)
        list.add(e);
}

// Records the id afresh from the edge, unless an upgrade compute only borrows
// the repaired edges.
void rerecord(const DbRef__TsFwEdgeId& ref, EDGE* edge)
{
    if (TsFwDepMgr::isDoingUpgradeCompute() || ref.isNull())
        return;
    // The id keeps its body and only the edge is set anew. When the object does not open for
    // write, the stored id stays as it was, and the caller is not told.
    DbRef__TsFwEdgeId id(ref.id(), TsDb::kForWrite);
    if (id.isOpen())
        id->set(id->getBodyId(), edge);
}

// Fills any gap up to the index with null, so entries stay aligned with the edge ids even when the
// table was shorter.
void setEntry(FilletTables& t, std::size_t index, EDGE* edge)
{
    if (t.edgeArray.size() <= index)
        t.edgeArray.resize(index + 1, nullptr);
    t.edgeArray[index] = edge;
}

// The tags hang on the face's surface, not on the face itself. A null face or one without a
// surface gives an empty list.
std::vector<ATTRIB_STAG*> surfaceTags(const FACE* face)
{
    std::vector<ATTRIB_STAG*> out;
    const SURFACE* s = face != nullptr ? face->geometry() : nullptr;
    for (ATTRIB* a = s != nullptr ? find_attrib(s, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()) : nullptr;
         a != nullptr; a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        out.push_back(static_cast<ATTRIB_STAG*>(a));
    return out;
}

// Every tag of the face has an equal feature id among the names.
bool namesCovered(const FACE* face, const std::vector<ATTRIB_STAG*>& names)
{
    // The test runs one way: names may hold ids the face lacks, but a single tag of the face
    // without a match fails it.
    for (const ATTRIB_STAG* tag : surfaceTags(face)) {
        bool found = false;
        for (const ATTRIB_STAG* n : names)
            found = found || tag->featureId() == n->featureId();
        if (!found)
            return false;
    }
    return true;
}

// Another edge of E's body, not a target, on the same kind of curve, whose
// faces carry E's faces' names (either way round).
EDGE* equivalentEdge(EDGE* e, const ENTITY_LIST& targets)
{
    FACE *f1 = nullptr, *f2 = nullptr;
    edge_manifold_faces(e, f1, f2);
    if (f1 == nullptr || f2 == nullptr || e->geometry() == nullptr || e->body() == nullptr)
        return nullptr;
    const std::vector<ATTRIB_STAG*> t1 = surfaceTags(f1), t2 = surfaceTags(f2);
    // Just the kind of curve is compared, not its position or size; the names on the faces do the
    // real identification.
    const int type = e->geometry()->equation().type();
    for (ENTITY* x : e->body()->entities(GK_EDGE)) {
        auto* other = static_cast<EDGE*>(x);
        if (other == e || targets.lookup(other) >= 0 || other->geometry() == nullptr ||
            other->geometry()->equation().type() != type)
            continue;
        FACE *g1 = nullptr, *g2 = nullptr;
        edge_manifold_faces(other, g1, g2);
        if ((namesCovered(g1, t1) && namesCovered(g2, t2)) || (namesCovered(g1, t2) && namesCovered(g2, t1)))
            return other;
    }
    return nullptr;
}

// Edges match when they share one CURVE object or their equations compare equal, so two pieces of
// a split edge match. An edge without geometry matches nothing.
bool sameCurve(EDGE* a, EDGE* b)
{
    const CURVE* ca = a->geometry();
    const CURVE* cb = b->geometry();
    return ca != nullptr && cb != nullptr && (ca == cb || ca->equation() == cb->equation());
}

// Compares vertex objects, not positions: ends that merely coincide in space do not count as
// shared.
bool sharesVertex(EDGE* a, EDGE* b)
{
    return a->start() == b->start() || a->start() == b->end() || a->end() == b->start() || a->end() == b->end();
}

// The features named on the edge's two faces.
void featuresOfFaces(EDGE* e, TsFwFeatureTsMeDbRefSet& out)
{
    FACE *f1 = nullptr, *f2 = nullptr;
    edge_manifold_faces(e, f1, f2);
    for (FACE* f : {f1, f2})
        if (f != nullptr) {
            TsFwFeatureId id;
            id.initFromFace(f);
            id.collectReferencedFeatures(out, nullptr);
        }
}

FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

// The chain edge other than `from` that ends at the vertex, in chain order.
EDGE* nextAt(VERTEX* v, EDGE* from, const std::vector<EDGE*>& chain, const std::vector<EDGE*>& walked)
{
    for (EDGE* e : chain)
        if (e != from && std::find(walked.begin(), walked.end(), e) == walked.end() &&
            (e->start() == v || e->end() == v))
            return e;
    return nullptr;
}

// Expects v to be an end of the edge. On a closed edge, whose start and end are the same vertex,
// it gives v back.
VERTEX* farEnd(EDGE* e, VERTEX* v) { return e->start() == v ? e->end() : e->start(); }

// Makes the blends of every edge of the list as a sheet; the caller rolls back.
outcome trialSheets(const ENTITY_LIST& edges, double radius)
{
    // The rounds go on all the edges before the first graph is asked for, because a blend graph is
    // gathered from edges that already carry blend attributes.
    if (outcome r = api_set_const_rounds(edges, radius, 0, 0, 0, 0, 1, 1, 0, 0, 0); !r.ok())
        return r;
    ENTITY_LIST covered;
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        if (e == nullptr || covered.lookup(e) >= 0)
            continue;
        ENTITY_LIST graph;
        if (outcome r = api_blend_graph(e, graph); !r.ok())
            return r;
        if (graph.iteration_count() == 0)
            return outcome(GKR_EMPTY_RESULT);
        // One sheet serves a whole graph, so its other edges are skipped when the loop reaches
        // them.
        covered.add(graph);
        BODY* sheet = nullptr;
        if (outcome r = api_make_blend_sheet(graph, sheet); !r.ok())
            return r;
        if (sheet == nullptr)
            return outcome(GKR_EMPTY_RESULT);
    }
    return outcome();
}

} // namespace

// Climbs from the object's class through its parents and compares names, so classes derived from
// the fillet count too. A null reference is not a fillet.
bool isFilletFeature(const DbRef__TsFwFeature& feature)
{
    static const char* const kFilletClass = "TsFwFillet";
    if (feature.isNull())
        return false;
    const auto* object = dynamic_cast<const TsRxObject*>(tsmePeekObject(feature.id()));
    for (const TsRxClass* c = object != nullptr ? object->isA() : nullptr; c != nullptr; c = c->myParent())
        if (std::string(c->name()) == kFilletClass)
            return true;
    return false;
}

// Gives eOk even when ids stay unresolved; a caller sees those as null entries in edgeArray. Edges
// already in targets are kept, and an id resolving to one of them counts as a problem.
Fw::Status getTargetEdges(const std::vector<DbRef__TsFwEdgeId>& edgeIds, FilletTables& t, ENTITY_LIST& targets)
{
    t.edgeArray.clear();
    std::vector<int> problems;
    std::vector<EDGE*> otherPieces;
    for (std::size_t i = 0; i < edgeIds.size(); ++i) {
        EDGE* edge = nullptr;
        std::vector<EDGE*> pieces;
        Fw::Status st = Fw::eGenericError;
        if (const TsFwEdgeId* id = peekEdgeId(edgeIds[i]))
            st = id->getTarget(edge, 0, &pieces);
        bool grew = false;
        if (edge != nullptr && st != Fw::eGenericError) {
            // The list takes an edge once, so a count that does not rise reveals a duplicate. With
            // ids 0 and 1 both resolving to E, id 1 becomes a problem, though its entry still
            // holds E.
            const int before = targets.iteration_count();
            targets.add(edge);
            grew = targets.iteration_count() > before;
        } else {
            edge = nullptr;
        }
        t.edgeArray.push_back(edge);
        if (!grew)
            problems.push_back(static_cast<int>(i));
        // A cut through the edge left two pieces: the fillet blends both.
        if (grew && st == Fw::eNonDeterministic)
            for (EDGE* p : pieces)
                if (p != nullptr && p != edge)
                    otherPieces.push_back(p);
    }
    // The extra pieces wait until every id has its entry; pushed earlier, they would shift the
    // later ids. With three ids and id 1 split in two, the second piece lands at index 3. A piece
    // that another id resolved to is not added again.
    for (EDGE* p : otherPieces)
        if (targets.lookup(p) < 0) {
            targets.add(p);
            t.edgeArray.push_back(p);
        }
    if (!problems.empty())
        replaceDuplicateTargetEdges(edgeIds, t, targets, problems);
    matchSmoothSequenceEdges(edgeIds, t, targets, problems);
    return Fw::eOk;
}

// Unresolved ids leave a null entry so the indices stay aligned. Unlike getTargetEdges, this
// empties targets first and tries no repair.
Fw::Status getPatternInstanceTargetEdges(const std::vector<DbRef__TsFwEdgeId>& edgeIds,
                                         const TsFwComputeContext& context, FilletTables& t, ENTITY_LIST& targets)
{
    t.edgeArray.clear();
    targets.clear();
    for (const DbRef__TsFwEdgeId& ref : edgeIds) {
        EDGE* edge = nullptr;
        if (const TsFwEdgeId* id = peekEdgeId(ref))
            if (id->getPatternInstanceTarget(edge, 0, context) == Fw::eGenericError)
                edge = nullptr;
        if (edge != nullptr)
            targets.add(edge);
        t.edgeArray.push_back(edge);
    }
    return Fw::eOk;
}

// Handles just the ids that resolved to an edge already taken; ids with a null entry are left to
// matchSmoothSequenceEdges.
void replaceDuplicateTargetEdges(const std::vector<DbRef__TsFwEdgeId>& edgeIds, FilletTables& t, ENTITY_LIST& targets,
                                 const std::vector<int>& problems)
{
    for (int b : problems) {
        if (b < 0 || static_cast<std::size_t>(b) >= t.edgeArray.size())
            continue;
        EDGE* e = t.edgeArray[static_cast<std::size_t>(b)];
        if (e == nullptr || targets.lookup(e) < 0)
            continue;
        EDGE* x = equivalentEdge(e, targets);
        if (x == nullptr)
            continue;
        if (static_cast<std::size_t>(b) < edgeIds.size())
            rerecord(edgeIds[static_cast<std::size_t>(b)], x);
        t.edgeArray[static_cast<std::size_t>(b)] = x;
        // Once X is a target, equivalentEdge passes over it. If ids 0, 1 and 2 all found E, id 1
        // takes X and id 2 has to find yet another edge.
        targets.add(x);
    }
}

// Compares the number of ids with the number of edges in the targets' smooth chains. Fewer ids:
// isolated targets may move to a chain edge on the same curve. Equal numbers with problems: the
// missing chain edges go to the problem ids by shared features. More ids than chain edges: nothing
// changes. The problems list is a copy, so crossing entries off does not reach the caller.
void matchSmoothSequenceEdges(const std::vector<DbRef__TsFwEdgeId>& edgeIds, FilletTables& t, ENTITY_LIST& targets,
                              std::vector<int> problems)
{
    ENTITY_LIST sequence;
    for (EDGE* target : itemsOf(targets)) {
        if (sequence.lookup(target) >= 0)
            continue;
        ENTITY_LIST chain;
        if (api_smooth_edge_seq(target, chain).ok())
            sequence.add(chain);
    }
    const int ids = static_cast<int>(edgeIds.size());
    if (ids < sequence.iteration_count()) {
        for (EDGE* e : itemsOf(sequence)) {
            if (targets.lookup(e) >= 0)
                continue;
            std::vector<EDGE*> items = itemsOf(targets);
            for (EDGE*& target : items) {
                if (!sameCurve(target, e))
                    continue;
                // A target that touches another target already belongs to a connected run, so only
                // one standing alone may be moved.
                bool isolated = true;
                for (EDGE* other : items)
                    isolated = isolated && (other == target || !sharesVertex(target, other));
                if (!isolated)
                    continue;
                // A target past the ids, such as a split piece, has its table entry replaced but
                // no stored id to rewrite.
                const int index = t.position(target);
                if (index >= 0 && index < ids)
                    rerecord(edgeIds[static_cast<std::size_t>(index)], e);
                if (index >= 0)
                    t.edgeArray[static_cast<std::size_t>(index)] = e;
                target = e;
                setItems(targets, items);
                break;
            }
        }
        return;
    }
    if (problems.empty() || ids != sequence.iteration_count())
        return;
    for (EDGE* e : itemsOf(sequence)) {
        if (targets.lookup(e) >= 0)
            continue;
        TsFwFeatureTsMeDbRefSet mine;
        featuresOfFaces(e, mine);
        int best = -1;
        int bestScore = 0;
        // The names around each id, read as they are stored, not as a cache has them.
        std::vector<TsFwFeatureId*>* cache = TsFwDepMgr::mpCachedSurfIdResolver;
        // The resolver cache is shared state and must be put back before this pass ends; the loop
        // below may skip an id but must not return.
        TsFwDepMgr::mpCachedSurfIdResolver = nullptr;
        for (std::size_t j = 0; j < problems.size(); ++j) {
            if (problems[j] < 0 || problems[j] >= ids)
                continue;
            const TsFwEdgeId* id = peekEdgeId(edgeIds[static_cast<std::size_t>(problems[j])]);
            SurfaceIdResolverList names;
            if (id == nullptr || id->getSurfaceIdResolversOnAdjFaces(names) != Fw::eOk)
                continue;
            TsFwFeatureTsMeDbRefSet theirs;
            for (int n = 0; n < names.length(); ++n)
                names[n].collectReferencedFeatures(theirs, nullptr);
            int score = 0;
            for (int m = 0; m < mine.length(); ++m)
                score += theirs.contains(mine[m].id()) ? 1 : 0;
            // The highest count of shared features wins. If e's faces name A, B and C, an id
            // naming A and B scores 2 and beats one naming C with 1. A tie keeps the earlier id,
            // and a score of 0 never wins.
            if (score > bestScore) {
                bestScore = score;
                best = static_cast<int>(j);
            }
        }
        TsFwDepMgr::mpCachedSurfIdResolver = cache;
        if (best < 0)
            continue;
        const int index = problems[static_cast<std::size_t>(best)];
        // Crossed off, so the next missing edge cannot claim the same id.
        problems[static_cast<std::size_t>(best)] = -1;
        rerecord(edgeIds[static_cast<std::size_t>(index)], e);
        setEntry(t, static_cast<std::size_t>(index), e);
        targets.add(e);
    }
}

// Reorders the chain as a walk from start: first onward from the end of its coedge, then, if the
// chain is open, backward from the coedge's start. For an open chain A-B-C-D with start B heading
// to C, the result is B, C, D, A.
void orderEdgeChain(EDGE* start, const std::vector<DbRef__TsFwEdgeId>& edgeIds, const FilletTables& t,
                    ENTITY_LIST& chain)
{
    const std::vector<EDGE*> edges = itemsOf(chain);
    if (start == nullptr || edges.empty())
        return;
    FACE* face = nullptr;
    const int index = t.position(start);
    if (index >= 0 && static_cast<std::size_t>(index) < edgeIds.size())
        if (const TsFwEdgeId* id = peekEdgeId(edgeIds[static_cast<std::size_t>(index)]))
            face = id->getFaceFromFirstGroup(start);
    COEDGE* c = start->coedge();
    // The coedge sets the walking direction, so the one on the face recorded with the id is
    // preferred; the order then does not hang on which coedge the edge happens to list first.
    if (c != nullptr && face != nullptr && faceOf(c) != face && c->partner() != nullptr)
        c = c->partner();
    if (c == nullptr)
        return;
    std::vector<EDGE*> walked{start};
    VERTEX* first = c->start();
    VERTEX* v = c->end();
    EDGE* current = start;
    bool closed = false;
    while (v != nullptr && v != first) {
        EDGE* next = nextAt(v, current, edges, walked);
        if (next == nullptr)
            break;
        walked.push_back(next);
        v = farEnd(next, v);
        current = next;
    }
    // A lone closed edge ends where it begins but has walked just one edge, so it is not flagged
    // closed; the backward loop then stops at once.
    closed = v == first && walked.size() > 1;
    if (!closed) {
        v = first;
        current = start;
        while (v != nullptr && v != c->end()) {
            EDGE* next = nextAt(v, current, edges, walked);
            if (next == nullptr)
                break;
            walked.push_back(next);
            v = farEnd(next, v);
            current = next;
        }
    }
    // A branching or broken chain is not walked completely. Its list keeps the old order rather
    // than losing edges.
    if (walked.size() == edges.size())
        setItems(chain, walked);
}

// Returns whether the sequence holds an edge that is not a target. The first target, in sequence
// order, comes back in first, or null when there is none.
bool firstTargetInSequence(EDGE*& first, const ENTITY_LIST& targets, const ENTITY_LIST& sequence)
{
    first = nullptr;
    bool outside = false;
    for (EDGE* e : itemsOf(sequence)) {
        if (targets.lookup(e) >= 0) {
            if (first == nullptr)
                first = e;
        } else {
            outside = true;
        }
        if (first != nullptr && outside)
            break;
    }
    return outside;
}

// Edges without a constant round are ignored, so radii 2, none, 2 are equal and 2, 3 are not. A
// null vertex, a failed query or fewer than two rounds also count as equal.
bool haveEqualBlendRadii(VERTEX* vertex)
{
    ENTITY_LIST around;
    if (vertex == nullptr || !api_q_edges_around_vertex(vertex, around).ok())
        return true;
    bool seen = false;
    double radius = 0;
    for (int i = 0; i < around.count(); ++i) {
        auto* round = static_cast<ATTRIB_CONST_ROUND*>(
            find_attrib(around[i], ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE, ATTRIB_CONST_ROUND_TYPE));
        if (round == nullptr)
            continue;
        if (!seen) {
            seen = true;
            // The first radius found is the reference, and the others are compared with it
            // exactly, without a tolerance.
            radius = round->radius();
        } else if (round->radius() != radius) {
            return false;
        }
    }
    return true;
}

// Complex means an intcurve or an ellipse whose radius ratio differs from 1 by resabs or more: a
// ratio of 0.5 is complex, a circle is not. Edges without geometry are passed over.
bool hasComplexEdgeGeometry(const ENTITY_LIST& edges)
{
    for (EDGE* e : itemsOf(edges)) {
        if (const CURVE* c = e->geometry()) {
            const int type = c->equation().type();
            if (type == intcurve_type)
                return true;
            if (type == ellipse_type &&
                std::fabs(static_cast<const ellipse&>(c->equation()).radius_ratio - 1.0) >= resabs)
                return true;
        }
    }
    return false;
}

bool bordersFilletFace(EDGE* edge, const FilletTest& isFillet)
{
    FACE *f1 = nullptr, *f2 = nullptr;
    edge_manifold_faces(edge, f1, f2);
    if (f1 == nullptr || f2 == nullptr || f1->geometry() == nullptr || f2->geometry() == nullptr)
        return false;
    for (FACE* f : {f1, f2}) {
        const std::vector<ATTRIB_STAG*> tags = surfaceTags(f);
        // Only the first tag of a surface is asked, and an empty isFillet makes the answer false.
        if (!tags.empty() && isFillet && isFillet(tags[0]->featureId().leafFeature()))
            return true;
    }
    return false;
}

// Growth is all or nothing: either every missing chain edge is added, or targets and tables stay
// as they were.
void addSmoothEdgeSequence(ENTITY_LIST& targets, const std::vector<DbRef__TsFwEdgeId>& edgeIds, FilletTables& t,
                           const ChainGrowth& growth)
{
    ENTITY_LIST all;
    for (EDGE* e : itemsOf(targets)) {
        if (all.lookup(e) >= 0)
            continue;
        ENTITY_LIST chain;
        if (!api_smooth_edge_seq(e, chain).ok())
            continue;
        // Ordering the chain first makes the added edges enter targets and edgeArray in walking
        // order.
        if (chain.iteration_count() > 1)
            orderEdgeChain(e, edgeIds, t, chain);
        all.add(chain);
    }
    std::vector<EDGE*> added;
    for (EDGE* e : itemsOf(all))
        if (targets.lookup(e) < 0)
            added.push_back(e);
    if (added.empty())
        return;
    if (growth.kind == 0) {
        outcome trial;
        api_bb_begin();
        trial = trialSheets(all, growth.radius);
        // The trial must leave no rounds or sheets on the body, so the bulletin board is closed
        // with a failure even when the trial succeeded.
        outcome rollBack(trial.ok() ? GKR_CHECK_FAILED : trial.error_number());
        api_bb_end(rollBack);
        if (!trial.ok())
            return;
    }
    // One added edge beside a fillet's face calls off the whole growth, not just that edge.
    if (growth.normalContext)
        for (EDGE* e : added)
            if (bordersFilletFace(e, growth.isFillet))
                return;
    for (EDGE* e : added) {
        targets.add(e);
        t.edgeArray.push_back(e);
    }
}

} // namespace FwLocalMod
