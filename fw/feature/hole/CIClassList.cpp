/*
 * Keeps a list field's fit classes in step with the units and the thread type, with a free text
 * behind the "Custom" entry. Entering the field runs manageMembers, which drops the groups that do
 * not apply and adds the one that does. Setting a value picks a known label or stores the text in
 * mCustom, and reading it back reverses that choice. setThreadType only stores the type, so the
 * list follows at the next manageMembers.
 */
#include "feature/hole/CIClassList.h"

#include "feature/hole/CIThreadFieldUnits.h"

#include <iterator>

namespace Klvx::StandardThreads {

namespace {
// The ten members in the order they are held.
constexpr unsigned kIds[10] = {3927, 3926, 3925, 3924, 3943, 3944, 3945, 3946, 3947, 3923};
// The class labels in the order a text is compared with them.
constexpr unsigned kClassOrder[9] = {3927, 3926, 3925, 3924, 3943, 3944, 3945, 3946, 3947};

const std::string& classLabel(unsigned id) { return threadMessage(id); }
} // namespace

CIClassList::CIClassList(const char* name, const char* prompt, const char* defaultClass, const char* unitsField)
    : CI_ListEx(name, prompt), mDefaultClass(defaultClass != nullptr ? defaultClass : ""),
      mCustom(classLabel(3920).c_str(), "CLFT _CLFT", mDefaultClass.c_str(), 80, 1),
      mUnitsField(unitsField != nullptr ? unitsField : "")
{
    for (std::size_t i = 0; i < std::size(kIds); ++i)
        mMembers[i] = std::make_unique<CI_Member>(classLabel(kIds[i]).c_str());
}

CI_Member* CIClassList::memberOf(unsigned id)
{
    for (std::size_t i = 0; i < std::size(kIds); ++i)
        if (kIds[i] == id)
            return mMembers[i].get();
    return nullptr;
}

bool CIClassList::inchunits() const { return inchUnits(*this, mUnitsField); }

int CIClassList::enterFieldCB()
{
    manageMembers();
    return 1;
}

void CIClassList::addGroup(const unsigned* ids, std::size_t n)
{
    // Each goes to the front: added last to first, they list first to last.
    for (std::size_t i = n; i-- > 0;)
        addAfter(memberOf(ids[i]), CI_Str(), true, CI_Str());
}

void CIClassList::removeGroup(const unsigned* ids, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        remove(classLabel(ids[i]));
}

void CIClassList::manageMembers()
{
    // "Custom" goes in first, since later groups are put in front of it.
    if (!has(classLabel(kCustom))) {
        add(memberOf(kCustom));
        memberOf(kCustom)->setNext(&mCustom);
    }
    const bool internal = mThreadType == Standard::kInternal;
    const bool inch = inchunits();
    const unsigned* keep = inch ? (internal ? kInchInternal : kInchExternal) : (internal ? kMmInternal : kMmExternal);
    // Must match the length of the array keep points at: three for either inch group, one for
    // kMmInternal, two for kMmExternal.
    const std::size_t keepN = inch ? 3 : (internal ? 1 : 2);
    if (inch) {
        removeGroup(kMmInternal, std::size(kMmInternal));
        removeGroup(kMmExternal, std::size(kMmExternal));
        removeGroup(internal ? kInchExternal : kInchInternal, 3);
    } else {
        removeGroup(kInchInternal, std::size(kInchInternal));
        removeGroup(kInchExternal, std::size(kInchExternal));
        removeGroup(internal ? kMmExternal : kMmInternal, internal ? std::size(kMmExternal) : std::size(kMmInternal));
    }
    // The first label stands for its whole group. The default is set just when the group is added,
    // so entering the field again keeps the user's choice.
    if (!has(classLabel(keep[0]))) {
        addGroup(keep, keepN);
        setClass(CI_Str(mDefaultClass));
    }
}

void CIClassList::setClass(const CI_Str& value)
{
    for (unsigned id : kClassOrder)
        if (!classLabel(id).empty() && value.str() == classLabel(id) && setDefault(CI_Str(classLabel(id))))
            return;
    setDefault(CI_Str(classLabel(kCustom)));
    // Choosing "Custom" by its own label leaves the stored text as it was.
    if (value.str() != classLabel(kCustom))
        mCustom.setValueAs(value);
}

bool CIClassList::setValueAs(const CI_Str& value)
{
    for (unsigned id : kClassOrder)
        if (!classLabel(id).empty() && value.str() == classLabel(id)) {
            CI_ListEx::setValueAs(value);
            return true;
        }
    setClass(value);
    return true;
}

bool CIClassList::getValueAs(CI_Str& value) const
{
    CI_Str chosen;
    CI_ListEx::getValueAs(chosen);
    if (chosen.str() == classLabel(kCustom))
        return mCustom.getValueAs(value);
    value = chosen;
    return true;
}

} // namespace Klvx::StandardThreads
