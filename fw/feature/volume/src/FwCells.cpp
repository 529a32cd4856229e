/*
 * Reads trim marks from entities and walks from cells to faces, edges and vertices and back. The
 * mark readers share one template that collects the attributes of a given type, while the cell
 * helpers build on cellFaces and faceCells. Null input gives empty or null results, so callers can
 * loop or test without checking first. Nothing here changes the model or keeps state between
 * calls.
 */
#include "feature/volume/src/FwCells.h"

#include <algorithm>

namespace FwVolume {

namespace {

template <class T>
std::vector<T*> marks(const ENTITY* e)
{
    std::vector<T*> out;
    if (e == nullptr)
        return out;
    // The search resumes from the attribute just found, so several marks of one type on an entity
    // are all returned.
    for (ATTRIB* a = find_attrib(e, get_ATTRIB_FW_TYPE(), ATTRIB_TRIM_BREP_TYPE, T::typeCode()); a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), ATTRIB_TRIM_BREP_TYPE, T::typeCode()))
        out.push_back(static_cast<T*>(a));
    return out;
}

} // namespace

std::vector<ATTRIB_TRIM_BREP_TERM*> termTags(const ENTITY* e) { return marks<ATTRIB_TRIM_BREP_TERM>(e); }

ATTRIB_TRIM_BREP_TERM* firstTermTag(const ENTITY* e)
{
    const auto v = termTags(e);
    return v.empty() ? nullptr : v.front();
}

std::vector<ATTRIB_TRIM_BREP_ENDS*> endsTags(const ENTITY* e) { return marks<ATTRIB_TRIM_BREP_ENDS>(e); }

bool hasEndsFlag(const ENTITY* e, int flag)
{
    for (ATTRIB_TRIM_BREP_ENDS* t : endsTags(e))
        if (t->flag() == flag)
            return true;
    return false;
}

// A failed kernel query gives the same empty result as a null cell.
std::vector<FACE*> cellFaces(ENTITY* cell)
{
    std::vector<FACE*> out;
    ENTITY_LIST faces;
    if (cell == nullptr || !api_cell_faces(cell, faces).ok())
        return out;
    for (ENTITY* f = (faces.init(), faces.next()); f != nullptr; f = faces.next())
        out.push_back(static_cast<FACE*>(f));
    return out;
}

void faceCells(FACE* face, ENTITY*& outOf, ENTITY*& into)
{
    // Both outputs are nulled first, so a null face leaves no old cell pointers behind.
    outOf = into = nullptr;
    if (face != nullptr)
        api_face_cells(face, outOf, into);
}

bool isTwoSided(FACE* face)
{
    ENTITY *a = nullptr, *b = nullptr;
    faceCells(face, a, b);
    return a != nullptr && b != nullptr;
}

// Appends to out without clearing it. Edges and vertices shared by several faces of the cell are
// listed once, where first met, because seen covers the whole call.
void cellTopology(ENTITY* cell, bool withVertices, std::vector<ENTITY*>& out)
{
    ENTITY_LIST seen;
    for (FACE* f : cellFaces(cell)) {
        if (seen.add(f) == seen.count() - 1)
            out.push_back(f);
        ENTITY_LIST edges;
        api_get_edges(f, edges);
        for (ENTITY* e = (edges.init(), edges.next()); e != nullptr; e = edges.next()) {
            if (seen.lookup(e) < 0) {
                seen.add(e);
                out.push_back(e);
            }
            if (!withVertices)
                continue;
            for (VERTEX* v : {static_cast<EDGE*>(e)->start(), static_cast<EDGE*>(e)->end()})
                if (v != nullptr && seen.lookup(v) < 0) {
                    seen.add(v);
                    out.push_back(v);
                }
        }
    }
}

// Orders 2, -1, 0 come out as 0, 2, -1. Two negative orders compare as equal, and the stable sort
// then keeps their graph order.
std::vector<ENTITY*> byOrder(const generic_graph& g)
{
    std::vector<ENTITY*> v = g.get_vertices();
    std::stable_sort(v.begin(), v.end(), [&](ENTITY* a, ENTITY* b) {
        const int oa = g.get_order(a), ob = g.get_order(b);
        if (oa < 0 || ob < 0)
            return oa >= 0 && ob < 0;
        return oa < ob;
    });
    return v;
}

std::vector<FACE*> facesBetweenCells(ENTITY* a, ENTITY* b)
{
    std::vector<FACE*> out;
    if (a == nullptr || b == nullptr)
        return out;
    for (FACE* f : cellFaces(a)) {
        ENTITY *x = nullptr, *y = nullptr;
        faceCells(f, x, y);
        // The cells may lie on either side of the face, so both arrangements count. The same cell
        // passed twice finds faces with that cell on both sides.
        if (x != nullptr && y != nullptr && ((x == a && y == b) || (x == b && y == a)))
            out.push_back(f);
    }
    return out;
}

} // namespace FwVolume
