#pragma once
// The constrained boolean: a tool body joined to, intersected with or cut from
// the blank, of which only the stretch between an optional start crossing and a
// termination crossing acts. A crossing is the n-th loop (from 0, in order along
// the tool from its start cap) in which the tool passes through a face of the
// blank; counts and positions are those the loft's crossing pick gave.
//
// The whole call is one kernel operation: one bulletin board, a failure rolls
// back every change (blank and tool as they were). On success the blank holds the
// result and the tool is consumed. Failures are kernel errors or the cb_husk
// messages (CbHusk.h).
#include <gkr/api.h>

#include <functional>

// Runs body inside a bulletin board as a kernel API call: a pending kernel error
// becomes the result and a failed result rolls back everything the body did.
outcome cbApiFrame(const std::function<outcome()>& body);

// kind: 0 unite, 1 intersect, 2 subtract. A start index below 0 (or no start face)
// means the stretch begins at the tool's start cap.
outcome constrainedBoolean(int kind, BODY* tool, FACE* startCap, FACE* endCap, BODY* blank, FACE* startFace,
                           int startIndex, int startCount, FACE* termFace, int termIndex, int termCount);
