/*
 * Ties access to a document to an object's lifetime: the constructor picks the given or current
 * document, locks it for kind 2 and counts itself on eOk, and the destructor undoes just what was
 * done.
 */
#include "TsMeDbAccess.h"

#include <tsrn/TsApDocManager.h>

namespace {
int gDepth = 0;
constexpr int kWriteAccess = 2;
} // namespace

TsMeDbAccess::TsMeDbAccess(int kind, int lockMode, TsApDocument* doc) : mKind(kind), mLockMode(lockMode)
{
    mDoc = doc ? doc : TsApDocManager::instance().curDocument();
    if (!mDoc) {
        mStatus = Tsrn::eNoDatabase;
        return;
    }
    if (kind == kWriteAccess) {
        mStatus = TsApDocManager::instance().lockDocument(mDoc, TsAp::kWrite, nullptr, nullptr, false);
        // Remembered apart from the status, because a read access is eOk too but has no lock to
        // give back.
        mLocked = mStatus == Tsrn::eOk;
    }
    if (mStatus == Tsrn::eOk)
        ++gDepth;
}

TsMeDbAccess::~TsMeDbAccess()
{
    if (mLocked)
        TsApDocManager::instance().unlockDocument(mDoc);
    if (mStatus == Tsrn::eOk)
        --gDepth;
}

int TsMeDbAccess::depth() { return gDepth; }
