#pragma once
// Walks over the members of a constraint group.
#include "app/FwRxKind.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeUGraph.h>

namespace sketchGroup {

// The object a read open of id would find (null for a null id, an erased or a
// missing object), not opened: the stub is looked at once.
inline const TsDbObject* peekLive(const TsDbObjectId& id)
{
    const TsDbObject* object = id.isNull() ? nullptr : tsmePeekObject(id);
    return object != nullptr && !object->isErased() ? object : nullptr;
}

// The members of class T that a read open would give, without opening each:
// every solve and verdict walks the whole graph several times. A member
// open for write (or being filed) takes the real open's answer.
template <class T, class F>
void forMembers(const DbRefTsMeValSet<TsDbObject>& nodes, F&& f)
{
    FwRxKind<T> kind;
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId& id = nodes[i].id();
        const TsDbObject* object = peekLive(id);
        T* member = kind.cast(object);
        if (member == nullptr)
            continue;
        if (object->isWriteEnabled()) {
            DbRef<T> open(id, TsDb::kForRead);
            if (open.isOpen())
                f(id, *open.get());
            continue;
        }
        f(id, *member);
    }
}

// Calls f with the object of class T as a read open would give it, without
// opening it unless it is open for write; false when that open would fail or
// the object is not a T. For questions asked of every member in a walk.
template <class T, class F>
bool withMember(const TsDbObjectId& id, FwRxKind<T>& kind, F&& f)
{
    const TsDbObject* object = peekLive(id);
    T* member = kind.cast(object);
    if (member == nullptr)
        return false;
    if (object->isWriteEnabled()) {
        DbRef<T> open(id, TsDb::kForRead);
        if (!open.isOpen())
            return false;
        f(*open.get());
        return true;
    }
    f(*member);
    return true;
}

template <class T>
void membersOf(const DbRefTsMeValSet<TsDbObject>& nodes, DbRefTsMeValArray<T>& out)
{
    out.reserve(out.length() + nodes.length());
    forMembers<T>(nodes, [&](const TsDbObjectId& id, T&) { out.append(id); });
}

} // namespace sketchGroup

namespace sketchGroup {

// A member opened as DbRef<T> would open it, seen as T through `kind`.
template <class T>
class OpenMember {
public:
    OpenMember(const TsDbObjectId& id, TsDb::OpenMode mode, FwRxKind<T>& kind)
    {
        TsDbObject* object = nullptr;
        if (id.isNull() || tsdbOpenObject(object, id, mode) != Tsrn::eOk)
            return;
        member_ = kind.cast(object);
        if (member_ != nullptr)
            opened_ = object;
        else
            object->close();
    }
    ~OpenMember()
    {
        if (opened_ != nullptr)
            opened_->close();
    }
    OpenMember(const OpenMember&) = delete;
    OpenMember& operator=(const OpenMember&) = delete;
    bool isOpen() const { return member_ != nullptr; }
    T* operator->() const { return member_; }
    T* get() const { return member_; }

private:
    TsDbObject* opened_ = nullptr;
    T* member_ = nullptr;
};

} // namespace sketchGroup
