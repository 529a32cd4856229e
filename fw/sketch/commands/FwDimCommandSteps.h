#pragma once
// Steps of the parametric dimension command kept apart from its pick and prompt
// loop: whether a sketch may take a dimension now, the sketch dimension behind a
// picked host dimension, and the quadrant point of an ellipse radius.
#include "sketch/TsFwConstrainedGeometry.h"

#include <vector>

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

class TsFwPart;

enum class FwSketchCheck {
    Ok,
    Refused,
    Cancelled
};
// Refused (with the message of module 130 given) when the model state does not let
// the sketch be edited; Cancelled when the user declined at the suppressed-
// constraints question.
FwSketchCheck checkSketchForDimension(const TsDbObjectId& sketch, int refusedMessage);

// The sketch of the active part whose constraint the host dimension shows, and the
// geometry that constraint connects, in its order; false when it is none of them.
bool findDimensionConstraint(const DbRef<TsFwPart>& part, const TsDbObjectId& dimension, TsDbObjectId& sketch,
                             TsDbObjectId& constraint, std::vector<TsDbObjectId>& connected);

// Puts a new sketch dimension on the layer the drawing manager prescribes for the
// dimensions of sketches (object properties of kind 16); left where it is when none
// is prescribed or the drawing has no such layer.
void applyDimensionObjectProperties(const TsDbObjectId& dimension);

// The sketches a dimension command offers in the part, newest first: its
// unconsumed sketches that are neither suppressed nor excluded as dependants,
// and no sketched work point whose display is hidden; when some of them are
// inputs of other nodes already, only those.
void getSketchesOfInterest(const DbRef<TsFwPart>& part, std::vector<TsDbObjectId>& out);

// False when the work feature is a work plane whose normal (carried by the
// sketch's part-instance matrix) is not at right angles to the sketch's plane
// within the kernel's normal resolution: no distance in the sketch reaches it.
// True for any other work feature.
bool workPlaneNormalToSketch(const TsDbObjectId& workFeature, const TsDbObjectId& sketch);

// Of two pick points, the first that lies on an axis of the ellipse through its
// centre (a quadrant point): 1 or 2, 0 for neither. major is the major axis's direction.
int ellipseQuadrantPick(const TsGePoint3d& centre, const TsGeVector3d& major, const TsGePoint3d& p1,
                        const TsGePoint3d& p2);

// Of two end points the one nearer the pick point seen from above the sketch (x
// and y only): a, or b when b is as near or nearer; its distance in `distance`
// when given.
TsGePoint3d nearerEndpoint(const TsGePoint3d& a, const TsGePoint3d& pick, const TsGePoint3d& b,
                           double* distance = nullptr);
