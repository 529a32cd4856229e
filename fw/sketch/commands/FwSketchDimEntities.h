#pragma once
// Host dimension entities of sketch dimensions: angles of their directions in
// the sketch plane.
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGeVector3d.h>

class ResBufList;

// The angle in [0, 2 pi) from u to v, clockwise about +z (unit vectors; a dot
// product a rounding past 1 counts as 1).
double clockwiseAngle(const TsGeVector3d& u, const TsGeVector3d& v);
// Turns a dimension's text direction to the UCS (its x axis seen in the
// dimension's plane): group 51 the UCS's direction, group 50 the dimension's
// angle less it, both in [0, 2 pi]; the list is written back to its entity.
void alignDimToUCS(const TsGeMatrix3d& ucs, ResBufList& dimension);
