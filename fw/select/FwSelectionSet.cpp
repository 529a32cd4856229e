#include "select/FwSelectionSet.h"

#include "select/FwTopologyPick.h"

void convCISel2TsFwPickList(const CI_Selection& selection, TsFwPickList& picks)
{
    TsFwPickInfo record;
    record.entity = selection.entity;
    record.subEntity = selection.subEntity == selection.entity ? TsDbObjectId() : selection.subEntity;
    if (!record.subEntity.isNull()) {
        record.path.push_back(selection.subEntity);
        record.path.insert(record.path.end(), selection.containers.rbegin(), selection.containers.rend());
    }
    record.marker = selection.marker;
    record.point = TsGePoint3d(selection.pickPoint[0], selection.pickPoint[1], selection.pickPoint[2]);
    picks = TsFwPickList();
    picks.pickPoint = record.point;
    picks.pickRay = TsGeVector3d(selection.pickVector[0], selection.pickVector[1], selection.pickVector[2]);
    if (!isMarkerlessPartPick(record))
        picks.records.push_back(record);
}
