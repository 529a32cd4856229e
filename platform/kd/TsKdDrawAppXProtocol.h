#pragma once
// The protocol through which the library asks a model object's class what the
// object gives a drawing view. A modelling module attaches an implementation
// to its classes (queryX on the object's class finds it). The stand-in asks
// only for client dimensions; the other requests of views (datum planes,
// view annotations) are not offered.
#include "TsKdClientDimId.h"

#include <tsdb/TsRxObject.h>
#include <tsdb/TsrnErrorStatus.h>

class TsGeVector3d;

class TsKdDrawAppXProtocol : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsKdDrawAppXProtocol);

    virtual bool supportsClientDimensions() const { return false; }
    // Appends the dimensions the object offers a view whose horizontal is
    // `first` and which looks along `second` (both in the object's model
    // space); 0 on success, 3 for an object the class cannot answer for.
    virtual Tsrn::ErrorStatus getClientDimensions(const TsDbObjectId& object, const TsGeVector3d& first,
                                                  const TsGeVector3d& second, TsKdClientDimIdPtrArray& ids) const;
};
