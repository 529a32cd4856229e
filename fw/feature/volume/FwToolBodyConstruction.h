#pragma once
// The shared pieces of every tool-body construction: profile tags made
// symmetric over coedge partners, the end-cap marks the selective boolean
// relies on, and clearing them again.
#include "depmgr/FwStatus.h"

#include <gkr/api.h>

class ATTRIB_TRIM_BREP;

namespace FwVolume {

// The bracket of a kernel sweep that records its caps: the option
// "annotations" on and a kernel board open; the end closes the board, clears
// the annotations and pops the option; 0.
void beginAnnotatedModelling();
Fw::Status endAnnotatedModelling(BODY* body);
// The start and end entities of a swept body from its annotations: a cap face
// followed by its edges, else the top edge or top vertices; 5000 when there is
// no cap annotation or more than two, or no end entity at all.
Fw::Status findSweepEndCaps(BODY* body, ENTITY_LIST& startEntities, ENTITY_LIST& endEntities);
// One sweep of the face (api_sweep_with_options) inside that bracket, and its
// caps: a kernel failure is registered and answered with 5001, a failed cap
// search with its status.
Fw::Status sweepWithCaps(FACE* face, const vector& path, const sweep_options& options, BODY*& body,
                         ENTITY_LIST& startEntities, ENTITY_LIST& endEntities);
// Appends the annotations of the entity whose identity at `level` is `type`
// (-1: any annotation); how many.
int collectAnnotationsOfType(int type, const ENTITY* entity, ENTITY_LIST& list, int level);
// Every annotation on the body's faces, their edges and the edges' vertices; how many.
int collectBodyAnnotations(BODY* body, ENTITY_LIST& list);
// Each coedge's partner gets the coedge's profile tag, or the coedge its
// partner's; the walk stops at the first pair with no tag on either side.
void copyProfileTagsToPartners(BODY* body);
void clearEndCapPair(FACE*& start, FACE*& end);
// An ENDCAPS mark with the code (1 start, 2 end) on each face, edge and vertex of the list.
void markTopologyForSelectiveBoolean(const ENTITY_LIST& entities, int code);
// Loses every trim mark on the body's faces, edges and vertices.
void clearTopologyMarks(BODY* body);
// Appends the body's faces that carry an ENDCAPS mark with the code.
void collectFacesMarked(BODY* body, int code, ENTITY_LIST& out);
// Empties the list and fills it with the trim marks of the entity.
void collectTrimMarks(const ENTITY* entity, std::vector<ATTRIB_TRIM_BREP*>& list);
// The first entry when it is a face, else null.
FACE* firstFaceOfList(const ENTITY_LIST& list);
// Appends a cap face and its edges (nothing for a null face): the entities a trim
// tells the tool body's start or end by.
void addCapWithEdges(ENTITY_LIST& list, FACE* face);
// Numbers the loft-split tags along the body's wire (its own, else the first one
// found) from its first coedge round the chain: index b and d, the count of
// coedges walked so far with index b plus one, give b * 256 + d, so that repeated
// section segments are told apart. A coedge without a tag, or with a tag that has
// moved, ends the walk.
void numberLoftSplitTags(BODY* body);

} // namespace FwVolume
