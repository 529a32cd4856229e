#pragma once
// The selective boolean: the road of face, extended-face and to-next
// terminations, which splits the part body and the tool body into cells,
// keeps the cells the terminations ask for and makes the new part body of
// them. The steps are free functions because the traits (while a termination
// is picked), the computation object and the rib all drive them.
#include "feature/volume/TsFwTrimBrep.h"

#include <vector>

class BODY;
class ENTITY;
class ENTITY_LIST;
class ATTRIB_TRIM_BREP_TERM;
class FACE;
class TsFwVolFeatWithTrim;
class generic_graph;
class unit_vector;

namespace FwVolume {

// The road of a face or extended-face termination.
Fw::Status selectiveBoolean(const DbRef<TsFwVolFeatWithTrim>& feature, TsFwTrimBrep& trimBody, int closed,
                            const unit_vector& startDirection, BODY* partBody);
// The road of a to-next termination.
Fw::Status selectiveBooleanToNext(TsFwTrimBrep& trimBody, bool extend, BODY* partBody);

// First stage: tool and part into cells; the part-tool graph and the tool graph
// (3D tool cells) go to the trim body's compute data. The tool body is consumed
// (the pointer is cleared) once the kernel has taken it.
Fw::Status runSelectiveBooleanStage1(TsFwTrimBrep& trimBody, BODY* partBody, BODY*& toolBody,
                                     const ENTITY_LIST& startEntities, const unit_vector& direction,
                                     const ENTITY_LIST& endEntities, int closed, ENTITY_LIST& startCells,
                                     ENTITY_LIST& endCells);
// The first stage followed by the shortest paths from start to end cells.
Fw::Status runStage1WithShortestPaths(TsFwTrimBrep& trimBody, BODY* partBody, BODY*& toolBody,
                                      const ENTITY_LIST& startEntities, const unit_vector& direction,
                                      const ENTITY_LIST& endEntities, int closed, ENTITY_LIST& startCells,
                                      ENTITY_LIST& endCells);
Fw::Status classifyStartAndEndCells(generic_graph* toolGraph, const ENTITY_LIST& startEntities,
                                    const unit_vector& direction, const ENTITY_LIST& endEntities,
                                    ENTITY_LIST& startCells, ENTITY_LIST& endCells, int closed, bool missingCap);
Fw::Status findShortestPaths(generic_graph* toolGraph, bool reverseRequired, int terminationType,
                             const ENTITY_LIST& startCells, const ENTITY_LIST& endCells, bool notToNext,
                             std::vector<generic_graph*>& paths);
Fw::Status removeContainedPaths(std::vector<generic_graph*>& paths);
bool isPathContainedIn(const generic_graph& path, const generic_graph& other);
// Second stage: the part body becomes the union of the kept cells; 5120 with none.
Fw::Status finishSelectiveBoolean(BODY* partBody, ENTITY_LIST& cells);
// The cells of the graph carrying the start (isStart 1) or end ENDCAPS flag.
Fw::Status collectStartOrEndCells(generic_graph* graph, ENTITY_LIST& cells, bool withVertices, int isStart);
// The TERMINATION tags of kind 1 (side 1) or 2 (side 0) that end a path.
Fw::Status findTerminationTags(generic_graph* path, int side, std::vector<ATTRIB_TRIM_BREP_TERM*>& tags);
bool allTagsOnStartFaces(const std::vector<ATTRIB_TRIM_BREP_TERM*>& tags);
bool pathStartsOutsidePart(generic_graph* path);

// To-next: the cells of each path from its start cell by one or two cells.
Fw::Status selectCellsToNext(TsFwTrimBrep* trimBody, bool extend, bool withVertices, const ENTITY_LIST& endCells,
                             ENTITY_LIST& cells);

// The cells of an open-profile tool body: the candidates not excluded that touch
// a face or edge marked "OPEN_PROFILE", less those with a vertex marked
// "INTERSECTION" 2 (an open end that misses the part); 5135 when none is left.
Fw::Status classifyOpenProfileCells(const ENTITY_LIST& candidates, const ENTITY_LIST& excluded, ENTITY_LIST& cells);
// A thin to-next join that keeps no tool-only cell grows from each kept cell into
// the tool cells sharing a two-sided face with it (start cells excepted, cells
// added on the way included); 5000 for a kept cell outside the tool graph.
Fw::Status growJoinCellsToNeighbours(ENTITY_LIST& cells, const ENTITY_LIST& startCells, const ENTITY_LIST& endCells,
                                     generic_graph* toolGraph);

// Intersection loops and candidates of a termination face.
Fw::Status findIntersectionLoops(TsFwTrimBrep& trimBody, FACE* face, int side, generic_graph* toolGraph,
                                 ENTITY_LIST& hitCells, ENTITY_LIST& loops, std::vector<ENTITY_LIST>& candidates);
Fw::Status findPathIntersection(FACE* face, int side, generic_graph* path, ENTITY_LIST& hitCells,
                                ENTITY_LIST& loops, bool& found);
bool markTerminationFacesBetweenCells(FACE* face, int side, ENTITY* cellA, ENTITY* cellB, generic_graph* path,
                                      unsigned char candidateIndex, ENTITY_LIST& faces);
bool collectTerminationTagsFrom(FACE* face, FACE* termination, std::vector<ATTRIB_TRIM_BREP_TERM*>& tags);
Fw::Status groupIntersectionLoops(const ENTITY_LIST& loops, generic_graph* toolGraph,
                                  std::vector<ENTITY_LIST>& candidates);
// The cells of paths that missed the face and hold all of a candidate's loops
// get the candidate's termination mark; 5000 when a candidate has no marked kind.
Fw::Status markCandidateCells(const std::vector<generic_graph*>& missedPaths, const std::vector<ENTITY_LIST>& candidates);
Fw::Status collectCandidateEdges(const ENTITY_LIST& loops, ENTITY_LIST& edges);
Fw::Status stampCandidateLoops(const ENTITY_LIST& loops, int candidateIndex, int side);
Fw::Status keepChosenCandidateTags(const TsFwBoundInfo* boundInfo, int side, const ENTITY_LIST& cells);
// The choice of a face met in several places while a feature computes: the
// stored choice, the bound's only candidate, or the user's answer.
Fw::Status resolveCandidateChoice(TsFwTrimBrep& trimBody, const DbRef<TsFwVolFeatWithTrim>& feature,
                                  TsFwBoundInfo* boundInfo, int found, BODY* partBody);

} // namespace FwVolume
