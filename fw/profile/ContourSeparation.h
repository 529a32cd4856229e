#pragma once
// Glyph contours that pass twice through one point cannot be covered as they
// stand: the later pass is moved a little way along its contour first.
class BODY;

namespace FwProfile {

// For vertex pairs i < j of the wire (kernel order, i from 1, j short of the last
// vertex) at one point within resabs, vertex j moves 5 % of the way towards vertex
// j + 1; its straight edges follow it. A move the kernel refuses leaves the pair.
void separateTouchingPoints(BODY* wire);

} // namespace FwProfile
