#pragma once
// KVPATH3D Spline (a spline path through typed points, or from a host spline) and the
// spline path's point table, with the helpers the path command shares with them.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>

class TsFwDGraphAsTable;
class TsFwFeatPntCell;
class TsFwPart;
class TsFwPartInstance;

namespace fwpath3d {
// The active part's instance in the current document.
TsFwPartInstance activeInstance();
// The model updated (a path that cannot be computed is undone with the command).
void endUpdated(const char* told);
// A point typed as x,y,z (or x,y); 1 a point, 0 Enter, 2 Close, 3 Curves, -1 cancel.
int askPolylinePoint(const char* prompt, bool offerClose, TsGePoint3d& out, bool offerCurves = false);
// A point table, one row a line under the header (a work point shows as "WorkPoint").
void printTable(const TsFwDGraphAsTable& table, const char* header, int columns);
// The cell of a typed "row column value" (row from 0): kind 0, or the reference of a
// row of kind 0, asks for the work point. False on cancel.
bool tableCell(const TsFwDGraphAsTable& table, int row, int column, const char* value, TsFwFeatPntCell& cell);
// Why the table refused a cell (row from 0).
void tellCellRefused(Fw::Status st, int row);

// KVPATH3D Spline: [Fit/Convert].
void makeSpline(const DbRef<TsFwPart>& part);
// The point table of the spline path `path`, edited until Enter and applied.
void editSplineTable(const DbRef<TsFwPart>& part, const TsDbObjectId& path);
} // namespace fwpath3d
