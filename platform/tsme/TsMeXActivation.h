#pragma once
// Protocol through which the product's other modules hide, show and activate
// a body entity of a module (a part) by object id. The base offers nothing
// (eNotSupported).
#include "TsMeStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

class TsGeMatrix3d;

class TsMeXActivation : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeXActivation);

    TsMeXActivation();
    ~TsMeXActivation() override;

    virtual TsMe::Status blank(const TsDbObjectId& id);
    virtual TsMe::Status unblank(const TsDbObjectId& id);
    // Activates the object under the transform, in the block reference `owner`.
    virtual TsMe::Status makeActive(const TsDbObjectId& id, const TsGeMatrix3d& xform, const TsDbObjectId& owner,
                                    int showFlag);
};
