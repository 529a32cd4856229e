/*
 * Gives work axes their common behaviour: derived kinds supply a line through placedAxis, and
 * getAxis applies the array instance transform where the node moves with it. Drawing and listing
 * both go through getAxis, so they show the moved axis.
 */
#include "feature/work/TsFwDatumAxis.h"

#include "depid/FwArrayInstance.h"
#include "feature/work/TsFwDatumAxisDisplay.h"

#include <gkr/geometry.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsdb/entities/TsGiWorldGeometry.h>
#include <tsrn/TsUtil.h>

FW_DEFINE_RUNTIME(TsFwDatumAxis, TsFwDatumFeat)

namespace {
// Half the length a work axis is drawn with.
constexpr double kDrawnHalf = 10.0;
} // namespace

TsFwDatumAxis::TsFwDatumAxis(const DbRef__TsFwPart& part, int userCreated, int withDisplay)
    : TsFwDatumFeat(part, userCreated, true)
{
    setDisplayWanted(withDisplay != 0);
}

// A kind that does not override this counts as unplaced: nothing is drawn and the listing says so.
bool TsFwDatumAxis::placedAxis(straight&) const { return false; }

bool TsFwDatumAxis::getAxis(straight& axis) const
{
    if (!placedAxis(axis))
        return false;
    if (isFlagBitOn(FwDepId::kMovedByArrayInstance)) {
        TsGeMatrix3d instance;
        FwDepId::copyArrayInstanceTransform(instance);
        const transf t = FwDepId::kernelTransf(instance);
        // The root moves as a point and the direction as a vector, which a translation leaves
        // alone. Normalising again keeps the direction a unit vector if the transform scales.
        axis = straight(axis.root_point * t, normalise(vector(axis.direction) * t));
    }
    return true;
}

TsFwFeatureDisplay* TsFwDatumAxis::newDisplay(int visible) const
{
    return new TsFwDatumAxisDisplay(DbRef__TsFwFeature(objectId()), visible);
}

void TsFwDatumAxis::drawDisplay(TsGiWorldDraw* wd) const
{
    straight a;
    if (!getAxis(a))
        return;
    // A root at the origin with direction (0,0,1) is drawn from (0,0,-10) to (0,0,10).
    const position from = a.root_point - kDrawnHalf * vector(a.direction);
    const position to = a.root_point + kDrawnHalf * vector(a.direction);
    const TsGePoint3d line[2] = {TsGePoint3d(from.x(), from.y(), from.z()), TsGePoint3d(to.x(), to.y(), to.z())};
    wd->geometry().polyline(2, line);
}

void TsFwDatumAxis::list() const
{
    TsFwDatumFeat::list();
    straight a;
    if (!getAxis(a)) {
        tsutPrintf("\nNot placed yet");
        return;
    }
    tsutPrintf("\nRoot point %.4f,%.4f,%.4f  Direction %.5f,%.5f,%.5f", a.root_point.x(), a.root_point.y(),
               a.root_point.z(), a.direction.x(), a.direction.y(), a.direction.z());
}
