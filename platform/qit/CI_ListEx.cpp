/*
 * Keeps a list of borrowed member pointers and the label of the chosen one as its value. Members
 * are told apart by address when added but found by label afterwards, so with equal labels the
 * first listed one is used.
 */
#include <qit/CI_ListEx.h>

#include <algorithm>

// The initial label is stored unchecked, because no members exist yet to compare it with.
CI_ListEx::CI_ListEx(const char* name, const char* prompt, const char* initial)
    : InputField(prompt, kNoAssistant, CI_Bitfield()), mPrompt(prompt != nullptr ? prompt : ""),
      mValue(initial != nullptr ? initial : "")
{
    setName(name != nullptr ? name : "");
}

CI_Member* CI_ListEx::member(const std::string& label) const
{
    for (CI_Member* m : mMembers)
        if (m->label() == label)
            return m;
    return nullptr;
}

void CI_ListEx::add(CI_Member* member, const CI_Str& secondText)
{
    if (member == nullptr || std::find(mMembers.begin(), mMembers.end(), member) != mMembers.end())
        return;
    // An empty second text leaves the member's own text in place.
    if (!secondText.str().empty())
        member->setSecondText(secondText.str());
    mMembers.push_back(member);
}

bool CI_ListEx::addAfter(CI_Member* member, const CI_Str& secondText, bool, const CI_Str& after)
{
    if (member == nullptr || std::find(mMembers.begin(), mMembers.end(), member) != mMembers.end())
        return false;
    if (!secondText.str().empty())
        member->setSecondText(secondText.str());
    auto at = mMembers.begin();
    if (!after.str().empty()) {
        // With A, B, C and after "B" the new member lands before C. An unknown label leaves the
        // position at the end.
        at = std::find_if(mMembers.begin(), mMembers.end(),
                          [&](const CI_Member* m) { return m->label() == after.str(); });
        if (at != mMembers.end())
            ++at;
    }
    mMembers.insert(at, member);
    return true;
}

bool CI_ListEx::remove(const std::string& label)
{
    const auto at =
        std::find_if(mMembers.begin(), mMembers.end(), [&](const CI_Member* m) { return m->label() == label; });
    if (at == mMembers.end())
        return false;
    mMembers.erase(at);
    if (mValue == label)
        mValue.clear();
    return true;
}

bool CI_ListEx::setDefault(const CI_Str& label)
{
    if (!has(label.str()))
        return false;
    // Unlike setValueAs, this changes the value without calling valueSetCB.
    mValue = label.str();
    return true;
}

bool CI_ListEx::getValueAs(CI_Str& text) const
{
    // The text is overwritten even when the result is false.
    text = CI_Str(mValue);
    return !mValue.empty();
}

bool CI_ListEx::setValueAs(const CI_Str& text)
{
    if (!has(text.str()))
        return false;
    // Stored before the callback, so valueSetCB already sees the new value.
    mValue = text.str();
    valueSetCB();
    return true;
}
