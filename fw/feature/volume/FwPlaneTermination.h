#pragma once
// A work-plane termination beside a face termination: the tool body is not cut
// at the plane but divided by a two-sided sheet on it, whose mark carries the
// plane, so that the selective boolean keeps the cells behind it that lead to
// the face.
#include "depmgr/FwStatus.h"

class BODY;
class FACE;
class outcome;
class plane;
class position;
class unit_vector;

namespace FwVolume {

// Cuts away the body's part on the plane's `out` side with a half-space block
// (its faces carry the tool-face bookkeeping, which the caller removes). On a
// kernel failure the body is unchanged.
outcome cutAwayHalfSpace(BODY* body, const plane& pl, const unit_vector& out);
// Whether the face, within its own boundary, crosses the body: a face of the
// body cuts it, or a vertex of it lies inside the body. False when the kernel
// cannot tell.
bool bodyMeetsFace(BODY* body, FACE* face, bool& met);
// Whether a copy of the tool cut back to one side of the plane (the side away
// from `away` is kept) meets the other end of a from-to termination: its face,
// or, when `other` is given, the whole of that plane. Kernel failures: 5001
// (registered); the tool is never changed.
Fw::Status halfMeetsEnd(BODY* tool, const plane& pl, const unit_vector& away, FACE* face, const plane* other,
                        bool& met);
// Which side of the plane the tool meets the face on: `side` 1 along `towards`,
// -1 against it, 0 when on both or neither. Kernel failures: 5001.
Fw::Status sideMeetingFace(BODY* tool, const plane& pl, const unit_vector& towards, FACE* face, int& side);
// Which side of a termination sheet (a covered loop of the plane in the tool)
// leads to the face: the tool's copy divided by the sheet, the cells that meet
// the face must all lie on one side of the plane. `away` is the plane's normal
// pointing to the other side; `found` false when the face is met on both sides
// or on neither. Kernel failures: 5001.
Fw::Status sheetSideMeetingFace(BODY* tool, BODY* sheet, const plane& pl, FACE* face, unit_vector& away,
                                bool& found);
// Joins the two-sided sheet into the tool as inner faces marked for the
// termination (kind 1 for the from-bound, 2 for the to-bound; value 2) with the
// plane's root and the normal pointing away from the cells to keep. The sheet
// is consumed; 5001 on a kernel failure (registered).
Fw::Status embedPlaneTermination(BODY* tool, BODY* sheet, int kind, const position& root, const unit_vector& away);

} // namespace FwVolume
