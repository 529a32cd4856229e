#pragma once
// Write access to an object by id for engine code that changes a neighbour:
// an object the caller already holds open for write is used as it is, any
// other is opened for write here and closed again at the end of the scope.
#include <tsdb/TsDbObject.h>

class TsMeWriteAccess {
public:
    explicit TsMeWriteAccess(const TsDbObjectId& id);
    ~TsMeWriteAccess();
    TsMeWriteAccess(const TsMeWriteAccess&) = delete;
    TsMeWriteAccess& operator=(const TsMeWriteAccess&) = delete;

    TsDbObject* object() const { return mObj; }
    Tsrn::ErrorStatus status() const { return mStatus; }

private:
    TsDbObject* mObj = nullptr;
    bool mOpenedHere = false;
    Tsrn::ErrorStatus mStatus = Tsrn::eOk;
};
