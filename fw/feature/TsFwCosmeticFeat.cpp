/*
 * Passes an erase on to the construction feature only when it is neither an unerase, an undo nor
 * an abort.
 */
#include "feature/TsFwCosmeticFeat.h"

#include <vmekcom/FwCustomFilters.h>

FW_DEFINE_RUNTIME(TsFwCosmeticFeat, TsFwConstructionFeat)

unsigned long TsFwCosmeticFeat::customFilter() const { return FW_COSMETIC_FEAT; }

Tsrn::ErrorStatus TsFwCosmeticFeat::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting())
        TsFwConstructionFeat::subErase(erasing);
    return Tsrn::eOk;
}
