/*
 * Offers inches or millimetres and rescales the command's length fields when the choice has
 * changed. setValueAs notes the units held before, goingToNextCB compares them with the present
 * ones, and convertUnits scales the fields found by name. The owner has to call add, as the
 * constructor does not list the two members.
 */
#include "feature/hole/CIInUnitsList.h"

#include "feature/hole/CIThreadDiameters.h"
#include "feature/hole/CIThreadFieldUnits.h"

#include <qit/CI_Command.h>

namespace Klvx::StandardThreads {

CIInUnitsList::CIInUnitsList(const char* name, const char* prompt, const char* initial, const char* extraField)
    : CI_ListEx(name, prompt, initial), mInch(kInchLbl().c_str()), mMm(kMMLbl().c_str()),
      mExtraField(extraField != nullptr ? extraField : "")
{
}

const std::string& CIInUnitsList::kInchLbl() { return threadMessage(kInch); }
const std::string& CIInUnitsList::kMMLbl() { return threadMessage(kMm); }

void CIInUnitsList::add()
{
    CI_ListEx::add(&mInch, CI_Str());
    CI_ListEx::add(&mMm, CI_Str());
}

bool CIInUnitsList::getValueAs(int& value) const
{
    CI_Str text;
    CI_ListEx::getValueAs(text);
    // Empty labels never match, so an empty text reads as -1 and not as inches.
    value = !kInchLbl().empty() && text.str() == kInchLbl() ? 0 : !kMMLbl().empty() && text.str() == kMMLbl() ? 1 : -1;
    return true;
}

bool CIInUnitsList::setValueAs(int value)
{
    if (value != 0 && value != 1)
        return false;
    return setValueAs(CI_Str(value == 0 ? kInchLbl() : kMMLbl()));
}

bool CIInUnitsList::setValueAs(const CI_Str& text)
{
    // Has to run before the base call, which replaces the value.
    getValueAs(mPrevious);
    return CI_ListEx::setValueAs(text);
}

int CIInUnitsList::goingToNextCB()
{
    int now = -1;
    getValueAs(now);
    // A -1 on either side converts nothing. From inches 0.5 becomes 12.7, and back 12.7 becomes
    // 0.5.
    if (mPrevious == 0 && now == 1)
        convertUnits(25.4);
    else if (mPrevious == 1 && now == 0)
        convertUnits(1.0 / 25.4);
    // Converted once per change.
    mPrevious = now;
    return CI_ListEx::goingToNextCB();
}

void CIInUnitsList::convert(double factor, const std::string& fieldName)
{
    if (command() == nullptr || fieldName.empty())
        return;
    // A command without this field, or with another type under the name, is passed over.
    auto* field = dynamic_cast<CI_Distance*>(command()->findField(fieldName));
    if (field == nullptr)
        return;
    field->setValueAs(field->value() * factor);
    field->clearArbitraryInputString();
}

void CIInUnitsList::convertUnits(double factor)
{
    // The major diameter is last in kBeforeSize, so autonomsize sees it already converted.
    for (unsigned id : kBeforeSize)
        convert(factor, threadMessage(id));
    if (command() != nullptr)
        if (auto* major = dynamic_cast<CIMajorDia*>(command()->findField(threadMessage(kMajorDiameter))))
            major->autonomsize();
    for (unsigned id : kAfterSize)
        convert(factor, threadMessage(id));
    convert(factor, kHoleTypeDepth);
    // mExtraField must not name a field converted above, or it would be scaled twice; empty means
    // none.
    convert(factor, mExtraField);
}

} // namespace Klvx::StandardThreads
