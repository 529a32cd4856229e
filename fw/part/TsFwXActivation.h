#pragma once
// The activation protocol of parts, attached to the part class while the
// module is loaded: other modules hide, show and activate a part by id. Only
// parts of the working database change; an unloaded external part answers
// eInUnloadedXref, a part that does not open eWrongObject.
#include "app/FwRxClass.h"

#include <tsme/TsMeXActivation.h>

class TsFwXActivation : public TsMeXActivation {
public:
    FW_DECLARE_MEMBERS(TsFwXActivation);

    TsMe::Status blank(const TsDbObjectId& id) override;
    TsMe::Status unblank(const TsDbObjectId& id) override;
    // eFail when the part's activation fails.
    TsMe::Status makeActive(const TsDbObjectId& id, const TsGeMatrix3d& xform, const TsDbObjectId& owner,
                            int showFlag) override;
};
