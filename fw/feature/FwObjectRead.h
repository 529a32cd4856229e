#pragma once
// Read access by id for code that may run while the object is already open (a
// feature's compute runs with its part and itself open for write): an open object is
// used as it is, any other is opened for read here and closed at the end of scope.
// Null when the id is null, the object cannot be read or is of another class.
#include <tsme/DbRef.h>
#include <tsme/TsMeDGrNode.h>

template <class T>
class FwObjectRead {
public:
    explicit FwObjectRead(const TsDbObjectId& id)
    {
        const TsDbObject* obj = id.isNull() ? nullptr : tsmePeekObject(id);
        if (obj != nullptr && obj->isReadEnabled()) {
            mObject = T::cast(obj);
        } else if (!id.isNull()) {
            mRef.setId(id);
            if (mRef.open(TsDb::kForRead) == Tsrn::eOk)
                mObject = mRef.get();
        }
    }
    FwObjectRead(const FwObjectRead&) = delete;
    FwObjectRead& operator=(const FwObjectRead&) = delete;

    const T* operator->() const { return mObject; }
    const T* get() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    DbRef<T> mRef;
    const T* mObject = nullptr;
};
