#pragma once
// Finding the profile a pick lands on: a pick counts for a sketch when one of
// its records names a host entity of the sketch's geometry; a text profile
// also counts a pick on its text display.
#include "depmgr/FwStatus.h"
#include "part/FwPartPick.h"
#include "profile/TsFwProfile2d.h"

class TsRxClass;
class TsFwConstraintGroup;

namespace FwProfilePick {

// 1 when the entity is a host entity of the group's geometry. Dimension
// entities of the sketch are not counted (geometryOnly and ordinateOnly only
// matter for them).
int isObjectInSketch(const DbRef<TsFwConstraintGroup>& group, const TsDbObjectId& entity, int geometryOnly,
                     int ordinateOnly);
// 1 when a record (its sub-entity, else its entity) lies in the sketch.
int isPickInSketch(const DbRef<TsFwConstraintGroup>& group, const TsFwPickList& picks, int geometryOnly,
                   int ordinateOnly);
// The sketches of the class (constrained sketches when null) whose consumed
// flag is as asked: the part's features from last to first, or the nodes of
// the drawing's dependency graph from last to first when the part is null
// (the current document's drawing unless one is given).
void getProfiles(const TsDbObjectId& part, const TsRxClass* cls, bool consumed, std::vector<TsDbObjectId>& out,
                 TsDbDatabase* drawing = nullptr);
// The first candidate the pick lands on; 0 with it, 5034 when the part has no
// candidate or the pick lands on none.
Fw::Status getProfileFromPick(const TsFwPickList& picks, const TsDbObjectId& part, DbRef<TsFwProfile2d>& profile,
                              const TsRxClass* cls, int geometryOnly, int consumed, int ordinateOnly);

// The first unconsumed sketch of the entity's drawing whose group holds the
// host entity: 0 with it, 5034 when none does.
Fw::Status getAnyProfileFromEntity(const TsDbObjectId& entity, DbRef<TsFwProfile2d>& profile);

} // namespace FwProfilePick
