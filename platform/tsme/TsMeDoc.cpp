/*
 * Reads the wrapped host document on each call, giving null or false when there is none.
 */
#include "TsMeDoc.h"

#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsApDocManager.h>

TsDbDatabase* TsMeDoc::hostDatabase() const { return mDoc ? mDoc->database() : nullptr; }

TsDbDatabase* TsMeDoc::workingDatabase() const
{
    if (!mDoc)
        return nullptr;
    TsDbDatabase* working = tsdbWorkingDatabase();
    // The working database is global, so it counts only while this document is current.
    if (working && TsApDocManager::instance().curDocument() == mDoc)
        return working;
    return mDoc->database();
}

bool TsMeDoc::isWriteLocked() const
{
    return mDoc && (mDoc->lockMode() & (TsAp::kWrite | TsAp::kAutoWrite | TsAp::kXWrite | TsAp::kProtectedAutoWrite));
}
