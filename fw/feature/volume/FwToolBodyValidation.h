#pragma once
// The last test of a tool body before it is used: every face has a surface and
// passes the kernel's face check, and no two faces that do not meet along an
// edge cut through each other.
#include "depmgr/FwStatus.h"

class BODY;
class FACE;

namespace FwVolume {

// 0 when sound; 5001 when the faces cannot be listed, 5011 for a face without a
// surface, 5128 when a face check finds a fatal fault or two faces that are not
// neighbours meet (the kernel error registered where the kernel gave one).
Fw::Status validateToolBodyFaces(BODY* body);
// Whether the two faces share an edge.
bool areFacesAdjacent(const FACE* a, const FACE* b);

} // namespace FwVolume
