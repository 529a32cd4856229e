#pragma once
// The current user coordinate system (kept in UCSORG, UCSXDIR, UCSYDIR) and coordinate
// conversion between the world and the user system.
#include <tsrn/TsRnCodes.h>

#include <tsdb/TsrnErrorStatus.h>

class TsGeMatrix3d;

// The UCS as a matrix whose columns are the x, y and z axes and whose translation is
// the origin: it takes user coordinates to world coordinates.
Tsrn::ErrorStatus tsedGetCurrentUCS(TsGeMatrix3d& mat);
// eOk, or eInvalidInput when the matrix's axes are not orthonormal.
Tsrn::ErrorStatus tsedSetCurrentUCS(const TsGeMatrix3d& mat);

// Converts a point (disp 0) or a displacement (disp 1) between coordinate systems given
// as TSRT_SHORT codes: 0 world, 1 user, 2 display (the user system here).
int tsedTrans(const double* pt, const resbuf* from, const resbuf* to, int disp, double* result);

class TsGePoint3d;
class TsGeVector3d;

// The current UCS as a matrix (user to world), as tsedGetCurrentUCS gives it.
TsGeMatrix3d fwUCSToMatrix3d();
// Makes the coordinate system of the matrix (its origin, its x axis and the y axis
// squared to it) the current UCS. A scale in the matrix is dropped. eInvalidInput,
// with the UCS left as it was, when the matrix holds a value that is not finite or
// its x and y columns are of no length or parallel.
Tsrn::ErrorStatus fwAlignUCSToMatrix3d(const TsGeMatrix3d& mat);
// The point (world) carried along the ray direction onto the XY plane of the
// current UCS (world result). False, out untouched, when the ray runs parallel to
// that plane, has no length, or a value is not finite.
bool projectToUcsPlane(const TsGePoint3d& point, const TsGeVector3d& ray, TsGePoint3d& onPlane);
