#pragma once
// The axis a closed profile is revolved about, picked by the user: a line of
// the profile's own sketch, a straight model edge of the active part (or one
// that projects to a line in the sketch plane), a work axis or a work plane.
// Picks outside the sketch become reference lines of the sketch, and the
// profile then depends on the edge's id or the work feature, so the axis
// follows the model. A line of another sketch, an item that is no line, an
// edge of another part and an axis that crosses the profile are refused, told
// and asked again; the profile keeps its axis until one is accepted.
#include "depmgr/FwStatus.h"
#include "depmgr/TsFwDepNode.h"
#include "profile/TsFwClosedProfile2d.h"

// 0 with the axis set; 5021 for Enter, 5014 for a cancel (the profile as it
// was); 5042 for a model edge that gives no line in the sketch; the status of
// the dependency otherwise. *node (when given) receives the node the profile
// was made to depend on, untouched for a line of the sketch. A null prompt
// asks "Select revolution axis: ".
Fw::Status pickRevolutionAxis(const DbRef<TsFwClosedProfile2d>& profile, DbRef__TsFwDepNode* node,
                              const char* prompt = nullptr);
