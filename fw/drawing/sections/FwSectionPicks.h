#pragma once
// The checks the section pickers make of a picked cut line or break line, each
// answering the number of the message that refuses it (0 accepts), and the
// centroid the breakout's direction arrow is shown at.
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <span>

class WIRE;

namespace FwSections {

// The average of the start positions of the wire's coedges but the last; a
// single closed coedge gives its start, a single open segment its midpoint.
TsGePoint3d wireCentroid(WIRE* wire);

// A cut line for a section view looking along `viewDirection` (model space; zero:
// not tested) whose parent view looks along `parentDirection` (zero: not tested):
// 2321 no cut line, 2319 not valid, 2320 used by a section already, 2322 first or
// last segment not straight, 2323 those not running the same way, 2325 its sketch
// not facing the parent view, 2326 its first segment not square to the view.
unsigned checkCutLine(const TsDbObjectId& cutLine, const TsFwPartInstance& instance,
                      const TsGeVector3d& viewDirection, const TsGeVector3d& parentDirection);
// A break line for a breakout of a view looking along `viewDirection` (zero: its
// plane not tested): 2341 no profile, 2340 not a break line (or not closed),
// 2351 used by a section already, 2350 its plane not facing the view.
unsigned checkBreakLine(const TsDbObjectId& breakLine, const TsFwPartInstance& instance,
                        const TsGeVector3d& viewDirection);
// Default texts of the pickers' messages.
const char* pickMessage(unsigned message);

// The direction a section looks or sweeps along, shown as an arrow at the point in
// model space (made current for the question, the space before restored): Enter
// accepts it, "Flip" turns it round (`direction` reversed, `flipped` toggled) and
// asks again. 0 accepted, 5014 cancelled (the direction as last flipped).
int promptFlipDirection(const TsGePoint3d& point, TsGeVector3d& direction, bool& flipped);
// The same question with one arrow at each point, all flipped together (a cut line's
// two ends); no point is a refusal (-5001).
int promptFlipDirection(std::span<const TsGePoint3d> points, TsGeVector3d& direction, bool& flipped);

// A work plane of the part `part` (null: any part's) picked through a temporary
// command of the input toolkit ("tmpCmd", one selection set "selSet" of work
// planes, model space current for the pick and the space before restored): its
// feature, a point on it and its unit normal (model space). With `facing` (not
// zero) the plane's normal must run along it (either way), else `errorText` is
// shown and the user asked again; a pick of no work plane, of another part's or of
// one that gives no plane is told and asked again. 5100 chosen; 5000 Enter before a
// pick; -5002 cancelled.
int chooseWorkPlaneInView(const char* prompt, const TsDbObjectId& part, const TsGeVector3d& facing,
                          const char* errorText, TsDbObjectId& plane, TsGePoint3d& point, TsGeVector3d& normal);

// The start point, first and last segment directions and sketch normal of a cut
// line in model space; false without a wire.
struct CutLineFrame {
    TsGePoint3d start, end;
    TsGeVector3d first, last, normal;
};
bool cutLineFrame(const TsDbObjectId& cutLine, const TsFwPartInstance& instance, CutLineFrame& frame);
// A profile's sketch normal and its wire's centroid (wireCentroid) in model space;
// false without a wire or sketch plane.
bool profileCentroid(const TsDbObjectId& profile, const TsFwPartInstance& instance, TsGePoint3d& centroid,
                     TsGeVector3d& normal);

} // namespace FwSections
