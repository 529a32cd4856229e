#include "feature/KlvxTextDisplay.h"


FW_DEFINE_DATABASE(KlvxTextDisplay, TsFwFeatureDisplay, "KLVX_TEXT_PROFILE_DISPLAY");

bool KlvxTextDisplay::worldDraw(TsGiWorldDraw* wd) const
{
    if (feature().isNull())
        return true;
    DbRef<TsFwFeature> f(feature().id(), TsDb::kForRead);
    if (f.isOpen())
        f->drawDisplay(wd);
    return true;
}

Tsrn::ErrorStatus KlvxTextDisplay::subErase(bool erasing)
{
    // Unerased by OOPS (not by undo): the display stays erased; its profile shows
    // it again when the profile comes back.
    if (!erasing && !isUndoing() && currentCommandName() == "OOPS")
        return Tsrn::eWasErased;
    if (eraseProgrammatically() != 0)
        return TsFwFeatureDisplay::subErase(erasing);
    // The user's erase is the host's: the sketch's reactor refuses it (the text
    // goes with its box), never a question about the whole part.
    return TsDbEntity::subErase(erasing);
}
