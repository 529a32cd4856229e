/*
 * Attaches a name and an integer to a kernel entity and carries the pair through save, restore,
 * rollback, copy, split and merge. Copying and merging first look the name up on the receiving
 * entity, so neither adds a second mark of that name. Restoring builds an empty tag and reads it
 * back in the order save_common wrote it.
 */
#include "depid/ATTRIB_FW_NAMED_INT.h"

#include <utility>

namespace {
int gNamedIntType = -1;
constinit restore_list gNamedIntSubclasses;

ENTITY* restoreNamedInt()
{
    auto* t = new ATTRIB_FW_NAMED_INT;
    t->restore_common();
    t->restoreFields();
    return t;
}
restore_def gNamedIntDef(ATTRIB_FW_subclasses, "NAMED_INT", &gNamedIntType, restoreNamedInt, gNamedIntSubclasses);
} // namespace

int ATTRIB_FW_NAMED_INT::typeCode() { return gNamedIntType; }

ATTRIB_FW_NAMED_INT::ATTRIB_FW_NAMED_INT(ENTITY* owner, const char* name, int value)
    : FwTagProtocol(owner), mName(name != nullptr ? name : ""), mValue(value)
{}

ATTRIB_FW_NAMED_INT* ATTRIB_FW_NAMED_INT::find(const ENTITY* e, const char* name)
{
    ATTRIB_FW_NAMED_INT* found = nullptr;
    FwDepId::eachTag<ATTRIB_FW_NAMED_INT>(e, gNamedIntType, [&](ATTRIB_FW_NAMED_INT* t) {
        // Later tags are still visited, but the null test keeps the first match. The name must not
        // be null, as it is compared with a std::string.
        if (found == nullptr && t->mName == name)
            found = t;
    });
    return found;
}

void ATTRIB_FW_NAMED_INT::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_FW_NAMED_INT*>(other);
    std::swap(mName, o->mName);
    std::swap(mValue, o->mValue);
}

ENTITY* ATTRIB_FW_NAMED_INT::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_FW_NAMED_INT;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mName = mName;
    t->mValue = mValue;
    return t;
}

void ATTRIB_FW_NAMED_INT::merge_owner(ENTITY* other, logical deleteOwner)
{
    // A survivor's own mark wins: if it holds 1 under this name and the vanishing owner holds 2,
    // it stays 1.
    if (deleteOwner && other != nullptr && find(other, mName.c_str()) == nullptr)
        move(other);
}

void ATTRIB_FW_NAMED_INT::copy_owner(ENTITY* copy)
{
    if (copy != nullptr && find(copy, mName.c_str()) == nullptr)
        new ATTRIB_FW_NAMED_INT(copy, mName.c_str(), mValue);
}

void ATTRIB_FW_NAMED_INT::restoreFields()
{
    // The string comes before the integer, as in save_common; the two must change together.
    mName = read_string();
    mValue = read_int();
}

void ATTRIB_FW_NAMED_INT::save_common(ENTITY_LIST& list) const
{
    saveFrame(list);
    write_string(mName.c_str());
    write_int(mValue);
}
