/*
 * Maps the points of each of the view's curves to paper and grows one box around them.
 */
#include "TsKdViewExtents.h"

#include "TsKdDwgView.h"
#include "TsKdViewEntity.h"

#include <algorithm>
#include <vector>

bool tskdViewSheetBox(const TsKdDwgView& view, TsGePoint3d& lo, TsGePoint3d& hi)
{
    std::vector<TsKdViewEntity*> entities;
    view.getDisplay()->getViewEntities(entities);
    std::vector<TsGePoint3d> pts;
    bool any = false;
    for (const TsKdViewEntity* e : entities) {
        e->points(pts);
        for (const TsGePoint3d& p : pts) {
            const TsGePoint3d q = view.modelToPaper(p);
            // The first point seeds both corners, so the caller's values never enter the box;
            // after that only x and y grow.
            if (!any)
                lo = hi = q, any = true;
            lo.x = std::min(lo.x, q.x), lo.y = std::min(lo.y, q.y);
            hi.x = std::max(hi.x, q.x), hi.y = std::max(hi.y, q.y);
        }
    }
    return any;
}
