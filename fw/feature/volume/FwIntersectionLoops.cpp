// Where a tool body's cells meet a termination face: loops, candidates and the
// choice between them.
#include "feature/volume/FwSelectiveBoolean.h"
#include "feature/volume/TsFwIntersectionGraphs.h"
#include "feature/volume/TsFwIntersectionResolver.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/src/FwCells.h"

#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"

#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

namespace FwVolume {

namespace {

constexpr Fw::Status kOk = Fw::Status(0);

// Side 1 gives kind 1 and side 0 gives kind 2. Another side gives 0, the value that the tag code
// below treats as not yet marked.
int kindForSide(int side) { return side == 1 ? 1 : side == 0 ? 2 : 0; }

// Null is never a member, so callers can pass a loop or edge they have not checked.
bool contains(const ENTITY_LIST& list, const ENTITY* e) { return e != nullptr && list.lookup(e) >= 0; }

FACE* faceOfLoop(ENTITY* loop)
{
    auto* l = dynamic_cast<LOOP*>(loop);
    return l != nullptr ? l->face() : nullptr;
}

bool shareEdge(FACE* a, FACE* b)
{
    ENTITY_LIST ea, eb;
    api_get_edges(a, ea);
    api_get_edges(b, eb);
    for (ENTITY* e = (ea.init(), ea.next()); e != nullptr; e = ea.next())
        if (eb.lookup(e) >= 0)
            return true;
    return false;
}

// An EXPERT value that cannot be read, or is not a short, counts as 0, which leaves
// resolveCandidateChoice free to run the resolver.
int expertVar()
{
    resbuf rb{};
    if (tsedGetVar("EXPERT", &rb) != TSRT_NORM)
        return 0;
    return rb.restype == TSRT_SHORT ? rb.resval.rint : 0;
}

void printMessage(int module, int number, const char* fallback)
{
    tsutPrintf("%s", messageOrDefault(fallback, module, number));
}

} // namespace

// A face can carry tags from several terminations; only those whose source is the given face are
// returned. The output is emptied first, so a false result also means an empty list.
bool collectTerminationTagsFrom(FACE* face, FACE* termination, std::vector<ATTRIB_TRIM_BREP_TERM*>& tags)
{
    tags.clear();
    for (ATTRIB_TRIM_BREP_TERM* t : termTags(face))
        if (t->source() == termination)
            tags.push_back(t);
    return !tags.empty();
}

// Looks for faces of the two cells that came from the termination face and fills their unused tags
// with the side's kind and the cells' orders in the path. Returns true also for a face that an
// earlier path has marked for the same side, but adds to `faces` only those it marks itself.
// Passing the same cell twice tests a path of one cell.
bool markTerminationFacesBetweenCells(FACE* face, int side, ENTITY* cellA, ENTITY* cellB, generic_graph* path,
                                      unsigned char candidateIndex, ENTITY_LIST& faces)
{
    if (face == nullptr || path == nullptr)
        return false;
    // A face between the two cells is listed by both, so the second list is merged without
    // duplicates and each face is handled once.
    std::vector<FACE*> candidates = cellFaces(cellA);
    for (FACE* f : cellFaces(cellB))
        if (std::find(candidates.begin(), candidates.end(), f) == candidates.end())
            candidates.push_back(f);
    const int kind = kindForSide(side);
    bool hit = false;
    for (FACE* f : candidates) {
        ENTITY *x = nullptr, *y = nullptr;
        faceCells(f, x, y);
        const bool twoSided = x != nullptr && y != nullptr;
        // A face with a cell on both sides counts only if those are exactly the two given cells,
        // in either order. A face with one cell goes through.
        if (twoSided && !((x == cellA && y == cellB) || (x == cellB && y == cellA)))
            continue;
        std::vector<ATTRIB_TRIM_BREP_TERM*> tags;
        if (!collectTerminationTagsFrom(f, face, tags))
            continue;
        int first = path->get_order(cellA), second = path->get_order(cellB);
        // With a cell on one side only, both orders take that cell's place in the path: a face
        // bounding the cell of order 2 is recorded as 2 and 2.
        if (!twoSided) {
            const ENTITY* bounded = x != nullptr ? x : y;
            first = second = path->get_order(bounded == cellB ? cellB : cellA);
        }
        for (ATTRIB_TRIM_BREP_TERM* t : tags) {
            // A tag that already has both cells or a kind is not overwritten, since paths may
            // share faces. For example, a tag filled with kind 1 and value 1 by the first path
            // still makes the second path a hit when side is 1, but not when side is 0.
            if ((t->forwardCell() >= 0 && t->reversedCell() >= 0) || t->kind() != 0) {
                if (t->value() == 1 && ((t->kind() == 1 && side == 1) || (t->kind() == 2 && side == 0)))
                    hit = true;
                continue;
            }
            t->fill(kind, 1, first, second, candidateIndex);
            faces.add(f);
            hit = true;
        }
    }
    return hit;
}

// Tests one path against the termination face. hitCells and loops are added to and never cleared
// here, so the caller can gather the results of several paths in the same lists; only `found`
// speaks for this path alone.
Fw::Status findPathIntersection(FACE* face, int side, generic_graph* path, ENTITY_LIST& hitCells, ENTITY_LIST& loops,
                                bool& found)
{
    found = false;
    if (face == nullptr || path == nullptr)
        return Fw::Status(5032);
    std::vector<ENTITY*> cells;
    for (ENTITY* c : byOrder(*path))
        if (is_cell3d(c))
            cells.push_back(c);
    ENTITY_LIST faces;
    auto pair = [&](ENTITY* a, ENTITY* b) {
        // 255 stands in the tag's marker until stampCandidateLoops replaces it with the
        // candidate's index.
        if (markTerminationFacesBetweenCells(face, side, a, b, path, 255, faces)) {
            hitCells.add(a);
            hitCells.add(b);
            found = true;
        }
    };
    // A lone cell forms no pair in the loops below, so it is paired with itself to reach its
    // faces.
    if (cells.size() == 1)
        pair(cells[0], cells[0]);
    // All pairs are tried, not just neighbours in the path: three cells give 0-1, 0-2 and 1-2.
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j)
            pair(cells[i], cells[j]);
    for (ENTITY* f = (faces.init(), faces.next()); f != nullptr; f = faces.next())
        if (LOOP* l = static_cast<FACE*>(f)->loop())
            loops.add(l);
    return kOk;
}

// Splits the found loops into candidates, the separate places where the tool meets the face. Each
// loop not yet grouped starts a candidate, which takes in related loops of one of its cells and
// then grows through shared edges. Loops that were not found themselves can join, so a candidate
// may hold more than the input did.
Fw::Status groupIntersectionLoops(const ENTITY_LIST& loops, generic_graph* toolGraph,
                                  std::vector<ENTITY_LIST>& candidates)
{
    candidates.clear();
    // Loops of the other faces between the cells a found loop lies between.
    ENTITY_LIST neighbours;
    for (int i = 0; i < loops.count(); ++i) {
        FACE* f = faceOfLoop(loops[i]);
        ENTITY *x = nullptr, *y = nullptr;
        faceCells(f, x, y);
        // A face with a cell on one side only has no second cell to search between.
        if (x == nullptr || y == nullptr)
            continue;
        for (FACE* g : facesBetweenCells(x, y))
            if (g->loop() != nullptr && !contains(loops, g->loop()))
                neighbours.add(g->loop());
    }
    auto orderOf = [&](ENTITY* c) { return toolGraph != nullptr && c != nullptr ? toolGraph->get_order(c) : -1; };
    // Gives a face's two cell orders, smaller first, so that faces can be compared whichever way
    // they point. A missing order takes the other's value: 5 and 2 give (2, 5), -1 and 3 give (3,
    // 3), and two missing ones give (-1, -1).
    auto orderPair = [&](FACE* f) {
        ENTITY *x = nullptr, *y = nullptr;
        faceCells(f, x, y);
        int a = orderOf(x), b = orderOf(y);
        if (a < 0)
            a = b;
        if (b < 0)
            b = a;
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    ENTITY_LIST grouped;
    for (int i = 0; i < loops.count(); ++i) {
        ENTITY* loop = loops[i];
        if (loop == nullptr || contains(grouped, loop))
            continue;
        FACE* f = faceOfLoop(loop);
        ENTITY *outOf = nullptr, *into = nullptr;
        faceCells(f, outOf, into);
        auto common = [&](ENTITY* c) { return c != nullptr && toolGraph != nullptr && toolGraph->kind_of(c) == 3u; };
        ENTITY* cell = nullptr;
        // The cell to search is the face's only cell or, when there are two, the one of kind 3 in
        // the tool graph, with `into` tried first. Two cells of which neither has that kind end
        // the grouping with 5000, as does a face with no cell.
        if (into != nullptr && (outOf == nullptr || common(into)))
            cell = into;
        else if (outOf != nullptr && (into == nullptr || common(outOf)))
            cell = outOf;
        if (cell == nullptr)
            return Fw::Status(5000);
        ENTITY_LIST candidate;
        const auto pair = orderPair(f);
        for (FACE* g : cellFaces(cell)) {
            ENTITY *x = nullptr, *y = nullptr;
            faceCells(g, x, y);
            LOOP* l = g->loop();
            if (l == nullptr)
                continue;
            // A face between two cells joins if they are the starting loop's own two cells, or if
            // its loop is a neighbour with the same order pair. A face with one cell joins only
            // with ends flag 1 or 2.
            if (x != nullptr && y != nullptr) {
                const bool same = (x == outOf && y == into) || (x == into && y == outOf);
                if (same || (contains(neighbours, l) && orderPair(g) == pair))
                    candidate.add(l);
            } else if (hasEndsFlag(g, 1) || hasEndsFlag(g, 2)) {
                candidate.add(l);
            }
        }
        candidate.add(loop);
        // Found loops whose faces touch the candidate's join it.
        for (bool grew = true; grew;) {
            grew = false;
            for (int j = 0; j < loops.count(); ++j) {
                ENTITY* other = loops[j];
                if (other == nullptr || contains(candidate, other) || contains(grouped, other))
                    continue;
                // The `!grew` test ends the comparisons after one addition, so each pass adds at
                // most one loop and the next pass compares the rest with the larger candidate.
                // With A touching B and B touching C, C joins a pass after B. The loops are
                // finite, so this ends.
                for (int k = 0; k < candidate.count() && !grew; ++k)
                    if (candidate[k] != nullptr && shareEdge(faceOfLoop(candidate[k]), faceOfLoop(other))) {
                        candidate.add(other);
                        grew = true;
                    }
            }
        }
        // Only found loops are recorded as grouped, because only they can start a candidate; a
        // neighbour's loop may therefore appear in more than one.
        for (int k = 0; k < candidate.count(); ++k)
            if (contains(loops, candidate[k]))
                grouped.add(candidate[k]);
        if (candidate.iteration_count() > 0)
            candidates.push_back(candidate);
    }
    return kOk;
}

Fw::Status collectCandidateEdges(const ENTITY_LIST& loops, ENTITY_LIST& edges)
{
    // Edges of the candidate's faces less those two of its faces share: its outline.
    std::vector<FACE*> faces;
    // Each face is taken once even if several of its loops are listed; a second round over its
    // edges would make them all look shared and remove them from the outline.
    for (int i = 0; i < loops.count(); ++i)
        if (FACE* f = faceOfLoop(loops[i]); f != nullptr && std::find(faces.begin(), faces.end(), f) == faces.end())
            faces.push_back(f);
    ENTITY_LIST all, shared;
    for (FACE* f : faces) {
        ENTITY_LIST mine;
        if (!api_get_edges(f, mine).ok())
            return Fw::eAcisError;
        for (ENTITY* e = (mine.init(), mine.next()); e != nullptr; e = mine.next()) {
            // An edge met a second time is shared. Two four-sided faces with one common edge leave
            // 7 edges in `all`, 1 in `shared` and 6 in the outline.
            if (contains(all, e))
                shared.add(e);
            all.add(e);
        }
    }
    for (ENTITY* e = (all.init(), all.next()); e != nullptr; e = all.next())
        if (!contains(shared, e))
            edges.add(e);
    return kOk;
}

// Writes the candidate's index into the first termination tag of each loop's face, where
// keepChosenCandidateTags later looks for it. A loop whose face has no such tag fails with 5000,
// and loops before it stay stamped.
Fw::Status stampCandidateLoops(const ENTITY_LIST& loops, int candidateIndex, int side)
{
    for (int i = 0; i < loops.count(); ++i) {
        if (loops[i] == nullptr)
            continue;
        FACE* f = faceOfLoop(loops[i]);
        ATTRIB_TRIM_BREP_TERM* t = firstTermTag(f);
        if (f == nullptr || t == nullptr)
            return Fw::Status(5000);
        // Loops that joined during grouping may have tags no path has filled. They get the side's
        // kind and value 1 here, so that they count as marked like the found ones.
        if (t->kind() == 0)
            t->fill(kindForSide(side), 1, t->forwardCell(), t->reversedCell(), t->marker());
        t->setMarker(static_cast<unsigned char>(candidateIndex));
    }
    return kOk;
}

// Resets the tags of this side that belong to candidates other than the chosen one, leaving the
// other side's tags alone.
Fw::Status keepChosenCandidateTags(const TsFwBoundInfo* boundInfo, int side, const ENTITY_LIST& cells)
{
    int count = 0, chosen = -1;
    if (const auto* face = dynamic_cast<const TsFwToFaceAsBdInfo*>(boundInfo))
        face->getCandidates(count, chosen);
    // With a single candidate that is also the chosen one there is nothing to discard.
    if (count == 1 && chosen == 0)
        return kOk;
    const int kind = side == 1 ? 1 : 2;
    api_bb_begin();
    for (int i = 0; i < cells.count(); ++i)
        for (FACE* f : cellFaces(cells[i])) {
            ATTRIB_TRIM_BREP_TERM* t = firstTermTag(f);
            // Without a stored choice `chosen` is -1, which becomes 255 as an unsigned char: tags
            // stamped with another index are reset and those still holding 255 stay.
            if (t != nullptr && t->value() == 1 && t->kind() == kind &&
                t->marker() != static_cast<unsigned char>(chosen))
                t->reset();
        }
    outcome done;
    api_bb_end(done);
    return kOk;
}

// For paths that missed the face, tags each cell that holds all of a candidate's loops. Grouping
// must come first, since the candidates are its result, and at least one face of a candidate must
// already have a kind.
Fw::Status markCandidateCells(const std::vector<generic_graph*>& missedPaths, const std::vector<ENTITY_LIST>& candidates)
{
    if (missedPaths.empty())
        return kOk;
    for (const ENTITY_LIST& candidate : candidates) {
        // The kind the candidate's faces were marked with.
        int kind = 0;
        for (int i = 0; i < candidate.count() && kind == 0; ++i)
            if (FACE* f = faceOfLoop(candidate[i]))
                for (ATTRIB_TRIM_BREP_TERM* t : termTags(f))
                    if (kind == 0 && t->kind() != 0)
                        kind = t->kind();
        if (kind == 0)
            return Fw::Status(5000);
        for (generic_graph* path : missedPaths)
            for (ENTITY* cell : path->get_vertices()) {
                ENTITY_LIST cellLoops;
                for (FACE* f : cellFaces(cell))
                    for (LOOP* l = f->loop(); l != nullptr; l = l->next())
                        cellLoops.add(l);
                // An empty candidate must not match, as the loop below would otherwise accept
                // every cell. A cell holding two of a candidate's three loops is not marked.
                bool all = candidate.iteration_count() > 0;
                for (int i = 0; i < candidate.count() && all; ++i)
                    all = candidate[i] == nullptr || contains(cellLoops, candidate[i]);
                if (!all)
                    continue;
                outcome made;
                api_bb_begin();
                // The new attribute attaches itself to the cell, which owns it from then on, so
                // the pointer is not kept.
                new ATTRIB_TRIM_BREP_TERM(cell, cell, kind, 1);
                api_bb_end(made);
                if (!made.ok())
                    return Fw::Status(5000);
            }
    }
    return kOk;
}

// Runs the whole search: each shortest path is tested, the loops found are grouped, missed paths
// are matched to the groups, and the candidates are stamped. Several candidates leave a set of
// graphs on the trim body to choose from, a single one leaves its loops there directly.
Fw::Status findIntersectionLoops(TsFwTrimBrep& trimBody, FACE* face, int side, generic_graph* toolGraph,
                                 ENTITY_LIST& hitCells, ENTITY_LIST& loops, std::vector<ENTITY_LIST>& candidates)
{
    candidates.clear();
    TsFwVolTrimComputeData* data = nullptr;
    std::vector<generic_graph*> paths;
    Fw::Status st = trimBody.getComputeData(data);
    if (st == kOk)
        st = data->getShortestPathsGraph(paths);
    if (st != kOk)
        return st;
    const int op = trimBody.getOperationType();
    std::vector<generic_graph*> missed;
    for (generic_graph* path : paths) {
        bool found = false;
        st = findPathIntersection(face, side, path, hitCells, loops, found);
        if (st != kOk)
            return st;
        if (found)
            continue;
        // For a join or an intersection, a path that starts outside the part has to meet the face,
        // so one miss fails the search. Other misses are kept for markCandidateCells.
        if (pathStartsOutsidePart(path) && (op == TsFwVolumeFeat::kJoin || op == TsFwVolumeFeat::kIntersect))
            return Fw::Status(5026);
        missed.push_back(path);
    }
    if (loops.iteration_count() == 0)
        return Fw::Status(5026);
    st = groupIntersectionLoops(loops, toolGraph, candidates);
    if (st != kOk)
        return st;
    // A path that missed the face still ends at a candidate when its cells hold
    // all of the candidate's loops; a failure here leaves those cells unmarked.
    markCandidateCells(missed, candidates);
    if (candidates.size() > 1) {
        TsFwIntersectionGraphs* set = nullptr;
        if (TsFwIntersectionGraphs::make(static_cast<int>(candidates.size()), &trimBody, set) != kOk)
            return Fw::Status(6);
        trimBody.setIntersectionGraphs(set);
        // The graph set and the stamps use the same index i, which is what links a chosen graph to
        // the tags on its faces.
        for (size_t i = 0; i < candidates.size(); ++i) {
            ENTITY_LIST edges;
            st = collectCandidateEdges(candidates[i], edges);
            if (st == kOk)
                st = set->setIntersectionGraphEdgesAtIndex(static_cast<int>(i), edges);
            if (st == kOk)
                st = stampCandidateLoops(candidates[i], static_cast<int>(i), side);
            if (st != kOk)
                return st;
        }
    } else if (candidates.size() == 1) {
        st = stampCandidateLoops(candidates[0], 0, side);
        if (st != kOk)
            return st;
        trimBody.setIntersectionLoops(candidates[0]);
    }
    return kOk;
}

// Reconciles the stored choice with the number of candidates found this time. An unchanged count
// keeps the choice as it is; otherwise the outcome depends on whether this is an array instance,
// how many were found and the feature's age.
Fw::Status resolveCandidateChoice(TsFwTrimBrep& trimBody, const DbRef<TsFwVolFeatWithTrim>& feature,
                                  TsFwBoundInfo* boundInfo, int found, BODY*)
{
    auto* bound = dynamic_cast<TsFwToFaceAsBdInfo*>(boundInfo);
    if (bound == nullptr)
        return Fw::Status(5000);
    int count = 0, chosen = -1;
    bound->getCandidates(count, chosen);
    if (feature.isNull() || found == count)
        return kOk;
    const auto* f = TsFwVolFeatWithTrim::cast(tsmePeekObject(feature.id()));
    // Declared outside the block so that the feature stays open for as long as f is used.
    DbRef<TsFwVolFeatWithTrim> opened;
    if (f == nullptr || !f->isReadEnabled()) {
        opened.setId(feature.id());
        if (opened.open(TsDb::kForRead) != Tsrn::eOk)
            return Fw::Status(5000);
        f = opened.get();
    }
    TsFwVolTrimComputeData* data = nullptr;
    trimBody.getComputeData(data);
    const bool instance = data != nullptr && data->context() != nullptr &&
                          TsFwComputeAsInstanceContext::cast(data->context()) != nullptr;
    // Bit 0x800000 outside an array's sub-model is a face draft's edge repair.
    if ((f->bIsArrayBaseFeature() != 0 && f->isInArray()) || instance)
        return chosen >= found ? Fw::Status(5000) : kOk;
    if (found == 1) {
        bound->setCandidates(1, 0);
        return kOk;
    }
    // The candidates of a newer feature were settled when it was defined.
    if (!f->IsAPreKLV40Feature()) {
        printMessage(78, 91, "\nThe termination face is met in another number of places than when it was chosen.");
        return Fw::Status(5000);
    }
    // With EXPERT set the resolver is not started; the user is told which feature needs a new
    // choice and the computation fails.
    if (expertVar() != 0) {
        tsutPrintf("%s %s", messageOrDefault("\nChoose the termination again for", 78, 87), f->name());
        return Fw::Status(5000);
    }
    int picked = -1;
    const Fw::Status st = runIntersectionResolver(&trimBody, picked);
    if (st != kOk)
        return st;
    bound->setCandidates(found, picked);
    return kOk;
}

} // namespace FwVolume
