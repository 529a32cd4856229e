#pragma once
// Host dimensions drawn before a sketch was made, made dimensions of it: the
// sketch geometry at each dimension's definition points gets a dimension
// constraint driven by a new part parameter, recorded on the dimension. One
// that cannot be matched is highlighted and told; the others still attach.
#include "depmgr/FwStatus.h"
#include "sketch/TsFwConstrainedGeometry.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbObjectId.h>

#include <vector>

class ResBufList;

// The sketch-dimension kind (FwDim::Kind) of a host dimension's entity data,
// from its type (group 70) and, for a rotated one, its rotation (50) plus its
// horizontal direction (51): 1 when that lies along x, 2 along y, else 3. 1
// with the kind set; 0 with kind 0 for a type no sketch dimension has (a
// three-point angle).
int dimensionKindOfEntity(int& kind, const ResBufList& dimension);

// One host dimension made a dimension of the sketch: 0, or 5000 after its
// message (88 no sketch points, 89 no one arc for a radius, 131 for a
// diameter, 90 an angle whose two lines are not found between sketch points at
// its definition points, 181 an ordinate, 91 a type that cannot be attached or
// a distance across lines without a line ending at each definition point), or
// the failing status of the constraint.
Fw::Status attachDimensionToSketch(const TdsName& dimension, const TsDbObjectId& sketch);
// Every host dimension among the entities (others passed over): 0 when each
// attached (or none was given), 5000 when one or more did not. `attached`
// counts those that did.
Fw::Status addExistingDimensionsToSketch(const std::vector<TsDbObjectId>& entities, const TsDbObjectId& sketch,
                                         int* attached = nullptr);
// The same over a host selection set.
Fw::Status addExistingDimensionsToSketch(const TdsName selection, const TsDbObjectId& sketch, int* attached = nullptr);

// The sketch line both points lie on (each held on it by a point-on-curve
// constraint); null when there is none.
void findLineBetweenPoints(DbRef<TsFwConstrainedGeometry>& line, const DbRef<TsFwConstrainedGeometry>& a,
                           const DbRef<TsFwConstrainedGeometry>& b);
