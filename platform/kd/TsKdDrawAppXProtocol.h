#pragma once
// The protocol through which the library asks a model object's class what the
// object gives a drawing view. A modelling module attaches an implementation
// to its classes (queryX on the object's class finds it): work planes that can
// serve a view as datum planes, client dimensions, and the annotations the object
// adds to a view when the view is made (createView) and updated (updateView). The
// defaults offer nothing and answer 1.
#include "TsKdClientDimId.h"

#include <tsdb/TsRxObject.h>
#include <tsdb/TsrnErrorStatus.h>

#include <memory>
#include <string>
#include <vector>

class TsGeMatrix3d;
class TsGeVector3d;
class TsKdDwgView;
class TsRfPlane;

using TsRfPlanePtrArray = std::vector<std::unique_ptr<TsRfPlane>>;

class TsKdDrawAppXProtocol : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsKdDrawAppXProtocol);

    // Update flags: bit value 1 thread annotations, 2 automatic centre lines.
    enum UpdateFlags : int {
        kThreads = 1,
        kCenterLines = 2
    };

    virtual bool supportsDatumPlanes() const { return false; }
    // Appends references of the object's work planes that suit a view whose first
    // direction is `first` (flags: 1 normal parallel to it, 2 square to it, 4 also
    // square to `second`) with their names at the same places.
    virtual Tsrn::ErrorStatus getDatumPlanes(const TsDbObjectId& object, const TsGeVector3d& first,
                                             const TsGeVector3d& second, int flags, const TsGeMatrix3d& transform,
                                             TsRfPlanePtrArray& planes, std::vector<std::string>& names) const;
    // Work planes for radial sections (normal square to `second`).
    virtual Tsrn::ErrorStatus getRadialDatumPlanes(const TsDbObjectId& object, const TsGeVector3d& first,
                                                   const TsGeVector3d& second, TsRfPlanePtrArray& planes) const;
    virtual bool supportsCreateView() const { return false; }
    virtual Tsrn::ErrorStatus createView(const TsDbObjectId& object, TsKdDwgView& view) const;
    virtual bool supportsUpdateView() const { return false; }
    virtual Tsrn::ErrorStatus updateView(const TsDbObjectId& object, TsKdDwgView& view, int flags) const;

    virtual bool supportsClientDimensions() const { return false; }
    // Appends the dimensions the object offers a view whose horizontal is
    // `first` and which looks along `second` (both in the object's model
    // space); 0 on success, 3 for an object the class cannot answer for.
    virtual Tsrn::ErrorStatus getClientDimensions(const TsDbObjectId& object, const TsGeVector3d& first,
                                                  const TsGeVector3d& second, TsKdClientDimIdPtrArray& ids) const;
};
