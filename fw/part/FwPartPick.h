#pragma once
// Picking an entity on the command line and turning the pick into a part
// instance; highlighting a whole part instance.
#include "depmgr/FwStatus.h"
#include "part/TsFwPartInstance.h"

#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>

class TsDbEntity;
class TsRxClass;

// Where an entity was picked.
struct TsFwPickInfo {
    TsGePoint3d point;
};

// Asks for one entity (of the class, or of any class without one). 0 with the
// entity, 5014 when the user cancels or no answer is left, 5000 when the answer is no entity or one
// of another class.
Fw::Status pickEntity(DbRef<TsDbEntity>& entity, TsFwPickInfo& pick, const TsRxClass* classFilter,
                      const char* prompt);
// The part instance of a picked part, or of the part a picked block reference
// inserts (the first part of its block). 0, or 5000 when the pick holds no part.
Fw::Status getPartFromPick(const DbRef<TsDbEntity>& entity, const TsFwPickInfo& pick, TsFwPartInstance& instance,
                           int firstPick);
// Highlights (on 1) or unhighlights (on 0) the outermost entity of the instance's
// path, which shows the whole occurrence.
void highlightPart(const TsFwPartInstance& instance, int on);
