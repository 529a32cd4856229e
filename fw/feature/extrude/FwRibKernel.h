#pragma once
// The kernel steps of a rib: the ends of its open profile, the thicknesses of
// its wall, embedding the profile and its ribbon into the tool body with the
// marks the cell selection reads, and the selection of the cells that lie
// between the ribbon and the part walls.
#include "depmgr/FwStatus.h"

#include <gkr/api.h>

class TsFwThinInfo;
class TsFwVolTrimComputeData;
class TsDbObjectId;
class generic_graph;

namespace FwRib {

// The first and last coedge of an open wire (walking previous, then next);
// both null without a wire.
void findOpenWireEnds(WIRE* wire, COEDGE*& first, COEDGE*& last);
position coedgeEndPos(COEDGE* c);
unit_vector coedgeEndDir(COEDGE* c);
// The first thickness and, for the two-sided kind, the second, evaluated in the
// part's parameter scope; 5032 with a message for a value that is not a
// finite number above 0.
Fw::Status thicknesses(const TsFwThinInfo& thin, const TsDbObjectId& part, double& first, double& second);
// Moves the body by v and makes the move part of its geometry.
bool moveBody(BODY* body, const vector& v);

// Whether the ray from the point along the direction meets the body (radius 0.001).
Fw::Status rayHitsBody(ENTITY_LIST& hits, bool& hit, const position& from, const unit_vector& dir, BODY* body);
// The vertex at the open end of the wire that the coedge ends it at; 5032 without a coedge.
Fw::Status openEndVertex(COEDGE* coedge, const position& end, VERTEX*& vertex);
// Tags each open end of the profile's wire "INTERSECTION" (1 when the profile
// continued outwards meets the part, 2 when not), marks every face of the
// ribbon sheet "OPEN_PROFILE" and unites wire and ribbon into the tool body
// without regularising. The ribbon is consumed on success.
Fw::Status prepareOpenProfileTool(TsFwVolTrimComputeData& data, BODY* profileWire, BODY* partBody, BODY* ribbon,
                                  BODY* toolBody);

// Cells by kind bits: selector 0 tool only, 1 part only, 2 both.
void collectGraphCellsOfKind(generic_graph* graph, ENTITY_LIST& out, int selector);
bool graphHasSeveralBranches(generic_graph* graph);
// Appends the part's cells (kind bit 1) not yet in the list; 5032 without a graph.
Fw::Status addKindOneCells(generic_graph* graph, ENTITY_LIST& cells);

} // namespace FwRib
