#pragma once
#include <tsdb/TsrnErrorStatus.h>

class TsApDocument;

// Scoped access to the current document (or a given one): kind 1 reads, kind
// 2 writes. A write access locks the document for writing while it lives.
class TsMeDbAccess {
public:
    TsMeDbAccess(int kind, int lockMode, TsApDocument* doc = nullptr);
    ~TsMeDbAccess();
    TsMeDbAccess(const TsMeDbAccess&) = delete;
    TsMeDbAccess& operator=(const TsMeDbAccess&) = delete;

    // eOk when the access holds; eNoDatabase without a document, eVetoed when
    // the lock was refused.
    Tsrn::ErrorStatus status() const { return mStatus; }
    bool isValid() const { return mStatus == Tsrn::eOk; }
    int kind() const { return mKind; }
    int lockMode() const { return mLockMode; }

    // Number of accesses alive now.
    static int depth();

private:
    int mKind;
    int mLockMode;
    TsApDocument* mDoc = nullptr;
    bool mLocked = false;
    Tsrn::ErrorStatus mStatus = Tsrn::eOk;
};
