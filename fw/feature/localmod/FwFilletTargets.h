#pragma once
// The edges a fillet blends in the current body: its stored edge ids resolved
// (in a pattern instance, for that instance), an edge an upstream feature split
// in two replaced by both pieces, ids left unresolved or landing on an edge
// already taken repaired from equally named edges or from the tangent chains of
// the others, chains put in order along their edges, and a constant fillet
// grown to whole tangent chains unless that cannot be blended or would run
// into another fillet's faces.
#include "feature/localmod/FwFilletTables.h"

#include "depid/TsFwEdgeId.h"
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

#include <functional>
#include <vector>

class ENTITY_LIST;
class TsFwComputeContext;

namespace FwLocalMod {

// Whether a feature is a fillet (a blend another fillet's chain must not run into).
using FilletTest = std::function<bool(const DbRef__TsFwFeature&)>;
// The default test: the feature is of the fillet class (none before it is registered).
bool isFilletFeature(const DbRef__TsFwFeature& feature);

// Resolves each id into tables.edgeArray (null when it gives none) and the
// targets (each edge once). An id whose edge an upstream cut split gives both
// pieces (the second after all ids). Ids unresolved or duplicated are repaired
// (replaceDuplicateTargetEdges), then tangent chains matched
// (matchSmoothSequenceEdges). Always 0.
Fw::Status getTargetEdges(const std::vector<DbRef__TsFwEdgeId>& edgeIds, FilletTables& tables, ENTITY_LIST& targets);
// The targets of one pattern instance: each id's edge in the instance the
// context computes (null in edgeArray when it has none). Always 0.
Fw::Status getPatternInstanceTargetEdges(const std::vector<DbRef__TsFwEdgeId>& edgeIds,
                                         const TsFwComputeContext& context, FilletTables& tables, ENTITY_LIST& targets);

// For each problem index whose edge is already a target, the first other edge
// of the body with the same kind of curve whose faces carry the same names.
void replaceDuplicateTargetEdges(const std::vector<DbRef__TsFwEdgeId>& edgeIds, FilletTables& tables,
                                 ENTITY_LIST& targets, const std::vector<int>& problems);
// With the tangent chains of the targets holding more edges than there are ids,
// an isolated target gives way to a chain edge on its curve; with as many,
// each chain edge outside the targets takes the problem id whose neighbouring
// names share most of its faces' features.
void matchSmoothSequenceEdges(const std::vector<DbRef__TsFwEdgeId>& edgeIds, FilletTables& tables, ENTITY_LIST& targets,
                              std::vector<int> problems);
// Puts a tangent chain in order from a target edge: forwards along its coedge
// on its id's first face, then backwards; left as it was when the walk misses
// an edge.
void orderEdgeChain(EDGE* start, const std::vector<DbRef__TsFwEdgeId>& edgeIds, const FilletTables& tables,
                    ENTITY_LIST& chain);
// Whether the sequence holds an edge that is not a target; first is the first
// sequence edge that is one (null when none).
bool firstTargetInSequence(EDGE*& first, const ENTITY_LIST& targets, const ENTITY_LIST& sequence);
// Whether the constant rounds on the edges at the vertex all have one radius.
bool haveEqualBlendRadii(VERTEX* vertex);
// Whether an edge runs along a spline or a true ellipse (every face edge has a
// parameter-space curve here, so those tell nothing).
bool hasComplexEdgeGeometry(const ENTITY_LIST& edges);
// Whether either face of the edge is named first by a fillet.
bool bordersFilletFace(EDGE* edge, const FilletTest& isFillet = isFilletFeature);

// Which tangent chains a fillet grows into.
struct ChainGrowth {
    // The fillet kind: only a constant fillet (0) tries its radius on the chains first.
    int kind = 0;
    double radius = 0;
    // In a normal compute a chain that touches another fillet's face is left alone.
    bool normalContext = true;
    FilletTest isFillet = isFilletFeature;
};
// Extends the targets by the whole tangent chain of each (in order from it),
// appending the new edges to the targets and edgeArray; nothing when the chains
// add no edge, a trial blend of them fails, or (normal context) one borders a
// fillet's face. The trial is rolled back whatever it made.
void addSmoothEdgeSequence(ENTITY_LIST& targets, const std::vector<DbRef__TsFwEdgeId>& edgeIds, FilletTables& tables,
                           const ChainGrowth& growth);

} // namespace FwLocalMod
