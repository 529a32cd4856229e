/*
 * Gives the document notifications empty bodies, so a derived reactor overrides just the events it
 * needs, and passes a request to rebuild the user interface on to the registered services.
 * notifyReinitUI wraps the host document once and hands the same wrapper to one reactor after
 * another.
 */
#include "TsMeDocManagerReactor.h"
#include "TsMeDoc.h"
#include "TsMeServiceRegistry.h"

TsMeDocManagerReactor::~TsMeDocManagerReactor() = default;

void TsMeDocManagerReactor::documentCreateStarted(TsMeDoc*) {}
void TsMeDocManagerReactor::documentCreated(TsMeDoc*) {}
void TsMeDocManagerReactor::documentCreateCanceled(TsMeDoc*) {}
void TsMeDocManagerReactor::documentToBeDestroyed(TsMeDoc*) {}
void TsMeDocManagerReactor::documentDestroyed(const char*) {}
void TsMeDocManagerReactor::documentLockModeWillChange(TsMeDoc*, TsAp::DocLockMode, TsAp::DocLockMode,
                                                       TsAp::DocLockMode, const char*)
{
}
void TsMeDocManagerReactor::documentLockModeChangeVetoed(TsMeDoc*, const char*) {}
void TsMeDocManagerReactor::documentLockModeChanged(TsMeDoc*, TsAp::DocLockMode, TsAp::DocLockMode,
                                                    TsAp::DocLockMode, const char*)
{
}
void TsMeDocManagerReactor::documentBecameCurrent(TsMeDoc*) {}
void TsMeDocManagerReactor::documentToBeActivated(TsMeDoc*) {}
void TsMeDocManagerReactor::documentToBeDeactivated(TsMeDoc*) {}
void TsMeDocManagerReactor::documentActivated(TsMeDoc*) {}
void TsMeDocManagerReactor::reinitUI(TsMeDoc*) {}

void TsMeDocManagerReactor::notifyReinitUI(TsApDocument* doc)
{
    // The wrapper lives on the stack for this call, so a reactor must not keep the pointer it is
    // given.
    TsMeDoc d(doc);
    // A name without an entry, or an entry without a document-manager reactor, is passed over.
    for (const std::string& name : TsMeServiceRegistry::serviceNames())
        if (const TsMeServiceRegistry::Entry* e = TsMeServiceRegistry::entry(name.c_str()))
            if (e->docManagerReactor)
                e->docManagerReactor->reinitUI(&d);
}
