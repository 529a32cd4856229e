/*
 * Names an edge of a body by the features that made the surfaces around it, and finds it again in
 * a changed body. set() records one id list per surface, the order of the surfaces around both
 * ends, and hints such as convexity and middle point. computeEdge() looks for edges between the
 * first two lists and uses the rest to choose among several. An id read in the older layout lives
 * in mOld until oldGetTarget() can record it anew through set(). The static pCurrentEdge lets
 * graph methods called after set() see the live surroundings of the edge just recorded.
 */
#include "TsFwEdgeId.h"

#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwEdgeNaming.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "feature/FwFeatureIdMatch.h"
#include "feature/TsFwFeature.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

FW_DEFINE_DATABASE(TsFwEdgeId, TsFwDepId, "EDGEID");

namespace {

const TsFwVersion kMarkerWritten(4, 0, 0, 13);
// Files below this version hold no middle point, so reading leaves it at kUnset and
// hasCachedMidPoint() stays false.
const TsFwVersion kMidPointWritten(4, 0, 0, 9);

FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

// The coedge of the edge that starts at the vertex (the edge's own, else its partner).
COEDGE* coedgeFrom(EDGE* edge, VERTEX* v)
{
    COEDGE* c = edge->coedge();
    // A closed edge starts at v with its own coedge and keeps it. An edge without a coedge gives
    // null, which callers test or pass to faceOf().
    if (c != nullptr && c->start() != v && c->partner() != nullptr)
        c = c->partner();
    return c;
}

// The surfaces of the faces around a vertex, walking from face to face across
// the vertex's edges.
std::vector<SURFACE*> surfacesAroundVertex(VERTEX* v)
{
    // The result keeps the order of the walk, which is what countCyclicMatches() compares. Faces
    // are remembered, not surfaces, so two faces lying on one surface put it in the result twice.
    std::vector<SURFACE*> out;
    ENTITY_LIST around;
    if (v == nullptr || !api_q_edges_around_vertex(v, around).ok() || around.iteration_count() == 0)
        return out;
    FACE* current = faceOf(coedgeFrom(static_cast<EDGE*>(around[0]), v));
    std::vector<FACE*> visitedFaces;
    ENTITY_LIST visited;
    // Each turn either stops or adds one more edge to visited, and visited edges are not chosen
    // again, so the walk makes at most as many crossings as the vertex has edges.
    while (current != nullptr) {
        if (std::find(visitedFaces.begin(), visitedFaces.end(), current) == visitedFaces.end()) {
            visitedFaces.push_back(current);
            out.push_back(current->geometry());
        }
        // The first of the face's edges (in the kernel's order) that is around the
        // vertex and not yet crossed.
        const auto& order = FwFeatureIdMatch::edgeOrderOnFace(current);
        // nextAt holds the lowest position so far, so the choice does not depend on the order in
        // which the query listed the edges: of positions 7, 2 and 5 the edge at 2 is taken.
        EDGE* next = nullptr;
        int nextAt = 0;
        for (int i = 0; i < around.count(); ++i) {
            auto at = around[i] != nullptr ? order.find(around[i]) : order.end();
            if (at != order.end() && visited.lookup(around[i]) < 0 && (next == nullptr || at->second < nextAt)) {
                next = static_cast<EDGE*>(around[i]);
                nextAt = at->second;
            }
        }
        if (next == nullptr)
            break;
        // Marked before crossing, so that coming back to a face takes a different edge instead of
        // going back and forth over this one.
        visited.add(next);
        FACE* a = nullptr;
        FACE* b = nullptr;
        edge_manifold_faces(next, a, b);
        if (a == b) { // a seam: the faces of the edge before it around the face
            // Crossing a seam would lead back to the same face. The coedge before it in the loop
            // arrives at the vertex, and the faces of that edge give the way on.
            COEDGE* c = coedgeFrom(next, v);
            if (c != nullptr && c->previous() != nullptr)
                edge_manifold_faces(c->previous()->edge(), a, b);
        }
        current = a == current ? b : a;
    }
    return out;
}

// Two surfaces count as the same when one feature id appears among the tags of both, so a surface
// that now exists as another object can still match. The pointer test also lets an untagged
// surface match itself.
bool sharesTag(const SURFACE* a, const SURFACE* b)
{
    if (a == b)
        return true;
    ENTITY_LIST ta, tb;
    getStagsSortedByFeature(a, ta);
    getStagsSortedByFeature(b, tb);
    for (ENTITY* x = ta.first(); x; x = ta.next())
        for (int i = 0; i < tb.count(); ++i)
            if (tb[i] != nullptr &&
                static_cast<ATTRIB_STAG*>(x)->featureId() == static_cast<ATTRIB_STAG*>(tb[i])->featureId())
                return true;
    return false;
}

// How far the surfaces around a vertex run in the wanted cyclic order.
int countCyclicMatches(const std::vector<SURFACE*>& wanted, const std::vector<SURFACE*>& around)
{
    // Gives the position in wanted of the first surface that shares a tag with s, or -1.
    auto matchIndex = [&](const SURFACE* s) {
        for (std::size_t k = 0; k < wanted.size(); ++k)
            if (sharesTag(s, wanted[k]))
                return static_cast<int>(k);
        return -1;
    };
    // The first match fixes the rotation, and the loop's increment leaves `first` one past it,
    // where the counting below begins. With wanted A B C and around B C A, B gives rotation 1 and
    // `first` becomes 1.
    std::size_t first = 0;
    int rotation = -1;
    for (; first < around.size() && rotation < 0; ++first)
        rotation = matchIndex(around[first]);
    if (rotation < 0)
        return 0;
    // Continuing that example, C at 2 becomes (2 - 1 + 3) % 3 = 1 and A at 0 becomes 2, each one
    // above the last, so the count is 3. Walked the other way, C B A gives rotation 2, then the
    // values 2 and 1, and the count stays 1.
    const int n = static_cast<int>(wanted.size());
    int count = 1, k = 0;
    for (std::size_t step = 0; step + 1 < around.size(); ++step) {
        const int m = matchIndex(around[(first + step) % around.size()]);
        // A surface that matches nothing in wanted is passed over without breaking the run: B X C
        // A still counts 3.
        if (m < 0)
            continue;
        const int rotated = (m - rotation + n) % n;
        if (rotated == k + 1)
            ++count;
        k = rotated;
    }
    return count;
}

// The common edges of the faces carrying a and those carrying b.
std::vector<EDGE*> edgesBetween(const DbRef__TsFwBodyId& bodyId, const TsFwFeatureId& a, const TsFwFeatureId& b)
{
    std::vector<EDGE*> edges;
    std::vector<CURVE*> curves;
    FwDepId::findEdgesBetweenFeatureIds(bodyId, a, b, edges, curves);
    return edges;
}

position midOf(EDGE* e) { return edge_mid_pos(e); }

// The kernel's convexity code in the middle of the edge (0 when it has none).
int convexityOf(EDGE* e)
{
    // Asked halfway between the end parameters, for 0 and 4 at 2. A 0 is recorded by set() as no
    // convexity and matches nothing in indexFromConvexity().
    int code = 0;
    if (!api_edge_convexity_param(e, (e->start_param() + e->end_param()) * 0.5, code).ok())
        code = 0;
    return code;
}

const cone* coneOf(const FACE* f)
{
    if (f == nullptr || f->geometry() == nullptr || f->geometry()->equation().type() != cone_type)
        return nullptr;
    return &static_cast<const cone&>(f->geometry()->equation());
}

bool isStraight(const EDGE* e) { return e->geometry() != nullptr && e->geometry()->equation().type() == straight_type; }

// The edge's coedge in a loop of the face (its own, else its partner).
COEDGE* coedgeOn(EDGE* e, const FACE* face)
{
    // The side matters to callers: a coedge runs as its face's loop does, so the sign of a chord
    // taken from it depends on the face.
    COEDGE* c = e->coedge();
    if (c != nullptr && faceOf(c) != face && c->partner() != nullptr)
        c = c->partner();
    return c;
}

// A closed edge gives a zero vector, so callers check the length before they use the direction.
vector coedgeChord(COEDGE* c) { return c->end()->geometry()->coords() - c->start()->geometry()->coords(); }

// How far along the cone's axis the edge's middle lies, from the base centre.
double alongAxis(const cone& c, EDGE* e) { return (edge_mid_pos(e) - c.base.centre) % c.base.normal; }

// Of two cone faces meeting in two edges, the one whose axis runs more along
// the chord between the edges' middles; null when the middles coincide.
FACE* pickFirstConeFace(EDGE* e0, EDGE* e1, FACE* b, FACE* a)
{
    // Both faces must lie on cones, since coneOf() is followed without a test; set() checks that
    // first. For middles 2 apart along z, n is (0, 0, 1): an axis along z scores 1, one along x
    // scores 0, and the z cone leads. fabs() ignores which way an axis points, and a tie goes to
    // a.
    const vector d = edge_mid_pos(e1) - edge_mid_pos(e0);
    if (d.len() < resabs)
        return nullptr;
    const vector n = d / d.len();
    return std::fabs(n % coneOf(a)->base.normal) >= std::fabs(n % coneOf(b)->base.normal) ? a : b;
}

// Whether two edges lie between the same pair of surfaces, in either order.
bool sameFaceSurfaces(EDGE* a, EDGE* b)
{
    // Surfaces are compared by address, not by tags, so the test only makes sense for two edges of
    // the same live body. A missing face on either edge gives false.
    FACE* a1 = nullptr;
    FACE* a2 = nullptr;
    FACE* b1 = nullptr;
    FACE* b2 = nullptr;
    edge_manifold_faces(a, a1, a2);
    edge_manifold_faces(b, b1, b2);
    if (a1 == nullptr || a2 == nullptr || b1 == nullptr || b2 == nullptr)
        return false;
    const SURFACE* sa[2] = {a1->geometry(), a2->geometry()};
    const SURFACE* sb[2] = {b1->geometry(), b2->geometry()};
    return (sa[0] == sb[0] && sa[1] == sb[1]) || (sa[0] == sb[1] && sa[1] == sb[0]);
}

bool isComposite(const DbRef__TsFwFeature& feature)
{
    const auto* f = TsFwFeature::cast(tsmePeekNode(feature.id()));
    // Walks up the runtime classes and compares names, so classes derived from the composite one
    // count as well. A node that is no feature starts without a class and gives false.
    for (const TsRxClass* c = f != nullptr ? f->isA() : nullptr; c != nullptr; c = c->myParent())
        if (std::strcmp(c->name(), "TsFwCompositeFeat") == 0)
            return true;
    return false;
}

} // namespace

// One pointer serves all edge ids: a later set() on another id replaces it, so the graph methods
// have to run for one id before the next edge is recorded.
EDGE* TsFwEdgeId::pCurrentEdge = nullptr;

using FwDepId::appendTagIds;
using FwDepId::buildFaceIdLists;
using FwDepId::clearCandidateFaces;
using FwDepId::restrictCandidateFaces;

TsFwEdgeId::TsFwEdgeId(const DbRef__TsFwBodyId& bodyId, EDGE* edge) : TsFwDepId(bodyId) { set(bodyId, edge); }

// x alone carries the mark for a missing point; the readers put kUnset in all three coordinates.
bool TsFwEdgeId::hasCachedMidPoint() const { return mMidPoint.x != kUnset; }

// Records the edge from scratch and drops any older record. The steps build on each other: the
// body id before body(), the leading faces before the lists, the lists before the sequences that
// index them, and lists and flags before computeEdge() reads them. A null edge, or one without a
// coedge or a second face, leaves the id without lists.
void TsFwEdgeId::set(const DbRef__TsFwBodyId& bodyId, EDGE* edge)
{
    mLists.clear();
    mStart.clear();
    mEnd.clear();
    mOld.reset();
    setBodyId(bodyId);
    if (edge == nullptr || edge->coedge() == nullptr)
        return;
    // The edge that carries the curve stands for it when it lies between the same surfaces.
    EDGE* r = FwDepId::getRepresentativeEdgeOfCurve(body(), edge->geometry());
    // The carrying edge supplies only the two faces; vertices, convexity and middle point below
    // come from the edge passed in. Without the surface test, an edge elsewhere on the same curve
    // could name the wrong faces.
    if (r == nullptr || r->coedge() == nullptr || (r != edge && !sameFaceSurfaces(r, edge)))
        r = edge;
    FACE* f1 = faceOf(r->coedge());
    FACE* f2 = faceOf(r->coedge()->partner());
    if (f1 == nullptr || f2 == nullptr)
        return;
    // A face on a cone comes first, so that the same face leads on every
    // re-record; of two cone faces meeting twice, the one whose axis runs
    // across the two edges.
    std::array<EDGE*, 2> conePair{nullptr, nullptr};
    // The lead matters beyond the order of names: list 0 is where getFaceFromFirstGroup() looks
    // for the cone whose axis the recorded orientation refers to.
    if (coneOf(f1) == nullptr && coneOf(f2) != nullptr) {
        std::swap(f1, f2);
    } else if (coneOf(f1) != nullptr && coneOf(f2) != nullptr) {
        ENTITY_LIST common;
        // The comparison of heights along the axis can only tell two edges apart, so conePair is
        // filled for exactly two and shows further down that this rule applies.
        if (getCommonEdges(f1, f2, common) == 2) {
            conePair = {static_cast<EDGE*>(common[0]), static_cast<EDGE*>(common[1])};
            if (pickFirstConeFace(conePair[0], conePair[1], f2, f1) == f2)
                std::swap(f1, f2);
        }
    }
    SURFACE* s1 = f1->geometry();
    SURFACE* s2 = f2->geometry();
    // With one surface on both sides, `all` holds it once while lists 0 and 1 both describe it.
    // Each later surface then sits one list further than its place in `all`, which shift corrects:
    // all[1] goes to list 2.
    const bool seam = s1 == s2;
    std::vector<SURFACE*> all{s1};
    if (!seam)
        all.push_back(s2);
    const std::vector<SURFACE*> atStart = surfacesAroundVertex(edge->start());
    const std::vector<SURFACE*> atEnd = surfacesAroundVertex(edge->end());
    // A surface gets one place however often it turns up around the ends, so the sequences can
    // name it by number.
    for (const auto* around : {&atStart, &atEnd})
        for (SURFACE* s : *around)
            if (std::find(all.begin(), all.end(), s) == all.end())
                all.push_back(s);
    // A seam keeps one list per face: both lists name the one surface.
    const std::size_t count = std::min<std::size_t>(all.size() + (seam ? 1 : 0), 255);
    // The cap is 255 because the number of lists and each sequence entry are stored in one byte.
    // Seam or not, count is at least 2, so lists 0 and 1 exist for the next call.
    mLists.assign(count, SurfaceIdResolverList());
    buildFaceIdLists(s1, s2, mLists[0], mLists[1]);
    const std::size_t shift = seam ? 1 : 0;
    for (std::size_t i = seam ? 1 : 2; i < all.size() && i + shift < count; ++i)
        appendTagIds(all[i], mLists[i + shift], nullptr);
    // Turns surfaces into list numbers in the order of the walk. With a seam, place 2 of `all`
    // becomes list 3, while place 0 stays 0. Surfaces beyond the capped lists are left out, so
    // each entry names an existing list, as dwgInFields() demands.
    auto sequenceOf = [&](const std::vector<SURFACE*>& around) {
        std::vector<std::uint8_t> seq;
        for (SURFACE* s : around) {
            const auto at = static_cast<std::size_t>(std::find(all.begin(), all.end(), s) - all.begin());
            const std::size_t list = at == 0 ? 0 : at + shift;
            if (list < count && seq.size() < 255)
                seq.push_back(static_cast<std::uint8_t>(list));
        }
        return seq;
    };
    mStart = sequenceOf(atStart);
    mEnd = sequenceOf(atEnd);
    const int convexity = convexityOf(edge);
    // Clearing both bits first keeps the answer of an earlier recording from surviving. Code 1
    // sets both bits, code 2 only kConvexityRecorded, and another code leaves nothing to compare.
    setFlagBitOff(kConvexityRecorded | kConvex);
    if (convexity == 1 || convexity == 2)
        setFlagBitOn(convexity == 1 ? kConvexityRecorded | kConvex : kConvexityRecorded);
    pCurrentEdge = edge;
    // Orientation against the axis of the first face's cone.
    setFlagBitOff(kOrientationRecorded | kOrientationSign);
    // A straight edge is told by the way it runs against the axis. The chord comes from the loop
    // of f1, because two opposite sides of one cone face run opposite ways there, whatever
    // directions the edges themselves have.
    if (const cone* c = coneOf(f1); c != nullptr && isStraight(edge)) {
        const vector v = coedgeChord(coedgeOn(edge, f1));
        if (v.len() > resabs) {
            setFlagBitOn(kOrientationRecorded);
            if (v % c->base.normal >= 0.0)
                setFlagBitOn(kOrientationSign);
        }
    } else if (c != nullptr && conePair[0] != nullptr) {
        // For a curved edge shared by two cones, the sign says whether it lies higher on the axis
        // than its twin. With this edge at 5 and the other at 3 the bit is set; equal heights set
        // it too.
        setFlagBitOn(kOrientationRecorded);
        EDGE* other = conePair[0] == edge ? conePair[1] : conePair[0];
        if (alongAxis(*c, other) <= alongAxis(*c, edge))
            setFlagBitOn(kOrientationSign);
    }
    int index = mLastIndex;
    // The edge goes in as the hint, so that among several candidates mLastIndex becomes its own
    // place. If the stored names do not lead back to it, the index keeps its former value.
    if (computeEdge(index, edge) != nullptr)
        mLastIndex = static_cast<std::uint8_t>(index & 0xFF);
    updateCachedPoint(edge);
}

// Chooses the one edge that ends at a vertex where the surfaces run as in the recorded sequence.
// Null means undecided: no surface found, no vertex with the full cycle, or several edges at such
// vertices.
EDGE* TsFwEdgeId::pickByVertices(const std::vector<EDGE*>& edges, const std::vector<std::uint8_t>& sequence) const
{
    // The wanted surfaces around the vertex, each from the first id of its list that finds one.
    std::vector<SURFACE*> wanted;
    for (std::uint8_t entry : sequence) {
        if (entry >= mLists.size())
            continue;
        // Ids that find nothing are passed over, and a list without a hit adds nothing. A sequence
        // 0 2 3 whose list 2 finds no surface is therefore searched as a cycle of two.
        for (const TsFwFeatureId& id : mLists[entry]) {
            SURFACE* s = nullptr;
            if (FwDepId::findSurface(id, getBodyId(), s) != FwDepId::eNotFound && s != nullptr) {
                wanted.push_back(s);
                break;
            }
        }
    }
    if (wanted.empty())
        return nullptr;
    // Vertices of the faces the search is narrowed to (the whole body when it is not).
    ENTITY_LIST faces = FwFeatureIdMatch::candidateFaces();
    // The restriction is set by the caller and read here: computeEdge() narrows it to the faces
    // around its candidates, while its last search over all edges sets none.
    if (faces.iteration_count() == 0)
        if (const BODY* b = body())
            for (ENTITY* f : b->entities(GK_FACE))
                faces.add(f);
    ENTITY_LIST vertices;
    for (int i = 0; i < faces.count(); ++i)
        if (faces[i] != nullptr)
            api_get_vertices(faces[i], vertices);
    const int full = static_cast<int>(wanted.size());
    // Starting at 1, a lone matching surface cannot win unless it is all that is wanted. The first
    // vertex with the top score goes to bestVertex, later full scores go to found. With full 3 and
    // scores 2, 3, 3, best ends at 3 and both vertices scoring 3 are kept.
    int best = 1;
    VERTEX* bestVertex = nullptr;
    std::vector<VERTEX*> found;
    for (ENTITY* e = vertices.first(); e; e = vertices.next()) {
        auto* v = static_cast<VERTEX*>(e);
        const int score = countCyclicMatches(wanted, surfacesAroundVertex(v));
        if (score > best) {
            best = score;
            bestVertex = v;
        } else if (score == full) {
            found.push_back(v);
        }
    }
    if (bestVertex != nullptr)
        found.push_back(bestVertex);
    // Only a vertex that matches the whole sequence decides.
    if (best != full)
        return nullptr;
    // An edge with both ends in found counts once; a second edge makes the result null.
    EDGE* only = nullptr;
    for (EDGE* e : edges)
        if (std::find(found.begin(), found.end(), e->start()) != found.end() ||
            std::find(found.begin(), found.end(), e->end()) != found.end()) {
            if (only != nullptr)
                return nullptr;
            only = e;
        }
    return only;
}

// Returns -1 when convexity does not decide: none recorded, fewer than two edges, or no single
// edge with the wanted code. For codes 1, 2, 2 a recorded 1 gives index 0 and a recorded 2 gives
// -1.
int TsFwEdgeId::indexFromConvexity(const std::vector<EDGE*>& edges) const
{
    if (edges.size() < 2 || !isFlagBitOn(kConvexityRecorded))
        return -1;
    const int wanted = isFlagBitOn(kConvex) ? 1 : 2;
    int found = -1;
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (convexityOf(edges[i]) == wanted) {
            if (found >= 0)
                return -1;
            found = static_cast<int>(i);
        }
    return found;
}

// Finds which of the edge's two faces the first id list describes, taking the list from mOld when
// that is present. Both orientation rules measure against this face's cone, as set() did with f1.
// Null when no id leads to either face.
FACE* TsFwEdgeId::getFaceFromFirstGroup(EDGE* edge) const
{
    FACE* a = nullptr;
    FACE* b = nullptr;
    if (edge == nullptr)
        return nullptr;
    edge_manifold_faces(edge, a, b);
    const SurfaceIdResolverList& first =
        mOld ? mOld->edge.faceIds1() : (mLists.empty() ? SurfaceIdResolverList() : mLists[0]);
    ENTITY_LIST around;
    around.add(a);
    around.add(b);
    for (const TsFwFeatureId& id : first) {
        SURFACE* s = nullptr;
        // The search is narrowed to the two faces and freed again at once, for the restriction is
        // shared state that would otherwise limit later searches, pickByVertices() among them.
        restrictCandidateFaces(around);
        const Fw::Status st = FwDepId::findSurface(id, getBodyId(), s);
        clearCandidateFaces();
        if (st == FwDepId::eNotFound || s == nullptr)
            continue;
        if (a != nullptr && s == a->geometry())
            return a;
        if (b != nullptr && s == b->geometry())
            return b;
    }
    return nullptr;
}

// Repeats the straight-edge test of set() and returns the first edge whose sign agrees. With the
// sign bit set and dot products of -1 and 4, edge 0 is refused and index 1 returned. Reaching an
// edge that is curved, or whose first face is no cone, ends the rule with -1.
int TsFwEdgeId::getIndexFromConeOrientation(const std::vector<EDGE*>& edges) const
{
    if (edges.size() != 2 || !isFlagBitOn(kOrientationRecorded))
        return -1;
    for (std::size_t i = 0; i < 2; ++i) {
        FACE* face = isStraight(edges[i]) ? getFaceFromFirstGroup(edges[i]) : nullptr;
        const cone* c = coneOf(face);
        if (c == nullptr)
            return -1;
        const vector v = coedgeChord(coedgeOn(edges[i], face));
        if (v.len() > resabs && (v % c->base.normal >= 0.0) == isFlagBitOn(kOrientationSign))
            return static_cast<int>(i);
    }
    return -1;
}

// Both edges are measured on one axis, that of the first edge's cone. A set sign bit means that
// the recorded edge was the higher one. With heights 5 and 3 this gives index 0 when the bit is
// set and 1 when it is clear. The <= mirrors the comparison in set().
int TsFwEdgeId::getIndexFromSmallerConeOrientation(const std::vector<EDGE*>& edges) const
{
    if (edges.size() != 2 || !isFlagBitOn(kOrientationRecorded))
        return -1;
    const cone* c = coneOf(getFaceFromFirstGroup(edges[0]));
    if (c == nullptr)
        return -1;
    const bool sign = isFlagBitOn(kOrientationSign);
    if (alongAxis(*c, edges[1]) <= alongAxis(*c, edges[0]))
        return sign ? 0 : 1;
    return sign ? 1 : 0;
}

// Helps only while the edge has hardly moved: its middle must lie within twice resabs of the
// cached point, and the first such edge wins. The caller asks hasCachedMidPoint() first, since
// kUnset would be compared like a real coordinate.
int TsFwEdgeId::indexFromCachedMidPoint(const std::vector<EDGE*>& edges) const
{
    const position cached(mMidPoint.x, mMidPoint.y, mMidPoint.z);
    for (std::size_t i = 0; i < edges.size(); ++i)
        if ((midOf(edges[i]) - cached).len() < 2 * resabs)
            return static_cast<int>(i);
    return -1;
}

// Takes the ids of lists 0 and 1 pair by pair; the first pair that still shares an edge decides.
// One edge is the answer at once. Several are told apart by the surfaces around the ends, then by
// the hint or, without one, by convexity, the two cone rules, the cached middle and at last the
// incoming index. That makes index input as well as output: it keeps its value when no rule
// speaks.
EDGE* TsFwEdgeId::computeEdge(int& index, EDGE* hint, std::vector<EDGE*>* pieces) const
{
    const SurfaceIdResolverList& first = mLists.size() > 0 ? mLists[0] : SurfaceIdResolverList();
    const SurfaceIdResolverList& second = mLists.size() > 1 ? mLists[1] : SurfaceIdResolverList();
    for (const TsFwFeatureId& a : first)
        for (const TsFwFeatureId& b : second) {
            const std::vector<EDGE*> edges = edgesBetween(getBodyId(), a, b);
            if (edges.empty())
                continue;
            if (edges.size() == 1)
                return edges[0];
            // The vertex searches look only around the candidates' ends.
            ENTITY_LIST ends;
            for (EDGE* e : edges)
                for (VERTEX* v : {e->start(), e->end()}) {
                    ENTITY_LIST around;
                    if (v != nullptr && api_q_edges_around_vertex(v, around).ok())
                        for (ENTITY* x = around.first(); x; x = around.next()) {
                            FACE* fa = nullptr;
                            FACE* fb = nullptr;
                            edge_manifold_faces(static_cast<EDGE*>(x), fa, fb);
                            ends.add(fa);
                            ends.add(fb);
                        }
                }
            // Gives -1 for an edge outside the candidates; a hint that is not among them thus ends
            // in a null result.
            auto position = [&](EDGE* e) {
                const auto at = std::find(edges.begin(), edges.end(), e);
                return at == edges.end() ? -1 : static_cast<int>(at - edges.begin());
            };
            EDGE* byEnd[2] = {nullptr, nullptr};
            // Each end is searched by itself, so when one has lost its surroundings the other can
            // still decide.
            for (int k = 0; k < 2; ++k) {
                restrictCandidateFaces(ends);
                byEnd[k] = pickByVertices(edges, k == 0 ? mStart : mEnd);
                clearCandidateFaces();
            }
            // Each end found on another candidate: the edge was split, and
            // neither piece is the edge.
            if (pieces != nullptr && byEnd[0] != nullptr && byEnd[1] != nullptr && byEnd[0] != byEnd[1])
                *pieces = {byEnd[0], byEnd[1]};
            // With a hint, an end that points elsewhere is ignored, so set() gets the place of the
            // edge it is recording. Without one, the start takes precedence over the end.
            for (EDGE* picked : byEnd)
                if (picked != nullptr && (hint == nullptr || picked == hint)) {
                    index = position(picked);
                    return picked;
                }
            if (hint != nullptr) {
                index = position(hint);
            } else if (const int byConvexity = indexFromConvexity(edges); byConvexity >= 0) {
                index = byConvexity;
            } else if (const int byCone = getIndexFromConeOrientation(edges); byCone >= 0) {
                index = byCone;
            } else if (const int byAxis = getIndexFromSmallerConeOrientation(edges); byAxis >= 0) {
                index = byAxis;
            } else if (hasCachedMidPoint()) {
                const int byPoint = indexFromCachedMidPoint(edges);
                if (byPoint >= 0)
                    index = byPoint;
            }
            // The incoming index may stem from a body with more candidates: a stored 3 with two
            // edges left falls back to 0.
            if (index >= static_cast<int>(edges.size()))
                index = 0;
            return index >= 0 ? edges[static_cast<std::size_t>(index)] : nullptr;
        }
    // No two names meet any more: the edge joining the two vertices found alone.
    EDGE* byEnds = nullptr;
    std::vector<EDGE*> all;
    if (const BODY* b = body())
        for (ENTITY* e : b->entities(GK_EDGE))
            all.push_back(static_cast<EDGE*>(e));
    // Each edge is tried alone, so pickByVertices() returns it only if it touches a vertex with
    // the full cycle. It must pass for both ends and be the only one that does, otherwise the
    // result is null. index is not changed on this way.
    if (!mStart.empty() && !mEnd.empty()) {
        std::vector<EDGE*> candidates;
        for (EDGE* e : all)
            if (pickByVertices({e}, mStart) == e && pickByVertices({e}, mEnd) == e)
                candidates.push_back(e);
        if (candidates.size() == 1)
            byEnds = candidates[0];
    }
    return byEnds;
}

void TsFwEdgeId::updateCachedPoint(EDGE* edge)
{
    if (edge == nullptr)
        return;
    const position p = midOf(edge);
    mMidPoint = TsGePoint3d(p.x(), p.y(), p.z());
}

// In the current layout this changes nothing in the id; compute() is what renews index and middle
// point. For a split edge the status is eSeveralCandidates, edge is the piece found at the start,
// and pieces receives both. An older record goes through oldGetTarget(), which leaves pieces
// empty.
Fw::Status TsFwEdgeId::getTarget(EDGE*& edge, int logical, std::vector<EDGE*>* pieces) const
{
    edge = nullptr;
    if (pieces != nullptr)
        pieces->clear();
    if (isExcluded())
        return Fw::eNodeExcluded;
    if (mOld)
        return oldGetTarget(edge, logical);
    int index = mLastIndex;
    std::vector<EDGE*> split;
    edge = computeEdge(index, nullptr, &split);
    if (edge == nullptr)
        return FwDepId::eNotFound;
    if (logical != 0) {
        edge = static_cast<EDGE*>(toLogical(edge));
        for (EDGE*& e : split)
            e = static_cast<EDGE*>(toLogical(e));
    }
    if (split.empty())
        return Fw::eOk;
    if (pieces != nullptr)
        *pieces = split;
    return FwDepId::eSeveralCandidates;
}

namespace {
// Whether a SURFACE_ID tag on the surface names the parent features exactly.
bool surfaceNamesInstance(const ENTITY* surface, const TsFwParentFeatureIdList& parents)
{
    for (ATTRIB* a = find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        if (static_cast<const ATTRIB_STAG*>(a)->featureId().parentFeatures().isExactlyEqualTo(parents))
            return true;
    return false;
}
} // namespace

// Finds the counterpart of this edge in a pattern instance: the cached middle is moved by the
// instance transform, and the edge whose middle falls there is looked up on a face of that
// instance. A middle at (1, 0, 0) with a shift of 10 in x is sought at (11, 0, 0).
Fw::Status TsFwEdgeId::getPatternInstanceTarget(EDGE*& edge, int logical, const TsFwComputeContext& context) const
{
    edge = nullptr;
    if (isExcluded())
        return Fw::eNodeExcluded;
    const BODY* b = body();
    if (b == nullptr || mLists.size() < 2 || getBodyId().isNull() || !hasCachedMidPoint())
        return FwDepId::eNotFound;
    TsGePoint3d moved = mMidPoint;
    moved.transformBy(context.instanceTransform());
    const position target(moved.x, moved.y, moved.z);
    int count = 0;
    // Strict on each pair it meets: an id that leads to no surface or to several, a pair without
    // the instance's parents, or a surface with other than one face ends the search instead of
    // moving on to the next pair.
    for (const TsFwFeatureId& a : mLists[0])
        for (const TsFwFeatureId& other : mLists[1]) {
            ENTITY_LIST first, second;
            if (a.getSurfaces(getBodyId(), first) == FwDepId::eNotFound || first.iteration_count() != 1)
                return FwDepId::eNotFound;
            if (other.getSurfaces(getBodyId(), second) == FwDepId::eNotFound || second.iteration_count() != 1)
                return FwDepId::eNotFound;
            const ENTITY* surface = nullptr;
            if (surfaceNamesInstance(first[0], context.parentFeatureIdList()))
                surface = first[0];
            else if (surfaceNamesInstance(second[0], context.parentFeatureIdList()))
                surface = second[0];
            if (surface == nullptr)
                return FwDepId::eNotFound;
            ENTITY_LIST faces;
            if (getFacesOnSurface(b, static_cast<const SURFACE*>(surface), faces) != 1)
                return FwDepId::eNotFound;
            ENTITY_LIST edges;
            api_get_edges(faces[0], edges);
            for (int i = 0; i < edges.count(); ++i)
                if (auto* e = static_cast<EDGE*>(edges[i]); e != nullptr && (midOf(e) - target).len() < resabs) {
                    edge = e;
                    ++count;
                }
        }
    // Exactly one hit over all pairs is accepted; otherwise edge is cleared, so the caller gets no
    // doubtful one.
    if (edge == nullptr || count != 1) {
        edge = nullptr;
        return FwDepId::eNotFound;
    }
    if (logical != 0)
        edge = static_cast<EDGE*>(toLogical(edge));
    return Fw::eOk;
}

// The base class comes first and its failure ends the computation. After a find, index and middle
// point are renewed, so the next search compares with the edge as it is now; after a failure the
// former values stay as evidence. An older record is only tested here, not converted.
Fw::Status TsFwEdgeId::compute(const TsFwComputeContext& ctx)
{
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    if (mOld)
        return oldCompute();
    int index = mLastIndex;
    EDGE* edge = computeEdge(index, nullptr);
    if (edge == nullptr)
        return FwDepId::eNotFound;
    mLastIndex = static_cast<std::uint8_t>(index & 0xFF);
    updateCachedPoint(edge);
    return Fw::eOk;
}

// Any status but eOk gives 0 without highlighting, and that includes the eSeveralCandidates of a
// split edge.
int TsFwEdgeId::highlightTarget(int on)
{
    EDGE* edge = nullptr;
    return getTarget(edge, 1) == Fw::eOk ? highlightEntity(edge, on) : 0;
}

TsMeDBString TsFwEdgeId::userName() const { return TsMeDBString(messageOrDefault("Edge", 82, 1)); }

// An id in the older layout never equals one in the current layout, whatever they find. In the
// current layout the lists alone decide; index, end sequences and middle point are not compared.
int TsFwEdgeId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* edge = TsFwEdgeId::cast(tsmePeekObject(other.id()));
    if (edge == nullptr || mOld.has_value() != edge->mOld.has_value())
        return 0;
    if (mOld)
        return mOld->edge.isEqual(edge->mOld->edge) && mOld->start.isEqual(edge->mOld->start) &&
                       mOld->end.isEqual(edge->mOld->end)
                   ? 1
                   : 0;
    return edge->mLists == mLists ? 1 : 0;
}

Fw::Status TsFwEdgeId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    if (mOld) {
        mOld->edge.getSurfaceIdResolvers(out);
        mOld->start.getSurfaceIdResolvers(out);
        return mOld->end.getSurfaceIdResolvers(out);
    }
    for (const SurfaceIdResolverList& list : mLists)
        for (const TsFwFeatureId& id : list)
            out.push_back(id);
    return Fw::eOk;
}

// Lists 0 and 1 stand for the two faces that meet in the edge; later lists belong to faces that
// only touch its ends and are left out.
Fw::Status TsFwEdgeId::getSurfaceIdResolversOnAdjFaces(SurfaceIdResolverList& out) const
{
    if (mOld) {
        for (const SurfaceIdResolverList* list : {&mOld->edge.faceIds1(), &mOld->edge.faceIds2()})
            for (const TsFwFeatureId& id : *list)
                out.append(id);
        return Fw::eOk;
    }
    for (std::size_t i = 0; i < 2 && i < mLists.size(); ++i)
        for (const TsFwFeatureId& id : mLists[i])
            out.append(id);
    return Fw::eOk;
}

// The first successor that is a feature decides; without one nothing is delayed.
bool TsFwEdgeId::computeDelayed() const
{
    TsMeDGrNodeTsMeDbRefArray successors;
    getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, successors, 0);
    for (int i = 0; i < successors.length(); ++i)
        if (const auto* f = TsFwFeature::cast(tsmePeekNode(successors[i].id())))
            return f->depIdComputeDelayed();
    return false;
}

Fw::Status TsFwEdgeId::transformBy(const TsGeMatrix3d& xform)
{
    // An unset point must not be moved: its x would no longer equal kUnset, and
    // hasCachedMidPoint() would take it for a real one.
    if (hasCachedMidPoint())
        mMidPoint.transformBy(xform);
    return Fw::eOk;
}

void TsFwEdgeId::forEachId(const std::function<void(TsFwFeatureId&)>& fn)
{
    for (SurfaceIdResolverList& list : mLists)
        for (TsFwFeatureId& id : list)
            fn(id);
}

// As in the two methods below, backup() runs before the first change.
void TsFwEdgeId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    if (mOld) {
        mOld->edge.removeFeature(feature);
        mOld->start.removeFeature(feature);
        mOld->end.removeFeature(feature);
        return;
    }
    // The index moves on only when nothing was removed, because the next id then takes the freed
    // place: in A F F B, place 1 is tested again and both F go. Emptied lists stay, since mStart
    // and mEnd name lists by number.
    for (SurfaceIdResolverList& list : mLists)
        for (int i = 0; i < list.length();)
            if (FwDepId::refersTo(list[i], feature))
                list.removeAt(i);
            else
                ++i;
}

void TsFwEdgeId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                 const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    if (mOld) {
        mOld->edge.insertArrayParentBeforeChildren(arrayFeature, children);
        mOld->start.insertArrayParentBeforeChildren(arrayFeature, children);
        mOld->end.insertArrayParentBeforeChildren(arrayFeature, children);
    }
    forEachId([&](TsFwFeatureId& id) { id.insertArrayParentBeforeChildren(arrayFeature, children); });
}

void TsFwEdgeId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    if (mOld) {
        mOld->edge.setArrayInstance(arrayFeature, instance);
        mOld->start.setArrayInstance(arrayFeature, instance);
        mOld->end.setArrayInstance(arrayFeature, instance);
    }
    forEachId([&](TsFwFeatureId& id) { id.setParentArrayInstance(arrayFeature, instance); });
}

// Collects the features named by the ids and, for an edge just recorded, also the owners of the
// curves around its ends. The second part needs pCurrentEdge, so this has to run after set() and
// before getDependencyGraphConnections() clears it.
void TsFwEdgeId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    if (mOld) {
        mOld->edge.getReferencedFeatures(features, pairs);
        mOld->start.getReferencedFeatures(features, pairs);
        mOld->end.getReferencedFeatures(features, pairs);
    }
    for (const SurfaceIdResolverList& list : mLists)
        for (const TsFwFeatureId& id : list)
            id.collectReferencedFeatures(features, pairs);
    // The features that made the edges around a newly recorded edge.
    if (!currentEdgeInBody())
        return;
    for (VERTEX* v : {pCurrentEdge->start(), pCurrentEdge->end()}) {
        ENTITY_LIST around;
        if (v == nullptr || !api_q_edges_around_vertex(v, around).ok())
            continue;
        for (ENTITY* e = around.first(); e; e = around.next()) {
            const DbRef__TsFwFeature owner = FwDepId::getOwnerTagFeature(static_cast<EDGE*>(e)->geometry());
            if (!owner.isNull() && !features.contains(owner.id()) && !isComposite(owner))
                features.add(owner.id());
        }
    }
}

// Connects the features of id lists whose surfaces meet. While the recorded edge is live, the real
// edges around its ends supply pairs and owners; otherwise the pairs come from the stored lists,
// without an owner. In the current layout both ways clear pCurrentEdge, so a second call uses the
// stored form.
void TsFwEdgeId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    if (mOld) {
        mOld->edge.getDependencyGraphConnections(features, pairs);
        mOld->start.getDependencyGraphConnections(features, pairs);
        mOld->end.getDependencyGraphConnections(features, pairs);
        return;
    }
    // The bounds check is needed because an id without lists also comes here with 0 and 1.
    auto connectPair = [&](const DbRef__TsFwFeature& owner, std::size_t a, std::size_t b) {
        if (a < mLists.size() && b < mLists.size())
            FwDepId::connectResolverListPair(owner, mLists[a], mLists[b], features, pairs);
    };
    if (!currentEdgeInBody()) {
        pCurrentEdge = nullptr;
        // The two faces, and each pair of neighbours around the two vertices.
        connectPair(DbRef__TsFwFeature(), 0, 1);
        // The sequence is a ring, so its last entry pairs with its first: 0 2 3 gives 0-2, 2-3 and
        // 3-0. A single entry has no neighbour and is skipped.
        for (const auto* sequence : {&mStart, &mEnd})
            for (std::size_t k = 1; k <= sequence->size() && sequence->size() > 1; ++k)
                connectPair(DbRef__TsFwFeature(), (*sequence)[k - 1], (*sequence)[k % sequence->size()]);
        return;
    }
    // Just recorded: each edge around the two ends, with the feature that made it.
    int i = -1, j = -1;
    // i and j carry over from edge to edge and from the first vertex to the second; while they are
    // still -1 nothing is connected.
    for (VERTEX* v : {pCurrentEdge->start(), pCurrentEdge->end()}) {
        ENTITY_LIST around;
        if (v == nullptr || !api_q_edges_around_vertex(v, around).ok())
            continue;
        for (ENTITY* x = around.first(); x; x = around.next()) {
            auto* e = static_cast<EDGE*>(x);
            const DbRef__TsFwFeature owner = FwDepId::getOwnerTagFeature(e->geometry());
            COEDGE* c = e->coedge();
            const int fi = c != nullptr ? findResolverListOfSurface(faceOf(c)) : -1;
            const int fj = c != nullptr && c->partner() != nullptr ? findResolverListOfSurface(faceOf(c->partner())) : -1;
            if (fi >= 0 && fj >= 0) {
                i = fi;
                j = fj;
            } else {
                if (fi >= 0)
                    i = fi;
                if (fj >= 0)
                    j = fj;
                if (i < 0)
                    i = j;
                else
                    j = i;
            }
            if (i >= 0 && j >= 0)
                connectPair(owner, static_cast<std::size_t>(i), static_cast<std::size_t>(j));
        }
    }
    pCurrentEdge = nullptr;
}

bool TsFwEdgeId::currentEdgeInBody() const
{
    // Compared, never followed, until found: the edge may have gone with an
    // earlier body.
    const BODY* b = body();
    if (pCurrentEdge == nullptr || b == nullptr)
        return false;
    for (ENTITY* e : b->entities(GK_EDGE))
        if (e == pCurrentEdge)
            return true;
    return false;
}

// Maps a live face back to the list recorded for its surface, or gives -1. The face may carry more
// tags than the list has ids: for a list of two, only the face's first two are looked up. A face
// with fewer tags cannot match, and the first fitting list wins.
int TsFwEdgeId::findResolverListOfSurface(const FACE* face) const
{
    if (face == nullptr || face->geometry() == nullptr)
        return -1;
    ENTITY_LIST tags;
    getStagsSortedByFeature(face->geometry(), tags);
    std::vector<TsFwFeatureId> ids;
    for (ENTITY* t = tags.first(); t; t = tags.next()) {
        TsFwFeatureId id;
        id.initForMatching(static_cast<ATTRIB_STAG*>(t));
        ids.push_back(id);
    }
    for (std::size_t k = 0; k < mLists.size(); ++k) {
        const SurfaceIdResolverList& list = mLists[k];
        if (ids.size() < static_cast<std::size_t>(list.length()))
            continue;
        bool all = true;
        for (int n = 0; n < list.length() && all; ++n)
            all = std::find(list.begin(), list.end(), ids[static_cast<std::size_t>(n)]) != list.end();
        if (all)
            return static_cast<int>(k);
    }
    return -1;
}

void TsFwEdgeId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    const auto* edge = TsFwEdgeId::cast(&source);
    if (edge == nullptr)
        return;
    // Each id is mapped through the resolver, but lists keep their number and order, so the end
    // sequences can be copied unchanged.
    mLists.assign(edge->mLists.size(), SurfaceIdResolverList());
    for (std::size_t i = 0; i < edge->mLists.size(); ++i)
        for (const TsFwFeatureId& id : edge->mLists[i]) {
            TsFwFeatureId copy;
            copy.replicateFeatureId(resolver, id, 0);
            mLists[i].append(copy);
        }
    mStart = edge->mStart;
    mEnd = edge->mEnd;
    mLastIndex = edge->mLastIndex;
    mMidPoint = edge->mMidPoint;
    mOld.reset();
    if (edge->mOld) {
        mOld.emplace();
        mOld->edge.replicate(resolver, edge->mOld->edge, 0);
        mOld->start.replicate(resolver, edge->mOld->start, 0);
        mOld->end.replicate(resolver, edge->mOld->end, 0);
    }
}

// The first byte after the base fields tells the reader which layout follows: kOlderLayout, or
// else the last index itself. The order of the fields must be kept in step with dwgInFields() and
// readOlderRecord().
Tsrn::ErrorStatus TsFwEdgeId::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    if (mOld) {
        filer->writeUInt8(kOlderLayout);
        mOld->start.dwgOutFields(filer);
        mOld->end.dwgOutFields(filer);
        mOld->edge.dwgOutFields(filer);
        if (filer->filerType() != TsDb::kIdFiler)
            filer->writePoint3d(mMidPoint);
        return filer->filerStatus();
    }
    filer->writeUInt8(mLastIndex);
    filer->writeUInt8(static_cast<std::uint8_t>(mLists.size()));
    for (const SurfaceIdResolverList& list : mLists) {
        // Count and loop use the same mask, so the reader finds as many ids as the byte announces.
        filer->writeUInt8(static_cast<std::uint8_t>(list.length() & 0xFF));
        for (int i = 0; i < (list.length() & 0xFF); ++i)
            list[i].dwgOutFieldsFull(filer);
    }
    // Sequences and middle point hold no object ids, so the id filer gets none of them, and
    // dwgInFields() expects none from it.
    if (filer->filerType() == TsDb::kIdFiler)
        return filer->filerStatus();
    for (const auto* sequence : {&mStart, &mEnd}) {
        filer->writeUInt8(static_cast<std::uint8_t>(sequence->size()));
        for (std::uint8_t b : *sequence)
            filer->writeUInt8(b);
    }
    filer->writePoint3d(mMidPoint);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwEdgeId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    const bool file = filer->filerType() == TsDb::kFileFiler;
    // Files before the marker only hold the older layout.
    std::uint8_t marker = kOlderLayout;
    // The version counts for real files only; on other filers the marker is always read, as
    // dwgOutFields() always writes it.
    if (!file || !(version < kMarkerWritten))
        filer->readUInt8(&marker);
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    if (marker == kOlderLayout)
        return readOlderRecord(filer, version);
    // Read into copies: a damaged record changes nothing.
    std::uint8_t count = 0;
    filer->readUInt8(&count);
    // For the id filer the stream holds only the names, which are read over the present ones. The
    // number of lists must then equal the one held, or names would land in the wrong list.
    const bool inPlace = filer->filerType() == TsDb::kIdFiler;
    if (inPlace && count != mLists.size())
        return Tsrn::eInvalidInput;
    std::vector<SurfaceIdResolverList> lists(count);
    for (std::size_t i = 0; i < count && filer->filerStatus() == Tsrn::eOk; ++i) {
        std::uint8_t n = 0;
        filer->readUInt8(&n);
        if (inPlace && n > mLists[i].length())
            return Tsrn::eInvalidInput;
        for (std::uint8_t k = 0; k < n; ++k) {
            // In place, reading starts from a copy of the id held, so what the filer does not
            // deliver is kept.
            TsFwFeatureId id = inPlace ? mLists[i][k] : TsFwFeatureId();
            if ((es = id.dwgInFieldsVersioned(filer, version)) != Tsrn::eOk)
                return es;
            lists[i].append(id);
        }
        // The stream may bring fewer ids than the list holds: with 2 of 5 read, those at 2, 3 and
        // 4 are carried over.
        if (inPlace)
            for (int k = n; k < mLists[i].length(); ++k)
                lists[i].append(mLists[i][k]);
    }
    std::vector<std::uint8_t> sequences[2];
    TsGePoint3d mid = inPlace ? mMidPoint : TsGePoint3d(kUnset, kUnset, kUnset);
    if (!inPlace) {
        for (auto& sequence : sequences) {
            std::uint8_t n = 0;
            filer->readUInt8(&n);
            for (std::uint8_t k = 0; k < n && filer->filerStatus() == Tsrn::eOk; ++k) {
                std::uint8_t b = 0;
                filer->readUInt8(&b);
                sequence.push_back(b);
            }
        }
        if (!file || !(version < kMidPointWritten))
            filer->readPoint3d(&mid);
    }
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    // A sequence entry must name a list of the record.
    for (const auto& sequence : sequences)
        for (std::uint8_t b : sequence)
            if (b >= count) {
                filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
                return Tsrn::eDwgObjectCorrupt;
            }
    // A coordinate that is not a number would make each distance comparison false, so the record
    // is refused instead of giving a middle that can never match.
    if (!std::isfinite(mid.x) || !std::isfinite(mid.y) || !std::isfinite(mid.z)) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    // The byte was not kOlderLayout, so it is the last index. All checks are behind, and the
    // members are replaced together; in place, mOld and the sequences stay.
    mLastIndex = marker;
    mLists = std::move(lists);
    if (!inPlace)
        mOld.reset();
    if (!inPlace) {
        mStart = std::move(sequences[0]);
        mEnd = std::move(sequences[1]);
    }
    mMidPoint = mid;
    return filer->filerStatus();
}

// Reads both ends before the edge, in the order dwgOutFields() writes them. For the id filer an
// older record must already be held, and its middle point stays. Otherwise the lists and sequences
// are emptied, since mOld alone describes the edge afterwards.
Tsrn::ErrorStatus TsFwEdgeId::readOlderRecord(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const bool inPlace = filer->filerType() == TsDb::kIdFiler;
    if (inPlace && !mOld)
        return Tsrn::eInvalidInput;
    // Read into a copy: a damaged record changes nothing.
    OlderRecord read = mOld.value_or(OlderRecord{});
    Tsrn::ErrorStatus es = Tsrn::eOk;
    if ((es = read.start.dwgInFields(filer, version)) != Tsrn::eOk ||
        (es = read.end.dwgInFields(filer, version)) != Tsrn::eOk ||
        (es = read.edge.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    TsGePoint3d mid = inPlace ? mMidPoint : TsGePoint3d(kUnset, kUnset, kUnset);
    if (!inPlace && (filer->filerType() != TsDb::kFileFiler || !(version < kMidPointWritten)))
        filer->readPoint3d(&mid);
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    // A record without names for its edge or its ends cannot find anything.
    if (read.edge.isEmptyDescriptor() || read.start.recordCount() == 0 || read.end.recordCount() == 0 ||
        !std::isfinite(mid.x) || !std::isfinite(mid.y) || !std::isfinite(mid.z)) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    mOld = std::move(read);
    if (!inPlace) {
        mLists.clear();
        mStart.clear();
        mEnd.clear();
    }
    mMidPoint = mid;
    return Tsrn::eOk;
}

// Tests whether the record still finds something and keeps nothing of it. The curve alone is
// enough, and so are both ends without the curve; with the curve and one end lost the answer is
// eNotFound.
Fw::Status TsFwEdgeId::oldCompute() const
{
    CURVE* curve = nullptr;
    APOINT* p = nullptr;
    VERTEX* v = nullptr;
    const Fw::Status a = mOld->edge.resolve(getBodyId(), curve);
    const Fw::Status b = mOld->start.compute(getBodyId(), p, v);
    const Fw::Status c = mOld->end.compute(getBodyId(), p, v);
    return a == FwDepId::eNotFound && (b == FwDepId::eNotFound || c == FwDepId::eNotFound) ? FwDepId::eNotFound
                                                                                           : Fw::eOk;
}

// Lists the edges that fit an older record. An edge on the resolved curve that joins both end
// points is the sure answer with eOk. Other matches give eAmbiguousMatch, even when only one is
// left, and strong ones are preferred to weak ones.
Fw::Status TsFwEdgeId::getTargets(std::vector<EDGE*>& out) const
{
    out.clear();
    if (isExcluded())
        return Fw::eNodeExcluded;
    const BODY* b = body();
    if (b == nullptr || !mOld)
        return FwDepId::eNotFound;
    // A point that is still null after compute() is the sign that this end was not found; the
    // vertex is not used.
    APOINT* p1 = nullptr;
    APOINT* p2 = nullptr;
    VERTEX* v = nullptr;
    CURVE* q = nullptr;
    mOld->start.compute(getBodyId(), p1, v);
    mOld->end.compute(getBodyId(), p2, v);
    Fw::Status st =
        mOld->edge.resolve(getBodyId(), q) != FwDepId::eNotFound && q != nullptr ? Fw::eOk : FwDepId::eNotFound;
    // Without the curve both points are needed, as one point alone would fit each edge that meets
    // there.
    if (st != Fw::eOk && (p1 == nullptr || p2 == nullptr))
        return st;
    st = FwDepId::eNotFound;
    EDGE* best = nullptr;
    std::vector<EDGE*> strong, weak;
    auto pointOf = [](VERTEX* x) { return x != nullptr ? x->geometry() : nullptr; };
    for (ENTITY* x : b->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        APOINT* s = pointOf(e->start());
        APOINT* t = pointOf(e->end());
        const bool onCurve = q != nullptr && e->geometry() == q;
        if (p1 != nullptr && p2 != nullptr && ((s == p1 && t == p2) || (s == p2 && t == p1))) {
            if (onCurve) {
                // An edge running from end to start is kept, but the walk goes on, because a later
                // one in the recorded direction replaces it.
                if (best == nullptr)
                    best = e;
                if (s == p1 && t == p2) {
                    best = e;
                    st = Fw::eOk;
                    break;
                }
            } else {
                strong.push_back(e);
                st = FwDepId::eAmbiguousMatch;
            }
        } else if (onCurve) {
            // If the edge was cut into three, the outer pieces touch a found point and are strong,
            // while the middle piece is weak and used only when no strong one exists.
            const bool touches = (p1 != nullptr && (s == p1 || t == p1)) || (p2 != nullptr && (s == p2 || t == p2));
            (touches ? strong : weak).push_back(e);
            st = FwDepId::eAmbiguousMatch;
        }
    }
    if (best != nullptr) {
        out.push_back(best);
        return Fw::eOk;
    }
    if (st == FwDepId::eAmbiguousMatch)
        out = strong.empty() ? weak : strong;
    return st;
}

// Resolves an older record and, where the id can be written, stores the result in the current
// layout through set(), which drops mOld. The choice comes first, because set() rewrites the flags
// that indexFromConvexity() reads. The status can be eAmbiguousMatch although an edge is returned.
Fw::Status TsFwEdgeId::oldGetTarget(EDGE*& edge, int logical) const
{
    std::vector<EDGE*> candidates;
    const Fw::Status st = getTargets(candidates);
    if (st == FwDepId::eNotFound || st == Fw::eNodeExcluded || candidates.empty())
        return st == Fw::eOk ? FwDepId::eNotFound : st;
    const int byConvexity = indexFromConvexity(candidates);
    EDGE* chosen = candidates[static_cast<std::size_t>(byConvexity >= 0 ? byConvexity : 0)];
    // From here on the id keeps the current layout; an id outside a drawing
    // is its own.
    if (isNotInDatabase()) {
        const_cast<TsFwEdgeId*>(this)->set(getBodyId(), chosen);
    } else if (isWriteEnabled()) {
        auto* self = const_cast<TsFwEdgeId*>(this);
        self->backup();
        self->set(getBodyId(), chosen);
    } else if (DbRef<TsFwEdgeId> self(objectId(), TsDb::kForWrite); self.isOpen()) {
        // If the id could not be opened for write, this step is skipped: the edge is still
        // returned and the record stays in the older layout.
        self->backup();
        self->set(getBodyId(), chosen);
    }
    // set() left its mark on this edge; clearing it keeps the graph methods from treating a mere
    // lookup as a new recording.
    pCurrentEdge = nullptr;
    edge = logical != 0 ? static_cast<EDGE*>(toLogical(chosen)) : chosen;
    return st;
}
