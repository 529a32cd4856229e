// The lofts' answer to the internal interface's cross-section query.
#include "feature/sweeploft/TsFwGenericLoft.h"
#include "feature/sweeploft/TsFwLoftFeat.h"

#include "app/TsFwInternalApi.h"

#include <tsme/TsMeStatus.h>

namespace {

// The object of each cross-section, in the loft's order (a loop's named loop
// object); 1008 for no loft.
int loftSections(const TsDbObjectId& id, TsDbObjectIdArray& sections)
{
    sections.clear();
    TsFwLoftFeat* loft = nullptr;
    if (id.isNull() || tsdbOpenObject(loft, id, TsDb::kForRead) != Tsrn::eOk)
        return TsMe::eWrongObject;
    const TsFwGenericLoft* generic = loft->loft();
    for (unsigned i = 0; generic != nullptr && i < generic->getXsectionCount(); ++i) {
        TsFwLoftXsection* section = nullptr;
        if (generic->getXsection(i, section) == Fw::eOk && section != nullptr)
            sections.push_back(section->isLoop() ? section->loopObject() : section->sketch());
    }
    loft->close();
    return TsMe::eOk;
}

const bool gInstalled = (TsFwInternalApi::setLoftSections(&loftSections), true);

} // namespace
