#pragma once
// Handing a sketch over to the constraint group that replaces it: geometry
// still there keeps its node objects (and every reference held to them), the
// old constraints and dimensions move onto it, dimensions that cannot be
// attached are shown and the user decides whether they go or the command is
// abandoned, loops keep their numbers, and the datum point, the reactor and
// the model-bound geometry come along. The groups are passed by reference
// and must not be held open by the caller (adding a constraint solves).
#include "sketch/FwSketchLoop.h"
#include "sketch/TsFwConstraintGroup.h"

class TsFwConstrainedSketch;

using FwGeometryPairs = TsFwConstrainedGeometryTsMeDbRefArray;

// The migration onto newGroup: 1 when carried out, 0 when the user refused
// to delete dimensions that could not be attached; the caller then aborts
// its command, which takes back what was done.
int migrateConstraintGroup(const DbRef<TsFwConstraintGroup>& newGroup, const DbRef<TsFwConstraintGroup>& oldGroup,
                           FwSketchLoopList& newLoops, const FwSketchLoopList& oldLoops);
// Pairs of geometry standing for the same thing (host entity, model
// topology); a point without a partner pairs through its circle's centre.
void findMatchingConstrainedGeometry(const DbRef<TsFwConstraintGroup>& oldGroup,
                                     const DbRef<TsFwConstraintGroup>& newGroup, FwGeometryPairs& oldMatched,
                                     FwGeometryPairs& newMatched);
// Constraints the new group inferred between paired geometry stay only when
// the old sketch had one of the very same class there.
void removeConstraintToMatch(const DbRef<TsFwConstraintGroup>& newGroup, const FwGeometryPairs& newMatched,
                             const FwGeometryPairs& oldMatched);
// Moves the old constraints and dimensions onto the partners of their
// geometry; dimensions that keep a host dimension but found no place go to
// `unattached`, other constraints that found none are erased.
void migrateConstraintTo(const DbRef<TsFwConstraintGroup>& oldGroup, const DbRef<TsFwConstraintGroup>& newGroup,
                         FwGeometryPairs& oldMatched, FwGeometryPairs& newMatched,
                         TsFwGeomConstraintTsMeDbRefArray& unattached);
// Each old node of a pair takes its partner's record and place in the new
// group; the partners are erased and the new group's solver rebuilt.
void migrateConstrainedGeomTo(const DbRef<TsFwConstraintGroup>& oldGroup, const DbRef<TsFwConstraintGroup>& newGroup,
                              FwGeometryPairs& oldMatched, FwGeometryPairs& newMatched);
// The point at which to hold the sketch: the start of the first bounded drawn
// line, else the first point, else the first circle's centre (made when
// missing). 5000 (out unchanged) when there is none.
Fw::Status getFixedPoint(const DbRef<TsFwConstraintGroup>& group, DbRef<TsFwConstrainedPoint>& out,
                         const DbRef<TsFwConstrainedSketch>& sketch);
// Fixes the point with a new fix constraint (nothing for a null point).
Fw::Status setDatumPoint(const DbRef<TsFwConstraintGroup>& group, const DbRef<TsFwConstrainedPoint>& point);
// The index of the point node among nodes holding the centre of the circle
// record; -1 when none or the record is no circle.
int findCenterPointIndex(const DbRef<TsFwVirtualGeometry>& record, const TsFwConstrainedGeometryTsMeDbRefArray& nodes);
