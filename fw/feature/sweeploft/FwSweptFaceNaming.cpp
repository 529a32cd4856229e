/*
 * Gives the faces of a swept body their ids, kept as attributes on the surfaces, and prepares the
 * cap edges and the path wire. nameSweptFaces sorts the records, cuts them into runs of equal (hi,
 * lo) and hands each run to the single, pair or quad rule. The pair and quad rules read ids
 * already present on neighbouring faces, so the result depends on what was named before. New ids
 * go through tagFaceWithId, which checks them against the used list the caller carries through the
 * pass. The skin and wire routines share no state with the naming.
 */
#include "feature/sweeploft/FwSweptFaceNaming.h"

#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"

#include <gkr/api.h>
#include <gkr/skin.h>

#include <algorithm>
#include <memory>

namespace FwSweep {
namespace {

// The id hangs on the surface, not on the face, so two faces on one surface entity answer with the
// same name. Null means no face, no surface or no name yet.
const ATTRIB_STAG* nameOf(const FACE* face)
{
    if (face == nullptr || face->geometry() == nullptr)
        return nullptr;
    return static_cast<const ATTRIB_STAG*>(find_attrib(face->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
}

std::int32_t loOf(std::int32_t id) { return static_cast<std::int16_t>(id & 0xffff); }
// Shifted as unsigned, so a level with bit 0x8000 stays positive: 0x80010003 gives 0x8001.
// Negative levels are thus free to mean any level in adjacentFacesNamed.
std::int32_t hiOf(std::int32_t id) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(id) >> 16); }
std::int32_t idOf(std::int32_t hi, std::int32_t lo)
{
    // The mask keeps a negative lo from spilling into hi: (2, -1) becomes 131072 + 65535 = 196607,
    // which hiOf and loOf split back into the same pair.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(hi) << 16) + static_cast<std::uint32_t>(lo & 0xffff));
}

// The neighbours of the face (itself left out).
std::vector<FACE*> neighbours(FACE* face)
{
    std::vector<FACE*> all;
    collectAdjacentFaces(face, all);
    // collectAdjacentFaces lists the face itself first; left in, a named face would count as its
    // own neighbour in the size tests of the pair and quad rules.
    all.erase(std::remove(all.begin(), all.end(), face), all.end());
    return all;
}

// The annotations of the list that are of the class.
std::vector<ANNOTATION*> annotationsOf(const ENTITY_LIST& list, int code)
{
    std::vector<ANNOTATION*> out;
    for (int i = 0; i < list.count(); ++i)
        if (is_entity_type(list[i], code, 2))
            out.push_back(static_cast<ANNOTATION*>(list[i]));
    return out;
}

// Adds the entity when it is a vertex, or the vertex a tag stands for.
void addVertexOf(ENTITY* e, ENTITY_LIST& out)
{
    if (e != nullptr && is_entity_type(e, ATTRIB_TAG_TYPE, 3))
        e = static_cast<ATTRIB_TAG*>(e)->origin();
    if (is_entity_type(e, VERTEX_TYPE, 1))
        out.add(e);
}

} // namespace

Fw::Status capEdgesFromSkin(const ENTITY_LIST& annotations, ENTITY_LIST& out, int atStart)
{
    out.clear();
    const std::vector<ANNOTATION*> ends =
        annotationsOf(annotations, atStart == 1 ? SKIN_ANNO_START_EDGE_TYPE : SKIN_ANNO_END_EDGE_TYPE);
    if (ends.empty())
        return lateralEdgeEndVertex(annotations, out, atStart);
    for (ANNOTATION* a : ends) {
        ENTITY* made = a->member(1);
        if (is_entity_type(made, EDGE_TYPE, 1)) {
            out.add(made);
        } else if (is_entity_type(made, EE_LIST_TYPE, 1)) {
            const auto* list = static_cast<const EE_LIST*>(made);
            for (int i = 0; i < list->count(); ++i)
                if (is_entity_type((*list)[i], EDGE_TYPE, 1))
                    out.add((*list)[i]);
        }
    }
    return Fw::eOk;
}

Fw::Status lateralEdgeEndVertex(const ENTITY_LIST& annotations, ENTITY_LIST& out, int atStart)
{
    out.clear();
    const std::vector<ANNOTATION*> lateral = annotationsOf(annotations, SKIN_ANNO_LAT_EDGE_TYPE);
    ENTITY* from = lateral.empty() ? nullptr : lateral.front()->member(0);
    if (from == nullptr)
        return Fw::eGenericError;
    // The list is read as start vertex at index 0 and end vertex at index 1. A lone tag has no
    // second entry, so it gives the same vertex for both ends.
    if (is_entity_type(from, EE_LIST_TYPE, 1))
        addVertexOf((*static_cast<const EE_LIST*>(from))[atStart == 1 ? 0 : 1], out);
    else if (is_entity_type(from, ATTRIB_TAG_TYPE, 3))
        addVertexOf(from, out);
    return Fw::eOk;
}

Fw::Status collectAdjacentFaces(FACE* face, std::vector<FACE*>& out)
{
    LOOP* loop = face != nullptr ? face->loop() : nullptr;
    COEDGE* first = loop != nullptr ? loop->start() : nullptr;
    if (first == nullptr)
        return Fw::eGenericError;
    auto add = [&](FACE* f) {
        if (f != nullptr && std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    };
    add(face);
    // The walk ends on returning to the first coedge, or at a null next when the loop is open.
    // Faces across the edges of a hole are not reached.
    for (COEDGE* c = first; c != nullptr;) {
        FACE* f1 = nullptr;
        FACE* f2 = nullptr;
        if (c->edge() != nullptr)
            edge_manifold_faces(c->edge(), f1, f2);
        add(f1);
        add(f2);
        c = c->next();
        if (c == first)
            break;
    }
    return Fw::eOk;
}

void commonEdges(const std::vector<FACE*>& faces, std::vector<EDGE*>& out)
{
    if (faces.size() != 2)
        return;
    ENTITY_LIST a, b;
    api_get_edges(faces[0], a);
    api_get_edges(faces[1], b);
    for (ENTITY* e = a.first(); e != nullptr; e = a.next())
        if (b.lookup(e) >= 0)
            out.push_back(static_cast<EDGE*>(e));
}

void commonVertices(const std::vector<EDGE*>& edges, FACE* face, std::vector<ENTITY*>& out)
{
    ENTITY_LIST onFace;
    api_get_vertices(face, onFace);
    for (EDGE* e : edges)
        for (VERTEX* v : {e->start(), e->end()})
            if (v != nullptr && onFace.lookup(v) >= 0 && std::find(out.begin(), out.end(), v) == out.end())
                out.push_back(v);
}

Fw::Status orderFacePair(const std::vector<FACE*>& pair, FACE* neighbour, FACE*& first, FACE*& second)
{
    std::vector<EDGE*> edges;
    commonEdges(pair, edges);
    if (edges.size() != 1)
        return Fw::eGenericError;
    EDGE* e = edges.front();
    std::vector<ENTITY*> vertices;
    commonVertices(edges, neighbour, vertices);
    if (vertices.size() != 1)
        return Fw::eGenericError;
    COEDGE* c = e->coedge();
    if (c == nullptr)
        return Fw::eGenericError;
    // The coedge of the edge that starts at the vertex.
    const bool atStart = vertices.front() == e->start();
    const bool forward = c->sense() == FORWARD;
    // The two coedges of a manifold edge run opposite ways, so just one starts at the vertex. If
    // the vertex is the edge's start and c is FORWARD, that is c; if only one of these holds, c
    // ends there and its partner is taken.
    COEDGE* from = atStart == forward ? c : c->partner();
    LOOP* loop = from != nullptr ? from->loop() : nullptr;
    FACE* f = loop != nullptr ? loop->face() : nullptr;
    if (f != pair[0] && f != pair[1])
        return Fw::eGenericError;
    first = f;
    second = f == pair[0] ? pair[1] : pair[0];
    return Fw::eOk;
}

void adjacentFacesNamed(std::int32_t lo, FACE* face, std::vector<FACE*>& out, std::int32_t hi)
{
    for (FACE* f : neighbours(face)) {
        const ATTRIB_STAG* name = nameOf(f);
        if (name == nullptr)
            continue;
        const auto id = static_cast<std::int32_t>(name->featureId().surfaceId());
        // lo must come in sign-extended: 65535 never equals the -1 that loOf returns for the same
        // bits.
        if (loOf(id) == lo && (hi < 0 || hiOf(id) == hi))
            out.push_back(f);
    }
}

Fw::Status tagFaceWithId(FACE* face, const DbRef__TsFwFeature& feature, std::vector<std::int32_t>& used,
                         std::int32_t id)
{
    if (face == nullptr || face->geometry() == nullptr || std::find(used.begin(), used.end(), id) != used.end() ||
        nameOf(face) != nullptr)
        return Fw::eGenericError;
    new ATTRIB_STAG(face->geometry(), TsFwDepMgr::currentParentFeatureIdList(), feature, id);
    used.push_back(id);
    return Fw::eOk;
}

Fw::Status tagFaceWithName(std::int32_t hi, FACE* face, std::int32_t lo, const DbRef__TsFwFeature& feature,
                           std::vector<std::int32_t>& used)
{
    return tagFaceWithId(face, feature, used, idOf(hi, lo));
}

// Two faces share one name, and their neighbours tell them apart: the face with just one neighbour
// named (hi + 1, lo) keeps hi, the other goes one level above its own first neighbour named lo.
// For (2, 5) with a next to (3, 5) and b next to (0, 5), a gets (2, 5) and b gets (1, 5).
Fw::Status namePair(std::int32_t hi, std::int32_t lo, FACE* a, FACE* b, const DbRef__TsFwFeature& feature,
                    std::vector<std::int32_t>& used)
{
    std::vector<FACE*> up;
    adjacentFacesNamed(lo, a, up, hi + 1);
    FACE* keeping = nullptr;
    FACE* other = nullptr;
    if (up.size() == 1) {
        keeping = a, other = b;
    } else {
        up.clear();
        adjacentFacesNamed(lo, b, up, hi + 1);
        if (up.size() != 1)
            return Fw::eGenericError;
        keeping = b, other = a;
    }
    std::vector<FACE*> any;
    // Looked up before either face is tagged below, so an id given here cannot steer the choice.
    adjacentFacesNamed(lo, other, any, -1);
    if (any.empty())
        return Fw::eGenericError;
    const std::int32_t h = hiOf(static_cast<std::int32_t>(nameOf(any.front())->featureId().surfaceId()));
    tagFaceWithName(h + 1, other, lo, feature, used);
    tagFaceWithName(hi, keeping, lo, feature, used);
    return Fw::eOk;
}

// Splits four faces of one name into two pairs: those with one neighbour at hi + 1, and those with
// one neighbour named lo at whatever level. orderFacePair orders each pair, and the second face
// carries bit 0x8000. For hi 1 and a second neighbour at level 4, the levels are 1, 0x8001, 5 and
// 0x8005.
Fw::Status nameQuad(std::int32_t hi, std::int32_t lo, FACE* const faces[4], const DbRef__TsFwFeature& feature,
                    std::vector<std::int32_t>& used)
{
    std::vector<FACE*> groupA, groupB;
    FACE* nA = nullptr;
    FACE* nB = nullptr;
    for (int i = 0; i < 4; ++i) {
        std::vector<FACE*> up;
        adjacentFacesNamed(lo, faces[i], up, hi + 1);
        if (up.size() == 1) {
            groupA.push_back(faces[i]);
            nA = up.front();
            continue;
        }
        std::vector<FACE*> any;
        adjacentFacesNamed(lo, faces[i], any, -1);
        if (any.size() == 1) {
            groupB.push_back(faces[i]);
            nB = any.front();
        }
    }
    if (groupA.size() != 2 || groupB.size() != 2)
        return Fw::eGenericError;
    FACE* first = nullptr;
    FACE* second = nullptr;
    if (orderFacePair(groupA, nA, first, second) != Fw::eOk)
        return Fw::eGenericError;
    tagFaceWithName(hi, first, lo, feature, used);
    tagFaceWithName(hi | 0x8000, second, lo, feature, used);
    // The first pair has been tagged by now, so a failure from here on does not leave the four
    // faces as they were.
    if (orderFacePair(groupB, nB, first, second) != Fw::eOk)
        return Fw::eGenericError;
    const std::int32_t c =
        static_cast<std::int16_t>(hiOf(static_cast<std::int32_t>(nameOf(nB)->featureId().surfaceId())) + 1);
    tagFaceWithName(c, first, lo, feature, used);
    tagFaceWithName(c | 0x8000, second, lo, feature, used);
    return Fw::eOk;
}

Fw::Status nameSweptFaces(std::vector<FaceToName>& faces, const DbRef__TsFwFeature& feature,
                          std::vector<std::int32_t>& used)
{
    if (faces.empty())
        return Fw::eOk;
    // Equal records keep their incoming order, which matters because namePair tries the first face
    // before the second.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const FaceToName& a, const FaceToName& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; });
    Fw::Status last = Fw::eOk;
    for (std::size_t i = 0; i < faces.size();) {
        std::size_t j = i + 1;
        while (j < faces.size() && faces[j].hi == faces[i].hi && faces[j].lo == faces[i].lo)
            ++j;
        const std::int32_t hi = faces[i].hi, lo = faces[i].lo;
        Fw::Status st = Fw::eOk;
        switch (j - i) {
        case 1:
            st = tagFaceWithName(hi, faces[i].face, lo, feature, used);
            break;
        case 2:
            st = namePair(hi, lo, faces[i].face, faces[i + 1].face, feature, used);
            break;
        case 4: {
            FACE* const four[] = {faces[i].face, faces[i + 1].face, faces[i + 2].face, faces[i + 3].face};
            st = nameQuad(hi, lo, four, feature, used);
            break;
        }
        default:
            st = Fw::eGenericError;
            break;
        }
        // A failed run does not stop the pass: later runs are still tried, and the caller hears of
        // the last failure.
        if (st != Fw::eOk)
            last = st;
        i = j;
    }
    return last;
}

Fw::Status restartClosedWireAtMidpoint(BODY*& wireBody)
{
    if (wireBody == nullptr)
        return Fw::eGenericError;
    WIRE* wire = wireBody->wire();
    if (wire == nullptr || wire->next() != nullptr)
        return Fw::eGenericError;
    std::vector<COEDGE*> chain;
    COEDGE* first = wire->coedge();
    for (COEDGE* c = first; c != nullptr;) {
        chain.push_back(c);
        COEDGE* next = c->next();
        if (next == nullptr || next == first || next == c)
            break;
        c = next;
    }
    const std::size_t n = chain.size();
    // Closed means the same vertex entity at both ends; two separate vertices at one place count
    // as open.
    if (n == 0 || chain.back()->end() != chain.front()->start())
        return Fw::eGenericError;
    // Copies of the coedges' curves, each running the coedge's way.
    std::vector<std::unique_ptr<curve>> owned;
    auto copyOf = [&](COEDGE* c) -> curve* {
        const CURVE* geom = c->edge() != nullptr ? c->edge()->geometry() : nullptr;
        if (geom == nullptr)
            return nullptr;
        const curve& eq = geom->equation();
        // A reversed coedge runs against its edge's curve. A straight one is rebuilt from the
        // coedge's own ends; another non-periodic curve gives null, which ends the whole call
        // before anything is built.
        if (c->sense() == REVERSED && !eq.periodic()) {
            if (eq.type() != straight_type)
                return nullptr;
            const position s = c->start()->coords(), e = c->end()->coords();
            owned.emplace_back(new straight(s, normalise(e - s)));
        } else {
            owned.emplace_back(eq.make_copy());
        }
        return owned.back().get();
    };
    std::vector<position> points;
    std::vector<curve*> curves;
    // For a square with corners c0 to c3 the points are mid, c1, c2, c3, c0 and the curves e0, e1,
    // e2, e3, e0, so the first edge's curve serves both of its halves. There is one curve per
    // point, the last leading from c0 back to mid.
    points.push_back(coedge_mid_pos(chain[0]));
    for (std::size_t i = 0; i + 1 < n; ++i)
        points.push_back(chain[i]->end()->coords());
    points.push_back(chain[0]->start()->coords());
    for (std::size_t i = 0; i < n; ++i)
        curves.push_back(copyOf(chain[i]));
    curves.push_back(copyOf(chain[0]));
    if (std::find(curves.begin(), curves.end(), nullptr) != curves.end())
        return Fw::eAcisError;
    BODY* rebuilt = nullptr;
    const outcome built =
        api_build_wire(nullptr, 1, static_cast<int>(points.size()), points.data(), curves.data(), rebuilt);
    if (!built.ok() || rebuilt == nullptr)
        return Fw::eAcisError;
    // The old body goes only after the new one stands, so on failure the caller's pointer still
    // holds. After success, coedges taken from the old wire must not be used.
    api_del_entity(wireBody);
    wireBody = rebuilt;
    return Fw::eOk;
}

} // namespace FwSweep
