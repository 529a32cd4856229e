#pragma once
// Typed references to database objects, opened on demand and closed when
// released.
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbObject.h>

#include <algorithm>
#include <vector>

template <class T>
class DbRef {
public:
    DbRef() = default;
    explicit DbRef(const TsDbObjectId& id) : mId(id) {}
    // Opens the object at once.
    DbRef(const TsDbObjectId& id, TsDb::OpenMode mode, bool openErased = false) : mId(id) { open(mode, openErased); }
    // A copy refers to the same object; it is not open.
    DbRef(const DbRef& other) : mId(other.mId) {}
    DbRef& operator=(const DbRef& other)
    {
        if (this != &other) {
            release();
            mId = other.mId;
        }
        return *this;
    }
    ~DbRef() { release(); }

    const TsDbObjectId& id() const { return mId; }
    void setId(const TsDbObjectId& id)
    {
        release();
        mId = id;
    }

    // Null id; with countErased 1 an erased object also counts as null.
    bool isNull(int countErased = 0) const { return mId.isNull() || (countErased == 1 && mId.isErased()); }
    // True when the object lies in another database than `home`.
    bool isExternal(const TsDbDatabase* home) const { return !mId.isNull() && mId.database() != home; }

    // Opens (or reopens in another mode); the object must be of class T.
    Tsrn::ErrorStatus open(TsDb::OpenMode mode, bool openErased = false)
    {
        release();
        if (mId.isNull())
            return mStatus = Tsrn::eNullObjectId;
        TsDbObject* obj = nullptr;
        mStatus = tsdbOpenObject(obj, mId, mode, openErased);
        if (mStatus != Tsrn::eOk)
            return mStatus;
        mObject = T::cast(obj);
        if (!mObject) {
            obj->close();
            return mStatus = Tsrn::eNotThatKindOfClass;
        }
        mOpened = obj;
        return mStatus;
    }
    // Closes the object when this reference opened it.
    // Closing goes through the database object, so that a reference whose class is
    // only declared can still be kept, copied and destroyed.
    void release()
    {
        if (mOpened) {
            mOpened->close();
            mOpened = nullptr;
            mObject = nullptr;
        }
    }
    Tsrn::ErrorStatus openStatus() const { return mStatus; }
    bool isOpen() const { return mObject != nullptr; }
    T* get() const { return mObject; }
    T* operator->() const { return mObject; }

    bool operator==(const DbRef& o) const { return mId == o.mId; }
    bool operator!=(const DbRef& o) const { return mId != o.mId; }

    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const { return filer->writeSoftPointerId(mId); }
    // Mode 0 is the only reading mode: the id as filed.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, int mode = 0)
    {
        if (mode != 0)
            return Tsrn::eInvalidInput;
        TsDbSoftPointerId id;
        Tsrn::ErrorStatus es = filer->readSoftPointerId(&id);
        if (es == Tsrn::eOk)
            setId(id);
        return es;
    }

private:
    TsDbObjectId mId;
    T* mObject = nullptr;
    TsDbObject* mOpened = nullptr;
    Tsrn::ErrorStatus mStatus = Tsrn::eOk;
};

// Array of references.
template <class T>
class DbRefTsMeValArray {
public:
    int length() const { return static_cast<int>(mItems.size()); }
    bool isEmpty() const { return mItems.empty(); }
    DbRef<T>& operator[](int i) { return mItems.at(static_cast<std::size_t>(i)); }
    const DbRef<T>& operator[](int i) const { return mItems.at(static_cast<std::size_t>(i)); }
    int append(const DbRef<T>& ref)
    {
        mItems.push_back(ref);
        return length() - 1;
    }
    int append(const TsDbObjectId& id) { return append(DbRef<T>(id)); }
    // Index of the first reference to `id`, or -1.
    int find(const TsDbObjectId& id) const
    {
        for (std::size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i].id() == id)
                return static_cast<int>(i);
        return -1;
    }
    bool contains(const TsDbObjectId& id) const { return find(id) >= 0; }
    bool removeAt(int i)
    {
        if (i < 0 || i >= length())
            return false;
        mItems.erase(mItems.begin() + i);
        return true;
    }
    void removeAll() { mItems.clear(); }

private:
    std::vector<DbRef<T>> mItems;
};

// Duplicate-free set of references, in insertion order.
template <class T>
class DbRefTsMeValSet {
public:
    int length() const { return mItems.length(); }
    bool isEmpty() const { return mItems.isEmpty(); }
    const DbRef<T>& operator[](int i) const { return mItems[i]; }
    // False when the object is already in the set.
    bool add(const TsDbObjectId& id)
    {
        if (mItems.contains(id))
            return false;
        mItems.append(id);
        return true;
    }
    bool contains(const TsDbObjectId& id) const { return mItems.contains(id); }
    bool remove(const TsDbObjectId& id) { return mItems.removeAt(mItems.find(id)); }
    void removeAll() { mItems.removeAll(); }

private:
    DbRefTsMeValArray<T> mItems;
};
