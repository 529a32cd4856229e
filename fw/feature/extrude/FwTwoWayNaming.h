#pragma once
// Surface ids of a tool body swept both ways (midplane and from-to extrusions
// and revolutions, two-sided ribs): after the first sweep's faces are named,
// the faces the second sweep added take names passed on from their neighbours.
#include "feature/TsFwFeature.h"

class BODY;
class FACE;

// Names the faces still without a SURFACE_ID tag. A closed volume (a full
// turn) lets every face take part and gives a first face without loops 0x10000;
// otherwise the start face is named 0 when unnamed and both caps are left out
// of the passing on. Faces the passing on cannot reach take the name of a face
// met at one of their vertices (one generation more), as long as such a face
// carries an even, non-negative name already passed on at least once.
// Does nothing for a feature that is not a volume feature.
void nameTwoWayToolBodyFaces(const DbRef__TsFwFeature& feature, BODY* body, FACE* startFace, FACE* endFace);
