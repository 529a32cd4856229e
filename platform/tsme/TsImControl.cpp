#include <tsme/TsImControl.h>

bool TsImControl::initControl(TsImDialog* dialog, const char* key, int)
{
    if (key == nullptr || *key == '\0')
        return false;
    mDialog = dialog;
    mKey = key;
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
    mAction(&packet);
    return true;
}
