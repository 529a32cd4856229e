// Colouring a part.
#include "part/TsFwPart.h"

#include <gkr/topology.h>

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

Tsrn::ErrorStatus TsFwPart::setColor(const TsCmColor& color, bool doSubents)
{
    assertWriteEnabled();
    // Recolouring a part of a reference being edited in place changes that drawing.
    TsDbDatabase* db = database();
    const TsMeDoc doc = TsMeService::currentDoc();
    if (db != nullptr && !doc.isNull() && db != doc.hostDatabase() && doc.xrefEditInProgress() &&
        doc.workingDatabase() == db && colorIndex() != color.colorIndex())
        TsMeDatabase::dirty(db);
    // A mirrored part shows a reflected copy: the model body takes the colour
    // too, while it is the entity's body for a moment.
    BODY* shown = static_cast<BODY*>(TsDbBody::body());
    if (mPhysicalBody != nullptr && isMirrored() && shown != mPhysicalBody) {
        ENTITY* mirrored = exchangeBody(mPhysicalBody);
        TsDbBody::setColor(color, doSubents);
        exchangeBody(mirrored);
    }
    const Tsrn::ErrorStatus es = TsDbBody::setColor(color, doSubents);
    if (!doc.isNull())
        FwHistory::currentHistoryMgr().distributeCurrentDelta(1, objectId());
    return es;
}

Tsrn::ErrorStatus TsFwPart::setColorIndex(short colorIndex, bool doSubents)
{
    return setColor(TsCmColor(colorIndex), doSubents);
}
