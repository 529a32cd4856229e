/*
 * Gives the fixture's part a persistent history stream attached to its current body, then makes
 * that part the application's active one. The later calls hold no open reference between them:
 * each opens the part again or goes through the dependency manager.
 */
#include "ActivePartSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"

ActivePart::ActivePart()
{
    {
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        p->initHistoryStream();
        p->historyStream()->makePersistent(0);
        // The stream starts on the plate: the body before the first feature.
        p->historyStream()->attach(p->getBody());
        FwHistory::currentHistoryMgr().clearCurrentDelta();
    }
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
    appl->setActivePart(DbRef<TsFwPart>(part));
}

void ActivePart::fixupOrdering()
{
    DbRef<TsFwPart> p(part, TsDb::kForWrite);
    p->fixupOrderingEdges(nullptr);
}

Fw::Status ActivePart::update()
{
    // Stays the answer if the lambda below never runs.
    Fw::Status st = Fw::eGenericError;
    TsFwUpdateFailureInfo* info = nullptr;
    withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, &info); });
    // The update may hand back a failure record, which this caller frees; deleting null does
    // nothing.
    delete info;
    return st;
}

BODY* ActivePart::body() const
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    return p->getBody();
}

int ActivePart::modelState() const { return peekMgr()->modelState(); }
