/*
 * Merges centre-line candidates that would coincide on the sheet. Candidates are projected to
 * paper and put in a quadtree, run starts the search, and processGroup settles each cluster by
 * setting merged marks, passing on existing centre-line ids and stretching axis extents. The trees
 * hold plain pointers to the candidates, which must therefore outlive the search, and the outcome
 * is read from the candidates themselves.
 */
#include "drawing/annotations/CenterLineCollector.h"

#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <tsdb/TsDbObject.h>
#include <tsme/DbRef.h>

#include <cmath>
#include <limits>

namespace {
// The kernel's fit tolerance: centres and lines closer than this are one.
constexpr double kResfit = 1e-3;

void eraseAnnotation(const TsDbObjectId& id)
{
    DbRef<TsDbObject> a(id, TsDb::kForWrite);
    if (a.isOpen())
        a->erase();
}

bool isCylindrical(const CtrlineHelperBase* h)
{
    FACE* f = h->source != nullptr ? h->source->face() : nullptr;
    return f != nullptr && CtrlineKey::isCylinder(f);
}
} // namespace

NodeBounds startNodeBounds()
{
    // The bounds start inside out, so the first point replaces both. Points (2,5,0) and (4,1,0)
    // then give the minimum (2,1,0), the maximum (4,5,0) and the sum (6,6,0).
    const double big = std::numeric_limits<double>::max();
    return {TsGePoint3d(big, big, big), TsGePoint3d(-big, -big, -big), TsGePoint3d(0, 0, 0)};
}

NodeBounds accumulateNodeBounds(const NodeBounds& acc, const quadTree_node& node)
{
    NodeBounds r = acc;
    const TsGePoint3d& p = node.point;
    if (p.x > r.max.x) r.max.x = p.x;
    if (p.y > r.max.y) r.max.y = p.y;
    if (p.z > r.max.z) r.max.z = p.z;
    if (p.x < r.min.x) r.min.x = p.x;
    if (p.y < r.min.y) r.min.y = p.y;
    if (p.z < r.min.z) r.min.z = p.z;
    r.sum = TsGePoint3d(r.sum.x + p.x, r.sum.y + p.y, r.sum.z + p.z);
    return r;
}

void CenterLineCollector::addArcCenter(BullsEyeClHelper* candidate)
{
    TsGePoint3d p = mView.modelToPaper(candidate->arc.center());
    // Depth is dropped so that circles lying behind one another in the view fall on the same
    // centre.
    p.z = 0;
    append_node(quadTree_node(p, candidate));
}

void CenterLineCollector::run()
{
    if (size() > 0)
        search(kResfit);
}

void CenterLineCollector::processGroup(std::vector<quadTree_node*> group)
{
    if (group.size() < 2)
        return;
    int best = -1;
    double radius = 0.0;
    BullsEyeClHelper* reusable = nullptr;
    for (std::size_t i = 0; i < group.size(); ++i) {
        auto* h = static_cast<BullsEyeClHelper*>(group[i]->data);
        if (h->isReusable()) {
            reusable = h;
        } else if (h->arc.radius() > radius) {
            radius = h->arc.radius();
            best = static_cast<int>(i);
        }
    }
    if (reusable != nullptr) {
        // The largest new circle takes over the existing annotation's id. Without such a circle
        // there is no taker, and the annotation is erased.
        if (best >= 0)
            static_cast<BullsEyeClHelper*>(group[static_cast<std::size_t>(best)]->data)->centerLine =
                reusable->centerLine;
        else
            eraseAnnotation(reusable->centerLine);
    }
    for (std::size_t i = 0; i < group.size(); ++i)
        if (static_cast<int>(i) != best)
            static_cast<BullsEyeClHelper*>(group[i]->data)->merged = true;
}

void CenterLineAxisCollector::addAxis(LineClHelper* candidate)
{
    const TsGePoint3d p = mView.modelToPaper(candidate->centre);
    const TsGeVector3d d = mView.modelToPaper(candidate->normal);
    // Without the depth part, an axis tilted towards the viewer counts by its trace on the sheet:
    // a paper direction of (0,3,4) is stored as (0,3,0).
    append_node(TsGePoint3d(p.x, p.y, 0), TsGeVector3d(d.x, d.y, 0), candidate);
}

void CenterLineAxisCollector::run()
{
    if (size() > 0)
        search(kResfit);
}

void CenterLineAxisCollector::processGroup(std::vector<dual_quadTree_node*> group)
{
    if (group.size() < 2)
        return;
    std::vector<LineClHelper*> c;
    for (dual_quadTree_node* n : group)
        c.push_back(static_cast<LineClHelper*>(n->data));
    const TsKdClDflts& d = TsKdClDflts::forView(&mView);
    // This is the largest gap that is still bridged. An overshoot of 2 in a view of scale 0.5
    // gives 1 when it scales with the view, otherwise 2.
    const double g = d.getOvershootFixed() * (d.getScaleWithView() ? mView.scale() : 1.0);
    // Host-solid groups: cylindrical faces first.
    if (c[0]->source != nullptr && !c[0]->source->isFeatureKey())
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            // Order matters because the earlier candidate survives a merge below. Moving
            // cylindrical faces forward lets them absorb the others; candidates without a source
            // or face are not swapped out of their place.
            if (c[i]->source == nullptr || c[i]->source->face() == nullptr || isCylindrical(c[i]))
                continue;
            for (std::size_t j = i + 1; j < c.size(); ++j)
                if (isCylindrical(c[j])) {
                    std::swap(c[i], c[j]);
                    break;
                }
        }
    // A stretched axis may reach one that was too far away before, so the rounds go on until
    // nothing merges. With a gap of 1, [0,10] misses [18,25], then absorbs [10,18] and reaches 18,
    // and takes in [18,25] in the next round. Each repeat needs a new merge, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            LineClHelper* p = c[i];
            if (p->merged)
                continue;
            for (std::size_t j = i + 1; j < c.size(); ++j) {
                LineClHelper* q = c[j];
                if (q->merged)
                    continue;
                // An existing line is handed to a later unmerged candidate without an overlap
                // test.
                if (p->isReusable()) {
                    p->merged = true;
                    q->centerLine = p->centerLine;
                    continue;
                }
                if (p->merged)
                    break;
                // The unit normal makes the dot products lengths along p's axis from its centre,
                // the same measure as start and end. An axis q pointing the other way just swaps a
                // and b, which the tests allow for.
                const TsGeVector3d n = p->normal.normal();
                const double a = (q->startPoint() - p->centre).dotProduct(n);
                const double b = (q->endPoint() - p->centre).dotProduct(n);
                // With p at [0,10] and a gap of 1, q from 10.5 to 15 qualifies and p becomes
                // [0,15]; q from 12 to 15 lies wholly beyond 11 and stays separate.
                if ((a >= p->start - g || b >= p->start - g) && (a <= p->end + g || b <= p->end + g)) {
                    p->start = std::min({p->start, a, b});
                    p->end = std::max({p->end, a, b});
                    q->merged = true;
                    p->extended = true;
                    again = true;
                }
            }
            if (p->isReusable())
                eraseAnnotation(p->centerLine);
        }
    }
}
