// Colouring a part.
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/topology.h>

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsDb3dSolid.h>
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

namespace {

// Gives each entity of `to` the colour of the entity of `from` at the same
// place of its list, where that one has a colour. False, and nothing
// coloured, when either body cannot be listed or the counts differ.
bool copyColours(ENTITY* from, ENTITY* to, outcome (*list)(ENTITY*, ENTITY_LIST&))
{
    ENTITY_LIST source, target;
    if (!list(from, source).ok() || !list(to, target).ok() || source.count() != target.count())
        return false;
    for (int i = 0; i < source.count(); ++i) {
        TsCmColor color;
        if (tsdbModelerHasColor(source[i]) && tsdbModelerGetColor(source[i], color))
            tsdbModelerSetColor(target[i], color, false);
    }
    return true;
}

outcome listFaces(ENTITY* e, ENTITY_LIST& out) { return api_get_faces(e, out); }
outcome listEdges(ENTITY* e, ENTITY_LIST& out) { return api_get_edges(e, out); }

bool hasLump(ENTITY* e)
{
    auto* body = dynamic_cast<BODY*>(e);
    return body != nullptr && body->lump() != nullptr;
}

} // namespace

Tsrn::ErrorStatus TsFwPart::setPropertiesFrom(const TsDbEntity* entity, bool doSubents)
{
    assertWriteEnabled();
    const Tsrn::ErrorStatus es = TsDbBody::setPropertiesFrom(entity, true);
    if (es != Tsrn::eOk || !doSubents)
        return es;
    const auto* solid = TsDb3dSolid::cast(entity);
    const auto* hostBody = TsDbBody::cast(entity);
    ENTITY* source = solid != nullptr ? solid->body() : hostBody != nullptr ? hostBody->body() : nullptr;
    // The model body takes the colours: a mirrored part shows a reflected
    // copy of it, rebuilt below.
    ENTITY* target = mPhysicalBody != nullptr ? mPhysicalBody : TsDbBody::body();
    if (source == nullptr || source == target || !hasLump(source) || !hasLump(target))
        return Tsrn::eOk;
    if (copyColours(source, target, listFaces))
        copyColours(source, target, listEdges);
    resetBody(true);
    const TsMeDoc doc = TsMeService::currentDoc();
    if (!doc.isNull())
        FwHistory::currentHistoryMgr().distributeCurrentDelta(1, objectId());
    return Tsrn::eOk;
}
