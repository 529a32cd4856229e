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
