#pragma once
// Naming the faces of a freshly built tool body from the profile tags on the
// profile's edges, moving and cleaning profile tags, and the short-lived marks
// around booleans and trims (face-merge listeners, termination tags). Plain
// functions over kernel bodies; every volume kind calls them.
#include "feature/TsFwFeature.h"

#include <gkr/api.h>

#include <cstdint>
#include <vector>

class ATTRIB;
class plane;

namespace FwVolume {

// Surface ids of a tool body's faces: the caps, and a lateral face swept from
// the profile segment with tag t has kLateralFace | t.
constexpr long kStartCap = 0;
constexpr long kEndCap = 1;
constexpr long kLateralFace = 0x10000;

// Names the faces of a tool body: caps 0 and 1, lateral faces from the profile
// tags of the cap's coedges; faces the tags cannot name are named from named
// neighbours. Does nothing for a feature that is not a volume feature.
void labelToolBodyFaces(const DbRef__TsFwFeature& feature, BODY* toolBody, FACE* startFace, FACE* endFace,
                        BODY* profileWire, const plane* profilePlane);
// Loses the profile tags of every coedge, edge and vertex of the body.
void stripProfileTags(BODY* body);
// Gives every surface without a usable name (no tag, or a -99 one) a fresh id
// above the largest one the body carries, in the kernel's order.
void dropUntaggedSurfaceMarks(const DbRef__TsFwFeature& feature, BODY* body);
// A coedge whose partner is tagged too: the partner's tag goes, the coedge's
// moves onto the edge. 5001 when the coedges cannot be listed.
Fw::Status reconcileCoedgeProfileTags(BODY* body);
// Every edge of the body or face must carry exactly one tag (else 5000); it
// moves to the edge's coedge and the partner gets one of the same number.
Fw::Status propagateEdgeProfileTags(ENTITY* owner);
// Appends the profile tag numbers on the entity.
void collectProfileTags(const ENTITY* entity, std::vector<std::uint16_t>& list);

// Face-merge listeners on every face of the body, around a boolean.
void attachToolFaceAttribs(BODY* body);
void removeToolFaceAttribs(BODY* body);
// Loses the generic (named) integer marks of the body's faces and vertices.
void loseTrimAttribs(BODY* body);
// The extended-face mark: a generic integer without a name on a termination face
// whose surface is extended, 1 for the from-bound's face, 2 for the to-bound's.
// It rides through splits and copies and passes to the survivor of a merge.
constexpr const char* kExtendedFaceMark = "";
void markExtendedFace(FACE* face, int value);
// The face's extended-face mark; 0 without one.
int extendedFaceMark(const ENTITY* e);
// A termination tag (owner the entity, no source) on every entity of the list.
void markEntitiesForTermination(const ENTITY_LIST& list, int kind, int value);
void markFacesForTermination(BODY* body, int kind, int value);

// The module-wide flag a feature array raises around the compute of certain
// copies (published with the instance transform, FwDepId::publishArrayInstance).
bool getActiveFeatureArrayContext();

} // namespace FwVolume
