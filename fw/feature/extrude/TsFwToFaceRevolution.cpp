/*
 * Derives the kind of a revolution that stops at a face from its current bound infos and picks
 * both names by that kind. Nothing is stored, so a change of bounds shows in the next call.
 */
#include "feature/extrude/TsFwToFaceRevolution.h"

#include "app/msgfile/MessageFile.h"
#include "feature/volume/TsFwBoundInfo.h"

FW_DEFINE_DATABASE(TsFwToFaceRevolution, TsFwBasicRevolution, "FWTOFACEREVOLUTION")

int TsFwToFaceRevolution::getTrimType() const
{
    bool bound = false;
    // Null entries are not bounds: a list of nulls ends in kind 7.
    for (const TsFwBoundInfo* b : boundInfos())
        bound = bound || b != nullptr;
    if (!bound)
        return 7;
    return doesBoundsInfoHaveExtFaceTrim() ? 8 : 3;
}

const char* TsFwToFaceRevolution::uiName() const
{
    switch (getTrimType()) {
    case 7: return messageOrDefault("RevolutionToNext", 39, 26);
    case 8: return messageOrDefault("RevolutionToExtFace", 39, 28);
    default: return messageOrDefault("RevolutionToFace", 39, 23);
    }
}

TsMeDBString TsFwToFaceRevolution::userName() const
{
    switch (getTrimType()) {
    case 7: return TsMeDBString(messageOrDefault("Revolution ToNext", 39, 27));
    case 8: return TsMeDBString(messageOrDefault("Revolution To ExtFace", 39, 29));
    default: return TsMeDBString(messageOrDefault("Revolution To face", 39, 13));
    }
}
