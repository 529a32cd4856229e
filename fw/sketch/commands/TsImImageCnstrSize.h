#pragma once
// The preview image of the constraint glyph size dialog. Its tile action
// passes a click on the image tile to the image itself (ImageSelect, as every
// image); a call that names no tile does nothing.
#include <tsme/TsImImage.h>

class TsImImageCnstrSize : public TsImImage {
public:
    // Binds the image to its tile and registers the tile action.
    bool init(TsImDialog* dialog, const char* key);
    static void tileAction(TsImCallbackPacket* packet);
    // The preview of a glyph size: two verticals and the horizontal between
    // them at mid height, in the foreground colour on the background.
    void drawCnstr(int size);
};
