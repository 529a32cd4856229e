#pragma once
// The kernel protocol every modeller tag of level 3 shares: its identity under
// ATTRIB_FW, its type name, copies through its own copy constructor, the save
// frame around the class's save_common, and a table of named methods of its own.
// A tag class derives from FwTagProtocol<Itself> and supplies kName, typeCode()
// (the code the kernel gave it at registration) and save_common.
#include "acisutil/ATTRIB_FW.h"
#include "feature/TsFwFeature.h"

namespace FwDepId {

template <class Self>
class FwTagProtocol : public ATTRIB_FW {
public:
    FwTagProtocol() = default;
    explicit FwTagProtocol(ENTITY* owner) : ATTRIB_FW(owner) {}

    int identity(int level = 0) const override
    {
        return FwAcisUtil::levelIdentity<ATTRIB_FW>(this, Self::typeCode(), level, 3);
    }
    const char* type_name() const override { return Self::kName; }
    int size() const override { return sizeof(Self); }
    ENTITY* make_copy() const override
    {
        auto* c = new Self(static_cast<const Self&>(*this));
        fixup_copy(c);
        return c;
    }
    void save(ENTITY_LIST& list) const override
    {
        save_begin(0);
        static_cast<const Self*>(this)->save_common(list);
        save_end(list);
    }
    int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override
    {
        bool found = false;
        const int r = FwAcisUtil::callMethod(methods(), this, id, args, found);
        return found ? r : ATTRIB_FW::call_method(id, args);
    }
    static method_function add_method(const METHOD_ID& id, method_function f) { return methods().add(id, f); }

protected:
    // The identifier and the parent's data: what every tag writes first.
    void saveFrame(ENTITY_LIST& list) const
    {
        write_id_level(Self::kName, 3);
        ATTRIB_FW::save_common(list);
    }

private:
    static METHOD_TABLE& methods()
    {
        static METHOD_TABLE table;
        return table;
    }
};

// A tag that names a feature: the reference, its undo-aware setter, and the
// swap a rolled-back board makes.
template <class Self>
class FwFeatureTag : public FwTagProtocol<Self> {
public:
    FwFeatureTag() = default;
    FwFeatureTag(ENTITY* owner, const DbRef__TsFwFeature& feature) : FwTagProtocol<Self>(owner), mFeature(feature) {}
    FwFeatureTag(const FwFeatureTag& o) : FwTagProtocol<Self>(o), mFeature(o.mFeature) {}

    const DbRef__TsFwFeature& feature() const { return mFeature; }
    void setFeature(const DbRef__TsFwFeature& feature)
    {
        this->backup();
        mFeature = feature;
    }
    void roll_swap(ENTITY* other) override
    {
        ATTRIB_FW::roll_swap(other);
        auto* o = static_cast<FwFeatureTag*>(other);
        DbRef__TsFwFeature mine = mFeature;
        mFeature = o->mFeature;
        o->mFeature = mine;
    }

protected:
    DbRef__TsFwFeature mFeature;
};

// The restore function of a tag that files only the kernel's attribute data.
template <class T>
ENTITY* restoreBareTag()
{
    auto* t = new T;
    t->restore_common();
    return t;
}

// True when the entity is a live tag of the class whose type code is `code`.
inline bool isTagOf(const ENTITY* e, int code) { return e && e->identity(3) == code; }

// The entity's first tag of class T (type code `code`), or null.
template <class T>
T* firstTag(const ENTITY* e, int code)
{
    return e ? static_cast<T*>(find_attrib(e, get_ATTRIB_FW_TYPE(), code)) : nullptr;
}

// Calls f on each tag of class T of the entity, in attribute order.
template <class T, class F>
void eachTag(const ENTITY* e, int code, F f)
{
    if (!e)
        return;
    for (ATTRIB* a = find_attrib(e, get_ATTRIB_FW_TYPE(), code); a; a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), code))
        f(static_cast<T*>(a));
}

} // namespace FwDepId
