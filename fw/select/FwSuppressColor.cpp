#include "select/FwSuppressColor.h"

#include <tsme/TsMeRegistry.h>

namespace FwSelect {
int getSuppressColor(int& colour, TsDbDatabase*)
{
    int v = 0;
    // A damaged setting is no colour index: the default stands.
    colour = TsMeRegistry::config("FeatureSuppression").get("DefaultSuppressColor", v) && v >= 1 && v <= 255 ? v : 6;
    return 0;
}
} // namespace FwSelect
