/*
 * Keeps one chooser function and forwards each request to it.
 */
#include "profile/FwProfileChooser.h"

namespace FwProfile {

namespace {
// Constant initialisation, so a chooser installed during static initialisation is not overwritten.
ProfileChooser gChooser = nullptr;
} // namespace

void installProfileChooser(ProfileChooser chooser) { gChooser = chooser; }

Fw::Status chooseProfile(const DbRef<TsFwPart>& part, TsDbObjectId& profile, const char* prompt)
{
    profile = TsDbObjectId();
    return gChooser != nullptr ? gChooser(part, profile, prompt) : Fw::eGenericError;
}

} // namespace FwProfile
