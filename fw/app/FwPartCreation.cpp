/*
 * Turns a host solid, or nothing, into a new part, and makes a part instance the active one.
 * Creation goes one of three ways: an empty part, a part that takes over the solid's own object
 * id, or a part built on a stripped copy of the solid's body, after which the solid is erased.
 * Both jobs go through the drawing's TsFwAppl object opened for write, and the solid is closed
 * before TsFwAppl goes to work.
 */
#include "app/FwPartCreation.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/TsFwPart.h"

#include "acisutil/ATTRIB_FW.h"

#include <asm/TsAsmInternalApi.h>
#include <qit/CI_Msg.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStateMgr.h>
#include <tsrn/TsRnCommandRunner.h>

#include <gkr/api.h>

#include <vector>

namespace {
// Collects the attributes before losing them, because find_next_attrib needs the current attribute
// still hooked to its entity.
void loseFwAttribs(ENTITY* e)
{
    std::vector<ATTRIB*> found;
    for (ATTRIB* a = find_attrib(e, get_ATTRIB_FW_TYPE()); a; a = find_next_attrib(a, get_ATTRIB_FW_TYPE()))
        found.push_back(a);
    for (ATTRIB* a : found) {
        a->unhook();
        a->lose();
    }
}

// The solid keeps its id when the assembly modeller takes it as a component.
bool keepsSolidId(const TsDbObjectId& solid)
{
    auto* api = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi());
    if (!api || TsRnCommandRunner::current() != "KVNEW")
        return false;
    const TsMeDoc doc = TsMeService::currentDoc();
    if (TsMeStateMgr::state(doc.hostDatabase()) == 1)
        return true;
    TsDbObjectId component;
    // A component in another drawing does not count: its id must be non-null and lie in the
    // solid's own database.
    return api->componentOf(solid, component) == 0 && !component.isNull() &&
           component.database() == solid.database();
}
} // namespace

namespace FwApp {
void stripAttributes(BODY* body)
{
    if (!body)
        return;
    loseFwAttribs(body);
    // The body itself was handled above; this reaches the entities of each kind inside it.
    for (int k = 0; k < GK_COUNT; ++k)
        for (ENTITY* e : body->entities(static_cast<gkr_kind>(k)))
            loseFwAttribs(e);
}

void deleteBody(BODY* body)
{
    if (body)
        api_del_entity(body);
}
} // namespace FwApp

Fw::Status makeNewPartFromObject(const TsDbObjectId& objectId, TsDbObjectId& partId, int componentize, int noCentring)
{
    partId = TsDbObjectId();
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(nullptr).id(), TsDb::kForWrite);
    if (!appl.isOpen())
        return Fw::eGenericError;
    TsFwDepNodeDbContext context;
    DbRef<TsFwPart> part;
    Fw::Status status = Fw::eOk;
    TsDb3dSolid* solid = nullptr;
    if (objectId.isNull() || tsdbOpenObject(solid, objectId, TsDb::kForRead) != Tsrn::eOk) {
        status = appl->makeNewPart(part, &context, 1, noCentring, nullptr, componentize);
    } else if (keepsSolidId(objectId)) {
        solid->close();
        status = appl->makeNewPart(part, &context, objectId, 1, noCentring, componentize);
    } else {
        BODY* copy = nullptr;
        auto* source = dynamic_cast<BODY*>(solid->body());
        const short colour = solid->colorIndex();
        solid->close();
        if (source && !api_copy_body(source, copy).ok())
            return Fw::eAcisError;
        FwApp::stripAttributes(copy);
        status = appl->makeNewPart(part, &context, 1, noCentring, copy, componentize);
        TsDbEntity* made = nullptr;
        if (!part.isNull() && tsdbOpenObject(made, part.id(), TsDb::kForWrite) == Tsrn::eOk) {
            made->setColorIndex(colour);
            made->close();
        }
        if (status == Fw::eOk && tsdbOpenObject(solid, objectId, TsDb::kForWrite) == Tsrn::eOk) {
            solid->erase();
            solid->close();
        }
    }
    // A creation that reports eOk but gives no part becomes eGenericError, so eOk always comes
    // with a part id.
    if (part.isNull())
        return status == Fw::eOk ? Fw::eGenericError : status;
    CI_Msg::message(messageOrDefault("\nNew part created.", 113, 4));
    partId = part.id();
    return status;
}

Fw::Status activatePartInstance(const TsFwPartInstance& instance)
{
    const TsDbObjectId picked = instance.part().id();
    DbRef<TsFwPart> part(picked, TsDb::kForRead);
    if (!part.isOpen())
        return Fw::eGenericError;
    // The open only proves that the id is a part; it is released so that setActivePart does not
    // meet it still open for read.
    part.release();
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(picked.database()).id(), TsDb::kForWrite);
    if (!appl.isOpen())
        return Fw::eGenericError;
    appl->setActivePart(instance, 0);
    // The outcome is read back from the application: success means the active instance now equals
    // the one asked for.
    return appl->activePartInst() == instance ? Fw::eOk : Fw::eGenericError;
}

Fw::Status activatePickedPart(const TsDbObjectId& picked)
{
    DbRef<TsFwPart> part(picked, TsDb::kForRead);
    if (!part.isOpen())
        return Fw::eGenericError;
    part.release();
    // The empty chain of block references stands for a part placed directly in model space.
    return activatePartInstance(TsFwPartInstance(part, {}));
}
