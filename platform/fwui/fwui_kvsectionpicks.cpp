/*
 * Turns picks in a drawing view into input for a section: a polyline as the cut line, with its
 * first segment's direction in model space, or a work plane as a breakout's depth. The picked
 * polyline's id goes on to the function that makes the offset section from it. The depth pick
 * tests the plane's point against the part's box and asks again when it lies outside. Results
 * count after a true return.
 */
#include "fwui_kvsectionpicks.h"

#include "fwui_input.h"

#include "drawing/sections/FwPSCutlineSection.h"
#include "drawing/sections/FwSectionPicks.h"
#include "part/TsFwPart.h"
#include "profile/PSCutlineValidator.h"
#include "profile/TsFwOffsetSection.h"
#include "profile/TsFwPSCutline.h"

#include <kd/TsKdDwgView.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsme/DbRef.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace fwui {

bool pickSectionPolyline(const TsDbObjectId& parent, TsDbObjectId& polyline, TsGeVector3d& firstDirection,
                         std::string& why)
{
    TsGeVector3d x, z;
    {
        DbRef<TsKdDwgView> v(parent, TsDb::kForRead);
        if (!v.isOpen()) {
            why = "The parent view does not open.";
            return false;
        }
        v->getXZDirections(x, z);
    }
    const TsFwPSCutline kind;
    const std::unique_ptr<PSCutlineValidator> validator(kind.getValidator());
    // The section looks square to the first segment; the checks see it that way.
    const auto check = [&](const TsDbObjectId& p) {
        return validator->validateAlong(p, FwSections::polylineSectionDirection(p), true);
    };
    const int rc = FwSections::selectCutLineInView(check, polyline);
    // 5100 is an accepted pick. 5000 fills `why`; another code returns false with `why` untouched,
    // which lets the caller tell a cancel from a missing polyline.
    if (rc != 5100) {
        if (rc == 5000)
            why = "No polyline was selected.";
        return false;
    }
    // The first segment on the sheet, into model space through the parent's axes.
    const TsGeVector3d side = FwSections::polylineSectionDirection(polyline);
    // The side vector turned by -90 degrees is the segment's direction on the sheet: side (0, 1)
    // gives f (1, 0), which maps to the view's x axis. f.y runs along z cross x, the view's y
    // axis.
    const TsGeVector3d f(side.y, -side.x, 0);
    firstDirection = (x * f.x + z.crossProduct(x) * f.y).normal();
    return true;
}

TsDbObjectId makePolylineSection(const TsDbObjectId& view, const TsDbObjectId& polyline,
                                 const TsFwPartInstance& instance)
{
    return FwSections::makePSCutlineSection(view, new TsFwPSCutline(polyline), [&](const TsDbObjectId& ps) {
        return static_cast<TsKdSection*>(new TsFwOffsetSection(view, ps, 0, instance));
    });
}

bool depthInsidePart(const TsGeVector3d& direction, const TsGePoint3d& lo, const TsGePoint3d& hi,
                     const TsGePoint3d& point)
{
    const double t = (point - TsGePoint3d::kOrigin).dotProduct(direction);
    double t0 = 1e300, t1 = -1e300;
    // The three low bits of i choose lo or hi for x, y and z, so the loop visits the box's eight
    // corners and t0..t1 becomes its extent along the direction. With direction (0, 0, 1) and z
    // from 0 to 10, a point at z 5 passes and one at z 10 fails, as that plane would just touch
    // the box.
    for (int i = 0; i < 8; ++i) {
        const TsGePoint3d c(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        const double u = (c - TsGePoint3d::kOrigin).dotProduct(direction);
        t0 = std::min(t0, u), t1 = std::max(t1, u);
    }
    return std::isfinite(t) && t > t0 + 1e-9 && t < t1 - 1e-9;
}

bool pickDepthWorkPlane(const TsGeVector3d& direction, const TsGePoint3d& lo, const TsGePoint3d& hi,
                        TsGePoint3d& point, TsGeVector3d& normal)
{
    const DbRef<TsFwPart> part = activePart();
    if (part.isNull()) {
        tsutPrintf("\nThere is no active part.");
        return false;
    }
    const TsGeVector3d d = direction.normal();
    for (;;) {
        TsDbObjectId plane;
        TsGePoint3d at;
        TsGeVector3d n;
        if (FwSections::chooseWorkPlaneInView("\nSelect the depth work plane: ", part.id(), d,
                                              FwSections::pickMessage(2349), plane, at, n) != 5100)
            return false;
        // `point` and `normal` are written after this test passes, so a cancel that follows a
        // refused plane leaves the caller's values as they were.
        if (!depthInsidePart(d, lo, hi, at)) {
            tsutPrintf("\nThe depth plane must pass through the part.");
            continue;
        }
        point = at;
        normal = n;
        return true;
    }
}

} // namespace fwui
