/*
 * Ties a reactor to the host drawing's application object for as long as the state lives. The
 * constructor attaches it, its callbacks hand an id to mark, which flags the database of that id
 * as modified, and the destructor takes it off again.
 */
#include "TsFwDepMgrStateXrefEdit.h"

#include "TsFwDepMgr.h"

#include "app/TsFwAppl.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsApDocManager.h>

void TsFwXrefEditReactor::mark(const Id& object)
{
    if (!object.isNull() && object.database() != nullptr)
        TsMeDatabase::dirty(object.database());
}

TsFwDepMgrStateXrefEdit::TsFwDepMgrStateXrefEdit(const DbRef__TsFwDepMgr& mgr)
    : TsFwDepMgrState(mgr), mReactor(std::make_unique<TsFwXrefEditReactor>())
{
    TsDbDatabase* host = TsMeService::currentDoc().hostDatabase();
    if (host == nullptr)
        return;
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(host).id(), TsDb::kForRead);
    // mHost is set only after a successful attach, so the destructor does not try to remove a
    // reactor that was never attached.
    if (appl.isOpen() && appl->attachAppReactor(mReactor.get()) == 0)
        mHost = host;
}

TsFwDepMgrStateXrefEdit::~TsFwDepMgrStateXrefEdit()
{
    // A document that is closing has left the document list before its
    // drawing goes: its application object and the reactor go together.
    if (mHost == nullptr || TsApDocManager::instance().document(mHost) == nullptr)
        return;
    // The removal has to happen in this body, because mReactor is destroyed right after it.
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(mHost).id(), TsDb::kForRead);
    if (appl.isOpen())
        appl->removeAppReactor(mReactor.get());
}

Fw::Status TsFwDepMgrStateXrefEdit::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

Fw::Status TsFwDepMgrStateXrefEdit::cleanup()
{
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    return Fw::eOk;
}
