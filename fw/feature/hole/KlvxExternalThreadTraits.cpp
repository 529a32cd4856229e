#include "feature/hole/KlvxExternalThreadTraits.h"

#include "feature/hole/KlvxExternalThreadFeat.h"
#include "params/TsFwParam.h"

#include <cctype>
#include <cstdlib>

FW_DEFINE_CONSTRUCTIBLE(KlvxExternalThreadTraits, TsFwFeatureTraits)

KlvxExternalThreadTraits::KlvxExternalThreadTraits() = default;

KlvxExternalThreadTraits::KlvxExternalThreadTraits(const DbRef__TsFwPart& part) : TsFwFeatureTraits(part, 1) {}

void KlvxExternalThreadTraits::reset() { *this = KlvxExternalThreadTraits(getPart()); }

Fw::Status KlvxExternalThreadTraits::apply() const
{
    DbRef<KlvxExternalThreadFeat> made;
    return KlvxExternalThreadFeat::make(*this, made);
}

bool KlvxExternalThreadTraits::parsePitchSeries(const std::string& text, int& perInch, std::string& series)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == digits || i - digits > 4)
        return false;
    const int n = std::atoi(text.substr(digits, i - digits).c_str());
    const std::size_t gap = i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == gap)
        return false;
    std::size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    if (end == i || end - i > kMaxSeriesWord)
        return false;
    perInch = n;
    series = text.substr(i, end - i);
    return true;
}
