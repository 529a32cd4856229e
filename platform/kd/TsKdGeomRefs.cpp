/*
 * Builds geometric references from projected view edges: a line, a circle or a point on a line is
 * named by the view's id and a number made from the edge's key. Both functions refuse a view that
 * is not in a database, since the reference stores that view's id, and they set `out` only once a
 * match is found.
 */
#include "TsKdGeomRefs.h"

#include "TsKdDwgView.h"

namespace {
const char* const kResolver = "TsKdViewEnt";

bool inDatabase(const TsKdDwgView* view) { return view != nullptr && !view->objectId().isNull(); }
} // namespace

bool makeGeomRefToViewEnt(const TsKdViewEntity* entity, std::unique_ptr<TsRfGeom>& out)
{
    if (entity == nullptr || !inDatabase(entity->view()))
        return false;
    TsRfGeom::Geometry g;
    if (auto* c = dynamic_cast<const TsKdViewEdgeCircle*>(entity)) {
        out = std::make_unique<TsRfCircArc>();
        g.start = c->centerPoint();
        g.radius = c->radius();
        g.normal = c->normal();
    } else if (auto* l = dynamic_cast<const TsKdViewEdgeLine*>(entity)) {
        out = std::make_unique<TsRfLine>();
        g.start = l->startPoint();
        g.end = l->endPoint();
    } else {
        return false;
    }
    // The key is multiplied by 4 to leave room for point references: key 5 gives 20 for the whole
    // edge, and 21, 22 and 23 for its start, end and midpoint.
    out->setSource(kResolver, entity->view()->objectId(), entity->key() * 4);
    out->setGeometry(g);
    return true;
}

bool makeGeomRefToViewEdgeEndpoint(const TsKdViewEdgeLine* line, const TsKdDwgView* view, const TsGePoint3d& paperPoint,
                                   double tolerance, std::unique_ptr<TsRfGeom>& out)
{
    if (line == nullptr || view == nullptr || line->view() != view || !inDatabase(view))
        return false;
    const TsGePoint3d candidates[3] = {line->startPoint(), line->endPoint(), line->midPoint()};
    for (int part = 0; part < 3; ++part) {
        const TsGePoint3d p = view->modelToPaper(view->getViewOrientTransform() * candidates[part]);
        const double dx = p.x - paperPoint.x, dy = p.y - paperPoint.y;
        // Squared distances avoid a root; the test is strict, so a tolerance of 0 matches nothing.
        if (dx * dx + dy * dy >= tolerance * tolerance)
            continue;
        out = std::make_unique<TsRfPoint>();
        TsRfGeom::Geometry g;
        g.start = candidates[part];
        out->setSource(kResolver, view->objectId(), line->key() * 4 + part + 1);
        out->setGeometry(g);
        return true;
    }
    return false;
}
