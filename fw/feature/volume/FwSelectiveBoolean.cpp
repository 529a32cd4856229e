/*
 * Divides a part body by a tool body into cells, chooses the cells a trimmed volume feature keeps,
 * and reduces the part to them. selectiveBooleanToNext and selectiveBoolean both run stage 1,
 * choose cells through the cell graph, let the trim body adjust the choice for its operation, and
 * end in finishSelectiveBoolean. The steps share the trim body's compute data: stage 1 stores the
 * part-tool graph and the tool graph there, and the path search adds the shortest paths. Start and
 * end marks must be on the tool's topology before stage 1, since cells are recognised afterwards
 * by the marks they carry.
 */
#include "feature/volume/FwSelectiveBoolean.h"

#include "feature/volume/FwToolBodyAttribs.h"
#include "depid/ATTRIB_FW_NAMED_INT.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwIntersectionGraphs.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/src/FwCells.h"

#include "depmgr/TsFwErrorMgr.h"

#include <algorithm>

namespace FwVolume {

namespace {

constexpr Fw::Status kOk = Fw::Status(0);

Fw::Status kernelFailure(const outcome& r)
{
    TsFwErrorMgr::registerAcisError(r);
    return Fw::eAcisError;
}

// A null entity counts as not contained, so a missing neighbour or tag source can be passed
// without a check.
bool contains(const ENTITY_LIST& list, const ENTITY* e) { return e != nullptr && list.lookup(e) >= 0; }

bool sourceIn(const ATTRIB_TRIM_BREP* tag, const ENTITY_LIST& list) { return contains(list, tag->source()); }

// The generic named mark the shortest-path step of a to-next termination puts
// on each path's start cell.
constexpr const char* kStartCellInPath = "STARTCELLINPATH";

void markStartCell(ENTITY* cell)
{
    // One start cell can begin several paths, one for each end cell it reaches, but it carries the
    // mark only once.
    if (ATTRIB_FW_NAMED_INT::find(cell, kStartCellInPath) != nullptr)
        return;
    api_bb_begin();
    new ATTRIB_FW_NAMED_INT(cell, kStartCellInPath, 0);
    outcome ok;
    api_bb_end(ok);
}

// The start cell of a path: its cell carrying the start mark (of lowest order
// when the path passes another path's start cell).
ENTITY* startCellOf(const generic_graph& path)
{
    for (ENTITY* c : byOrder(path))
        if (ATTRIB_FW_NAMED_INT::find(c, kStartCellInPath) != nullptr)
            return c;
    return nullptr;
}


} // namespace

// On success the tool has been merged into partBody and toolBody is null. Callers use that null to
// tell whether the tool was consumed, also when a later check here fails. The two cell lists are
// only cleared; classifyStartAndEndCells or collectStartOrEndCells fills them.
Fw::Status runSelectiveBooleanStage1(TsFwTrimBrep& trimBody, BODY* partBody, BODY*& toolBody,
                                     const ENTITY_LIST& startEntities, const unit_vector&,
                                     const ENTITY_LIST& endEntities, int closed, ENTITY_LIST& startCells,
                                     ENTITY_LIST& endCells)
{
    startCells.clear();
    endCells.clear();
    (void)endEntities;
    TsFwVolTrimComputeData* data = nullptr;
    Fw::Status st = trimBody.getComputeData(data);
    if (st != kOk)
        return st;
    if (partBody == nullptr || toolBody == nullptr)
        return Fw::Status(5000);
    if (closed != 0) {
        // A closed tool body has no start face of its own: it is divided at the
        // profile by a sheet of the start face.
        FACE* start = firstFaceOfList(startEntities);
        if (start == nullptr)
            return Fw::Status(5000);
        BODY* sheet = nullptr;
        FACE* faces[] = {start};
        outcome r = api_sheet_from_ff(1, faces, sheet);
        if (r.ok())
            r = api_body_to_2d(sheet);
        // The non-regularised union keeps the sheet as an inner face, so stage 1 later finds a
        // cell on either side of it.
        if (r.ok())
            r = api_boolean(sheet, toolBody, NONREG_UNION);
        if (!r.ok()) {
            if (sheet != nullptr && !sheet->is_deleted())
                api_del_entity(sheet);
            return kernelFailure(r);
        }
    }
    // These marks stay on the part through the cell selection; finishSelectiveBoolean removes them
    // after stage 2.
    attachToolFaceAttribs(partBody);
    generic_graph* graph = nullptr;
    const outcome r = api_selective_boolean_stage1(partBody, toolBody, graph);
    if (!r.ok())
        return kernelFailure(r);
    // The tool now lives in the cellular part body.
    toolBody = nullptr;
    // After stage 1 the graph belongs to this method until the compute data takes it, so the
    // failures below release it through this helper.
    auto fail = [&](int status) {
        graph->remove();
        return Fw::Status(status);
    };
    // Without an edge no two cells adjoin, and so there is nothing to choose between: 5026.
    if (graph->number_of_edges() == 0)
        return fail(5026);
    if (graph->number_of_vertices() == 0)
        return fail(5000);
    // Unless the bounds include an extended-face trim, at least one cell must be common to part
    // and tool (kind value 3). A tool that misses the part ends here with 5026.
    if (!trimBody.doesBoundsInfoHaveExtFaceTrim()) {
        bool common = false;
        for (ENTITY* c : graph->get_vertices())
            common = common || graph->kind_of(c) == 3u;
        if (!common)
            return fail(5026);
    }
    generic_graph* toolCells = graph->kind(0, true);
    if (toolCells->number_of_vertices() == 0) {
        toolCells->remove();
        return fail(5000);
    }
    // Sheet cells are taken out of the tool graph, so the later path search steps from solid cell
    // to solid cell. The part-tool graph keeps them.
    ENTITY_LIST sheets;
    for (ENTITY* c : toolCells->get_vertices())
        if (is_cell2d(c))
            sheets.add(c);
    generic_graph* sheetGraph = nullptr;
    if (!api_create_graph_from_cells(sheets, sheetGraph).ok()) {
        toolCells->remove();
        return fail(5000);
    }
    generic_graph* toolGraph = toolCells->subtract(*sheetGraph);
    sheetGraph->remove();
    toolCells->remove();
    // The data must take the graphs before this method gives up its own hold on them below.
    data->setPartToolGraph(graph);
    data->setToolGraph(toolGraph);
    graph->remove();  // the record holds them now
    toolGraph->remove();
    return kOk;
}

Fw::Status classifyStartAndEndCells(generic_graph* toolGraph, const ENTITY_LIST& startEntities,
                                    const unit_vector& direction, const ENTITY_LIST& endEntities,
                                    ENTITY_LIST& startCells, ENTITY_LIST& endCells, int closed, bool missingCap)
{
    startCells.clear();
    endCells.clear();
    if (toolGraph == nullptr)
        return Fw::Status(5000);
    // A cell's role follows from the ends tags on its topology: the tag's source entity is looked
    // up in the start list first, then in the end list. A cell with tags of both kinds gets into
    // both lists.
    for (ENTITY* cell : toolGraph->get_vertices()) {
        std::vector<ENTITY*> topo;
        cellTopology(cell, missingCap, topo);
        if (topo.empty())
            return Fw::Status(5000);
        for (ENTITY* e : topo)
            for (ATTRIB_TRIM_BREP_ENDS* tag : endsTags(e)) {
                if (sourceIn(tag, startEntities)) {
                    auto* face = dynamic_cast<FACE*>(e);
                    // On an open tool a start tag is enough. On a closed one both cells beside the
                    // dividing face carry it, so the face's orientation has to decide.
                    if (closed == 0) {
                        startCells.add(cell);
                        continue;
                    }
                    if (face == nullptr || face->loop() == nullptr || face->loop()->start() == nullptr)
                        continue;
                    // The face dividing the closed tool at its profile: the cell its
                    // normal points into along the start direction is the start cell.
                    const position p = coedge_start_pos(face->loop()->start());
                    if (face->geometry() == nullptr)
                        continue;
                    position foot;
                    unit_vector n;
                    face->geometry()->equation().point_perp(p, foot, &n);
                    ENTITY *outOf = nullptr, *into = nullptr;
                    faceCells(face, outOf, into);
                    // With direction (0,0,1), a forward face and n = (0,0,1), s is 1 for the cell
                    // `outOf` and -1 for `into`. So `outOf` becomes the start cell and `into` the
                    // end cell. A reversed face swaps them, and a normal square to the direction
                    // selects neither.
                    double s = n % direction;
                    if (face->sense() == REVERSED)
                        s = -s;
                    if (cell == into)
                        s = -s;
                    if (s > 0) {
                        startCells.add(cell);
                        if (ENTITY* other = cell == outOf ? into : outOf)
                            endCells.add(other);
                    }
                } else if (sourceIn(tag, endEntities)) {
                    endCells.add(cell);
                }
            }
    }
    // Only the lack of both kinds is an error here. If one kind is missing, findShortestPaths
    // simply finds no pair to connect.
    if (startCells.iteration_count() == 0 && endCells.iteration_count() == 0)
        return Fw::Status(5121);
    return kOk;
}

// Compares cells only, not edges or their order, so two paths over the same cells contain each
// other and an empty path is contained in every other.
bool isPathContainedIn(const generic_graph& path, const generic_graph& other)
{
    for (ENTITY* v : path.get_vertices())
        if (!other.vertex_exists(v))
            return false;
    return true;
}

Fw::Status removeContainedPaths(std::vector<generic_graph*>& paths)
{
    if (paths.size() < 2)
        return kOk;
    std::vector<bool> marked(paths.size(), false);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (marked[i])
            continue;
        // For paths {1,2,3}, {1,2} and {1,2,3} the first marks both others, so of equal paths the
        // earliest survives. Skipping marked paths in the outer loop loses nothing: whatever such
        // a path contains is also contained in the path that marked it.
        for (size_t j = 0; j < paths.size(); ++j)
            if (j != i && !marked[j] && isPathContainedIn(*paths[j], *paths[i]))
                marked[j] = true;
    }
    std::vector<generic_graph*> kept;
    // Dropped graphs are released here, so a caller must not hold on to pointers from the old
    // list.
    for (size_t i = 0; i < paths.size(); ++i) {
        if (marked[i])
            paths[i]->remove();
        else
            kept.push_back(paths[i]);
    }
    paths = kept;
    return kOk;
}

// Tries each start cell with each end cell and appends a path for every connected pair, then gives
// the paths a common cell order. `paths` is not cleared first. The caller owns the graphs, also
// after a failure.
Fw::Status findShortestPaths(generic_graph* toolGraph, bool reverseRequired, int terminationType,
                             const ENTITY_LIST& startCells, const ENTITY_LIST& endCells, bool notToNext,
                             std::vector<generic_graph*>& paths)
{
    if (toolGraph == nullptr)
        return Fw::Status(5000);
    std::vector<generic_graph*> components = toolGraph->components();
    for (int i = 0; i < startCells.count(); ++i) {
        ENTITY* s = startCells[i];
        for (int j = 0; j < endCells.count(); ++j) {
            ENTITY* e = endCells[j];
            if (s == nullptr || e == nullptr)
                continue;
            // A path can exist only inside one connected component, so pairs lying in different
            // components are skipped before the search.
            const bool together = std::any_of(components.begin(), components.end(), [&](generic_graph* c) {
                return c->vertex_exists(s) && c->vertex_exists(e);
            });
            if (!together)
                continue;
            generic_graph* path = toolGraph->find_shortest_path(s, e);
            if (path == nullptr)
                continue;
            // Trim type 7 is the to-next case. selectCellsToNext looks for this mark through
            // startCellOf and fails with 5000 on a path without it.
            if (terminationType == 7)
                markStartCell(s);
            paths.push_back(path);
        }
    }
    for (generic_graph* c : components)
        c->remove();
    // The order counts from the start cells, or from the end cells when the reverse is required.
    // It is worked out once on the tool graph and copied to the paths, so the same cell has the
    // same order in each of them and byOrder walks them from the same end.
    auto* from = new generic_graph;
    const ENTITY_LIST& origin = reverseRequired ? endCells : startCells;
    for (int i = 0; i < origin.count(); ++i)
        from->add_vertex(origin[i]);
    toolGraph->order_from(*from);
    from->remove();
    for (generic_graph* path : paths)
        path->order_with(*toolGraph);
    // Outside to-next an empty list is accepted here, and a path lying within another is dropped.
    // To-next keeps them all, but needs at least one.
    if (notToNext)
        return removeContainedPaths(paths);
    return paths.empty() ? Fw::Status(5000) : kOk;
}

Fw::Status runStage1WithShortestPaths(TsFwTrimBrep& trimBody, BODY* partBody, BODY*& toolBody,
                                      const ENTITY_LIST& startEntities, const unit_vector& direction,
                                      const ENTITY_LIST& endEntities, int closed, ENTITY_LIST& startCells,
                                      ENTITY_LIST& endCells)
{
    startCells.clear();
    endCells.clear();
    // Without a cap face at one end the marks may sit on lower topology only, so the flag makes
    // cellTopology look further than it otherwise would.
    const bool missingCap = firstFaceOfList(startEntities) == nullptr || firstFaceOfList(endEntities) == nullptr;
    Fw::Status st = runSelectiveBooleanStage1(trimBody, partBody, toolBody, startEntities, direction, endEntities,
                                              closed, startCells, endCells);
    if (st != kOk)
        return st;
    TsFwVolTrimComputeData* data = nullptr;
    generic_graph* toolGraph = nullptr;
    st = trimBody.getComputeData(data);
    if (st == kOk)
        st = data->getToolGraph(toolGraph);
    if (st != kOk)
        return st;
    // Has to follow stage 1, which clears both cell lists and builds the graph read here.
    st = classifyStartAndEndCells(toolGraph, startEntities, direction, endEntities, startCells, endCells, closed,
                                  missingCap);
    if (st != kOk)
        return st;
    if (toolGraph->number_of_vertices() == 0)
        return Fw::Status(5000);
    const int type = trimBody.getTrimType();
    std::vector<generic_graph*> paths;
    st = findShortestPaths(toolGraph, data->isReverseXSectCandidateIndexRequired(), type, startCells, endCells,
                           type != 7, paths);
    // On success the compute data receives the paths; otherwise nobody else knows them and they
    // are released here.
    if (st == kOk)
        data->setShortestPathsGraph(paths);
    else
        for (generic_graph* p : paths)
            p->remove();
    return st;
}

// Last step of both entry methods: partBody must still be the divided body from stage 1, and
// `cells` must be cells of it. An empty list is refused with 5120 before the body is touched.
Fw::Status finishSelectiveBoolean(BODY* partBody, ENTITY_LIST& cells)
{
    if (cells.iteration_count() == 0)
        return Fw::Status(5120);
    // The selection marks have done their work once the cells are chosen, and are cleared so that
    // they do not stay on the resulting body.
    clearTopologyMarks(partBody);
    const outcome r = api_selective_boolean_stage2(partBody, cells);
    if (!r.ok())
        return kernelFailure(r);
    removeToolFaceAttribs(partBody);
    return kOk;
}

// Finds cells by the flag on their topology instead of by tag source, as classifyStartAndEndCells
// does. It adds to `cells` without clearing it.
Fw::Status collectStartOrEndCells(generic_graph* graph, ENTITY_LIST& cells, bool withVertices, int isStart)
{
    if (graph == nullptr)
        return Fw::Status(5032);
    // The flags match those given to markTopologyForSelectiveBoolean: 1 for start entities, 2 for
    // end entities.
    const int flag = isStart != 0 ? 1 : 2;
    for (ENTITY* cell : graph->get_vertices()) {
        std::vector<ENTITY*> topo;
        cellTopology(cell, withVertices, topo);
        for (ENTITY* e : topo)
            if (hasEndsFlag(e, flag)) {
                cells.add(cell);
                break;
            }
    }
    return kOk;
}

// Collects the marks of one termination that bear on a path. `side` is 1 for the from-bound; other
// values mean the to-bound, whose kind is 2. Cells are visited by order, so the tags come out in
// path order.
Fw::Status findTerminationTags(generic_graph* path, int side, std::vector<ATTRIB_TRIM_BREP_TERM*>& tags)
{
    tags.clear();
    if (path == nullptr)
        return Fw::Status(5000);
    const int kind = side == 1 ? 1 : 2;
    std::vector<ATTRIB_TRIM_BREP_TERM*> fallback;
    for (ENTITY* cell : byOrder(*path)) {
        if (!is_cell3d(cell))
            continue;
        // A mark on the cell itself is weaker evidence than one on a face, and is used only when
        // no face on the path has a suitable tag.
        for (ATTRIB_TRIM_BREP_TERM* t : termTags(cell))
            if (t->value() == 1 && t->kind() == kind)
                fallback.push_back(t);
        for (FACE* f : cellFaces(cell)) {
            ENTITY *outOf = nullptr, *into = nullptr;
            faceCells(f, outOf, into);
            // A side without a cell counts as on the path, so outer faces of the path's cells are
            // considered too. A face leading to a cell off the path is skipped.
            const bool onPath = (outOf == nullptr || path->vertex_exists(outOf)) &&
                                (into == nullptr || path->vertex_exists(into));
            if (!onPath)
                continue;
            for (ATTRIB_TRIM_BREP_TERM* t : termTags(f)) {
                // A tag of value 1 counts only when both cell indices are set: indices 0 and 1
                // pass, -1 and 1 do not. Value 2, as embedPlaneTermination writes it, passes
                // regardless of them.
                const bool marked = (t->forwardCell() >= 0 && t->reversedCell() >= 0 && t->value() == 1) ||
                                    t->value() == 2;
                // A face between two path cells is visited from both, so the tag is looked up
                // before it is added again.
                if (marked && t->kind() == kind && std::find(tags.begin(), tags.end(), t) == tags.end())
                    tags.push_back(t);
            }
        }
    }
    if (tags.empty())
        tags = fallback;
    return tags.empty() ? Fw::Status(5000) : kOk;
}

// Tags on entities other than faces are passed over, so a list holding only cell tags gives true.
// An empty list gives false.
bool allTagsOnStartFaces(const std::vector<ATTRIB_TRIM_BREP_TERM*>& tags)
{
    if (tags.empty())
        return false;
    for (ATTRIB_TRIM_BREP_TERM* t : tags)
        if (dynamic_cast<FACE*>(t->entity()) != nullptr && !hasEndsFlag(t->entity(), 1))
            return false;
    return true;
}

// Relies on the order findShortestPaths has set: the front cell is the one nearest the origin of
// that order.
bool pathStartsOutsidePart(generic_graph* path)
{
    if (path == nullptr || path->number_of_vertices() == 0)
        return false;
    return isToolOnly(*path, byOrder(*path).front());
}

// Keeps, for each path, its start cell and in some cases the next cell. It needs the paths and
// start marks left by findShortestPaths. 5073 means that the choice ran into an end cell although
// `extend` is not set, 5026 that nothing was chosen.
Fw::Status selectCellsToNext(TsFwTrimBrep* trimBody, bool extend, bool withVertices, const ENTITY_LIST& endCells,
                             ENTITY_LIST& cells)
{
    cells.clear();
    if (trimBody == nullptr)
        return Fw::Status(5032);
    const int op = trimBody->getOperationType();
    TsFwVolTrimComputeData* data = nullptr;
    Fw::Status st = trimBody->getComputeData(data);
    std::vector<generic_graph*> paths;
    generic_graph* toolGraph = nullptr;
    if (st == kOk)
        st = data->getShortestPathsGraph(paths);
    if (st == kOk)
        st = data->getToolGraph(toolGraph);
    ENTITY_LIST startCells;
    if (st == kOk)
        st = collectStartOrEndCells(toolGraph, startCells, withVertices, 1);
    if (st != kOk)
        return st;
    const bool join = op == TsFwVolumeFeat::kJoin;
    const bool anyOutside = std::any_of(paths.begin(), paths.end(), [](generic_graph* p) { return pathStartsOutsidePart(p); });
    for (generic_graph* path : paths) {
        ENTITY* start = startCellOf(*path);
        if (start == nullptr)
            return Fw::Status(5000);
        // A start cell that is also an end cell spans the whole tool, so its path has no next
        // boundary to stop at.
        if (contains(endCells, start))
            continue;
        const bool outside = pathStartsOutsidePart(path);
        // A path starting outside the part takes its neighbour too unless the operation is a join.
        // One starting inside takes it only for a join, and then only if no path starts outside.
        // For example, a cut from outside keeps the empty cell and the first cell after it, while
        // a cut from inside keeps just the start cell.
        const bool withNeighbour = outside ? !join : (join && !anyOutside);
        std::vector<ENTITY*> kept{start};
        if (withNeighbour) {
            ENTITY* neighbour = nullptr;
            for (ENTITY* n : path->get_adjacent(start))
                if (neighbour == nullptr)
                    neighbour = n;
            if (neighbour == nullptr)
                return Fw::Status(5000);
            // With several paths a neighbour at the far end is left out and the others decide.
            // With a single path it is kept, so that the check below can report 5073 instead of
            // losing it unnoticed.
            if (!contains(endCells, neighbour) || paths.size() == 1)
                kept.push_back(neighbour);
        }
        for (ENTITY* c : kept) {
            cells.add(c);
            if (join)
                continue;
            // Except for a join, the cells branching off the path at this cell's order are kept
            // along with it.
            if (generic_graph* branch = toolGraph->branch(*path, path->get_order(c))) {
                for (ENTITY* b : branch->get_vertices())
                    cells.add(b);
                branch->remove();
            }
        }
    }
    for (int i = 0; i < cells.count(); ++i)
        if (cells[i] != nullptr && contains(endCells, cells[i]) && !extend)
            return Fw::Status(5073);
    return cells.iteration_count() == 0 ? Fw::Status(5026) : kOk;
}

// Selects the solid candidates that carry the open profile and do not miss it. 5135 is returned
// without candidates, and also when no new cell was added, even if `cells` already held some.
Fw::Status classifyOpenProfileCells(const ENTITY_LIST& candidates, const ENTITY_LIST& excluded, ENTITY_LIST& cells)
{
    if (candidates.iteration_count() == 0)
        return Fw::Status(5135);
    bool added = false;
    for (int i = 0; i < candidates.count(); ++i) {
        ENTITY* cell = candidates[i];
        if (cell == nullptr || contains(excluded, cell) || !is_cell3d(cell))
            continue;
        bool ribbon = false, missed = false;
        std::vector<ENTITY*> topo;
        cellTopology(cell, true, topo);
        for (ENTITY* e : topo) {
            // The two marks live on different topology: OPEN_PROFILE is sought on entities other
            // than vertices, INTERSECTION on vertices only. One vertex with value 2 is enough to
            // rule the cell out, whatever its other entities say.
            if (dynamic_cast<VERTEX*>(e) == nullptr) {
                ribbon = ribbon || ATTRIB_FW_NAMED_INT::find(e, "OPEN_PROFILE") != nullptr;
            } else if (const ATTRIB_FW_NAMED_INT* end = ATTRIB_FW_NAMED_INT::find(e, "INTERSECTION")) {
                missed = missed || end->value() == 2;
            }
        }
        if (ribbon && !missed && !contains(cells, cell)) {
            cells.add(cell);
            added = true;
        }
    }
    return added ? kOk : Fw::Status(5135);
}

// Flood fill across shared faces, used for a join when the chosen cells all lie within the part.
Fw::Status growJoinCellsToNeighbours(ENTITY_LIST& cells, const ENTITY_LIST& startCells, const ENTITY_LIST&,
                                     generic_graph* toolGraph)
{
    if (toolGraph == nullptr)
        return Fw::Status(5000);
    // One chosen cell outside the part already gives the join something to add, so the list is
    // left as it is.
    for (int i = 0; i < cells.count(); ++i)
        if (cells[i] != nullptr && isToolOnly(*toolGraph, cells[i]))
            return kOk;
    // The list grows while it is walked: added cells are grown from too.
    for (int i = 0; i < cells.count(); ++i) {
        ENTITY* cell = cells[i];
        if (cell == nullptr)
            continue;
        if (!toolGraph->vertex_exists(cell))
            return Fw::Status(5000);
        for (FACE* f : cellFaces(cell)) {
            ENTITY *outOf = nullptr, *into = nullptr;
            faceCells(f, outOf, into);
            if (outOf == nullptr || into == nullptr)
                continue;
            ENTITY* other = outOf == cell ? into : outOf;
            // Start cells act as a barrier and cells outside the tool graph are ignored. The test
            // against `cells` lets each cell in only once, which is what ends the walk.
            if (toolGraph->vertex_exists(other) && !contains(cells, other) && !contains(startCells, other))
                cells.add(other);
        }
    }
    return kOk;
}

// Runs the whole to-next sequence; the first failing status skips the remaining steps and is
// returned. Without `extend` the cells come from shortest paths, with it from the tool's cap marks
// and the open profile.
Fw::Status selectiveBooleanToNext(TsFwTrimBrep& trimBody, bool extend, BODY* partBody)
{
    TsFwVolTrimComputeData* data = nullptr;
    Fw::Status st = trimBody.getComputeData(data);
    if (st != kOk)
        return st;
    ENTITY_LIST start, end;
    data->getStartAndEndEntities(start, end);
    const bool missingCap = firstFaceOfList(start) == nullptr || firstFaceOfList(end) == nullptr;
    BODY* tool = data->toolBody();
    ENTITY_LIST startCells, endCells, cells, toolCells;
    if (extend) {
        // The ends reach the part box: the tool body's own cap marks tell the
        // cells apart, and the cells of the open profile are kept.
        st = runSelectiveBooleanStage1(trimBody, partBody, tool, start, unit_vector(0, 0, 1), end, 0, startCells,
                                       endCells);
        // Tested before the status, because stage 1 can fail after it has merged the tool into the
        // part. The compute data must then let go of a body that no longer exists on its own.
        if (tool == nullptr)
            data->clearResult();
        generic_graph* toolGraph = nullptr;
        if (st == kOk)
            st = data->getToolGraph(toolGraph);
        if (st == kOk)
            st = collectStartOrEndCells(toolGraph, startCells, missingCap, 1);
        if (st == kOk)
            st = collectStartOrEndCells(toolGraph, endCells, missingCap, 0);
        const bool join = trimBody.getOperationType() == TsFwVolumeFeat::kJoin;
        // A join needs at least two tool cells outside the part, so that one can be kept and
        // another left away; with one or none it stops with 5137.
        if (st == kOk && join) {
            int toolOnly = 0;
            for (ENTITY* c : toolGraph->get_vertices())
                toolOnly += isToolOnly(*toolGraph, c) ? 1 : 0;
            if (toolOnly <= 1)
                st = Fw::Status(5137);
        }
        if (st == kOk)
            st = classifyOpenProfileCells(startCells, endCells, cells);
        if (st == kOk && join)
            st = growJoinCellsToNeighbours(cells, startCells, endCells, toolGraph);
    } else {
        // The flags are set before stage 1 because the cells it creates are later told apart by
        // them.
        markTopologyForSelectiveBoolean(start, 1);
        markTopologyForSelectiveBoolean(end, 2);
        st = runStage1WithShortestPaths(trimBody, partBody, tool, start, unit_vector(0, 0, 1), end, 0, startCells,
                                        endCells);
        if (tool == nullptr)
            data->clearResult();
        if (st == kOk)
            st = selectCellsToNext(&trimBody, false, missingCap, endCells, cells);
    }
    if (st == kOk)
        st = trimBody.getToolBodyCells(toolCells);
    // The trim body adjusts the selection to the operation last, so the list may differ from what
    // was chosen above, or even be empty.
    if (st == kOk)
        st = trimBody.processCellsToKeepForOperationType(cells, toolCells, missingCap);
    if (st == kOk) {
        st = finishSelectiveBoolean(partBody, cells);
        // An empty selection gets its own status in the to-next case; other failures pass through
        // unchanged.
        if (st == Fw::Status(5120))
            st = Fw::Status(5136);
    }
    return st;
}

// Runs the sequence for terminations at a face: mark, divide, settle the from-bound and then the
// to-bound, and keep the cells the remaining marks allow. At least one bound must supply a face,
// otherwise 5000 is returned before anything is marked.
Fw::Status selectiveBoolean(const DbRef<TsFwVolFeatWithTrim>& feature, TsFwTrimBrep& trimBody, int closed,
                            const unit_vector& startDirection, BODY* partBody)
{
    const int type = trimBody.getTrimType();
    TsFwBoundInfo* from = nullptr;
    TsFwBoundInfo* to = nullptr;
    // Type 5 has two bounds, the from-bound at index 1 and the to-bound at index 0. Other types
    // have the to-bound only, and `from` stays null.
    if (type == 5) {
        trimBody.getBoundsInfo(from, 1);
        trimBody.getBoundsInfo(to, 0);
    } else {
        trimBody.getBoundsInfo(to, 0);
    }
    // A bound that is not a face termination gives null here and is left out of the steps below,
    // which test for it.
    auto* fromFace = dynamic_cast<TsFwToFaceAsBdInfo*>(from);
    auto* toFace = dynamic_cast<TsFwToFaceAsBdInfo*>(to);
    // An extended face's surface already divides the tool (a sheet the compute
    // joined into it); the face carries the extended-face mark and has no
    // candidates of its own.
    const bool fromExtended = fromFace != nullptr && fromFace->isTermToExtendedFace() != 0;
    const bool toExtended = toFace != nullptr && toFace->isTermToExtendedFace() != 0;
    FACE* fromTerm = nullptr;
    FACE* toTerm = nullptr;
    int fromCount = 0, fromIndex = -1, toCount = 0, toIndex = -1;
    if (fromFace != nullptr) {
        // The stored counts are read before the tool is divided; settle compares them with the
        // number of candidates it finds afterwards.
        fromFace->getCandidates(fromCount, fromIndex);
        const Fw::Status st = fromFace->getAsFace(fromTerm);
        if (st != kOk)
            return st;
    }
    if (toFace != nullptr) {
        toFace->getCandidates(toCount, toIndex);
        const Fw::Status st = toFace->getAsFace(toTerm);
        if (st != kOk)
            return st;
    }
    if (fromTerm == nullptr && toTerm == nullptr)
        return Fw::Status(5000);
    if (fromExtended)
        markExtendedFace(fromTerm, 1);
    if (toExtended)
        markExtendedFace(toTerm, 2);

    TsFwVolTrimComputeData* data = nullptr;
    Fw::Status st = trimBody.getComputeData(data);
    if (st != kOk)
        return st;
    ENTITY_LIST start, end;
    data->getStartAndEndEntities(start, end);
    const bool missingCap = firstFaceOfList(start) == nullptr || firstFaceOfList(end) == nullptr;
    markTopologyForSelectiveBoolean(start, 1);
    markTopologyForSelectiveBoolean(end, 2);
    BODY* tool = data->toolBody();
    ENTITY_LIST startCells, endCells;
    st = runStage1WithShortestPaths(trimBody, partBody, tool, start, startDirection, end, closed, startCells,
                                    endCells);
    if (tool == nullptr)
        data->clearResult();
    if (st != kOk)
        return st;

    generic_graph* toolGraph = nullptr;
    data->getToolGraph(toolGraph);
    // One termination face after the other: its candidates, the choice, and only
    // the chosen candidate's marks kept.
    auto settle = [&](TsFwToFaceAsBdInfo* bound, FACE* face, int side, int storedCount) -> Fw::Status {
        ENTITY_LIST hit, loops, toolCells;
        std::vector<ENTITY_LIST> candidates;
        Fw::Status s = findIntersectionLoops(trimBody, face, side, toolGraph, hit, loops, candidates);
        if (s != kOk)
            return s;
        // Say both bounds use one face with 3 stored candidates. Settling the from-bound uses one
        // up, so the to-bound finds 2, which is fromCount - 1, and 3 is passed on to match the
        // stored count.
        int found = static_cast<int>(candidates.size());
        // One face for both bounds: the from-bound's candidate is gone from the count.
        if (side == 0 && fromTerm == toTerm && found != storedCount && found == fromCount - 1)
            found = fromCount;
        s = resolveCandidateChoice(trimBody, feature, bound, found, partBody);
        if (s == kOk)
            s = trimBody.getToolBodyCells(toolCells);
        if (s == kOk)
            s = keepChosenCandidateTags(bound, side, toolCells);
        // Clears the intersection graphs of this face, so that the other bound starts from its
        // own.
        trimBody.resetIntersectionGraphs();
        return s;
    };
    // The from-bound has to come first: the count correction in settle assumes that its candidate
    // is already taken when the to-bound is handled.
    if (fromTerm != nullptr && !fromExtended && (st = settle(fromFace, fromTerm, 1, fromCount)) != kOk)
        return st;
    if (toTerm != nullptr && !toExtended && (st = settle(toFace, toTerm, 0, toCount)) != kOk)
        return st;

    // Marks that no termination took are dropped.
    api_bb_begin();
    // Kinds 1 and 2 are the marks of the from-bound and the to-bound. Tags of another kind are
    // removed before the cells are chosen by trim type.
    for (ENTITY* f : partBody->entities(GK_FACE))
        for (ATTRIB_TRIM_BREP_TERM* t : termTags(f))
            if (t->kind() != 1 && t->kind() != 2)
                t->lose();
    outcome done;
    api_bb_end(done);

    ENTITY_LIST toolCells, cells;
    // Fetched anew, since the lists inside settle are local to it and the marks have changed in
    // the meantime.
    st = trimBody.getToolBodyCells(toolCells);
    // The trim type chooses the cells from the remaining marks, and the operation type then
    // adjusts that choice; the second call needs the list the first one fills.
    if (st == kOk)
        st = trimBody.processTBCellsToKeepForTrimType(cells);
    if (st == kOk)
        st = trimBody.processCellsToKeepForOperationType(cells, toolCells, missingCap);
    if (st == kOk)
        st = finishSelectiveBoolean(partBody, cells);
    return st;
}

} // namespace FwVolume
