#pragma once
// The one sketch two picked items of the add-constraint command lie in. Items
// are named by the sketches (profiles) they were picked in; an item of the
// model has none and joins the other item's sketch. The point options also
// know the sketched work point item 1 came from.
#include "profile/TsFwProfile2d.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwWorkPointSketch.h"

// The constraint group of the sketch both profiles name (the one given when the
// other is null). Neither given, or two different ones: "not in one sketch" is
// told and the group stays null. Nonzero when a group was found.
int findCommonConstraintGroup(const DbRef<TsFwProfile2d>& profile1, const DbRef<TsFwProfile2d>& profile2,
                              DbRef<TsFwConstraintGroup>& group);
// The sketch both profiles name: the other when one is null, null when they differ.
DbRef<TsFwConstrainedSketch> getCommonSketchOfProfiles(const DbRef<TsFwProfile2d>& profile1,
                                                       const DbRef<TsFwProfile2d>& profile2);
// As findCommonConstraintGroup with a sketched work point beside them: one of
// the three given names the group; two or three given need the two profiles to
// be one ("different sketches" told otherwise; the work point is not compared).
// None given: "not in one sketch" told. Nonzero when a group was found.
int findCommonConstraintGroupWithWorkPoint(const DbRef<TsFwProfile2d>& profile1, const DbRef<TsFwProfile2d>& profile2,
                                           const DbRef<TsFwWorkPointSketch>& workPoint,
                                           DbRef<TsFwConstraintGroup>& group);
// The sketch the items are in: the profile when both are one (null when they
// differ), the one profile given, else the sketched work point.
DbRef<TsFwConstrainedSketch> getCommonProfile(const DbRef<TsFwProfile2d>& profile1,
                                              const DbRef<TsFwProfile2d>& profile2,
                                              const DbRef<TsFwWorkPointSketch>& workPoint);
// The profile a group belongs to; null for a group of no profile (a sketched
// work point's) or no group.
DbRef<TsFwProfile2d> profileOfGroup(const DbRef<TsFwConstraintGroup>& group);
