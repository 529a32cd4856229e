// The trim body's cell selection for face terminations and its intersection
// loops and candidates.
#include "feature/volume/FwSelectiveBoolean.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/TsFwIntersectionGraphs.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/src/FwCells.h"

#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "app/msgfile/MessageFile.h"

#include <gkr/cells.h>
#include <tsrn/TsUtil.h>

#include <algorithm>

using namespace FwVolume;

namespace {

constexpr Fw::Status kOk = Fw::Status(0);

// Null is never contained, so callers may pass a missing cell.
bool contains(const ENTITY_LIST& list, const ENTITY* e) { return e != nullptr && list.lookup(e) >= 0; }

// The order in the path of the entity a tag sits on: the cell itself, or the
// lowest order of a face's cells on the path.
int orderOfCarrier(const generic_graph& path, const ATTRIB_TRIM_BREP_TERM* tag)
{
    ENTITY* e = tag->entity();
    if (path.vertex_exists(e))
        return path.get_order(e);
    auto* face = dynamic_cast<FACE*>(e);
    if (face == nullptr)
        return -1;
    ENTITY *a = nullptr, *b = nullptr;
    faceCells(face, a, b);
    // -1 means no cell found yet. With cells of order 4 and 3 on the path the result is 3; with
    // neither on it, -1, which callers treat as failure.
    int order = -1;
    for (ENTITY* c : {a, b})
        if (c != nullptr && path.vertex_exists(c) && (order < 0 || path.get_order(c) < order))
            order = path.get_order(c);
    return order;
}

void addVertices(const generic_graph& g, ENTITY_LIST& cells)
{
    for (ENTITY* v : g.get_vertices())
        cells.add(v);
}

} // namespace

Fw::Status TsFwTrimBrep::getToolBodyCells(ENTITY_LIST& cells) const
{
    generic_graph* toolGraph = nullptr;
    const Fw::Status st = mData.getToolGraph(toolGraph);
    if (st != kOk || toolGraph == nullptr)
        return Fw::Status(5000);
    // Cells are added to what the list already holds, and sheet cells of the tool are passed over.
    for (ENTITY* c : toolGraph->get_vertices())
        if (is_cell3d(c))
            cells.add(c);
    return kOk;
}

// Picks which of the two cells beside a termination face still belongs to the kept stretch. For
// type 5 with the start between 2 and 3 and the end between 6 and 7, the start takes 3 and the end
// 6. Reversed, the start lies between 6 and 7 and takes 6, the end takes 3, and the stretch is the
// same. Types 3 and 8 keep from the path's beginning, so the lower order is the last cell kept.
// Other types leave limit alone, so callers preset it to -1.
void TsFwTrimBrep::selectLimitCellForTrimType(int first, int second, int isStart, bool reversed, int& limit) const
{
    if (first == second) {
        limit = first;
        return;
    }
    const int low = std::min(first, second), high = std::max(first, second);
    const int type = getTrimType();
    if (type == 3 || type == 8)
        limit = low;
    else if (type == 5 && isStart == 1)
        limit = reversed ? low : high;
    else if (type == 5 && isStart == 0)
        limit = reversed ? high : low;
}

// Adds the tool cells that hang off the kept stretch of a path. For each kept cell the tool graph
// is asked for the branch leaving the path at that cell's order, and the solid cells of that
// branch are collected. Without a tool graph, kept stretch or path the list stays as it was.
void TsFwTrimBrep::findCellsOnBranches(generic_graph* kept, generic_graph* path, bool extendedFace, ENTITY_LIST& cells)
{
    generic_graph* toolGraph = nullptr;
    std::vector<generic_graph*> paths;
    if (kept == nullptr || path == nullptr || mData.getToolGraph(toolGraph) != kOk || toolGraph == nullptr)
        return;
    mData.getShortestPathsGraph(paths);
    // Beyond an extended face the branches end where the termination bounds them.
    std::vector<FACE*> beyond;
    // Collects the faces of those path cells that lie outside the kept stretch, for the test on
    // each branch cell below.
    if (extendedFace)
        for (ENTITY* c : path->get_vertices())
            if (!kept->vertex_exists(c))
                for (FACE* f : cellFaces(c))
                    beyond.push_back(f);
    for (ENTITY* v : kept->get_vertices()) {
        generic_graph* branch = toolGraph->branch(*path, path->get_order(v));
        if (branch == nullptr)
            continue;
        for (ENTITY* b : branch->get_vertices()) {
            if (!is_cell3d(b) || contains(cells, b))
                continue;
            // A cell on any shortest path is left to the selection of that path. Taking it here
            // could bring back a cell that was cut off beyond the limit.
            if (std::any_of(paths.begin(), paths.end(), [&](generic_graph* p) { return p->vertex_exists(b); }))
                continue;
            if (extendedFace) {
                bool bounded = false, touchesBeyond = false;
                for (FACE* f : cellFaces(b)) {
                    // A face counts as bounding when it carries an extended-face mark or a tag of
                    // kind 1 or 2. A branch cell is dropped only if it has such a face and also
                    // another, unmarked face shared with a path cell beyond the limit; either
                    // alone is not enough.
                    bool marked = extendedFaceMark(f) != 0;
                    for (ATTRIB_TRIM_BREP_TERM* t : termTags(f))
                        marked = marked || t->kind() == 1 || t->kind() == 2;
                    if (marked)
                        bounded = true;
                    else if (std::find(beyond.begin(), beyond.end(), f) != beyond.end())
                        touchesBeyond = true;
                }
                if (bounded && touchesBeyond)
                    continue;
            }
            cells.add(b);
        }
        // The branch graph is a temporary made for this cell and is released here; the cells
        // collected from it stay valid in the list.
        branch->remove();
    }
}

namespace {

// The orders of a face's cells in the path: (sense-1 side, sense-0 side), a
// missing side taking the other's order.
bool faceOrders(FACE* face, const generic_graph& path, int& first, int& second)
{
    ENTITY *outOf = nullptr, *into = nullptr;
    faceCells(face, outOf, into);
    first = into != nullptr ? path.get_order(into) : -1;
    second = outOf != nullptr ? path.get_order(outOf) : -1;
    // A face with a single cell, of order 4, gives (4, 4), so callers can always compare pairs.
    // False is returned only when neither side has an order.
    if (first < 0)
        first = second;
    if (second < 0)
        second = first;
    return first >= 0;
}

} // namespace

Fw::Status TsFwTrimBrep::markAttribForFacePlaneOrExtFace(ATTRIB_TRIM_BREP_TERM* term, generic_graph* path,
                                                         const std::vector<ATTRIB_TRIM_BREP_TERM*>& terms,
                                                         bool extendedFace)
{
    // Works in two stages. For an extended face it first looks for exactly one matching marked
    // face and takes its orders. Otherwise, or when that is not conclusive, it goes through all
    // tags on the path and merges their cell orders. The result is written into term, keeping its
    // kind, value and marker.
    if (term == nullptr || path == nullptr)
        return Fw::Status(5000);
    const int side = term->kind() == 1 ? 1 : 0;
    std::vector<FACE*> pathFaces;
    for (ENTITY* c : path->get_vertices())
        for (FACE* f : cellFaces(c))
            pathFaces.push_back(f);
    // Passes only tags whose entity is a face of some cell on the path. The static casts to FACE
    // further down rely on this test having been made first.
    auto onPath = [&](const ATTRIB_TRIM_BREP_TERM* t) {
        return std::find(pathFaces.begin(), pathFaces.end(), dynamic_cast<FACE*>(t->entity())) != pathFaces.end();
    };
    if (extendedFace) {
        // The tag counts where the cells beside it are also divided by a face
        // carrying the matching extended-face mark (the face itself in the tool).
        const int want = side == 1 ? 1 : 2;
        int counted = 0, pairA = -1, pairB = -1;
        std::vector<FACE*> seen;
        for (const ATTRIB_TRIM_BREP_TERM* t : terms) {
            if (!onPath(t))
                continue;
            ENTITY *outOf = nullptr, *into = nullptr;
            faceCells(static_cast<FACE*>(t->entity()), outOf, into);
            const std::vector<FACE*> between = facesBetweenCells(outOf, into);
            if (between.empty())
                return Fw::Status(5000);
            // Each tag counts at most once, because the loop stops at its first match. The faces
            // looked at are remembered so that the wider search below does not examine them again.
            for (FACE* g : between) {
                seen.push_back(g);
                if (extendedFaceMark(g) == want && faceOrders(g, *path, pairA, pairB)) {
                    ++counted;
                    break;
                }
            }
        }
        // With no match between the cells, the search widens to the other two-sided faces of the
        // cells on both sides. The inner break ends one cell's search only, so a tag can count
        // twice here, once for each side.
        if (counted == 0)
            for (const ATTRIB_TRIM_BREP_TERM* t : terms) {
                if (!onPath(t))
                    continue;
                ENTITY* sides[2] = {nullptr, nullptr};
                faceCells(static_cast<FACE*>(t->entity()), sides[0], sides[1]);
                for (ENTITY* cell : sides) {
                    if (cell == nullptr)
                        continue;
                    for (FACE* g : cellFaces(cell))
                        if (isTwoSided(g) && std::find(seen.begin(), seen.end(), g) == seen.end() &&
                            extendedFaceMark(g) == want && faceOrders(g, *path, pairA, pairB)) {
                            ++counted;
                            break;
                        }
                }
            }
        // Only a single match is taken as the answer. None or several fall through to the merging
        // pass below.
        if (counted == 1) {
            term->fill(term->kind(), term->value(), pairA, pairB, term->marker());
            return kOk;
        }
    }
    int first = -1, second = -1;
    for (const ATTRIB_TRIM_BREP_TERM* t : terms) {
        if (!onPath(t))
            continue;
        auto* face = static_cast<FACE*>(t->entity());
        ENTITY *outOf = nullptr, *into = nullptr;
        faceCells(face, outOf, into);
        // A tag with a neighbouring cell off this path is passed over, as its orders would
        // describe only one side.
        if ((outOf != nullptr && !path->vertex_exists(outOf)) || (into != nullptr && !path->vertex_exists(into)))
            continue;
        int a = -1, b = -1;
        if (!faceOrders(face, *path, a, b))
            continue;
        if (first < 0) {
            first = a;
            second = b;
            continue;
        }
        // The same two cells may be reported in either direction: (3, 4) and (4, 3) agree. A pair
        // such as (5, 6) after (3, 4) is a second meeting place.
        const bool inPair = (a == first || a == second) && (b == first || b == second);
        if (inPair)
            continue;
        if (!extendedFace) {
            tsutPrintf("%s", messageOrDefault("\nThe termination meets the tool in more than one place.", 78, 91));
            return Fw::Status(5000);
        }
        // Kind 1 keeps the lowest orders and the other kinds the highest: from (3, 4) and (5, 6),
        // kind 1 gives (3, 4) and the others (5, 6).
        first = side == 1 ? std::min(first, a) : std::max(first, a);
        second = side == 1 ? std::min(second, b) : std::max(second, b);
    }
    // If no tag qualified, both orders are written as -1. The type 5 caller then falls back on
    // orderOfCarrier, while types 3 and 8 end with 5000.
    term->fill(term->kind(), term->value(), first, second, term->marker());
    return kOk;
}

Fw::Status TsFwTrimBrep::trimToolGraphForFacePlaneType(const ATTRIB_TRIM_BREP_TERM* term, generic_graph*& graph)
{
    if (term == nullptr || term->value() != 2 || graph == nullptr)
        return Fw::Status(5000);
    generic_graph* toolGraph = nullptr;
    if (mData.getToolGraph(toolGraph) != kOk || toolGraph == nullptr)
        return Fw::Status(5000);
    position root;
    vector normal;
    term->getPointAndDirection(root, normal);
    // A normal shorter than the modeller's tolerance has no usable direction and cannot be
    // normalised.
    if (normal.len() < resnor)
        return Fw::Status(5000);
    generic_graph* behind = nullptr;
    const outcome r = api_subset_graph_with_plane(graph, root, normalise(-normal), behind);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return Fw::Status(5001);
    }
    if (behind == nullptr)
        return Fw::Status(5000);
    // The cut graph must carry the tool graph's numbering, as the caller goes on using orders with
    // it.
    behind->order_with(*toolGraph);
    ENTITY_LIST sheets;
    for (ENTITY* c : behind->get_vertices())
        if (is_cell2d(c))
            sheets.add(c);
    // The sheet cells are gathered into a graph of their own, because cells are taken out by
    // subtracting one graph from another. Both inputs are temporaries and are released once the
    // difference exists.
    if (sheets.iteration_count() > 0) {
        generic_graph* sheetGraph = nullptr;
        if (!api_create_graph_from_cells(sheets, sheetGraph).ok() || sheetGraph == nullptr) {
            behind->remove();
            return Fw::Status(5000);
        }
        generic_graph* solids = behind->subtract(*sheetGraph);
        sheetGraph->remove();
        behind->remove();
        behind = solids;
    }
    // The caller's graph is released only here, after every failing exit. On an error the caller
    // therefore still holds the original and must release it itself.
    graph->remove();
    graph = behind;
    return kOk;
}

Fw::Status TsFwTrimBrep::processTBCellsToKeepForTrimType(ENTITY_LIST& cells)
{
    // All four pieces of compute data must be available before any cell is chosen. The part-tool
    // graph is only checked for here; the selection reads the tool graph and the shortest paths.
    generic_graph* partTool = nullptr;
    generic_graph* toolGraph = nullptr;
    ENTITY_LIST toolCells;
    std::vector<generic_graph*> paths;
    Fw::Status st = mData.getPartToolGraph(partTool);
    if (st == kOk)
        st = mData.getToolGraph(toolGraph);
    if (st == kOk)
        st = getToolBodyCells(toolCells);
    if (st == kOk)
        st = mData.getShortestPathsGraph(paths);
    if (st != kOk)
        return st;
    const int type = getTrimType();
    if (type == 3 || type == 8) {
        TsFwBoundInfo* bound = nullptr;
        getBoundsInfo(bound, 0);
        // Only face terminations are handled for these types. With any other bound the list is
        // returned unchanged and the status is 0.
        if (bound == nullptr || bound->isAface() == 0)
            return kOk;
        const auto* faceBound = dynamic_cast<const TsFwToFaceAsBdInfo*>(bound);
        const bool extended = faceBound != nullptr && faceBound->isTermToExtendedFace() != 0;
        std::vector<ATTRIB_TRIM_BREP_TERM*> all;
        for (generic_graph* path : paths) {
            std::vector<ATTRIB_TRIM_BREP_TERM*> tags;
            st = findTerminationTags(path, 0, tags);
            // A path without termination tags is an error unless it starts outside the part, in
            // which case it contributes nothing.
            if (st != kOk) {
                if (pathStartsOutsidePart(path))
                    continue;
                return st;
            }
            ATTRIB_TRIM_BREP_TERM* first = tags.front();
            int limit = -1;
            // Orders already on the tag are used directly. Otherwise an extended face has them
            // worked out first, and a plain face falls back on the cell its tag sits on.
            if (first->forwardCell() >= 0 && first->reversedCell() >= 0) {
                selectLimitCellForTrimType(first->forwardCell(), first->reversedCell(), 0, false, limit);
            } else if (extended) {
                if (Fw::Status m = markAttribForFacePlaneOrExtFace(first, path, tags, true); m != kOk)
                    return m;
                limit = std::min(first->forwardCell(), first->reversedCell());
            } else {
                limit = orderOfCarrier(*path, first);
            }
            if (limit < 0)
                return Fw::Status(5000);
            // With path orders starting at 0 and a tag between cells 3 and 4, the limit is 3 and
            // the stretch runs from 0 to 3. It takes the tool graph's numbering before the
            // branches are searched.
            generic_graph* sub = path->subset(path->min_order(), limit);
            sub->order_with(*toolGraph);
            findCellsOnBranches(sub, path, type == 8, cells);
            addVertices(*sub, cells);
            sub->remove();
            all.insert(all.end(), tags.begin(), tags.end());
        }
        // A termination face in the profile's plane leaves no volume.
        if (allTagsOnStartFaces(all))
            return Fw::Status(5026);
    } else if (type == 5) {
        TsFwBoundInfo* from = nullptr;
        TsFwBoundInfo* to = nullptr;
        getBoundsInfo(from, 1);
        getBoundsInfo(to, 0);
        if (from == nullptr || to == nullptr)
            return Fw::Status(5000);
        const bool fromFace = from->isAface() != 0, toFace = to->isAface() != 0;
        auto extendedBound = [](const TsFwBoundInfo* b) {
            const auto* f = dynamic_cast<const TsFwToFaceAsBdInfo*>(b);
            return f != nullptr && f->isTermToExtendedFace() != 0;
        };
        const bool fromExtended = extendedBound(from), toExtended = extendedBound(to);
        const bool faceExtended = fromExtended || toExtended;
        // One plane and one face: the plane's disc sits in the tool, its mark
        // carrying the plane; the cells behind it are kept.
        const bool mixed = fromFace != toFace;
        const ATTRIB_TRIM_BREP_TERM* planeTag = nullptr;
        for (generic_graph* path : paths) {
            std::vector<ATTRIB_TRIM_BREP_TERM*> startTags, endTags;
            // Only face bounds are searched for here, kind 1 tags for the from side and kind 0 for
            // the to side. A plane's list stays empty until the mixed case below fills it.
            if ((fromFace && findTerminationTags(path, 1, startTags) != kOk) ||
                (toFace && findTerminationTags(path, 0, endTags) != kOk)) {
                if (pathStartsOutsidePart(path))
                    continue;
                return Fw::Status(5000);
            }
            if (mixed) {
                std::vector<ATTRIB_TRIM_BREP_TERM*>& planeTags = fromFace ? endTags : startTags;
                if (findTerminationTags(path, fromFace ? 0 : 1, planeTags) != kOk) {
                    if (pathStartsOutsidePart(path))
                        continue;
                    return Fw::Status(5000);
                }
                ATTRIB_TRIM_BREP_TERM* p = planeTags.front();
                // The plane's tag gets its cell orders before the limits are chosen. It is
                // remembered after the loop too, for the final cut against the plane.
                if (Fw::Status m = markAttribForFacePlaneOrExtFace(p, path, planeTags, faceExtended); m != kOk)
                    return m;
                planeTag = p;
            }
            // An extended face's sheet marks carry no cell orders of their own.
            if (fromFace && fromExtended)
                if (Fw::Status m = markAttribForFacePlaneOrExtFace(startTags.front(), path, startTags, true); m != kOk)
                    return m;
            if (toFace && toExtended)
                if (Fw::Status m = markAttribForFacePlaneOrExtFace(endTags.front(), path, endTags, true); m != kOk)
                    return m;
            const ATTRIB_TRIM_BREP_TERM* s = startTags.front();
            const ATTRIB_TRIM_BREP_TERM* e = endTags.front();
            const bool reversed = s->forwardCell() + s->reversedCell() / 2.0 > e->forwardCell() + e->reversedCell() / 2.0;
            int startLimit = -1, endLimit = -1;
            if (s->forwardCell() >= 0 && s->reversedCell() >= 0)
                selectLimitCellForTrimType(s->forwardCell(), s->reversedCell(), 1, reversed, startLimit);
            else
                startLimit = orderOfCarrier(*path, s);
            if (e->forwardCell() >= 0 && e->reversedCell() >= 0)
                selectLimitCellForTrimType(e->forwardCell(), e->reversedCell(), 0, reversed, endLimit);
            else
                endLimit = orderOfCarrier(*path, e);
            if (startLimit < 0 || endLimit < 0)
                return Fw::Status(5000);
            // In the reversed case the start limit is the larger one, so the two are sorted before
            // the stretch is cut out.
            generic_graph* sub = path->subset(std::min(startLimit, endLimit), std::max(startLimit, endLimit));
            sub->order_with(*toolGraph);
            // The stretch is cut at the plane before the branches are searched, so branches are
            // followed only from cells behind it. A failed cut leaves sub as the original graph,
            // which is released here.
            if (mixed && !faceExtended)
                if (Fw::Status t = trimToolGraphForFacePlaneType(planeTag, sub); t != kOk) {
                    sub->remove();
                    return t;
                }
            findCellsOnBranches(sub, path, doesBoundsInfoHaveExtFaceTrim(), cells);
            addVertices(*sub, cells);
            sub->remove();
        }
        // The cut inside the loop covered only the path cells. Branch cells were added afterwards
        // and may lie in front of the plane, so the whole collected list is filtered once more
        // against the whole tool graph.
        if (mixed && !faceExtended && planeTag != nullptr) {
            // Only cells behind the plane stay.
            position root;
            vector normal;
            planeTag->getPointAndDirection(root, normal);
            if (planeTag->value() != 2 || normal.len() < resnor)
                return Fw::Status(5000);
            generic_graph* behind = nullptr;
            const outcome r = api_subset_graph_with_plane(toolGraph, root, normalise(-normal), behind);
            if (!r.ok() || behind == nullptr) {
                // The call can succeed and still give no graph. That case is registered as an
                // empty result so that the error manager has something to report.
                TsFwErrorMgr::registerAcisError(r.ok() ? outcome(GKR_EMPTY_RESULT) : r);
                return Fw::Status(5001);
            }
            ENTITY_LIST kept;
            for (int i = 0; i < cells.count(); ++i)
                if (cells[i] != nullptr && behind->vertex_exists(cells[i]))
                    kept.add(cells[i]);
            behind->remove();
            cells = kept;
        }
    }
    // An empty selection is an error here only when an extended face is involved; for other bounds
    // it is passed on with status 0.
    if (cells.iteration_count() == 0 && doesBoundsInfoHaveExtFaceTrim())
        return Fw::Status(5026);
    return kOk;
}

Fw::Status TsFwTrimBrep::processCellsToKeepForOperationType(ENTITY_LIST& cells, const ENTITY_LIST& toolCells,
                                                            bool withVertices)
{
    int op = getOperationType();
    // While the feature is computed as a tool body, its own operation is ignored and the cells are
    // joined.
    if (mData.context() != nullptr && TsFwComputeAsToolBodyContext::cast(mData.context()) != nullptr)
        op = TsFwVolumeFeat::kJoin;
    if (op == TsFwVolumeFeat::kJoin && cells.iteration_count() > 0) {
        int tool3d = 0;
        for (int i = 0; i < toolCells.count(); ++i)
            tool3d += is_cell3d(toolCells[i]) ? 1 : 0;
        // Both counts concern solid cells of the tool, so equality means that the termination cut
        // nothing away. If a tool of one cell touches both caps, that cell is removed, the list
        // becomes empty and the result is 5026.
        if (cells.iteration_count() == tool3d) {
            // Every tool cell kept: the ones touching both caps go.
            generic_graph* toolGraph = nullptr;
            ENTITY_LIST starts, ends;
            if (mData.getToolGraph(toolGraph) != kOk ||
                collectStartOrEndCells(toolGraph, starts, withVertices, 1) != kOk ||
                collectStartOrEndCells(toolGraph, ends, withVertices, 0) != kOk)
                return Fw::Status(5026);
            for (int i = 0; i < starts.count(); ++i)
                if (starts[i] != nullptr && contains(ends, starts[i]))
                    cells.remove(starts[i]);
            if (cells.iteration_count() == 0)
                return Fw::Status(5026);
        }
    }
    // Operation 4 is handled like a cut. An operation not listed leaves the cells as they are and
    // returns 0.
    switch (op) {
    case TsFwVolumeFeat::kJoin:
        return unite(cells);
    case TsFwVolumeFeat::kIntersect:
        return intersect(cells);
    case TsFwVolumeFeat::kCut:
    case 4:
        return subtract(cells);
    default:
        return kOk;
    }
}

Fw::Status TsFwTrimBrep::unite(ENTITY_LIST& cells)
{
    generic_graph* partTool = nullptr;
    if (mData.getPartToolGraph(partTool) != kOk || partTool == nullptr)
        return Fw::Status(5000);
    // The kept tool cells stay in the list and the cells of kind 1 join them.
    for (ENTITY* c : partTool->get_vertices())
        if (partTool->has_kind(c, 1))
            cells.add(c);
    return kOk;
}

namespace {

// Tells whether an empty overlap is tolerated for this feature. A trim body made from traits has a
// null feature and gets false, so the strict rule applies to it. A feature already open for
// reading is asked directly instead of being opened again.
bool preFiveAlpha(const DbRef__TsFwFeature& feature)
{
    if (feature.isNull())
        return false;
    const auto* open = TsFwVolFeatWithTrim::cast(tsmePeekObject(feature.id()));
    if (open != nullptr && open->isReadEnabled())
        return open->IsAPreKLV50AlphaFeature();
    DbRef<TsFwVolFeatWithTrim> f(feature.id(), TsDb::kForRead);
    return f.isOpen() && f->IsAPreKLV50AlphaFeature();
}

} // namespace

Fw::Status TsFwTrimBrep::intersect(ENTITY_LIST& cells)
{
    generic_graph* partTool = nullptr;
    if (mData.getPartToolGraph(partTool) != kOk || partTool == nullptr)
        return Fw::Status(5000);
    ENTITY_LIST common;
    for (int i = 0; i < cells.count(); ++i)
        if (cells[i] != nullptr && partTool->kind_of(cells[i]) == 3u)
            common.add(cells[i]);
    // Without common cells the operation fails with 5026, except for the older features, which get
    // an empty list and status 0.
    if (common.iteration_count() == 0 && !preFiveAlpha(mFeature))
        return Fw::Status(5026);
    cells = common;
    return kOk;
}

Fw::Status TsFwTrimBrep::subtract(ENTITY_LIST& cells)
{
    generic_graph* partTool = nullptr;
    if (mData.getPartToolGraph(partTool) != kOk || partTool == nullptr)
        return Fw::Status(5000);
    bool common = false;
    for (int i = 0; i < cells.count(); ++i)
        common = common || (cells[i] != nullptr && partTool->kind_of(cells[i]) == 3u);
    // The overlap is tested before the list is rebuilt, so on 5026 the caller's cells are
    // unchanged.
    if (!common && !preFiveAlpha(mFeature))
        return Fw::Status(5026);
    // The result replaces the tool cells with what remains: if A, B and C have kind 1 and B was
    // selected, the list becomes A and C.
    ENTITY_LIST rest;
    for (ENTITY* c : partTool->get_vertices())
        if (partTool->has_kind(c, 1) && !contains(cells, c))
            rest.add(c);
    cells = rest;
    return kOk;
}

// ---- intersection loops and candidates

int TsFwTrimBrep::sideFlag() const
{
    // For type 5 the bound count tells which side is being set, as the from-bound is stored first:
    // one bound means from (1), two mean to (0). Types other than 3 and 5 give -1.
    const int type = getTrimType();
    if (type == 3)
        return 0;
    if (type == 5)
        return mBounds.size() == 1 ? 1 : 0;
    return -1;
}

// The bound must already be the last one in mBounds, because the loop calculation and setLoop read
// it from there and not from the argument. Planes and extended faces need no loops and return at
// once.
Fw::Status TsFwTrimBrep::processBoundsInfo(TsFwBoundInfo* boundInfo, int)
{
    if (boundInfo == nullptr || boundInfo->isEmpty() != 0)
        return Fw::Status(5000);
    auto* face = dynamic_cast<TsFwToFaceAsBdInfo*>(boundInfo);
    if (face == nullptr || face->isTermToExtendedFace() != 0)
        return kOk;
    ENTITY_LIST loops;
    const Fw::Status st = calculateInterSectionLoops(loops);
    if (st != kOk)
        return st;
    const int n = getTotalNumberOfIntersections();
    if (n == 0)
        return Fw::Status(5026);
    // A single intersection is chosen at once. With several, the caller has to pick one through
    // setLoop.
    return n == 1 ? setLoop(0) : kOk;
}

Fw::Status TsFwTrimBrep::calculateInterSectionLoops(ENTITY_LIST& loops)
{
    if (mBounds.empty() || mBounds.back() == nullptr || mBounds.back()->isAface() == 0)
        return Fw::Status(5000);
    FACE* face = nullptr;
    Fw::Status st = mBounds.back()->getAsFace(face);
    if (st != kOk)
        return st;
    generic_graph* toolGraph = nullptr;
    st = mData.getToolGraph(toolGraph);
    if (st != kOk)
        return st;
    ENTITY_LIST hit;
    std::vector<ENTITY_LIST> candidates;
    // The trim body itself is passed along with the lists. hit and candidates are local and are
    // dropped on return, so later counts rely on what the members hold.
    return findIntersectionLoops(*this, face, sideFlag(), toolGraph, hit, loops, candidates);
}

Fw::Status TsFwTrimBrep::setLoop(int candidate)
{
    // The count is read before the reset, which brings it to 0. With 3 candidates, 2 is accepted
    // and 3 gives 5032. After a choice the intersections must be calculated again before another
    // can be made.
    const int n = getTotalNumberOfIntersections();
    if (candidate < 0 || candidate >= n)
        return Fw::Status(5032);
    resetIntersectionGraphs();
    auto* bound = mBounds.empty() ? nullptr : dynamic_cast<TsFwToFaceAsBdInfo*>(mBounds.back());
    if (bound == nullptr)
        return Fw::Status(5032);
    // The total is stored beside the choice, so the bound still knows how many places there were
    // once the set is gone.
    bound->setCandidates(n, candidate);
    ENTITY_LIST cells;
    const Fw::Status st = getToolBodyCells(cells);
    if (st != kOk)
        return st;
    return keepChosenCandidateTags(bound, sideFlag(), cells);
}

int TsFwTrimBrep::getTotalNumberOfIntersections() const
{
    if (mpGraphs != nullptr)
        return mpGraphs->numberOfCandidates();
    // Without a candidate set any number of loops counts as one intersection, which setLoop
    // accepts as candidate 0.
    return mLoops.iteration_count() > 0 ? 1 : 0;
}

bool TsFwTrimBrep::doesIntersectionExist() const { return mpGraphs != nullptr || mLoops.iteration_count() > 0; }

int TsFwTrimBrep::isNeedToResolveLoopAmbiguities() const
{
    // Type 8 never asks for a choice. Otherwise the last bound must be a face and the set must
    // hold more than one candidate.
    if (getTrimType() == 8)
        return 0;
    const bool face = !mBounds.empty() && mBounds.back() != nullptr && mBounds.back()->isAface() != 0;
    return face && mpGraphs != nullptr && mpGraphs->numberOfCandidates() > 1 ? 1 : 0;
}

void TsFwTrimBrep::setIntersectionLoops(const ENTITY_LIST& loops)
{
    // Replaces the loops held. Do not pass the list returned by intersectionLoops, since it is
    // emptied before being read.
    mLoops.clear();
    mLoops.add(loops);
}

Fw::Status TsFwTrimBrep::getIntersectionLoops(ENTITY_LIST& loops) const
{
    // Adds to the caller's list without clearing it first.
    loops.add(mLoops);
    return kOk;
}

Fw::Status TsFwTrimBrep::getIntersectionGraphs(TsFwIntersectionGraphs*& set) const
{
    // The set stays owned by the trim body; the caller gets a pointer that ends with the next
    // reset or replacement.
    set = mpGraphs;
    return set == nullptr ? Fw::Status(5000) : kOk;
}

void TsFwTrimBrep::clearIntersections()
{
    mLoops.clear();
    // Whoever is to own the set must fetch its pointer before this call, as the trim body keeps no
    // trace of it. Use resetIntersectionGraphs when the set should be deleted.
    mpGraphs = nullptr;
}

void TsFwTrimBrep::resetIntersectionGraphs()
{
    delete mpGraphs;
    mpGraphs = nullptr;
    mLoops.clear();
}
