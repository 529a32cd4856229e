/*
 * Finds the first picked record that is a dimension or text and turns it into an entity name.
 * Objects are peeked at rather than opened, and the optional part check compares the entity's
 * extended data with the active part instance.
 */
#include "sketch/FwDimensionPick.h"

#include "part/TsFwPart.h"
#include "sketch/FwSketchDimXdata.h"

#include "select/FwTopologyPick.h"

#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/entities/TsDbText.h>
#include <tsme/TsMeService.h>

Fw::Status getDimensionFromPick(const TsFwPickList& picks, TdsName& entity, int activePartOnly)
{
    tdsNameClear(entity);
    for (const TsFwPickInfo& record : picks.records) {
        const TsDbObject* object = tsmePeekObject(record.entity);
        if (object == nullptr || (!object->isKindOf(TsDbDimension::desc()) && !object->isKindOf(TsDbText::desc())))
            continue;
        if (activePartOnly != 0) {
            DbRef<TsFwPart> part;
            if (getPartFromXData(object->xData(kSketchDimApp), part, object->database()) != Fw::eOk ||
                part.id() != FwSelect::activePartInstance().part().id())
                continue;
        }
        // The first record that qualifies decides: if its name cannot be had, later records are
        // not tried.
        return tsdbGetTdsName(entity, record.entity) == Tsrn::eOk ? Fw::eOk : Fw::eNoInput;
    }
    return Fw::eNoInput;
}
