/*
 * Runs the one menu item, "Assoc" in any case, by asking the chooser for a value and announcing
 * it.
 */
#include <qit/KlvAddMenuObject.h>

#include <strings.h>

bool KlvAddMenuObject::popUp(const std::string& item, std::string& why)
{
    if (strcasecmp(item.c_str(), "Assoc") != 0) {
        why = item.empty() ? "no menu item named" : "no menu item " + item;
        return false;
    }
    if (mAssoc.bits() == 0 || !mChooser) {
        why = "the menu offers no association here";
        return false;
    }
    std::string v;
    if (!mChooser("Assoc", v) || v.empty())
        return true;
    // Stored before mOnValue runs, so that the callback can read it through value().
    mValue = v;
    if (mOnValue)
        mOnValue();
    return true;
}
