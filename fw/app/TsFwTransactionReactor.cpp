/*
 * Two callbacks pass the outermost abort and end on: each maps the manager's database to a
 * document, looks up the document's info and opens the application object for read. Either stops
 * quietly when one of these is missing.
 */
#include "TsFwTransactionReactor.h"
#include "TsFwAppl.h"
#include "TsFwDocInfo.h"

#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

void TsFwTransactionReactor::transactionAboutToAbort(int depth, TsMeTransactionMgr* mgr)
{
    TsMeDoc doc = TsMeService::getTsMeDoc(mgr ? mgr->database() : nullptr);
    if (doc.isNull())
        return;
    // Lives to the end of the function, so it also spans the application call below.
    TsMeDbAccess access(1, 2, doc.getTsDoc());
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc);
    // Depth 1 is the outermost transaction; the abort of a nested one goes no further.
    if (!info || depth != 1)
        return;
    DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
    if (appl.isOpen())
        appl->onOutermostTransactionAborted();
}

void TsFwTransactionReactor::transactionAborted(int, TsMeTransactionMgr*) {}

void TsFwTransactionReactor::endCalledOnOutermostTransaction(int, TsMeTransactionMgr* mgr)
{
    TsMeDoc doc = TsMeService::getTsMeDoc(mgr ? mgr->database() : nullptr);
    if (doc.isNull() || TsMeDatabaseMgr::isProxyState(doc.hostDatabase(), true) || !doc.isWriteLocked())
        return;
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc);
    if (!info)
        return;
    DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
    if (appl.isOpen())
        appl->onOutermostTransactionEnding(doc);
}
