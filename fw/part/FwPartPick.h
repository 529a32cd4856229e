#pragma once
// Picking an entity on the command line and turning the pick into a part
// instance; highlighting a whole part instance.
#include "depmgr/FwStatus.h"
#include "part/TsFwPartInstance.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

#include <cstdint>

class TsDbEntity;
class TsRxClass;

#include <vector>

// Where an entity was picked. For an entity nested in block references,
// subEntity is the entity hit and path runs from it through the block
// references that hold it, innermost first; a top-level pick has neither.
// entity is the top-level entity picked; marker the host's selection marker of
// the hit (0: none), which the topology picks turn into faces and edges.
struct TsFwPickInfo {
    TsGePoint3d point;
    TsDbObjectId subEntity;
    std::vector<TsDbObjectId> path;
    TsDbObjectId entity;
    std::intptr_t marker = 0;
};

// One pick of the user: where it was made (world coordinates), the ray and view
// it was made along, and the entities it hit in the order the host reported
// them. A pick over nothing has no records.
class TsFwPickList {
public:
    TsGePoint3d pickPoint;
    TsGeVector3d pickRay{0, 0, -1};
    TsGeMatrix3d viewTransform;
    std::vector<TsFwPickInfo> records;

    int length() const { return static_cast<int>(records.size()); }
    const TsFwPickInfo& operator[](int i) const { return records[static_cast<std::size_t>(i)]; }
};

// Asks for one entity (of the class, or of any class without one): the
// top-level entity picked (the outermost block reference of a nested pick). 0 with the
// entity, 5014 when the user cancels or no answer is left, 5021 for Enter, 5000 when the answer is
// no entity or one of another class.
Fw::Status pickEntity(DbRef<TsDbEntity>& entity, TsFwPickInfo& pick, const TsRxClass* classFilter,
                      const char* prompt);
// The part instance of a picked part, or of the part hit inside the picked
// block reference (at any depth, through the pick's path). 0; 5032 when the
// entity is neither a part nor a block reference, or the entity hit inside it is
// no part; 5000 when the pick names no entity inside the block reference; 5076
// (with a message) for a part of another drawing (an external reference) unless
// allowExternal is set.
Fw::Status getPartFromPick(const DbRef<TsDbEntity>& entity, const TsFwPickInfo& pick, TsFwPartInstance& instance,
                           int allowExternal);
// Highlights (on 1) or unhighlights (on 0) the outermost entity of the instance's
// path, which shows the whole occurrence.
void highlightPart(const TsFwPartInstance& instance, int on);
