#pragma once
// Typed references to database objects, opened on demand and closed when
// released.
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbObject.h>
#include <tsme/DbXrefAnchor.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

template <class T>
class DbRef {
public:
    DbRef() = default;
    explicit DbRef(const TsDbObjectId& id) : mId(id) {}
    // Opens the object at once.
    DbRef(const TsDbObjectId& id, TsDb::OpenMode mode, bool openErased = false) : mId(id) { open(mode, openErased); }
    // A copy refers to the same object (through the same anchor); it is not open.
    DbRef(const DbRef& other) : mId(other.mId), mXref(other.mXref ? new DbXrefAnchor(*other.mXref) : nullptr) {}
    DbRef& operator=(const DbRef& other)
    {
        if (this != &other) {
            release();
            mId = other.mId;
            mXref.reset(other.mXref ? new DbXrefAnchor(*other.mXref) : nullptr);
        }
        return *this;
    }
    ~DbRef() { release(); }

    // A reference anchored in an external reference resolves its id again
    // each time it is asked while the object is not open (null while the
    // reference is unloaded).
    const TsDbObjectId& id() const { return cur(); }
    void setId(const TsDbObjectId& id)
    {
        release();
        mId = id;
        mXref.reset();
    }
    // When the object lies in a drawing loaded as an external reference of
    // home (directly or not), the reference keeps where it lies there, so it
    // follows reloads and re-paths of that reference; true then.
    bool anchorIn(TsDbDatabase* home)
    {
        DbXrefAnchor anchor;
        if (!DbXrefAnchor::make(home, cur(), anchor))
            return false;
        mXref.reset(new DbXrefAnchor(std::move(anchor)));
        return true;
    }
    const DbXrefAnchor* xrefAnchor() const { return mXref.get(); }

    // Null id; with countErased 1 an erased object also counts as null.
    bool isNull(int countErased = 0) const { return cur().isNull() || (countErased == 1 && cur().isErased()); }
    // True when the object lies in another database than `home` (an anchored
    // reference always does).
    bool isExternal(const TsDbDatabase* home) const
    {
        return mXref ? true : !mId.isNull() && mId.database() != home;
    }
    bool isErased() const { return !cur().isNull() && cur().isErased(); }
    // True while the drawing of an anchored reference, or of one it is nested
    // in, is not loaded.
    bool isUnloaded() const { return mXref ? mXref->unloaded() : false; }
    bool isEqualTo(const DbRef& o) const { return id() == o.id(); }

    // Opens (or reopens in another mode); the object must be of class T.
    Tsrn::ErrorStatus open(TsDb::OpenMode mode, bool openErased = false)
    {
        release();
        if (cur().isNull())
            return mStatus = mXref ? Tsrn::eNotInDatabase : Tsrn::eNullObjectId;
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
        }
        mObject = nullptr;
    }
    Tsrn::ErrorStatus openStatus() const { return mStatus; }
    bool isOpen() const { return mObject != nullptr; }
    T* get() const { return mObject; }
    T* operator->() const { return mObject; }

    bool operator==(const DbRef& o) const { return id() == o.id(); }
    bool operator!=(const DbRef& o) const { return id() != o.id(); }

    // Mode 0 files a soft pointer (the reference neither owns nor keeps the
    // object), mode 1 a hard pointer (clone and purge follow it). Mode 2 is
    // the engine's reference filing: a flag, then the anchor of a reference
    // into an external reference, or else a soft pointer.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer, int mode = 0) const
    {
        if (mode == 0)
            return filer->writeSoftPointerId(id());
        if (mode == 1)
            return filer->writeHardPointerId(id());
        if (mode == 2) {
            filer->writeBool(mXref != nullptr);
            return mXref ? mXref->dwgOutFields(filer) : filer->writeSoftPointerId(id());
        }
        return Tsrn::eInvalidInput;
    }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, int mode = 0)
    {
        if (mode < 0 || mode > 2)
            return Tsrn::eInvalidInput;
        bool external = false;
        if (mode == 2 && filer->readBool(&external) != Tsrn::eOk)
            return filer->filerStatus();
        if (external) {
            auto anchor = std::make_unique<DbXrefAnchor>();
            const Tsrn::ErrorStatus es = anchor->dwgInFields(filer);
            if (es != Tsrn::eOk)
                return es;
            release();
            mXref = std::move(anchor);
            mId = mXref->resolve();
            return Tsrn::eOk;
        }
        TsDbObjectId id;
        Tsrn::ErrorStatus es = filer->readObjectId(&id);
        if (es == Tsrn::eOk)
            setId(id);
        return es;
    }

private:
    const TsDbObjectId& cur() const
    {
        if (mXref && mObject == nullptr)
            mId = mXref->resolve();
        return mId;
    }

    mutable TsDbObjectId mId;
    std::unique_ptr<DbXrefAnchor> mXref;
    T* mObject = nullptr;
    TsDbObject* mOpened = nullptr;
    Tsrn::ErrorStatus mStatus = Tsrn::eOk;
};

// Array of references. Work lists are drained from the front, so removing the
// first reference costs O(1): the slots before the first item are reused when
// they outnumber the items.
template <class T>
class DbRefTsMeValArray {
public:
    int length() const { return static_cast<int>(mItems.size() - mHead); }
    bool isEmpty() const { return mItems.size() == mHead; }
    DbRef<T>& operator[](int i) { return mItems.at(mHead + static_cast<std::size_t>(i)); }
    const DbRef<T>& operator[](int i) const { return mItems.at(mHead + static_cast<std::size_t>(i)); }
    int append(const DbRef<T>& ref)
    {
        mItems.push_back(ref);
        return length() - 1;
    }
    int append(const TsDbObjectId& id) { return append(DbRef<T>(id)); }
    void reserve(int n) { mItems.reserve(mHead + static_cast<std::size_t>(std::max(n, 0))); }
    // Index of the first reference to `id`, or -1.
    int find(const TsDbObjectId& id) const
    {
        for (std::size_t i = mHead; i < mItems.size(); ++i)
            if (mItems[i].id() == id)
                return static_cast<int>(i - mHead);
        return -1;
    }
    bool contains(const TsDbObjectId& id) const { return find(id) >= 0; }
    // The engine's name for find: index of the first reference to `id`, or -1.
    int lookup(const TsDbObjectId& id) const { return find(id); }
    void insertAt(int i, const DbRef<T>& ref)
    {
        mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(mHead) + std::clamp(i, 0, length()), ref);
    }
    bool removeAt(int i)
    {
        if (i < 0 || i >= length())
            return false;
        if (i > 0) {
            mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(mHead) + i);
            return true;
        }
        mItems[mHead++].setId(TsDbObjectId());
        if (mHead == mItems.size()) {
            removeAll();
        } else if (2 * mHead > mItems.size()) {
            mItems.erase(mItems.begin(), mItems.begin() + static_cast<std::ptrdiff_t>(mHead));
            mHead = 0;
        }
        return true;
    }
    void removeAll()
    {
        mItems.clear();
        mHead = 0;
    }

private:
    std::vector<DbRef<T>> mItems;
    std::size_t mHead = 0; // slots before the first item
};

// Duplicate-free set of references, in insertion order; membership is hashed.
template <class T>
class DbRefTsMeValSet {
public:
    int length() const { return mItems.length(); }
    bool isEmpty() const { return mItems.isEmpty(); }
    const DbRef<T>& operator[](int i) const { return mItems[i]; }
    // False when the object is already in the set.
    bool add(const TsDbObjectId& id)
    {
        if (contains(id))
            return false;
        mIndex.emplace(id, mItems.length());
        mItems.append(id);
        return true;
    }
    bool contains(const TsDbObjectId& id) const { return mIndex.count(id) != 0; }
    int lookup(const TsDbObjectId& id) const
    {
        auto it = mIndex.find(id);
        return it == mIndex.end() ? -1 : it->second;
    }
    // Puts the object at position i (clamped to the set); false when it is already in.
    bool insertAt(int i, const TsDbObjectId& id)
    {
        if (contains(id))
            return false;
        i = std::clamp(i, 0, length());
        for (auto& entry : mIndex)
            if (entry.second >= i)
                ++entry.second;
        mIndex.emplace(id, i);
        mItems.insertAt(i, DbRef<T>(id));
        return true;
    }
    bool remove(const TsDbObjectId& id)
    {
        auto it = mIndex.find(id);
        if (it == mIndex.end())
            return false;
        const int at = it->second;
        mItems.removeAt(at);
        mIndex.erase(it);
        for (auto& entry : mIndex)
            if (entry.second > at)
                --entry.second;
        return true;
    }
    void removeAll()
    {
        mItems.removeAll();
        mIndex.clear();
    }

private:
    DbRefTsMeValArray<T> mItems;
    std::unordered_map<TsDbObjectId, int> mIndex;
};

// Filing of a reference set: a 32-bit count, then soft pointers. Reading
// refuses a count larger than the data and keeps only the ids that survived
// (a missing object reads as null).
template <class T>
Tsrn::ErrorStatus dwgOutRefSet(TsDbDwgFiler* filer, const DbRefTsMeValSet<T>& set)
{
    filer->writeUInt32(static_cast<std::uint32_t>(set.length()));
    for (int i = 0; i < set.length(); ++i)
        filer->writeSoftPointerId(set[i].id());
    return filer->filerStatus();
}

template <class T>
Tsrn::ErrorStatus dwgInRefSet(TsDbDwgFiler* filer, DbRefTsMeValSet<T>& set)
{
    set.removeAll();
    std::uint32_t n = 0;
    Tsrn::ErrorStatus es = filer->readUInt32(&n);
    if (es != Tsrn::eOk)
        return es;
    if (n > filer->size())
        return Tsrn::eEndOfFile;
    for (std::uint32_t i = 0; i < n && es == Tsrn::eOk; ++i) {
        TsDbObjectId id;
        es = filer->readObjectId(&id);
        if (es == Tsrn::eOk && !id.isNull())
            set.add(id);
    }
    return es;
}
