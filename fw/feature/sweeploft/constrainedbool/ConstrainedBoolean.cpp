#include "feature/sweeploft/constrainedbool/ConstrainedBoolean.h"

#include "feature/sweeploft/constrainedbool/CbBranchLoops.h"
#include "feature/sweeploft/constrainedbool/CbGeometry.h"
#include "feature/sweeploft/constrainedbool/CbHusk.h"
#include "feature/sweeploft/constrainedbool/CbList.h"
#include "feature/sweeploft/constrainedbool/CbLoops.h"
#include "feature/sweeploft/constrainedbool/CbSelection.h"

#include <gkr/cells.h>
#include <gkr/graph.h>
#include <gkr/options.h>
#include <gkr/stages.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace {

// Marks that ride through the cell split onto the pieces of the faces they sit on.
constexpr int kStartCapMark = 0x43420001;
constexpr int kEndCapMark = 0x43420002;
constexpr int kBlankFaceMark = 0x43420003;
constexpr const char* kMarkName = "cb_husk";

void mark(FACE* f, int value)
{
    if (f != nullptr)
        new ATTRIB_GEN_INTEGER(f, kMarkName, value, 2, 0, 0, 2);
}

bool hasMark(const ENTITY* f, int value) { return find_gen_integer(f, value) != nullptr; }

void clearMarks(BODY* body)
{
    if (body == nullptr)
        return;
    for (ENTITY* f : std::vector<ENTITY*>(body->entities(GK_FACE).begin(), body->entities(GK_FACE).end()))
        for (int v : {kStartCapMark, kEndCapMark, kBlankFaceMark})
            while (ATTRIB_GEN_INTEGER* a = find_gen_integer(f, v))
                a->lose();
}


// The samples of the loop that lie on the boundary of the face.
std::vector<bool> samplesOnBoundary(FACE* face, const std::vector<position>& samples)
{
    ENTITY_LIST edges;
    api_get_edges(face, edges);
    std::vector<bool> on(samples.size(), false);
    for (size_t i = 0; i < samples.size(); ++i)
        for (ENTITY* e = edges.first(); e != nullptr && !on[i]; e = edges.next())
            on[i] = Cb::locOnBoundedEdge(static_cast<EDGE*>(e), samples[i]);
    return on;
}

std::vector<FACE*> cellFaces(ENTITY* cell)
{
    ENTITY_LIST faces;
    api_cell_faces(cell, faces);
    std::vector<FACE*> out;
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next())
        out.push_back(static_cast<FACE*>(f));
    return out;
}

ENTITY* otherCell(FACE* f, ENTITY* cell)
{
    ENTITY *outOf = nullptr, *into = nullptr;
    if (!api_face_cells(f, outOf, into).ok())
        return nullptr;
    return outOf == cell ? into : into == cell ? outOf : nullptr;
}

bool shareAnEdge(FACE* a, FACE* b)
{
    ENTITY_LIST ea, eb;
    api_get_edges(a, ea);
    api_get_edges(b, eb);
    for (ENTITY* e = ea.first(); e != nullptr; e = ea.next())
        if (eb.lookup(e) >= 0)
            return true;
    return false;
}

// The pieces of blank faces inside the tool (parting two tool cells) that the
// chosen loop bounds: those the loop's samples lie on, and the pieces joined to
// them across seams and the blank's own edges (a loop over a face's edge rings
// pieces of several faces). None unless the pieces meet every sample.
std::set<FACE*> blockingPieces(const std::vector<ENTITY*>& toolCells, const std::vector<position>& samples)
{
    const std::set<ENTITY*> tool(toolCells.begin(), toolCells.end());
    std::vector<FACE*> inside;
    {
        std::set<FACE*> seen;
        for (ENTITY* cell : toolCells)
            for (FACE* f : cellFaces(cell)) {
                if (!hasMark(f, kBlankFaceMark) || !seen.insert(f).second)
                    continue;
                ENTITY* other = otherCell(f, cell);
                if (other != nullptr && tool.count(other))
                    inside.push_back(f);
            }
    }
    std::set<FACE*> out;
    std::vector<bool> covered(samples.size(), false);
    for (FACE* f : inside) {
        const std::vector<bool> on = samplesOnBoundary(f, samples);
        bool any = false;
        for (size_t i = 0; i < on.size(); ++i)
            if (on[i])
                covered[i] = any = true;
        if (any)
            out.insert(f);
    }
    for (bool c : covered)
        if (!c)
            return {};
    // Each round joins the pieces next to those found; at most one per piece.
    for (bool grew = true; grew;) {
        grew = false;
        for (FACE* f : inside)
            if (!out.count(f) && std::any_of(out.begin(), out.end(), [&](FACE* g) { return shareAnEdge(f, g); })) {
                out.insert(f);
                grew = true;
            }
    }
    return out;
}

// Tool cells reached from the seeds across faces that are not blocked.
std::set<ENTITY*> flood(const std::vector<ENTITY*>& seeds, const std::vector<ENTITY*>& toolCells,
                        const std::set<FACE*>& blocked)
{
    const std::set<ENTITY*> tool(toolCells.begin(), toolCells.end());
    std::set<ENTITY*> reached;
    std::deque<ENTITY*> queue(seeds.begin(), seeds.end());
    while (!queue.empty()) {
        ENTITY* cell = queue.front();
        queue.pop_front();
        if (!tool.count(cell) || !reached.insert(cell).second)
            continue;
        for (FACE* f : cellFaces(cell)) {
            if (blocked.count(f))
                continue;
            if (ENTITY* other = otherCell(f, cell); other != nullptr && !reached.count(other))
                queue.push_back(other);
        }
    }
    return reached;
}

std::vector<ENTITY*> cellsWithMark(const std::vector<ENTITY*>& cells, int value)
{
    std::vector<ENTITY*> out;
    for (ENTITY* c : cells)
        for (FACE* f : cellFaces(c))
            if (hasMark(f, value)) {
                out.push_back(c);
                break;
            }
    return out;
}

// The tool's boundary in the cell split: the faces of tool cells with a non-tool
// cell (or nothing) on their other side, each with its tool cell, and the faces
// about each of their edges.
struct ToolSkin {
    std::map<FACE*, ENTITY*> cellOf;
    std::map<ENTITY*, std::vector<FACE*>> facesOfEdge;
    std::map<FACE*, std::vector<ENTITY*>> edgesOf;
};

ToolSkin toolSkin(const std::vector<ENTITY*>& toolCells)
{
    const std::set<ENTITY*> tool(toolCells.begin(), toolCells.end());
    ToolSkin skin;
    for (ENTITY* cell : toolCells)
        for (FACE* f : cellFaces(cell)) {
            ENTITY* other = otherCell(f, cell);
            if ((other != nullptr && tool.count(other)) || skin.cellOf.count(f))
                continue;
            skin.cellOf[f] = cell;
            skin.edgesOf[f];  // a face without edges has none to cross
            ENTITY_LIST edges;
            api_get_edges(f, edges);
            for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
                skin.edgesOf[f].push_back(e);
                skin.facesOfEdge[e].push_back(f);
            }
        }
    return skin;
}

// The keep test of an end loop: the tool's faces are flooded from its start cap
// without crossing the loop (its edges are those of the blank's pieces that it
// bounds inside the tool); the loop's tool face on the side of the kept stretch
// then lies inside the blank (b) or outside it. A join keeps the loop where the
// stretch leaves the blank there (b false), an intersect or a cut where it runs
// inside (b true). The flood reaching the end cap, or never meeting the loop, is
// an error: the loop does not part the tool.
struct KeepResult {
    bool error = false;
    bool keep = false;
    FACE* toolFace = nullptr;  // the loop's tool face on the kept side
};

KeepResult checkKeepIntersection(bool termination, int kind, bool startFirst, const std::set<FACE*>& loopPieces,
                                 const ToolSkin& skin, const std::set<ENTITY*>& blankCells)
{
    cbTrace(30, termination ? "check keep termination intersection\n" : "check keep start intersection\n");
    KeepResult r;
    std::set<ENTITY*> loopEdges;
    for (FACE* f : loopPieces) {
        ENTITY_LIST edges;
        api_get_edges(f, edges);
        for (ENTITY* e = edges.first(); e != nullptr; e = edges.next())
            loopEdges.insert(e);
    }
    std::set<FACE*> reached;
    std::deque<FACE*> queue;
    for (const auto& [f, cell] : skin.cellOf)
        if (hasMark(f, kStartCapMark))
            queue.push_back(f);
    while (!queue.empty()) {
        FACE* f = queue.front();
        queue.pop_front();
        if (!reached.insert(f).second)
            continue;
        if (hasMark(f, kEndCapMark)) {
            r.error = true;
            return r;
        }
        for (ENTITY* e : skin.edgesOf.at(f)) {
            if (loopEdges.count(e))
                continue;
            for (FACE* n : skin.facesOfEdge.at(e))
                if (!reached.count(n))
                    queue.push_back(n);
        }
    }
    // T: a reached face on the loop; its partner: the face across the loop edge.
    FACE *met = nullptr, *across = nullptr;
    for (FACE* f : reached) {
        for (ENTITY* e : skin.edgesOf.at(f)) {
            if (!loopEdges.count(e))
                continue;
            for (FACE* n : skin.facesOfEdge.at(e))
                if (n != f && !reached.count(n))
                    across = n;
            if (across != nullptr)
                break;
        }
        if (across != nullptr) {
            met = f;
            break;
        }
    }
    if (met == nullptr) {
        r.error = true;
        return r;
    }
    // The stretch lies on the flooded side of the loop that comes last along it,
    // across the loop that comes first.
    r.toolFace = termination == startFirst ? met : across;
    const bool inside = blankCells.count(skin.cellOf.at(r.toolFace)) > 0;
    r.keep = kind == 0 ? !inside : inside;
    return r;
}

// Whether a kept tool cell is bounded by a piece of the blank other than the end
// loops' own: another intersection wire lies on the stretch.
bool stretchMeetsOtherWires(const std::set<ENTITY*>& kept, const std::set<FACE*>& endPieces)
{
    for (ENTITY* cell : kept)
        for (FACE* f : cellFaces(cell))
            if (hasMark(f, kBlankFaceMark) && !endPieces.count(f))
                return true;
    return false;
}

outcome runConstrainedBoolean(int kind, BODY* tool, FACE* startCap, FACE* endCap, BODY* blank, FACE* startFace,
                              int startIndex, int startCount, FACE* termFace, int termIndex, int termCount)
{
    cbTrace(10, "constrained boolean\n");
    if (kind != 0 && kind != 1 && kind != 2)
        return outcome(cbHuskError(INVALID_BOOLEAN));
    if (tool == nullptr || blank == nullptr || startCap == nullptr || endCap == nullptr || termFace == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    if (tool == blank || startCap->body() != tool || endCap->body() != tool || termFace->body() != blank ||
        (startFace != nullptr && startFace->body() != blank))
        return outcome(GKR_NOT_IN_BODY);
    // The kernel's last stage always merges the faces and edges of the join and
    // trims the blank's faces; a caller that turns either off is not served.
    for (const char* name : {"merge", "trim#_faces"})
        if (const option_header* o = cbOption(name); o != nullptr && o->count() == 0)
            return outcome(GKR_NOT_SUPPORTED);
    const Cb::StretchEnds ends{startCap, endCap, startFace, startIndex, startCount, termFace, termIndex, termCount};
    const bool withStart = ends.withStart();

    // The choice is made on copies and tried on fresh ones before the real
    // bodies' graph is touched; it reaches them as positions.
    cbTrace(30, "select intersection loops based on the termination type \n");
    LoopSelection selection;
    Cb::SelectionOrder order;
    if (outcome r = Cb::selectAndTry(tool, blank, ends, selection, &order); !r.ok())
        return r;

    cbTrace(30, "get the intersection graph - api_constrained_bool_stage_one \n");
    Cb::CrossingLoop term, start;
    std::vector<FACE*> faces{termFace};
    if (withStart)
        faces.push_back(startFace);
    if (outcome r = Cb::withCrossingGraph(tool, startCap, endCap, blank, faces,
                                          [&](Cb::CrossingGraph& g) {
                                              cbTrace(30, "retain only the loops needed for the termination option \n");
                                              return Cb::selectedLoops(g, ends, selection,
                                                                       withStart ? &start : nullptr, term);
                                          });
        !r.ok())
        return r;

    mark(startCap, kStartCapMark);
    mark(endCap, kEndCapMark);
    for (ENTITY* f : std::vector<ENTITY*>(blank->entities(GK_FACE).begin(), blank->entities(GK_FACE).end()))
        mark(static_cast<FACE*>(f), kBlankFaceMark);
    generic_graph* graph = nullptr;
    if (outcome r = api_selective_boolean_stage1(blank, tool, graph); !r.ok())
        return r;
    struct GraphRef {
        generic_graph* g;
        ~GraphRef()
        {
            if (g != nullptr)
                g->remove();
        }
    } holder{graph};

    std::vector<ENTITY*> toolCells, blankCells;
    for (ENTITY* cell : graph->get_vertices()) {
        if (!is_cell3d(cell))
            continue;
        if (graph->has_kind(cell, 0))
            toolCells.push_back(cell);
        if (graph->has_kind(cell, 1))
            blankCells.push_back(cell);
    }
    const std::set<FACE*> termPieces = blockingPieces(toolCells, term.samples);
    if (termPieces.empty())
        return outcome(cbHuskError(TERM_ON_FACE_COVERING_HOLE));
    std::set<FACE*> blocked = termPieces;
    std::set<FACE*> startPieces;
    if (withStart) {
        startPieces = blockingPieces(toolCells, start.samples);
        if (startPieces.empty())
            return outcome(cbHuskError(TERM_ON_FACE_COVERING_HOLE));
        blocked.insert(startPieces.begin(), startPieces.end());
    }
    const bool startFirst = !withStart || start.lateralValue <= term.lateralValue;
    const std::vector<ENTITY*> startCells = cellsWithMark(toolCells, kStartCapMark);
    const std::vector<ENTITY*> endCells = cellsWithMark(toolCells, kEndCapMark);
    if (startCells.empty())
        return outcome(cbHuskError(FEATURE_NO_EFFECT));
    std::set<ENTITY*> kept = flood(startCells, toolCells, blocked);
    if (withStart) {
        // The stretch lies across the end crossing that comes first along the tool
        // from the start cap's side (the start, or the termination when the start
        // crossing was chosen beyond it).
        const std::set<FACE*>& first = startFirst ? startPieces : termPieces;
        std::vector<ENTITY*> beyond;
        for (ENTITY* cell : kept)
            for (FACE* f : cellFaces(cell))
                if (first.count(f))
                    if (ENTITY* o = otherCell(f, cell); o != nullptr && !kept.count(o))
                        beyond.push_back(o);
        const std::set<ENTITY*> before = kept;
        kept = flood(beyond, toolCells, blocked);
        for (ENTITY* c : before)
            kept.erase(c);
    }
    // A crossing that does not part the tool (it rings a hole of the face) lets
    // the stretch run on to the end cap.
    for (ENTITY* c : endCells)
        if (kept.count(c))
            return outcome(cbHuskError(TERM_ON_FACE_COVERING_HOLE));
    if (kept.empty())
        return outcome(cbHuskError(FEATURE_NO_EFFECT));

    // Whether each end loop is needed for the boolean kind, then the branch loops
    // of a wire whose end loop goes, and the wires that stay.
    const ToolSkin skin = toolSkin(toolCells);
    const std::set<ENTITY*> inBlankCells(blankCells.begin(), blankCells.end());
    const bool sameWire = withStart && start.wire == term.wire;
    bool keepStart = true, keepTerm = false;
    if (withStart) {
        const KeepResult ks = checkKeepIntersection(false, kind, startFirst, startPieces, skin, inBlankCells);
        if (ks.error)
            return outcome(GKR_GEOMETRY_FAILED);
        keepStart = ks.keep;
        if (!keepStart) {
            selection.startKeptLoops.clear();
            if (sameWire)
                selection.termKeptLoops.assign(selection.startKeptLoops);
        }
    }
    if (!sameWire || !selection.startKeptLoops.empty()) {
        const KeepResult kt = checkKeepIntersection(true, kind, startFirst, termPieces, skin, inBlankCells);
        if (kt.error)
            return outcome(GKR_GEOMETRY_FAILED);
        keepTerm = kt.keep;
    }
    if (!keepTerm) {
        selection.termKeptLoops.clear();
        if (sameWire)
            selection.startKeptLoops.assign(selection.termKeptLoops);
    }
    if (!selection.startKeptBranchLoops.empty() || !selection.termKeptBranchLoops.empty()) {
        Cb::EndsKept e;
        e.withStart = withStart;
        e.sameWire = sameWire;
        e.startFirst = startFirst;
        e.keepStart = keepStart;
        e.keepTerm = keepTerm;
        e.startNumber = order.start.number;
        e.termNumber = order.term.number;
        Cb::redistributeBranchLoops(e, selection.startKeptLoops, selection.startKeptBranchLoops,
                                    selection.startDroppedBranchLoops, order.start.sorted, selection.termKeptLoops,
                                    selection.termKeptBranchLoops, selection.termDroppedBranchLoops,
                                    order.term.sorted);
    }
    cbTrace(30, "find intersection loops required for constrained boolean\n");
    selection.keptWires.clear();
    if (withStart && (!selection.startKeptLoops.empty() || !selection.startKeptBranchLoops.empty()))
        selection.keptWires.append(start.wire);
    if ((!selection.termKeptLoops.empty() || !selection.termKeptBranchLoops.empty()) &&
        !selection.keptWires.contains(term.wire))
        selection.keptWires.append(term.wire);
    std::set<FACE*> endPieces = termPieces;
    endPieces.insert(startPieces.begin(), startPieces.end());
    if (selection.keptWires.empty() && !stretchMeetsOtherWires(kept, endPieces))
        return outcome(cbHuskError(FEATURE_NO_EFFECT));

    cbTrace(30, "imprint intersection loops on the blank and tool - stage two \n");
    cbTrace(30, "discard faces not needed in the result - stage three\n");
    ENTITY_LIST cells;
    const std::set<ENTITY*> inBlank(blankCells.begin(), blankCells.end());
    std::set<ENTITY*> chosen;
    for (ENTITY* c : blankCells)
        if (kind == 0 || (kind == 1) == (kept.count(c) > 0))
            chosen.insert(c);
    if (kind == 0)
        chosen.insert(kept.begin(), kept.end());
    for (ENTITY* c : graph->get_vertices())
        if (chosen.count(c))
            cells.add(c);
    if (cells.iteration_count() == 0)
        return outcome(cbHuskError(FEATURE_NO_EFFECT));

    cbTrace(30, "join the result and sort resulting shells and lumps - stage four \n");
    if (outcome r = api_selective_boolean_stage2(blank, cells); !r.ok())
        return r;
    cbTrace(30, "Form the final result and clean up \n");
    clearMarks(blank);
    return outcome();
}

} // namespace

outcome cbApiFrame(const std::function<outcome()>& body)
{
    clear_pending_error();
    const logical logging = logging_opt_on();
    api_bb_begin();
    outcome result = body();
    if (result.ok() && pending_error() != 0)
        result = outcome(pending_error());
    api_bb_end(result);
    set_logging(logging);
    return result;
}

outcome constrainedBoolean(int kind, BODY* tool, FACE* startCap, FACE* endCap, BODY* blank, FACE* startFace,
                           int startIndex, int startCount, FACE* termFace, int termIndex, int termCount)
{
    return cbApiFrame([&] {
        return runConstrainedBoolean(kind, tool, startCap, endCap, blank, startFace, startIndex, startCount, termFace,
                                     termIndex, termCount);
    });
}
