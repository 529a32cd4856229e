#pragma once
// A work plane of the viewed object shown in a drawing view where the view sees it
// edge-on: an annotation of the view holding the plane's reference (from the object's
// drawing-application protocol, by the drawing's geometric-reference module) and the
// work plane's name. The reference follows the work plane when asked
// (tskdFollowViewDatumPlanes); when it cannot (the plane gone, no resolver), the line
// stays where it was. Erased with its view.
#include "TsKdViewAnnotation.h"
#include "TsRfGeom.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <memory>
#include <string>
#include <vector>

class TsDbDatabase;

class TsKdViewDatumPlane : public TsKdViewAnnotation {
    TSRX_DECLARE_MEMBERS(TsKdViewDatumPlane);

    TsKdViewDatumPlane() = default;
    TsKdViewDatumPlane(const TsDbObjectId& view, std::unique_ptr<TsRfPlane> plane, std::string name);

    const std::string& name() const { return mName; }
    // Null only for a record that was read damaged.
    const TsRfPlane* plane() const { return mPlane.get(); }
    // Asks the work plane again: true when the plane moved or turned (the annotation
    // is then changed; open it for write), false when it stayed or cannot be asked.
    bool follow();
    // The line the plane shows on the sheet of `view`: a point of it and its unit
    // direction; false when the view no longer sees the plane edge-on or the numbers
    // are not finite.
    bool sheetLine(const TsKdDwgView& view, TsGePoint3d& through, TsGeVector3d& along) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::unique_ptr<TsRfPlane> mPlane;
    std::string mName;
};

// Shows the work planes the view's object offers that the view sees edge-on (those not
// shown yet), their names in `names` and, when asked, the work planes in `planes`: 0, or 1000 when the object offers none (no
// protocol, no work plane seen edge-on), 3 when the view does not open.
int tskdAddViewDatumPlanes(const TsDbObjectId& view, std::vector<std::string>& names,
                           std::vector<TsDbObjectId>* planes = nullptr);
// Every shown work plane of the drawing follows its plane; answers how many moved.
int tskdFollowViewDatumPlanes(TsDbDatabase* database);
