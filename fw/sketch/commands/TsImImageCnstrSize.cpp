#include "sketch/commands/TsImImageCnstrSize.h"

bool TsImImageCnstrSize::init(TsImDialog* dialog, const char* key)
{
    if (!initControl(dialog, key, 0))
        return false;
    actionTile(&TsImImageCnstrSize::tileAction);
    return true;
}

void TsImImageCnstrSize::tileAction(TsImCallbackPacket* packet)
{
    if (packet == nullptr || packet->tile.empty())
        return;
    if (auto* image = dynamic_cast<TsImImage*>(packet->clientData))
        image->ImageSelect(packet->value);
}
