/*
 * Traces the faces of a blend sheet back to the edges and vertices they came from and stores the
 * result as numbered tags on their surfaces. FilletTables carries the data: annotations fill it,
 * the two assignProtoSheets functions move leftover faces into the edge lists,
 * numberEdgeBlendFaces numbers the entries, and nameSheetSurfaces writes the tags. Its lists are
 * parallel, edge to face to number and vertex to face, so entries must stay in step. The
 * annotations must be collected before popBlendOptions, which clears them. The remaining functions
 * name faces from their neighbours, gather edges and faces, and carry owner tags between edges and
 * curves.
 */
#include "feature/localmod/FwBlendFaceNaming.h"

#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_STAG.h"

#include <gkr/api.h>
#include <gkr/blend.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <new>

namespace FwLocalMod {

namespace {

const char* const kBlendOptions[] = {"bl_new_technology", "bl_envelope_surf", "bl_remote_ints", "annotations",
                                     "unhook_annotations"};
// Paired by position with the names above; the two arrays must keep the same length and order.
const int kBlendOptionValues[] = {3, 1, 1, 1, 1};

template <class T>
int indexOf(const std::vector<T*>& list, const T* item)
{
    const auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Gives null for a null coedge or one without a loop, so callers can pass partner() without
// testing it first.
FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

// Takes in every loop of the face, inner ones too; a null face gives an empty list.
std::vector<COEDGE*> coedgesOf(FACE* face)
{
    std::vector<COEDGE*> out;
    for (LOOP* l = face != nullptr ? face->loop() : nullptr; l != nullptr; l = l->next())
        out.insert(out.end(), l->coedges().begin(), l->coedges().end());
    return out;
}

// The faces across the face's coedges, each once, in coedge order.
std::vector<FACE*> neighboursOf(FACE* face)
{
    std::vector<FACE*> out;
    for (COEDGE* c : coedgesOf(face))
        if (FACE* n = faceOf(c->partner()); n != nullptr && n != face && indexOf(out, n) < 0)
            out.push_back(n);
    return out;
}

bool hasSurfaceTag(const SURFACE* surface)
{
    return surface != nullptr && find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()) != nullptr;
}

// The entity a kernel tracking tag stands for: the one it is put on.
ENTITY* taggedEntity(ENTITY* member)
{
    auto* tag =
        member != nullptr && member->identity(3) == ATTRIB_TAG_TYPE ? static_cast<ATTRIB_TAG*>(member) : nullptr;
    if (tag == nullptr)
        return nullptr;
    // A tag that no longer sits on an entity can still give its origin.
    return tag->entity() != nullptr ? tag->entity() : tag->origin();
}

// An annotation of the class, at whichever level the kernel puts it.
bool isOfType(const ENTITY* e, int code)
{
    for (int level = 0; level <= 2; ++level)
        if (e->identity(level) == code)
            return true;
    return false;
}

bool isEdge(const ENTITY* e) { return e != nullptr && e->identity(1) == EDGE_TYPE; }
bool isFace(const ENTITY* e) { return e != nullptr && e->identity(1) == FACE_TYPE; }

// A null face is refused outright, because f1 and f2 start as null and would otherwise match it on
// an edge with a side missing.
bool hasManifoldFace(EDGE* edge, const FACE* face)
{
    FACE *f1 = nullptr, *f2 = nullptr;
    edge_manifold_faces(edge, f1, f2);
    return face != nullptr && (f1 == face || f2 == face);
}

bool faceHasEdge(FACE* face, const EDGE* edge)
{
    for (COEDGE* c : coedgesOf(face))
        if (c->edge() == edge)
            return true;
    return false;
}

// The two lists grow together here, which keeps them the same length. An edge stands once for each
// face recorded for it, so it may occur several times.
void recordEdgeFace(FilletTables& t, EDGE* edge, FACE* face)
{
    t.edgeToBlend.push_back(edge);
    t.edgeBlendSheet.push_back(face);
}

const TsFwEdgeId* peekEdgeId(const DbRef__TsFwEdgeId& ref)
{
    return ref.isNull() ? nullptr : TsFwEdgeId::cast(tsmePeekObject(ref.id()));
}

// The new attribute is given the surface as its owner, so its pointer is not kept here. Lack of
// memory becomes false instead of an exception.
bool attachSurfaceTag(SURFACE* surface, const SheetNaming& naming, long id)
{
    try {
        new ATTRIB_STAG(surface, naming.parents, naming.fillet, id);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

// Each call needs one popBlendOptions. A name the kernel does not know is skipped in both, so
// pushes and pops stay balanced.
void pushBlendOptions()
{
    for (std::size_t i = 0; i < std::size(kBlendOptions); ++i)
        if (option_header* o = find_option(kBlendOptions[i]))
            o->push(kBlendOptionValues[i]);
}

// Hands the status back unchanged, so a caller can end with it in its return statement.
Fw::Status popBlendOptions(Fw::Status status)
{
    for (const char* name : kBlendOptions)
        if (option_header* o = find_option(name))
            o->pop();
    api_clear_annotations();
    return status;
}

// A null sheet accepts faces of any body. Edge and vertex annotations hold the tag of the blended
// entity as member 0 and the blend face as member 1. An entity annotation holds the face as member
// 0 and no blended edge is read from it, so its face waits in protoBlendSheet until an edge is
// found for it.
void collectBlendAnnotations(FilletTables& t, BODY* sheet)
{
    t.clearBlendFaces();
    ENTITY_LIST annotations;
    api_find_annotations(annotations);
    for (int i = 0; i < annotations.count(); ++i) {
        auto* a = static_cast<ANNOTATION*>(annotations[i]);
        if (a == nullptr)
            continue;
        const bool onEdge = isOfType(a, BLEND_ANNO_EDGE_TYPE);
        const bool onVertex = isOfType(a, BLEND_ANNO_VERTEX_TYPE);
        const bool onEntity = isOfType(a, BLEND_ANNO_ENTITY_TYPE);
        if (onEntity) {
            ENTITY* face = a->member(0);
            if (isFace(face) && (sheet == nullptr || static_cast<FACE*>(face)->body() == sheet))
                t.protoBlendSheet.push_back(static_cast<FACE*>(face));
            continue;
        }
        if (!onEdge && !onVertex)
            continue;
        ENTITY* blended = taggedEntity(a->member(0));
        ENTITY* face = a->member(1);
        // The search for annotations is not limited to the sheet, so faces of other bodies are
        // dropped here.
        if (blended == nullptr || !isFace(face) || (sheet != nullptr && static_cast<FACE*>(face)->body() != sheet))
            continue;
        if (onEdge && isEdge(blended)) {
            recordEdgeFace(t, static_cast<EDGE*>(blended), static_cast<FACE*>(face));
        } else if (onVertex && blended->identity(1) == VERTEX_TYPE) {
            t.vertexToBlend.push_back(static_cast<VERTEX*>(blended));
            t.vertexBlendSheet.push_back(static_cast<FACE*>(face));
        }
    }
}

// Passes edges on from face to face. A face recorded in one round can serve its neighbours in the
// next, so rounds go on until no face is left or a round places none. count is the number of faces
// waiting before the round and should start as the size of protoBlendSheet: from 3 with 1 left,
// another round runs with count 1, and if 1 is left again it stops.
void assignProtoSheetsByAdjacency(FilletTables& t, int count)
{
    for (;;) {
        // The loop head has no step, because after an erase the next face already stands at p.
        for (std::size_t p = 0; p < t.protoBlendSheet.size();) {
            FACE* proto = t.protoBlendSheet[p];
            bool recorded = false;
            for (COEDGE* c : coedgesOf(proto)) {
                FACE* n = faceOf(c->partner());
                if (c->partner() == nullptr || n == nullptr)
                    continue;
                // If the proto face already has an entry, its edge is recorded for the neighbour;
                // otherwise the proto face takes the neighbour's edge. Either way the first match
                // ends the search and the face leaves the waiting list.
                if (const int b = indexOf(t.edgeBlendSheet, proto); b >= 0) {
                    recordEdgeFace(t, t.edgeToBlend[static_cast<std::size_t>(b)], n);
                    recorded = true;
                } else if (const int b2 = indexOf(t.edgeBlendSheet, n); b2 >= 0) {
                    recordEdgeFace(t, t.edgeToBlend[static_cast<std::size_t>(b2)], proto);
                    recorded = true;
                }
                if (recorded)
                    break;
            }
            if (recorded)
                t.protoBlendSheet.erase(t.protoBlendSheet.begin() + static_cast<std::ptrdiff_t>(p));
            else
                ++p;
        }
        const int left = static_cast<int>(t.protoBlendSheet.size());
        if (left == 0 || left >= count)
            return;
        count = left;
    }
}

// Places waiting faces by the supports named in their entity annotation. The first edge support
// decides: the fillet edge that has a face holding that edge is taken, and if there is none, the
// face stays waiting and its face supports are not tried. Without an edge support, the face
// supports are tried in order for one that borders a fillet edge.
void assignProtoSheetsBySupport(FilletTables& t, const ENTITY_LIST& targets)
{
    std::vector<EDGE*> fillets;
    // Kept in the order of edgeArray, so when several fillet edges fit, the earliest one there
    // wins.
    for (EDGE* e : t.edgeArray)
        if (e != nullptr && targets.lookup(e) >= 0)
            fillets.push_back(e);
    ENTITY_LIST entityAnnotations;
    api_find_annotations(entityAnnotations, BLEND_ANNO_ENTITY_TYPE);
    for (std::size_t p = 0; p < t.protoBlendSheet.size();) {
        FACE* proto = t.protoBlendSheet[p];
        BLEND_ANNO_ENTITY* annotation = nullptr;
        for (int i = 0; i < entityAnnotations.count() && annotation == nullptr; ++i)
            if (auto* a = static_cast<BLEND_ANNO_ENTITY*>(entityAnnotations[i]); a != nullptr && a->member(0) == proto)
                annotation = a;
        EDGE* assigned = nullptr;
        bool edgeSupportMet = false;
        std::vector<FACE*> faceSupports;
        for (int s = 0; annotation != nullptr && s < annotation->num_blend_supports() && !edgeSupportMet; ++s) {
            ENTITY* member = annotation->blend_support(s);
            if (member == nullptr || member->identity(3) != ATTRIB_TAG_TYPE ||
                (static_cast<ATTRIB_TAG*>(member)->flags() & 3) != 0)
                continue;
            ENTITY* support = taggedEntity(member);
            if (isEdge(support)) {
                edgeSupportMet = true;
                for (EDGE* f : fillets) {
                    FACE *f1 = nullptr, *f2 = nullptr;
                    edge_manifold_faces(f, f1, f2);
                    // A fillet edge with a face on one side only is passed over here.
                    if (f1 != nullptr && f2 != nullptr &&
                        (faceHasEdge(f1, static_cast<EDGE*>(support)) ||
                         faceHasEdge(f2, static_cast<EDGE*>(support)))) {
                        assigned = f;
                        break;
                    }
                }
            } else if (isFace(support)) {
                faceSupports.push_back(static_cast<FACE*>(support));
            }
        }
        if (!edgeSupportMet)
            for (std::size_t k = 0; k < faceSupports.size() && assigned == nullptr; ++k)
                for (EDGE* f : fillets)
                    if (hasManifoldFace(f, faceSupports[k])) {
                        assigned = f;
                        break;
                    }
        if (assigned != nullptr) {
            recordEdgeFace(t, assigned, proto);
            t.protoBlendSheet.erase(t.protoBlendSheet.begin() + static_cast<std::ptrdiff_t>(p));
        } else {
            ++p;
        }
    }
}

// A rough centre, the mean of the coedge midpoints, good enough to compare distances; on a curved
// face it need not lie on the surface. A face without coedges uses the middle of its box, and a
// null face gives the origin.
position faceAveragePoint(FACE* face)
{
    vector sum(0, 0, 0);
    int n = 0;
    for (COEDGE* c : coedgesOf(face)) {
        sum = sum + (coedge_mid_pos(c) - position(0, 0, 0));
        ++n;
    }
    if (n == 0)
        return face != nullptr ? face->bound().mid() : position(0, 0, 0);
    return position(0, 0, 0) + sum / n;
}

// Rearranges the faces of one edge into a run: the starting face, then the faces reached by
// walking to one side, then those on the other side, and last the ones the walk did not reach. A
// face listed twice comes out once.
int orderEdgeBlendFaces(COEDGE* coedge, std::vector<FACE*>& faces, bool startAtFirst)
{
    if (faces.empty())
        return 0;
    int chosen = 0;
    // The face nearest the middle of the edge starts the run, unless the caller asks for the first
    // face of the table.
    if (!startAtFirst && coedge != nullptr) {
        const position middle = coedge_mid_pos(coedge);
        double best = 1e12;
        for (std::size_t i = 0; i < faces.size(); ++i)
            if (const double d = (faceAveragePoint(faces[i]) - middle).len(); d < best) {
                best = d;
                chosen = static_cast<int>(i);
            }
    }
    const std::vector<FACE*> list = faces;
    // Looks in the copy taken above, so the walk stays within this edge's faces and does not
    // wander onto others of the sheet.
    auto adjacentInList = [&](FACE* f) {
        std::vector<FACE*> out;
        for (FACE* n : neighboursOf(f))
            if (indexOf(list, n) >= 0)
                out.push_back(n);
        return out;
    };
    std::vector<FACE*> ordered{list[static_cast<std::size_t>(chosen)]};
    std::vector<FACE*> next = adjacentInList(ordered[0]);
    // The neighbour nearer the start of the coedge goes first, so the order follows the coedge's
    // direction and not the order in which the kernel lists the neighbours.
    if (next.size() == 2 && coedge != nullptr) {
        const position start = coedge_start_pos(coedge);
        if ((faceAveragePoint(next[1]) - start).len() < (faceAveragePoint(next[0]) - start).len())
            std::swap(next[0], next[1]);
    }
    // Only two sides are walked; a further neighbour is still picked up by the walk or by the last
    // loop.
    if (next.size() > 2)
        next.resize(2);
    for (FACE* first : next) {
        // When the faces form a ring, the first walk comes round to the second neighbour, which
        // must not be added again.
        if (indexOf(ordered, first) >= 0)
            continue;
        ordered.push_back(first);
        FACE* last = first;
        // Goes on from the face added last until it has no new neighbour. If a face has several
        // new ones, all are added and the walk continues from the last.
        for (;;) {
            FACE* added = nullptr;
            for (FACE* n : adjacentInList(last))
                if (indexOf(ordered, n) < 0) {
                    ordered.push_back(n);
                    added = n;
                }
            if (added == nullptr)
                break;
            last = added;
        }
    }
    // Faces that touch none of the run keep their old order at the end, so none is lost.
    for (FACE* f : list)
        if (indexOf(ordered, f) < 0)
            ordered.push_back(f);
    faces = ordered;
    return chosen;
}

// The numbers build on d, the edge's place as t.position gives it, with a negative place counted
// as 0. An edge with a single face simply gets d. The tables of edges and faces must be complete
// by now, since edgeIndices is built to their present length.
void numberEdgeBlendFaces(FilletTables& t, const std::vector<DbRef__TsFwEdgeId>& edgeIds, int firstCount)
{
    const int ids = static_cast<int>(edgeIds.size());
    const int slots = std::max(kMinEdgeSlots, ids);
    t.edgeIndices.clear();
    for (std::size_t i = 0; i < t.edgeBlendSheet.size(); ++i)
        t.edgeIndices.push_back(static_cast<int>(i));
    for (std::size_t i = 0; i < t.edgeToBlend.size(); ++i) {
        EDGE* edge = t.edgeToBlend[i];
        // Only the first entry of an edge goes on; it numbers all the later entries of that edge
        // too.
        if (std::find(t.edgeToBlend.begin(), t.edgeToBlend.begin() + static_cast<std::ptrdiff_t>(i), edge) !=
            t.edgeToBlend.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        std::vector<std::size_t> entries;
        for (std::size_t j = i; j < t.edgeToBlend.size(); ++j)
            if (t.edgeToBlend[j] == edge)
                entries.push_back(j);
        const int d = std::max(0, t.position(edge));
        if (entries.size() == 1) {
            t.edgeIndices[i] = d;
            continue;
        }
        std::vector<FACE*> faces;
        for (std::size_t j : entries)
            faces.push_back(t.edgeBlendSheet[j]);
        FACE* reference = edge != nullptr ? faceOf(edge->coedge()) : nullptr;
        // The filed edge id, where there is one, replaces the face of the first coedge as the
        // reference. If it gives null, the faces keep their table order.
        if (d < ids)
            if (const TsFwEdgeId* id = peekEdgeId(edgeIds[static_cast<std::size_t>(d)]))
                reference = id->getFaceFromFirstGroup(edge);
        int chosen = 0;
        if (reference != nullptr) {
            COEDGE* k = edge->coedge();
            // The partner coedge runs the opposite way, so taking the one on the reference face
            // keeps the direction of the run tied to that face.
            if (faceOf(k) != reference && k != nullptr && k->partner() != nullptr)
                k = k->partner();
            chosen = orderEdgeBlendFaces(k, faces, static_cast<int>(i) < firstCount);
        }
        // Each face keeps its entry: the number goes where the face stands.
        for (std::size_t pos = 0; pos < faces.size(); ++pos) {
            // The second form keeps the edges in separate blocks as long as pos stays below slots:
            // with 10 slots, d = 2 and pos = 1 give 1 + 3 * 10 = 31.
            const int number = static_cast<int>(pos) == chosen ? d : static_cast<int>(pos) + (d + 1) * slots;
            for (std::size_t j : entries)
                if (t.edgeBlendSheet[j] == faces[pos])
                    t.edgeIndices[j] = number;
        }
    }
}

// Several faces can lie on one surface; taking the lowest number makes the result independent of
// the order of the table. Gives -1 if no edge blend face uses the surface.
int edgeBlendIndex(const FilletTables& t, const SURFACE* surface)
{
    int least = -1;
    for (std::size_t i = 0; i < t.edgeBlendSheet.size() && i < t.edgeIndices.size(); ++i)
        if (t.edgeBlendSheet[i] != nullptr && t.edgeBlendSheet[i]->geometry() == surface &&
            (least < 0 || t.edgeIndices[i] < least))
            least = t.edgeIndices[i];
    return least;
}

// Packs the two highest edge positions round the vertex into one number, each raised by one, the
// second from bit 11 up. Positions 4 and 2 give 5 | (3 << 11) = 6149. The first must stay below
// 2047, or it would run into the second. Gives -1 when no vertex blend face lies on the surface.
long vertexBlendId(const FilletTables& t, const SURFACE* surface)
{
    VERTEX* vertex = nullptr;
    for (std::size_t i = 0; i < t.vertexBlendSheet.size() && vertex == nullptr; ++i)
        if (t.vertexBlendSheet[i] != nullptr && t.vertexBlendSheet[i]->geometry() == surface)
            vertex = t.vertexToBlend[i];
    if (vertex == nullptr)
        return -1;
    ENTITY_LIST around;
    api_q_edges_around_vertex(vertex, around);
    std::vector<int> positions;
    for (int i = 0; i < around.count(); ++i)
        positions.push_back(t.position(static_cast<EDGE*>(around[i])));
    // Highest first, so that the number does not depend on the order in which the kernel lists the
    // edges.
    std::sort(positions.rbegin(), positions.rend());
    long m1 = positions.empty() ? -1 : positions[0];
    const long m2 = positions.size() > 1 ? positions[1] : -1;
    if (m1 < 0)
        m1 = kNoEdgePosition;
    // With one position only, the second part is m1 + 2, a value that a real second position
    // cannot give, as it is never above the first. Position 4 alone gives 5 | (6 << 11) = 12293.
    const long second = m2 >= 0 ? m2 + 1 : m1 + 2;
    return (m1 + 1) | (second << 11);
}

// Works in two passes, edge blends first and the remaining surfaces after them. Returns true if a
// surface was left without a tag for want of a number. A tag that could not be made sets status
// instead, and the other surfaces are still handled.
bool nameSheetSurfaces(BODY* sheet, const FilletTables& t, SheetNaming& naming, Fw::Status& status)
{
    status = Fw::eOk;
    bool untagged = false;
    ENTITY_LIST surfaces;
    get_all_surfaces(sheet, surfaces);
    std::set<long> used;
    std::vector<std::pair<SURFACE*, long>> remembered;
    const bool v3 = naming.version == 3;
    for (int i = 0; i < surfaces.count(); ++i) {
        auto* s = static_cast<SURFACE*>(surfaces[i]);
        const long k = edgeBlendIndex(t, s);
        if (k < 0) {
            // Keeps the counter of this surface's own place for the second pass, because the
            // counter moves on for each surface, numbered or not.
            remembered.emplace_back(s, naming.counter);
        } else {
            used.insert(k);
            long id = k + 1;
            // Version 3 uses the running counter, and an upgrade adds the edge number from bit 10
            // up: counter 5 and k = 2 give 5 | (3 << 10) = 3077. Other versions would store 3.
            if (v3)
                id = naming.upgrade ? naming.counter | ((k + 1) << 10) : naming.counter;
            if (!attachSurfaceTag(s, naming, id))
                status = static_cast<Fw::Status>(6);
        }
        ++naming.counter;
    }
    for (const auto& [s, count] : remembered) {
        long v = vertexBlendId(t, s);
        long id = 0;
        // No vertex stands behind this surface. Version 3 can still use the counter, while other
        // versions have nothing to build an id from and report the surface as untagged.
        if (v < 1) {
            if (!v3) {
                untagged = true;
                continue;
            }
            id = count;
        } else {
            if (used.count(v) != 0)
                v = ++naming.nextFreeVertex;
            id = !v3 ? v : naming.upgrade ? count | (v << 10) : count;
        }
        if (!attachSurfaceTag(s, naming, id))
            status = static_cast<Fw::Status>(6);
    }
    return untagged;
}

// Builds the name from the ids this fillet has already put on the surfaces across the face's
// coedges, so those must be tagged first. A surface that has a tag keeps it and counts as success;
// a face without a surface gives false.
bool nameFaceFromNeighbours(FACE* face, const DbRef__TsFwFeature& fillet, const TsFwParentFeatureIdList& parents)
{
    SURFACE* surface = face != nullptr ? face->geometry() : nullptr;
    if (surface == nullptr)
        return false;
    if (hasSurfaceTag(surface))
        return true;
    std::vector<long> ids;
    for (COEDGE* c : coedgesOf(face)) {
        FACE* n = faceOf(c->partner());
        if (n == nullptr || n->geometry() == nullptr)
            continue;
        // A surface can carry tags of several features; the first one of this fillet is taken and
        // the rest are left.
        for (ATTRIB* a = find_attrib(n->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a != nullptr;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
            if (const TsFwFeatureId& id = static_cast<ATTRIB_STAG*>(a)->featureId();
                id.leafFeature().id() == fillet.id()) {
                ids.push_back(id.surfaceId());
                break;
            }
    }
    std::sort(ids.rbegin(), ids.rend());
    const long m1 = ids.empty() ? kNoEdgePosition : ids[0];
    // With one id only, it fills both halves: ids 7 and 3 give 7 | (3 << 11) = 6151, and 7 alone
    // gives 7 | (7 << 11) = 14343.
    const long m2 = ids.size() > 1 ? ids[1] : m1;
    SheetNaming naming;
    naming.fillet = fillet;
    naming.parents = parents;
    return attachSurfaceTag(surface, naming, m1 | (m2 << 11));
}

// A face without a surface counts as untagged too.
void collectUntaggedFaces(BODY* body, ENTITY_LIST& out)
{
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i)
        if (auto* f = static_cast<FACE*>(faces[i]); f != nullptr && !hasSurfaceTag(f->geometry()))
            out.add(f);
}

// Finds the body's edges that meet an end of the given edges but are not among them. Vertices are
// compared by pointer, so the given edges must belong to the same body to match. Null ends are
// left out of the list, so an edge without vertices does not match.
void collectEdgesAtChainVertices(const ENTITY_LIST& edges, BODY* body, ENTITY_LIST& out)
{
    std::vector<VERTEX*> ends;
    for (int i = 0; i < edges.count(); ++i)
        if (auto* e = static_cast<EDGE*>(edges[i]); e != nullptr)
            for (VERTEX* v : {e->start(), e->end()})
                if (v != nullptr)
                    ends.push_back(v);
    ENTITY_LIST all;
    api_get_edges(body, all);
    for (int i = 0; i < all.count(); ++i) {
        auto* e = static_cast<EDGE*>(all[i]);
        if (e == nullptr || edges.lookup(e) >= 0)
            continue;
        if (indexOf(ends, e->start()) >= 0 || indexOf(ends, e->end()) >= 0)
            out.add(e);
    }
}

// The tag on the curve stays where it is; the edge gets one of its own for the same feature. If
// memory runs out for one edge, the loop goes on with the next.
void copyCurveOwnerTagsToEdges(const ENTITY_LIST& edges)
{
    for (int i = 0; i < edges.count(); ++i)
        if (auto* e = static_cast<EDGE*>(edges[i]); e != nullptr)
            if (const ATTRIB_OWNTAG* tag = findOwnerTag(e->geometry()))
                try {
                    new ATTRIB_OWNTAG(e, tag->feature());
                } catch (const std::bad_alloc&) {
                }
}

// The way back from copyCurveOwnerTagsToEdges: tags found on edges go to their curves.
void restoreCurveOwnerTags(BODY* body)
{
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        if (e == nullptr)
            continue;
        // Each turn takes one tag off the edge, which is what ends the loop. The first moves to a
        // curve that has none; any further ones find the curve tagged and are dropped, as are
        // those of an edge without a curve.
        while (ATTRIB_OWNTAG* tag = findOwnerTag(e)) {
            if (e->geometry() == nullptr || findOwnerTag(e->geometry()) != nullptr)
                tag->lose();
            else
                tag->move(e->geometry());
        }
    }
}

} // namespace FwLocalMod
