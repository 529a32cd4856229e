#pragma once
// Reading a host dimension entity back: its definition points, taken from the
// entity's data list and mapped through a matrix (usually world to sketch), and the
// value it measures there. Each reader answers 0, or 5000 (nothing written) when the
// list is not a dimension of its type or a point is missing or not finite.
//
//   linear (horizontal, vertical, parallel, distance): the first and second
//     definition points (13, 14) and the dimension-line point (10);
//   radial: the centre (10), the chord point (15) and the text position (11);
//   diametric: the chord point (15), the far chord point (10), the text position;
//   angle: the two lines (13-14, 15-10), the arc point (16) and the text position,
//     the value in radians (see extractAngleDimInfo for its two modes);
//   ordinate: the origin (10), the defining point (13), the leader end (14) and the
//     text position, the value along x for an X-type ordinate, else along y.
#include "depmgr/FwStatus.h"
#include "sketch/TsFwAngleConstr.h"

#include <tsdb/ResBufList.h>
#include <tsdb/TdsName.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsDbDimension;

// The data list a dimension gives once it is in the drawing, for one that is not
// there yet (a provisional dimension being placed).
ResBufList dimensionDataOf(const TsDbDimension& dimension);

// Group 70 without its flag bit 32: 0 rotated, 1 aligned, 2 two-line angular,
// 3 diameter, 4 radius, 5 three-point angular, 6 ordinate (bit 64: X type); -1
// when the list holds no dimension type.
int dimensionTypeOf(const ResBufList& data);

// Along the matrix's x axis.
Fw::Status extractHorizontalDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value);
// Along its y axis.
Fw::Status extractVerticalDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value);
// Along the direction given (mapped coordinates; made a unit vector here): the
// distance across parallel lines. 5000 for a direction of no length.
Fw::Status extractParallelDimInfo(const ResBufList& data, const TsGeMatrix3d& m, const TsGeVector3d& across,
                                  TsGePoint3d pts[3], double& value);
// The true distance between the definition points.
Fw::Status extractDistanceDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value);
Fw::Status extractRadialDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value);
Fw::Status extractDiameterDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[3], double& value);
// Mode 0: the points as stored and the value the host measures.
// Mode 1: the angle of the quadrant between the two lines (taken as infinite) that
// the arc point lies in, seen from the mapped plane's +z: pts[0]-pts[1] run along
// the ray from the crossing that bounds it clockwise and pts[2]-pts[3] along the
// one that bounds it counter-clockwise (each line's own two points, in the order
// of its ray), the value that quadrant's angle (below a half turn), the type
// measured. An arc point on the crossing takes the counter-clockwise sweep from
// the first line to the second. 5000 for parallel lines, a line without length
// or another mode.
Fw::Status extractAngleDimInfo(const ResBufList& data, const TsGeMatrix3d& m, int mode, TsGePoint3d pts[6],
                               FwDimAngleType& type, double& value);
Fw::Status extractOrdinateDimInfo(const ResBufList& data, const TsGeMatrix3d& m, TsGePoint3d pts[4], double& value);

// The value a sketch dimension's host entity shows for its kind (FwDim::Kind),
// read through the matrix: a distance for the linear kinds (3 across the given
// direction; 4, 8 and 10 between the definition points), the radius, the
// diameter, the angle in degrees, the ordinate. 0 with the value, or 5000 for
// another kind or a list that is not such a dimension (value untouched).
Fw::Status measureHostDimension(const TsGeMatrix3d& m, double& value, int kind, const ResBufList& data,
                                const TsGeVector3d& across = TsGeVector3d());
Fw::Status measureHostDimension(const TsGeMatrix3d& m, double& value, int kind, const TdsName& dimension,
                                const TsGeVector3d& across = TsGeVector3d());
