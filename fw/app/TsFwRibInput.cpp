/*
 * Gives the rib's thickness option its resource text, or "Single" when that is empty.
 */
#include "app/TsFwRibInput.h"

#include "app/TsFwAppl.h"

TsFwRibInput::TsFwRibInput()
{
    const std::string& text = TsFwAppl::getMessage(4853);
    mThicknessOper = text.empty() ? std::string("Single") : text;
}
