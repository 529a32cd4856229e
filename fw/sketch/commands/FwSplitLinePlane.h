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

// A question answered Yes or No on the command line (Enter: the default): 1
// Yes, 0 No, -1 cancelled or input run out. An answer that is no keyword is
// asked again, a bounded number of times.
int askYesNoOnCommandLine(const char* question, bool defaultYes);

// Asks whether a sketch plane is to be made at the point with the normal
// (world coordinates) on the command line (Enter: Yes): the status of making
// it on Yes, 5014 for No or a cancel.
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
