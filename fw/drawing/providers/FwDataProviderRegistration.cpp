// The drawing folder's extensions take their rows of the data-provider holder
// (the parameter scope's, row 7, is the parameters' own).
#include "drawing/providers/TsFwFeatureDataProviderExts.h"
#include "drawing/providers/TsFwPartDataProviderExt.h"

#include "app/FwProtocolExtensions.h"

namespace {

template <class X>
TsRxObject* make()
{
    return new X;
}

} // namespace

namespace FwDataProviders {
void install()
{
    static const bool installed = [] {
        using FwProtocolExtensions::Table;
        // Rows in attachment order: part, dependency id, hole, fillet, array, pattern.
        FwProtocolExtensions::setRowMaker(Table::kDataProvider, 1, &make<TsFwPartDataProviderExt>);
        FwProtocolExtensions::setRowMaker(Table::kDataProvider, 2, &make<TsFwDepIdDataProviderExt>);
        FwProtocolExtensions::setRowMaker(Table::kDataProvider, 3, &make<TsFwHoleDataProviderExt>);
        FwProtocolExtensions::setRowMaker(Table::kDataProvider, 4, &make<TsFwFilletDataProviderExt>);
        FwProtocolExtensions::setRowMaker(Table::kDataProvider, 5, &make<TsFwFeatArrayDataProviderExt>);
        FwProtocolExtensions::setRowMaker(Table::kDataProvider, 6, &make<TsFwPatternDataProviderExt>);
        return true;
    }();
    (void)installed;
}
} // namespace FwDataProviders

namespace {
const bool gInstalled = (FwDataProviders::install(), true);
}
