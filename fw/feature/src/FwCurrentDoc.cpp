/*
 * Goes from the current document's info to its application object, and from there to the active
 * part, or to the dependency manager; where a link is missing, the answer is a null id or an empty
 * part instance.
 */
#include "FwCurrentDoc.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"

#include <tsme/TsMeService.h>

namespace FwCurrentDoc {

namespace {
TsFwDocInfo* info() { return TsFwDocInfo::getDocInfo(TsMeService::currentDoc()); }
} // namespace

TsDbObjectId applId()
{
    TsFwDocInfo* i = info();
    return i != nullptr ? i->getHostAppl().id() : TsDbObjectId();
}

TsFwPartInstance activePartInstance()
{
    DbRef<TsFwAppl> appl(applId(), TsDb::kForRead);
    return appl.isOpen() ? appl->activePartInst() : TsFwPartInstance();
}

TsDbObjectId activePartId() { return activePartInstance().part().id(); }

TsDbObjectId depMgrId()
{
    TsFwDocInfo* i = info();
    return i != nullptr ? i->getHostDepMgr().id() : TsDbObjectId();
}

} // namespace FwCurrentDoc
