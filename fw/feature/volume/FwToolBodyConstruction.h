#pragma once
// The shared pieces of every tool-body construction: profile tags made
// symmetric over coedge partners, the end-cap marks the selective boolean
// relies on, and clearing them again.
#include "depmgr/FwStatus.h"

#include <gkr/api.h>

class ATTRIB_TRIM_BREP;

namespace FwVolume {

// Each coedge's partner gets the coedge's profile tag, or the coedge its
// partner's; the walk stops at the first pair with no tag on either side.
void copyProfileTagsToPartners(BODY* body);
void clearEndCapPair(FACE*& start, FACE*& end);
// An ENDCAPS mark with the code (1 start, 2 end) on each face, edge and vertex of the list.
void markTopologyForSelectiveBoolean(const ENTITY_LIST& entities, int code);
// Loses every trim mark on the body's faces, edges and vertices.
void clearTopologyMarks(BODY* body);
// Empties the list and fills it with the trim marks of the entity.
void collectTrimMarks(const ENTITY* entity, std::vector<ATTRIB_TRIM_BREP*>& list);
// The first entry when it is a face, else null.
FACE* firstFaceOfList(const ENTITY_LIST& list);

} // namespace FwVolume
