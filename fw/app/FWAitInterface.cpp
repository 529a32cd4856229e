/*
 * Turns a kernel body into a part through the application object of the current drawing, behind
 * one shared interface object. The body is first stripped of its attributes, then handed to
 * makeNewPart, and the new part's id goes back to the caller.
 */
#include "app/FWAitInterface.h"

#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>

namespace {

class FwPartFromBody final : public FWAitInterface {};

FwPartFromBody& theInterface()
{
    static FwPartFromBody gInterface;
    return gInterface;
}

// Every attribute of every entity of the body goes.
void loseAllAttributes(BODY* body)
{
    ENTITY_LIST scan;
    get_entity_scan(body, scan);
    // Attributes in the scan are passed over, as they go with their owners; deleted entities must
    // not be touched.
    for (int i = 0; i < scan.count(); ++i)
        if (ENTITY* e = scan[i]; e && !dynamic_cast<ATTRIB*>(e) && !e->is_deleted())
            lose_attribs(e);
}

} // namespace

int FWAitInterface::version() const { return kVersion; }

int FWAitInterface::makePartFromBody(BODY* body, TsDbObjectId& out, std::uint8_t activate, std::uint8_t component,
                                     std::uint8_t noCentring)
{
    if (!body)
        return kNoPartMade;
    loseAllAttributes(body);
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(nullptr).id(), TsDb::kForWrite);
    if (!appl.isOpen()) {
        // The body has not been handed on yet, so it must be deleted here to keep the promise that
        // it is taken.
        FwApp::deleteBody(body);
        return kNoPartMade;
    }
    TsFwDepNodeDbContext context;
    DbRef<TsFwPart> part;
    // The argument order differs from this method's: component comes last, after the body. A
    // switch value of 2 counts as off.
    const Fw::Status status = appl->makeNewPart(part, &context, activate == 1 ? 1 : 0, noCentring == 1 ? 1 : 0,
                                                body, component == 1 ? 1 : 0);
    if (status != Fw::eOk || part.isNull())
        return kNoPartMade;
    out = part.id();
    return 0;
}

void getFWAitInterface(FWAitInterface*& out) { out = &theInterface(); }

void getFWQorInterface(FWQorInterface*& out) { out = &theInterface(); }
