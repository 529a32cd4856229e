// Mirrored parts: the model body stays as the features built it and the part
// shows it reflected in the plane z = 0 of the part. These operations reflect
// geometry, make the reflected copy and find, for an entity of one body, the
// corresponding entity of the other.
#include "part/TsFwPart.h"
#include "part/FwShownCopies.h"

#include "history/ATTRIB_FW_HISTORY.h"

#include <gkr/api.h>
#include <gkr/empty_body.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/position.h>
#include <gkr/topology.h>
#include <gkr/transf.h>

#include <limits>
#include <unordered_map>

namespace {

// The normal is z, so the plane is z = 0 through the origin. The transform is built on the first
// call and shared by later ones.
const transf& reflection()
{
    static const transf t = reflect_transf(vector(0, 0, 1));
    return t;
}

// The point form of the same reflection: (3, 4, 5) becomes (3, 4, -5). It is its own inverse, so
// one function serves lookups from model body to copy and back.
position reflected(const position& p) { return position(p.x(), p.y(), -p.z()); }

// A failed lookup gives null, which findMirrorCounterpart takes to mean that the entity stands for
// itself.
ENTITY* ownerOf(ENTITY* e)
{
    ENTITY* owner = nullptr;
    return api_get_owner(e, owner).ok() ? owner : nullptr;
}

// The history attribute of the body, if any.
ATTRIB* historyAttrib(BODY* body)
{
    for (ATTRIB* a = body->attrib(); a != nullptr; a = a->next())
        if (dynamic_cast<ATTRIB_FW_HISTORY*>(a) != nullptr)
            return a;
    return nullptr;
}

int indexIn(const ENTITY_LIST& list, ENTITY* e)
{
    for (int i = 0; i < list.count(); ++i)
        if (list[i] == e)
            return i;
    return -1;
}

ENTITY* counterpartOfEdge(EDGE* e, ENTITY* body, ENTITY* mirrored);
ENTITY* counterpartOfFace(FACE* f, ENTITY* body, ENTITY* mirrored);

// The two faces an edge bounds (the first two distinct faces of its coedges).
bool manifoldFaces(EDGE* e, FACE*& a, FACE*& b)
{
    // Both outputs start as null because the result is judged by them: an edge with the same face
    // on both sides fills only a and yields false. The walk ends at a null partner, back at the
    // start, or after 100 steps.
    a = b = nullptr;
    COEDGE* start = e->coedge();
    COEDGE* c = start;
    for (int steps = 0; c != nullptr && steps < 100; ++steps) {
        FACE* f = c->loop() != nullptr ? c->loop()->face() : nullptr;
        if (f != nullptr && a == nullptr)
            a = f;
        else if (f != nullptr && f != a && b == nullptr)
            b = f;
        c = c->partner();
        if (c == start)
            break;
    }
    return a != nullptr && b != nullptr;
}

// An edge is found through its two faces rather than by its position in a list. The recursion ends
// there, since a face is matched without asking for edges.
ENTITY* counterpartOfEdge(EDGE* e, ENTITY* body, ENTITY* mirrored)
{
    FACE *f = nullptr, *g = nullptr;
    if (!manifoldFaces(e, f, g))
        return nullptr;
    auto* mf = dynamic_cast<FACE*>(TsFwPart::findMirrorCounterpart(f, body, mirrored));
    auto* mg = dynamic_cast<FACE*>(TsFwPart::findMirrorCounterpart(g, body, mirrored));
    if (mf == nullptr || mg == nullptr)
        return nullptr;
    ENTITY_LIST shared;
    TsFwPart::collectSharedEdges(mf, mg, shared);
    if (shared.count() == 0)
        return nullptr;
    if (shared.count() == 1)
        return shared[0];
    // Two faces can meet in several edges, so the midpoint decides. For an edge with midpoint (1,
    // 0, 2) the target is (1, 0, -2); candidates at (1, 0, -2) and (5, 0, -2) lie 0 and 4 away,
    // and the first wins. There is no tolerance: the nearest is taken, and on a tie the earlier
    // one.
    const position target = reflected(edge_mid_pos(e));
    ENTITY* best = nullptr;
    double bestDistance = 1e12;
    for (int i = 0; i < shared.count(); ++i) {
        const double d = (edge_mid_pos(static_cast<EDGE*>(shared[i])) - target).len();
        if (d < bestDistance) {
            bestDistance = d;
            best = shared[i];
        }
    }
    return best;
}

// Relies on both bodies listing their faces in the same order, so the index in one is the index in
// the other. Null says that the bodies no longer match; toLogical reacts to it by rebuilding the
// shown copy.
ENTITY* counterpartOfFace(FACE* f, ENTITY* body, ENTITY* mirrored)
{
    ENTITY_LIST faces, mirroredFaces;
    api_get_faces(body, faces);
    api_get_faces(mirrored, mirroredFaces);
    if (faces.count() != mirroredFaces.count())
        return nullptr;
    const int k = indexIn(faces, f);
    // A face that is not in the body has nothing to correspond to and stands for itself, unlike a
    // mismatch, which gives null.
    if (k < 0)
        return f;
    auto* candidate = static_cast<FACE*>(mirroredFaces[k]);
    LOOP* loop = f->loop();
    LOOP* candidateLoop = candidate->loop();
    if (loop != nullptr && candidateLoop != nullptr && loop->start() != nullptr &&
        candidateLoop->start() != nullptr) {
        // Equal counts do not prove equal order, so the first edge of the first loop is checked
        // too: a midpoint at z = 3 must appear at z = -3 within resabs. Faces without such an edge
        // are accepted by index alone.
        const position a = reflected(edge_mid_pos(loop->start()->edge()));
        const position b = edge_mid_pos(candidateLoop->start()->edge());
        if (!same_point(a, b, resabs))
            return nullptr;
    }
    return candidate;
}

// Goes through an edge of the vertex, then takes whichever end of the mapped edge lies nearer the
// reflected point, so start and end need not keep their roles. An end without a point counts as
// infinitely far.
ENTITY* counterpartOfVertex(VERTEX* v, ENTITY* body, ENTITY* mirrored)
{
    const position target = reflected(v->geometry() != nullptr ? v->geometry()->coords() : position());
    auto* edge = dynamic_cast<EDGE*>(v->edge() != nullptr ? TsFwPart::findMirrorCounterpart(v->edge(), body, mirrored)
                                                           : nullptr);
    if (edge == nullptr)
        return nullptr;
    VERTEX* start = edge->start();
    VERTEX* end = edge->end();
    const auto distance = [&](VERTEX* w) {
        return w != nullptr && w->geometry() != nullptr ? (w->geometry()->coords() - target).len()
                                                       : std::numeric_limits<double>::max();
    };
    return distance(end) < distance(start) ? end : start;
}

// Maps the face first and then takes the loop at the same index, which needs both faces to list
// their loops in the same order. A missing index gives null.
ENTITY* counterpartOfLoop(LOOP* loop, ENTITY* body, ENTITY* mirrored)
{
    auto* face = dynamic_cast<FACE*>(TsFwPart::findMirrorCounterpart(loop->face(), body, mirrored));
    if (face == nullptr)
        return nullptr;
    ENTITY_LIST loops, mappedLoops;
    api_get_loops(loop->face(), loops);
    api_get_loops(face, mappedLoops);
    const int k = indexIn(loops, loop);
    return k >= 0 && k < mappedLoops.count() ? mappedLoops[k] : nullptr;
}

} // namespace

void TsFwPart::setMirrored(bool on)
{
    if (on == isMirrored())
        return;
    // Without a model body only the flag changes; there is nothing to show yet.
    setFlag(kMirrored, on);
    if (mPhysicalBody == nullptr)
        return;
    if (on)
        showMirroredCopy();
    else
        showModelBody();
}

namespace {
void deleteBody(ENTITY* body)
{
    if (body != nullptr)
        api_delent(body);
}

// The reflected copy each mirrored part's entity shows (absent: the entity
// shows the model body). The part deletes its model body then, the host the copy.
std::unordered_map<const TsFwPart*, BODY*>& shownCopies()
{
    // The key is the part's address, so an entry has to be removed before the part goes away.
    static std::unordered_map<const TsFwPart*, BODY*> copies;
    return copies;
}
} // namespace

void FwShownCopies::remember(const TsFwPart* part, BODY* copy)
{
    // A null copy removes the entry, so the map holds no null bodies and presence alone means that
    // a copy is shown.
    if (copy != nullptr)
        shownCopies()[part] = copy;
    else
        shownCopies().erase(part);
}

void FwShownCopies::release(const TsFwPart* part, BODY* model)
{
    auto it = shownCopies().find(part);
    if (it == shownCopies().end())
        return;
    BODY* copy = it->second;
    // The entry goes before the body is deleted, and a second call for the same part finds nothing
    // and deletes nothing.
    shownCopies().erase(it);
    if (model != nullptr && model != copy)
        deleteBody(model);
}

Tsrn::ErrorStatus TsFwPart::setMirroredBody(BODY* body)
{
    // As for any part, the bodies the part held before go: the model body and
    // the copy the entity showed.
    BODY* oldModel = mPhysicalBody;
    mPhysicalBody = body;
    BODY* copy = body != nullptr ? makeMirroredBodyCopy(body) : nullptr;
    FwShownCopies::remember(this, copy);
    ENTITY* oldShown = exchangeBody(copy);
    // The new body may be the very one the entity showed until now, and then it must survive.
    if (oldShown != nullptr && oldShown != body)
        deleteBody(oldShown);
    // An unmirrored part showed its model body, so both old pointers can be the same; the last
    // test keeps it from being deleted twice. Only addresses are compared here, as oldShown may
    // already be gone.
    if (oldModel != nullptr && oldModel != body && oldModel != oldShown)
        deleteBody(oldModel);
    return Tsrn::eOk;
}

void TsFwPart::showMirroredCopy()
{
    assertWriteEnabled();
    BODY* copy = makeMirroredBodyCopy(mPhysicalBody);
    if (copy == nullptr)
        return; // the entity keeps what it showed
    ENTITY* old = exchangeBody(copy);
    FwShownCopies::remember(this, copy);
    // When the part was not mirrored before, the entity gives back the model body itself, which
    // the part still holds; only an earlier copy is deleted.
    if (old != mPhysicalBody)
        deleteBody(old);
}

void TsFwPart::showModelBody()
{
    assertWriteEnabled();
    // From here the entity and mPhysicalBody share one body, so the entry for the copy is dropped
    // as well.
    ENTITY* old = exchangeBody(mPhysicalBody);
    FwShownCopies::remember(this, nullptr);
    if (old != mPhysicalBody)
        deleteBody(old);
}

void TsFwPart::mirrorConvert(unit_vector& v) const
{
    // Flips only z, so the length stays 1: (0, 0.6, 0.8) becomes (0, 0.6, -0.8).
    if (isMirrored())
        v = unit_vector(v.x(), v.y(), -v.z());
}

void TsFwPart::mirrorConvert(curve& c) const
{
    if (isMirrored())
        c *= reflection();
}

BODY* TsFwPart::makeMirroredBodyCopy(BODY* body)
{
    if (body == nullptr)
        return nullptr;
    BODY* copy = nullptr;
    api_bb_begin(1);
    outcome result;
    // The history stays with the model body: park it on a scratch body while
    // the body is copied.
    BODY* scratch = gkr_make_empty_body();
    ATTRIB* history = historyAttrib(body);
    if (history != nullptr)
        history->move(scratch);
    result = api_copy_body(body, copy);
    if (result.ok()) {
        // The reflection is in the part's own z = 0 plane: a body placed by a
        // transform is reflected where it lies and keeps its placement, so that
        // the two bodies correspond entity by entity in their own coordinates.
        const transf place = body->transform() != nullptr ? *body->transform() : transf();
        // Read left to right: undo the placement, reflect, place again. With a placement that
        // lifts by 10 along z, a point at 13 goes to 3, then -3, then 7; a bare reflection would
        // give -13.
        result = api_apply_transf(copy, place.inverse() * reflection() * place);
        if (result.ok())
            result = api_change_body_trans(copy, place.identity() ? nullptr : &place);
    }
    // Runs on failure too, and before the scratch body is lost, or the history would go with it.
    if (history != nullptr)
        history->move(body);
    scratch->lose();
    if (!result.ok())
        copy = nullptr;
    api_bb_end(result, 1);
    return copy;
}

// Body a keeps its address and receives what b held, so pointers to a stay usable. Null or
// identical bodies are left untouched.
BODY* TsFwPart::swapBodyContents(BODY* a, BODY* b)
{
    if (a == nullptr || b == nullptr || a == b)
        return a;
    api_bb_begin(1);
    // Attributes go with the contents: a's through a scratch body.
    BODY* scratch = gkr_make_empty_body();
    auto moveAll = [](BODY* from, ENTITY* to) {
        // Takes the head of the list until none is left; each move unlinks it from the source,
        // which is what ends the loop.
        while (ATTRIB* at = from->attrib())
            at->move(to);
    };
    moveAll(a, scratch);
    moveAll(b, a);
    moveAll(scratch, b);
    scratch->lose();
    outcome result = api_swap_body_contents(a, b);
    api_bb_end(result, 1);
    return a;
}

// Works in either direction, depending on which body is passed first. Returning e itself means
// that no mapping applies; null means that a counterpart was expected but not found.
ENTITY* TsFwPart::findMirrorCounterpart(ENTITY* e, ENTITY* body, ENTITY* mirrored)
{
    if (e == nullptr)
        return nullptr;
    if (body == nullptr || mirrored == nullptr)
        return e;
    if (e == body)
        return mirrored;
    ENTITY* owner = ownerOf(e);
    // An entity already in the target body is returned unchanged, so mapping twice does no harm.
    if (owner == nullptr || owner == mirrored)
        return e;
    if (auto* edge = dynamic_cast<EDGE*>(e))
        return counterpartOfEdge(edge, body, mirrored);
    if (auto* face = dynamic_cast<FACE*>(e))
        return counterpartOfFace(face, body, mirrored);
    if (auto* vertex = dynamic_cast<VERTEX*>(e))
        return counterpartOfVertex(vertex, body, mirrored);
    if (auto* loop = dynamic_cast<LOOP*>(e))
        return counterpartOfLoop(loop, body, mirrored);
    // Other kinds, such as coedges, are not mapped and stand for themselves.
    return e;
}

void TsFwPart::collectSharedEdges(FACE* f, FACE* g, ENTITY_LIST& out)
{
    if (f == nullptr || g == nullptr)
        return;
    for (LOOP* loop = f->loop(); loop != nullptr; loop = loop->next()) {
        COEDGE* first = loop->start();
        for (COEDGE* c = first; c != nullptr;) {
            COEDGE* partner = c->partner();
            // Walks the ring of partners, as more than two faces may meet at an edge. It stops at
            // a null partner, back at c, or after 100 steps.
            for (int steps = 0; partner != nullptr && partner != c && steps < 100; ++steps) {
                if (partner->loop() != nullptr && partner->loop()->face() == g) {
                    out.add(c->edge());
                    break;
                }
                partner = partner->partner();
            }
            c = c->next();
            if (c == first)
                break;
        }
    }
}

void TsFwPart::preMultByMirrorXform(TsGeMatrix3d& m) const
{
    if (!isMirrored())
        return;
    TsGeMatrix3d reflect; // in the part's z = 0 plane
    reflect.entry[2][2] = -1.0;
    // Multiplying from the left negates the third row, including the translation: an offset of 5
    // along z becomes -5. The transform method with its mirror argument multiplies from the right
    // instead, so the two are not interchangeable.
    m = reflect * m;
}
