/*
 * Binds the preview to its tile and redraws it from the tile's current width and height at each
 * new size.
 */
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

void TsImImageCnstrSize::drawCnstr(int size)
{
    // Size 5 gives a = 3 and verticals at c - 3 and c + 3; size 3 gives a = 2 and verticals at c -
    // 2 and c + 3.
    const int c = width() / 2, d = height() / 2, a = (size + 1) / 2;
    const int left = c - a, right = c + a - (a % 2) + 1, top = d - a, bottom = d + a;
    fillImage(0, 0, width(), height(), -2);
    vectorImage(left, top, left, bottom, -1);
    vectorImage(right, top, right, bottom, -1);
    vectorImage(left, d, right, d, -1);
}
