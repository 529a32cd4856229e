/*
 * Decides whether the curves of an intersection graph divide each target face. The graph is first
 * tested for open chain ends; then, face by face, the edges marked as lying on the face are sorted
 * by the loops their ends touch. An edge tying two loops becomes a link, loose segments are joined
 * into chains that become links too, and a link files one incidence under the loop at either end.
 * The face passes when the walk over these incidences can close its circuits. All this state lives
 * in one FaceCheck, built anew for each face.
 */
#include "feature/toolbody/FwSplitPartialFaces.h"

#include <gkr/api.h>
#include <gkr/stages.h>

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

namespace FwSplit {
namespace {

// An edge of the check: a graph edge, or a link standing for a chain of loose segments.
struct Link {
    VERTEX* a;
    VERTEX* b;
    VERTEX* otherEnd(VERTEX* v) const { return v == a ? b : a; }
};

// One end of a link, filed under the loop that end touches; linkLoops makes them in pairs. The
// visited flag stays set for the whole check, while circuit marks only the walk in progress and is
// cleared when that walk closes.
struct LoopIncidence {
    VERTEX* vertex;
    const Link* edge;
    LOOP* loop;   // the loop the vertex touches
    LOOP* other;  // the loop at the edge's other end
    bool visited = false;
    bool circuit = false;
};

using Group = std::vector<LoopIncidence*>;

struct FaceCheck {
    // Deques rather than vectors: incidences hold links by address and groups hold incidences by
    // address, and push_back on a deque leaves the existing elements where they are.
    std::deque<Link> links;               // every edge of the check, freed with the check
    std::deque<LoopIncidence> incidences; // likewise
    std::vector<Group> groups;

    // The result points into groups, so it holds only until add starts a new group; the circuit
    // walk adds none.
    Group* findLoopGroup(LOOP* loop)
    {
        for (Group& g : groups)
            if (!g.empty() && g.front()->loop == loop)
                return &g;
        return nullptr;
    }
    void add(LoopIncidence* i)
    {
        if (Group* g = findLoopGroup(i->loop))
            g->push_back(i);
        else
            groups.push_back(Group{i});
    }
    // A link from a loop back to itself files both incidences in that loop's one group.
    void linkLoops(LOOP* a, const Link* edge, LOOP* b)
    {
        incidences.push_back(LoopIncidence{edge->a, edge, a, b});
        LoopIncidence* first = &incidences.back();
        incidences.push_back(LoopIncidence{edge->b, edge, b, a});
        LoopIncidence* second = &incidences.back();
        add(first);
        add(second);
    }
    bool checkLoopCircuits();
};

// The test i != p matters for a link whose two ends are the same vertex: p would otherwise be
// found as its own partner.
LoopIncidence* findPartnerIncidence(Group& g, const LoopIncidence* p)
{
    VERTEX* far = p->edge->otherEnd(p->vertex);
    for (LoopIncidence* i : g)
        if (i->edge == p->edge && i->vertex == far && i != p)
            return i;
    return nullptr;
}

// Walks from loop to loop until it is back where it began. Example: with one curve from outer loop
// O to hole H, the walk reaches H, finds no incidence there but the partner just marked, and
// fails. With a second curve between O and H it leaves by that one, returns to O and closes. A
// curve from O to O closes at the first step.
bool FaceCheck::checkLoopCircuits()
{
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        for (;;) {
            Group& g = groups[gi];
            auto unvisited = std::find_if(g.begin(), g.end(), [](const LoopIncidence* i) { return !i->visited; });
            if (unvisited == g.end())
                break;
            LoopIncidence* p = *unvisited;
            LOOP* start = p->loop;
            LOOP* c = p->other;
            for (size_t guard = 0;; ++guard) {
                // Each step marks at least one more incidence as part of the circuit, so the
                // number of incidences bounds the walk.
                if (guard > incidences.size())
                    return false;
                p->visited = p->circuit = true;
                Group* cg = findLoopGroup(c);
                if (cg == nullptr)
                    return false;
                LoopIncidence* partner = findPartnerIncidence(*cg, p);
                if (partner == nullptr)
                    return false;
                partner->visited = partner->circuit = true;
                if (c == start) {
                    for (LoopIncidence& i : incidences)
                        i.circuit = false;
                    break;
                }
                // Curves not used yet come first. One used by an earlier circuit may be crossed
                // again, but not twice in the same circuit.
                auto next = std::find_if(cg->begin(), cg->end(), [](const LoopIncidence* i) { return !i->visited; });
                if (next == cg->end())
                    next = std::find_if(cg->begin(), cg->end(), [](const LoopIncidence* i) { return !i->circuit; });
                if (next == cg->end())
                    return false;
                p = *next;
                c = p->other;
            }
        }
    }
    return true;
}

// Null when the vertex carries no mark; loopTouches takes that as touching nothing.
ENTITY* boundaryAt(VERTEX* v)
{
    auto* a = static_cast<ATTRIB_INTVERT*>(find_attrib(v, ATTRIB_SYS_TYPE, ATTRIB_INTVERT_TYPE));
    return a != nullptr ? a->on : nullptr;
}

bool loopTouches(LOOP* loop, ENTITY* on)
{
    if (on == nullptr)
        return false;
    // Comparing start vertices is enough: round a closed loop, the end of one coedge is the start
    // of the next.
    for (COEDGE* c : loop->coedges())
        if (c->edge() == on || c->start() == on)
            return true;
    return false;
}

// The number of graph edges at the vertex.
int graphEdgesAt(const std::vector<EDGE*>& graphEdges, VERTEX* v)
{
    int n = 0;
    for (EDGE* e : graphEdges)
        n += (e->start() == v ? 1 : 0) + (e->end() == v ? 1 : 0);
    return n;
}

struct Loose {
    VERTEX* vertex;  // the end that touches a loop, or the start when neither does
    EDGE* edge;
    LOOP* loop;
};

bool checkFace(FACE* face, const std::vector<EDGE*>& graphEdges)
{
    std::vector<EDGE*> onFace;
    for (EDGE* e : graphEdges) {
        auto* a = static_cast<ATTRIB_INTEDGE*>(find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_INTEDGE_TYPE));
        if (a != nullptr && a->body_face == face)
            onFace.push_back(e);
    }
    if (onFace.empty())
        return true;
    ENTITY_LIST loopList;
    if (!api_get_loops(face, loopList).ok())
        return false;
    std::vector<LOOP*> loops;
    for (ENTITY* l = loopList.first(); l != nullptr; l = loopList.next())
        loops.push_back(static_cast<LOOP*>(l));

    FaceCheck check;
    std::vector<Loose> loose;
    for (EDGE* e : onFace) {
        if (e->start() == e->end())
            continue;  // a closed curve inside the face parts it by itself
        ENTITY* atStart = boundaryAt(e->start());
        ENTITY* atEnd = boundaryAt(e->end());
        LOOP* startLoop = nullptr;
        LOOP* endLoop = nullptr;
        for (LOOP* l : loops) {
            if (loopTouches(l, atStart))
                startLoop = l;
            if (loopTouches(l, atEnd))
                endLoop = l;
            if (startLoop != nullptr && endLoop != nullptr)
                break;
        }
        if (startLoop != nullptr && endLoop != nullptr) {
            check.links.push_back(Link{e->start(), e->end()});
            check.linkLoops(startLoop, &check.links.back(), endLoop);
            continue;
        }
        // An end that touches no loop and meets no other graph edge stops inside the face. The
        // count runs over the whole graph, not just the edges on this face.
        const bool dangling = (graphEdgesAt(graphEdges, e->start()) == 1 && startLoop == nullptr) ||
                              (graphEdgesAt(graphEdges, e->end()) == 1 && endLoop == nullptr);
        if (dangling)
            return false;
        if (startLoop != nullptr)
            loose.push_back(Loose{e->start(), e, startLoop});
        else if (endLoop != nullptr)
            loose.push_back(Loose{e->end(), e, endLoop});
        else
            loose.push_back(Loose{e->start(), e, nullptr});
    }
    // Chains of loose segments from a loop to a loop become one link each.
    while (!loose.empty()) {
        auto first = std::find_if(loose.begin(), loose.end(), [](const Loose& s) { return s.loop != nullptr; });
        if (first == loose.end()) {
            // What is left touches no loop: it parts the face only when it has no dead
            // end (every vertex met by two of its segments or more); else it is a slit.
            std::map<VERTEX*, int> degree;
            for (const Loose& s : loose) {
                ++degree[s.edge->start()];
                ++degree[s.edge->end()];
            }
            // A four-sided outline inside the face has degree 2 at each corner and passes; an open
            // chain has degree 1 at its ends and fails.
            return std::all_of(degree.begin(), degree.end(), [](const auto& d) { return d.second >= 2; }) &&
                   check.checkLoopCircuits();
        }
        // Copied because the erase invalidates the iterator. Example: segments A-B and B-C, with A
        // on loop L and C on loop M, give current = B, then C, and end as one link A-C from L to
        // M.
        const Loose head = *first;
        loose.erase(first);
        VERTEX* chainStart = head.vertex;
        VERTEX* current = head.edge->start() == head.vertex ? head.edge->end() : head.edge->start();
        LOOP* endLoop = nullptr;
        while (endLoop == nullptr) {
            auto next = std::find_if(loose.begin(), loose.end(), [&](const Loose& s) {
                return s.edge->start() == current || s.edge->end() == current;
            });
            if (next == loose.end())
                return false;
            const Loose seg = *next;
            loose.erase(next);
            current = seg.edge->start() == current ? seg.edge->end() : seg.edge->start();
            if (seg.loop != nullptr)
                endLoop = seg.loop;
        }
        check.links.push_back(Link{chainStart, current});
        check.linkLoops(head.loop, &check.links.back(), endLoop);
    }
    return check.checkLoopCircuits();
}

}  // namespace

int applySplitPartialFaces(BODY* graph, const ENTITY_LIST& targetFaces)
{
    if (graph == nullptr || graph->entities(GK_WIRE).empty())
        return 1;
    // Open ends of an intersection chain.
    for (ENTITY* x : graph->entities(GK_COEDGE)) {
        auto* c = static_cast<COEDGE*>(x);
        // A coedge without the mark reads as 0 and so passes both tests below.
        auto value = [](COEDGE* co) {
            auto* a = static_cast<ATTRIB_INTCOED*>(find_attrib(co, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE));
            return a != nullptr ? a->value : 0;
        };
        if (c->previous() == nullptr && value(c) == 2)
            return 0;
        // At this end the partner is asked, since it runs the other way and so starts where this
        // coedge ends; a coedge without a partner answers for itself.
        if (c->next() == nullptr && value(c->partner() != nullptr ? c->partner() : c) == 2)
            return 0;
    }
    std::vector<EDGE*> edges;
    for (ENTITY* e : graph->entities(GK_EDGE))
        edges.push_back(static_cast<EDGE*>(e));
    int ok = 1;
    // Entities in the list that are not faces are passed over.
    for (int i = 0; i < targetFaces.count(); ++i)
        if (auto* f = dynamic_cast<FACE*>(targetFaces[i]); f != nullptr && !checkFace(f, edges))
            ok = 0;
    return ok;
}

}  // namespace FwSplit
