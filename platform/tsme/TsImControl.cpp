/*
 * Ties a control to a dialog tile and carries an act on that tile to the action routine.
 * initControl has to come first, since fire refuses without a key. The dialog's script runner then
 * checks a value, stores it and fires, in that order.
 */
#include <tsme/TsImControl.h>
#include <tsme/TsImDialog.h>

#include <charconv>

bool TsImControl::initControl(TsImDialog* dialog, const char* key, int)
{
    if (key == nullptr || *key == '\0')
        return false;
    mDialog = dialog;
    mKey = key;
    // The key is set before this call because bindControl compares keys to replace an older
    // control on the same tile.
    if (dialog != nullptr)
        dialog->bindControl(this);
    return true;
}

bool TsImControl::fire(const std::string& value, bool namesTile)
{
    if (mKey.empty() || mAction == nullptr)
        return false;
    TsImCallbackPacket packet;
    packet.dialog = mDialog;
    packet.tile = namesTile ? mKey : std::string();
    packet.value = value;
    packet.clientData = this;
    // The packet lives on the stack, so the routine must not keep its pointer. fire does not store
    // the value in the control either.
    mAction(&packet);
    return true;
}

namespace {
bool wholeNumber(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    // from_chars accepts a minus but no plus, so a leading plus is skipped: "+12" gives 12. "12a"
    // fails because parsing stops before the end.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}
} // namespace

bool TsImControl::acceptsValue(const std::string& value, std::string& why) const
{
    if (!mNumeric)
        return true;
    int n = 0;
    if (!wholeNumber(value, n)) {
        why = "not a whole number";
        return false;
    }
    if (n < mLow || n > mHigh) {
        why = "outside " + std::to_string(mLow) + " to " + std::to_string(mHigh);
        return false;
    }
    return true;
}

bool TsImControl::setValue(const std::string& value)
{
    std::string why;
    if (!acceptsValue(value, why))
        return false;
    mValue = value;
    return true;
}

int TsImControl::intValue() const
{
    int n = 0;
    return wholeNumber(mValue, n) ? n : 0;
}
