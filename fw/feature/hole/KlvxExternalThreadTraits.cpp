/*
 * Carries a thread's settings from the command to the feature, which apply creates through
 * KlvxExternalThreadFeat::make, and splits inch pitch texts.
 */
#include "feature/hole/KlvxExternalThreadTraits.h"

#include "feature/hole/CIPitch.h"
#include "feature/hole/KlvxExternalThreadFeat.h"
#include "params/TsFwParam.h"


FW_DEFINE_CONSTRUCTIBLE(KlvxExternalThreadTraits, TsFwFeatureTraits)

KlvxExternalThreadTraits::KlvxExternalThreadTraits() = default;

KlvxExternalThreadTraits::KlvxExternalThreadTraits(const DbRef__TsFwPart& part) : TsFwFeatureTraits(part, 1) {}

// Returns to the defaults but keeps the part, which is read before the assignment overwrites it.
void KlvxExternalThreadTraits::reset() { *this = KlvxExternalThreadTraits(getPart()); }

Fw::Status KlvxExternalThreadTraits::apply() const
{
    DbRef<KlvxExternalThreadFeat> made;
    return KlvxExternalThreadFeat::make(*this, made);
}

bool KlvxExternalThreadTraits::parsePitchSeries(const std::string& text, int& perInch, std::string& series)
{
    int count = 0;
    double value = 0;
    std::string word;
    // The outputs are written after this check, so a refused text leaves perInch and series
    // unchanged.
    if (!Klvx::StandardThreads::CIPitch::extractPitch(text, count, value, word, true) || word.empty())
        return false;
    perInch = count;
    series = word;
    return true;
}
