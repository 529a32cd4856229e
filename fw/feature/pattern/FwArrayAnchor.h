#pragma once
// Where a feature array's dimensions stand: a point of the base feature's
// sketch (or a base hole's position, or a non-turning polar array's reference
// work point) in model space, carried to each instance by its transform. And
// the direction prompt the front end shows to let the user flip an arrow.
#include "depmgr/FwStatus.h"

#include <gkr/position.h>
#include <gkr/vector.h>
#include <tsme/DbRef.h>

class TsFwConstrainedPoint;
class TsFwConstrainedSketch;
class TsFwFeature;
class TsFwFeatureArray;

namespace FwArrayAnchor {

// The first qualifying point of the sketch's group: the start of a bounded
// drawn line, else a circle's centre, else any point node. A polar array
// never takes a point on its own centre. 0 with `point` set; 5000 when none
// qualifies; a polar centre that cannot be found answers its status.
Fw::Status findArrayReferencePoint(const TsFwFeatureArray* array, const DbRef<TsFwConstrainedSketch>& sketch,
                                   DbRef<TsFwConstrainedPoint>& point);

// The anchor in model space: a non-turning polar array's reference work
// point; else, through the base feature's terminals in order, the reference
// point of a profile (in its placement) or a hole's position, the last one
// met standing; else `fallback`.
position arrayAnchorPosition(const TsFwFeatureArray* array, const DbRef<TsFwFeature>& base, const position& fallback);

} // namespace FwArrayAnchor

// Shows an arrow at `at` along `direction` and asks "Flip" until the user
// accepts (5100) or cancels (-5002); `flipped` tells whether the arrow ends
// reversed. `text` is not read. The arrow goes on every way out.
int toggle_direction(const vector& direction, const position& at, int& flipped, const char* text);
