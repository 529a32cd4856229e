#pragma once
// The fix-point command (front-end KVFIXPT): the user picks a line, circle, arc or
// ellipse of a sketch of the active part; the end of the line nearer the pick (the
// second end for a pick half way), or the centre of the curve, becomes the sketch's
// fixed point. A curve without a centre point gets one. Cancel ends the command; any
// other answer that picks nothing asks again.
#include "depmgr/FwStatus.h"

// 0 when a point was fixed; 5014 cancelled; 5000 when the line's end has no point.
Fw::Status fixPoint();
