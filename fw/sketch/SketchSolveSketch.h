#pragma once
// Solving a sketch as a feature: one sketch, reporting its state to the user
// when asked, and a sketch with the sketches and work features that depend on it.
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <cstdint>

// Reads the group's state and tells the user on the command line: over or
// inconsistently constrained, solved fully constrained, or how many
// dimensions are still missing. Answers the state (0, 5036, 5037, 5038).
Fw::Status reportSolutionStatus(const DbRef<TsFwConstraintGroup>& group);
// Solves the sketch's group and writes it back when it solved (0 or 5037);
// reporting, the state is told and an under-constrained sketch answers 0.
// 5000 without a solver model.
Fw::Status solveConstraintGroup(const DbRef<TsFwConstrainedSketch>& sketch, int report, bool checkDimensions);
// 5000 when a bounded curve of the group (splines aside) has its ends within
// 1e-6; with warn the user is told.
Fw::Status checkZeroLengthSegments(const DbRef<TsFwConstraintGroup>& group, int warn);
// Solves the sketch and, while each solves, the sketches that depend on it;
// then writes them all back. Dependent work features are recomputed at once;
// other dependent features leave the model to be updated (the user is told
// and the sketch is queued for the update). The answer is the state of the
// last dependent sketch solved (the sketch's own without one); 5007 when the
// sketches depend on each other in a ring. A trial kept for the sketch's own
// group stands for its solve unless the model moved geometry of the sketch
// since; it is used up either way.
Fw::Status solveConstraintGroups(const DbRef<TsFwConstrainedSketch>& sketch, int report, KeptTrial* kept = nullptr);
// Highlights the geometry the solver left under-defined (a construction
// point with one neighbour aside); always 0.
Fw::Status highlightUnderDefinedGeometry(const DbRef<TsFwConstraintGroup>& group);
void highlightUnderDefinedGeometry(const TsFwConstraintGroup& group);
// Takes the highlight off every geometry of the group.
void unhighlightConstraintGroup(const DbRef<TsFwConstraintGroup>& group);
void unhighlightConstraintGroup(const TsFwConstraintGroup& group);
// While one lives (the outermost of nested ones), taking a group's highlights
// off waits for its end, and then spares the geometry highlighted again
// meanwhile: a solve that takes every highlight off and puts most back changes
// only what changed.
class HighlightPass {
public:
    HighlightPass();
    ~HighlightPass();
    HighlightPass(const HighlightPass&) = delete;
    HighlightPass& operator=(const HighlightPass&) = delete;
};
// The records opened so far to change their highlight (one already as asked is not).
std::uint64_t highlightRecordOpens();
// Takes the group's highlights off and highlights its under-defined geometry,
// touching only the geometry whose highlight changes.
void rehighlightUnderDefinedGeometry(const TsFwConstraintGroup& group);
// Writes the sketch and, recursively, the sketches that depend on it back to
// the drawing; with highlight each one's under-defined geometry is
// highlighted. False when some geometry could not be written.
bool commitSketchAndDependants(const DbRef<TsFwConstrainedSketch>& sketch, int highlight);
