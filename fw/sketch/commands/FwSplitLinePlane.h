#pragma once
// The plane of a split line's selection and a sketch plane that agrees with it:
// a linear selection takes its normal from the sketch plane or the UCS; a
// sketch plane across the selection's plane is replaced, when the user agrees,
// by a new one on the selection.
#include "depmgr/FwStatus.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

class CI_SelectionSet;
class TsFwDatumOrientedPlane;

// Asks whether a sketch plane is to be made at the point with the normal
// (world coordinates): the status of making it on Yes, 5014 for any other answer.
Fw::Status checkForSketchPlnCreationOnObject(TsGePoint3d point, TsGeVector3d normal,
                                             DbRef<TsFwDatumOrientedPlane>& plane);

// The first selected curve's start point, and a normal: the sketch plane's when
// the curve lies parallel to it, else the UCS axis across the curve (z for a
// curve along x, x along y, y along z) or any vector across it. Always 0.
Fw::Status getSplitLineFromUcs(const CI_SelectionSet& set, TsGePoint3d& point, TsGeVector3d& normal,
                               const DbRef<TsFwDatumOrientedPlane>& plane);
// 0 when the sketch plane's normal is parallel to the normal (either way);
// else asks (the selection highlighted meanwhile) and answers as
// checkForSketchPlnCreationOnObject, the plane replaced when one is made.
Fw::Status getSplitLineFromWorkPlane(CI_SelectionSet& set, DbRef<TsFwDatumOrientedPlane>& plane,
                                     const TsGePoint3d& point, const TsGeVector3d& normal);
