#pragma once
// Read access to a part by id for code that may run while the part is already
// open (a feature's compute runs with the part open for write): an open part is
// used as it is, any other is opened for read here and closed at the end of scope.
#include "part/TsFwPart.h"

#include <tsme/TsMeDGrNode.h>

class FwPartRead {
public:
    explicit FwPartRead(const TsDbObjectId& id)
    {
        const TsDbObject* obj = id.isNull() ? nullptr : tsmePeekObject(id);
        if (obj != nullptr && obj->isReadEnabled()) {
            mPart = TsFwPart::cast(obj);
        } else if (!id.isNull()) {
            mRef.setId(id);
            if (mRef.open(TsDb::kForRead) == Tsrn::eOk)
                mPart = mRef.get();
        }
    }
    FwPartRead(const FwPartRead&) = delete;
    FwPartRead& operator=(const FwPartRead&) = delete;

    const TsFwPart* operator->() const { return mPart; }
    const TsFwPart* get() const { return mPart; }
    explicit operator bool() const { return mPart != nullptr; }

private:
    DbRef<TsFwPart> mRef;
    const TsFwPart* mPart = nullptr;
};
