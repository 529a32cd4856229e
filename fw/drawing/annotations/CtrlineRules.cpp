/*
 * Teaches the feature keys to recognise fillets and to decide on external-thread faces by the
 * view's feature kinds.
 */
#include "drawing/annotations/CtrlineRules.h"

#include "feature/hole/KlvxExternalThreadFeat.h"
#include "feature/localmod/TsFwFillet.h"
#include "part/CtrlineKey.h"

namespace FwDrawing {
namespace {
bool isFillet(const TsFwFeature* feature) { return TsFwFillet::cast(feature) != nullptr; }

int externalThreadRule(const TsFwFeature* feature, int flags, FACE*)
{
    if (KlvxExternalThreadFeat::cast(feature) == nullptr)
        return -1;
    return (flags & CtrlineKey::kExtrusionsRevolutions) != 0 ? 1 : 0;
}
} // namespace

void installCenterLineRules()
{
    // The static's initialiser runs once, so calling this on every pass does not add the skip rule
    // again.
    static const bool installed = [] {
        CtrlineFeatureKey::setFilletTest(&isFillet);
        CtrlineFeatureKey::addSkipRule(&externalThreadRule);
        return true;
    }();
    (void)installed;
}
} // namespace FwDrawing
