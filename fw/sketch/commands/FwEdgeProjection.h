#pragma once
// Picked model edges brought into a sketch as geometry bound to the model
// (persistent id, read-only record, fixed solver node), joined where they meet,
// the sketch's free ends tied to them, and the loops (or the split line's path)
// they close made profile descriptors with their reversed-arc bits.
#include "depmgr/FwStatus.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwConstrainedPoint.h"

#include <gkr/entity_list.h>
#include <tsge/TsGeMatrix3d.h>

#include <vector>

class EDGE;
class FwModelEdgeRep;
class TsFwConstraintGroup;
class VERTEX;

using FwModelEdgeRepPtrArray = std::vector<FwModelEdgeRep*>;
using TsFwConstrainedPointArray = std::vector<DbRef<TsFwConstrainedPoint>>;

// Edge projection entry. Answers 0, 5000 (ends not tied, nothing projected, no
// loop or path), or the failure of the free-end walk or of the bounding.
// Appends the kernel edges and vertices used to entities and every node made
// (edge nodes first) to geometry; with descriptors, one per loop or path found.
Fw::Status addEdgesToConsGroup(const DbRef<TsFwConstraintGroup>& group, const FwModelEdgeRepPtrArray& edges,
                               ENTITY_LIST& entities, TsFwConstrainedGeometryTsMeDbRefArray& geometry,
                               TsFwProfileDescriptorTsMePtrList* descriptors, int splitLine);

// The working lists of one projection: index i of edges, records and edgeNodes
// is one projected edge; entities and geometry are the caller's outputs.
struct FwEdgeProjection {
    DbRef<TsFwConstraintGroup> group;
    TsGeMatrix3d L; // sketch plane to the part's model space
    TsGeMatrix3d W; // its inverse
    std::vector<EDGE*> edges;
    FwModelEdgeRepPtrArray records;
    TsFwConstrainedGeometryTsMeDbRefArray edgeNodes;
    ENTITY_LIST* entities = nullptr;
    TsFwConstrainedGeometryTsMeDbRefArray* geometry = nullptr;
};

// --- bound geometry ------------------------------------------------------------
// One bound line, ellipse or spline per edge record; an edge along the sketch
// normal is passed over silently, one of another curve kind (or none) with a
// message naming it.
void addEdgeGeometryToGroup(FwEdgeProjection& p, const FwModelEdgeRepPtrArray& picked);
// One bound corner where two projected edges meet, tied to both.
void joinProjectedEdges(FwEdgeProjection& p, const TsFwConstrainedPointArray& freeEnds);
// A bound point at the vertex, tied to the edge node.
void addVertexPointOnCurve(FwEdgeProjection& p, const FwModelEdgeRep& record,
                           const DbRef<TsFwConstrainedGeometry>& edgeNode, VERTEX* vertex);

// --- sketch ends ----------------------------------------------------------------
// Points held to non-construction geometry by exactly one point-on-curve tie.
Fw::Status collectFreeSketchEnds(const DbRef<TsFwConstraintGroup>& group, TsFwConstrainedPointArray& freeEnds);
// Ties each free end to the first projected edge that holds it; the count of ties.
int projectSketchEndsOntoEdges(FwEdgeProjection& p, const TsFwConstrainedPointArray& freeEnds);
// A split line or 2D path of one open, untied edge gets its start point.
void addSingleEdgeStartPoint(FwEdgeProjection& p, const TsFwConstrainedPointArray& freeEnds);
// Split line: each projected edge held at one place gets the vertex that closes
// the stretch used. 0, 5000 for an edge held wrongly (or whose single tie is at
// neither of its ends), or the failure of the constraint walk.
Fw::Status boundProjectedEdges(FwEdgeProjection& p);
// Appends the points tied to the node by point-on-curve constraints (each once).
void collectPointOnCurveGeometry(const DbRef<TsFwConstrainedGeometry>& node, TsFwConstrainedGeometryTsMeDbRefArray& points);

// --- reversed arcs -----------------------------------------------------------------
// Sets the reversed-arc bit (0x20000) of each projected curve of the loop that the
// loop follows clockwise about its axis. Always 0.
Fw::Status markReversedArcs(const FwEdgeProjection& p, TsFwProfileDescriptor& descriptor);
