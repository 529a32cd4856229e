/*
 * Finds the view curve nearest a sheet point within a tolerance and gives its angle on the sheet
 * if it is a straight line. Curves are compared as chains of segments in paper coordinates.
 */
#include "TsKdViewPick.h"

#include "TsKdDwgView.h"

#include <tsme/TsMeStatus.h>

#include <cmath>
#include <vector>

namespace {
double distanceToSegment(const TsGePoint3d& p, const TsGePoint3d& a, const TsGePoint3d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Clamping keeps the foot on the segment: for (0,0) to (10,0) and the point (13,4), t goes
    // from 1.3 to 1 and the distance is 5. A segment of no length uses its start.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}
} // namespace

int tskdPickViewEdgeAngle(const TsDbObjectId& viewId, const TsGePoint3d& paperPoint, double tolerance, double& angle,
                          std::string& why)
{
    if (!std::isfinite(paperPoint.x) || !std::isfinite(paperPoint.y) || !std::isfinite(tolerance) || tolerance <= 0) {
        why = "the point is not on the sheet";
        return TsMe::eFail;
    }
    TsKdDwgView* view = nullptr;
    if (viewId.isNull() || tsdbOpenObject(view, viewId, TsDb::kForRead) != Tsrn::eOk) {
        why = "the view does not open";
        return TsMe::eFail;
    }
    std::vector<TsKdViewEntity*> entities;
    view->getDisplay()->getViewEntities(entities);
    const TsKdViewEntity* nearest = nullptr;
    // Starting at the tolerance rules out anything farther; on equal distances the later curve
    // wins.
    double best = tolerance;
    std::vector<TsGePoint3d> pts;
    for (const TsKdViewEntity* e : entities) {
        e->points(pts);
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const double d = distanceToSegment(paperPoint, view->modelToPaper(pts[i]), view->modelToPaper(pts[i + 1]));
            if (d <= best) {
                best = d;
                nearest = e;
            }
        }
    }
    // Null both for no hit and for a curve that is not a line, so the tests below check for no hit
    // first.
    const auto* line = dynamic_cast<const TsKdViewEdgeLine*>(nearest);
    TsGePoint3d a, b;
    if (line != nullptr) {
        a = view->modelToPaper(line->startPoint());
        b = view->modelToPaper(line->endPoint());
    }
    view->close();
    if (nearest == nullptr) {
        why = "no edge of the view lies there";
        return TsMe::eFail;
    }
    if (line == nullptr) {
        why = "the edge picked is not straight";
        return TsMe::eFail;
    }
    if (std::hypot(b.x - a.x, b.y - a.y) < 1e-9) {
        why = "the edge picked is seen end-on";
        return TsMe::eFail;
    }
    // Radians, measured from start to end: (0,0) to (0,5) gives pi/2, and the same line reversed
    // gives -pi/2.
    angle = std::atan2(b.y - a.y, b.x - a.x);
    return TsMe::eOk;
}
