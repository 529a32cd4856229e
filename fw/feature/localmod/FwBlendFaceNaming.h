#pragma once
// Names of the faces a fillet's blend sheet brings into the body. The kernel
// says through annotations which edge or vertex each blend face stands for;
// faces it leaves unassigned are given to an edge through their neighbours or
// the faces they rest on. Edge-blend faces are numbered by the position of
// their edge among the fillet's targets (several faces of one edge in order
// along it), vertex-blend faces by the two highest positions of the edges at
// their vertex, and the numbers become SURFACE_ID tags, so that a recompute
// gives the same faces the same names. Faces left without a tag after the
// blend are named from the fillet's faces around them.
#include "feature/localmod/FwFilletTables.h"

#include "depid/TsFwEdgeId.h"
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"
#include "feature/TsFwParentFeatureIdList.h"

#include <gkr/position.h>

#include <set>
#include <vector>

class BODY;
class COEDGE;
class ENTITY_LIST;
class SURFACE;

namespace FwLocalMod {

// Least number of slots an edge's further faces are spaced by.
constexpr int kMinEdgeSlots = 100;
// The number a vertex-blend face takes when no edge at its vertex is a target.
constexpr int kNoEdgePosition = 500;

// The kernel options of a blend (each one the kernel knows) and, at the pop,
// the end of its annotations; the pop answers the status it is given.
void pushBlendOptions();
Fw::Status popBlendOptions(Fw::Status status);

// Empties the blend-face tables and reads the kernel's blend annotations of the
// sheet's faces (every sheet's with a null sheet): edge and vertex faces with
// what they blend, the rest as faces still to assign.
void collectBlendAnnotations(FilletTables& tables, BODY* sheet = nullptr);
// Gives each unassigned face the edge of an edge-blend face across one of its
// coedges, passing again while that assigns more.
void assignProtoSheetsByAdjacency(FilletTables& tables, int count);
// Gives each unassigned face the target edge its annotation's supports point to:
// an edge support to the target whose faces hold it, else a face support to
// the first target on that face.
void assignProtoSheetsBySupport(FilletTables& tables, const ENTITY_LIST& targets);
// Numbers the edge-blend faces: the edge's position d among the targets for its
// one face; for several faces, ordered along the edge, d for the chosen one and
// k + (d + 1) x max(100, ids) for the face at position k. The faces of an entry
// below firstCount (collected from the annotations) start from the first.
void numberEdgeBlendFaces(FilletTables& tables, const std::vector<DbRef__TsFwEdgeId>& edgeIds, int firstCount);
// Reorders faces along the coedge (the chosen face, then its neighbours walked
// in turn, then the rest) and answers the chosen face's former position.
int orderEdgeBlendFaces(COEDGE* coedge, std::vector<FACE*>& faces, bool startAtFirst);

// The least number of the edge-blend faces on the surface, -1 when none.
int edgeBlendIndex(const FilletTables& tables, const SURFACE* surface);
// (m1 + 1) | (m2' << 11) from the two highest target positions m1, m2 of the
// edges at a vertex-blend face's vertex (500 for m1 when none is a target; m2'
// is m1 + 2 without a second); -1 for a surface of no vertex-blend face.
long vertexBlendId(const FilletTables& tables, const SURFACE* surface);

// What the naming of one fillet's sheets carries from sheet to sheet.
struct SheetNaming {
    DbRef__TsFwFeature fillet;
    TsFwParentFeatureIdList parents;
    // Version 3 names faces by a running counter; during an upgrade compute the
    // edge or vertex number stands above its low 10 bits.
    int version = 0;
    bool upgrade = false;
    long counter = 1;
    long nextFreeVertex = 0; // the number of target edges when the compute starts
};
// The two naming passes over the sheet's surfaces: edge-blend numbers first
// (id = number + 1), then vertex-blend numbers (moved past a number an edge
// face took). Answers whether faces were left without a tag (never in version
// 3); 6 in status when a tag cannot be made.
bool nameSheetSurfaces(BODY* sheet, const FilletTables& tables, SheetNaming& naming, Fw::Status& status);

// Names the face from the fillet's faces across its coedges (m1 | m2 << 11 of
// their two highest ids; 500 for none, m1 again for no second) unless its
// surface has a SURFACE_ID tag already.
bool nameFaceFromNeighbours(FACE* face, const DbRef__TsFwFeature& fillet, const TsFwParentFeatureIdList& parents);
// Faces of the body whose surface has no SURFACE_ID tag.
void collectUntaggedFaces(BODY* body, ENTITY_LIST& out);
// Edges of the body outside the list that start or end at a vertex of a listed edge.
void collectEdgesAtChainVertices(const ENTITY_LIST& edges, BODY* body, ENTITY_LIST& out);
// Puts a copy of each edge's curve OWNER_TAG on the edge itself.
void copyCurveOwnerTagsToEdges(const ENTITY_LIST& edges);
// Moves each edge's OWNER_TAG back to its curve, or drops it where the curve has one.
void restoreCurveOwnerTags(BODY* body);

// The mean of the face's edge mid points: where a face lies along its edge.
position faceAveragePoint(FACE* face);

} // namespace FwLocalMod
