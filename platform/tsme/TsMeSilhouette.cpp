/*
 * Gives an outline edge a repeatable identity from its curve type, its number on that curve and
 * the total of edges there. The type ranks the distinct curves of the list; the other two count
 * the edges that onSameCurve gathers. Since these are ranks within a list, calls agree only when
 * given the same edges. The remaining functions delete unwanted edges and bring host matrices,
 * points and the current view into usable form.
 */
#include "TsMeSilhouette.h"

#include <tsrn/TsRnSysVars.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const curve* curveOf(EDGE* e) { return e != nullptr && e->geometry() != nullptr ? &e->geometry()->equation() : nullptr; }

bool sameCurve(EDGE* a, EDGE* b)
{
    const curve* ca = curveOf(a);
    const curve* cb = curveOf(b);
    return ca != nullptr && cb != nullptr && *ca == *cb;
}

std::vector<EDGE*> onSameCurve(EDGE* edge, const ENTITY_LIST& edges)
{
    std::vector<EDGE*> out;
    for (int i = 0; i < edges.count(); ++i)
        if (edges[i] != nullptr && sameCurve(static_cast<EDGE*>(edges[i]), edge))
            out.push_back(static_cast<EDGE*>(edges[i]));
    return out;
}

// The parameter of the edge's start on its curve, within the curve's range.
double startParameter(EDGE* e)
{
    const curve& c = *curveOf(e);
    // On a circle whose range starts at 0 with a period of about 6.28, a start at -1 becomes 5.28.
    // The resnor slack folds a value just short of a full turn back to the beginning, so a start
    // at the seam does not rank last.
    double t = c.param(e->start_pos());
    if (c.periodic()) {
        const interval range = c.param_range();
        const double period = c.param_period();
        if (period > 0 && range.finite()) {
            while (t < range.start_pt() - resnor)
                t += period;
            while (t >= range.start_pt() + period - resnor)
                t -= period;
        }
    }
    return t;
}

} // namespace

std::uint16_t getSilhCurveType(const transf& view, FACE* face, EDGE* edge, const ENTITY_LIST& edges)
{
    const curve* c = curveOf(edge);
    if (c == nullptr || face == nullptr)
        return 0;
    const std::uint16_t kind = c->type() == straight_type ? 16 : c->type() == ellipse_type ? 32 : 48;
    // One representative edge per distinct curve, with where it passes
    // nearest the face's middle, in view coordinates.
    const position middle = face->bound().mid();
    const transf toView = view.inverse();
    auto keyOf = [&](EDGE* e) {
        position foot;
        curveOf(e)->point_perp(middle, foot);
        return foot * toView;
    };
    std::vector<EDGE*> distinct;
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        if (e != nullptr && curveOf(e) != nullptr &&
            std::none_of(distinct.begin(), distinct.end(), [&](EDGE* d) { return sameCurve(d, e); }))
            distinct.push_back(e);
    }
    const position mine = keyOf(edge);
    int rank = 0;
    for (EDGE* d : distinct) {
        if (sameCurve(d, edge))
            continue;
        const position other = keyOf(d);
        // An x within resabs counts as equal, and y then decides. Two circles passing at the same
        // x with y 0 and 10 get ranks 0 and 1, giving 32 and 33.
        if (other.x() < mine.x() - resabs || (std::fabs(other.x() - mine.x()) <= resabs && other.y() < mine.y() - resabs))
            ++rank;
    }
    // The cap at 15 keeps the kinds apart: lines stay within 16 to 31, ellipses within 32 to 47
    // and the rest within 48 to 63.
    return static_cast<std::uint16_t>(kind + std::min(rank, 15));
}

std::int16_t getSilhEdgeNumber(EDGE* edge, const ENTITY_LIST& edges)
{
    if (curveOf(edge) == nullptr)
        return -1;
    const double mine = startParameter(edge);
    int number = 0;
    // Counts the starts strictly below this one, so the first edge on a curve is number 0.
    for (EDGE* e : onSameCurve(edge, edges))
        if (e != edge && startParameter(e) < mine)
            ++number;
    return static_cast<std::int16_t>(number);
}

std::int16_t getTotalSilhEdgesOnCurve(EDGE* edge, const ENTITY_LIST& edges)
{
    return curveOf(edge) == nullptr ? 0 : static_cast<std::int16_t>(onSameCurve(edge, edges).size());
}

void loseSilhouetteEdge(EDGE* edge)
{
    if (edge == nullptr)
        return;
    // Deleting the body takes along whatever else it holds, so no other edge of it may still be in
    // use.
    BODY* owner = get_owning_body(edge);
    api_del_entity(owner != nullptr ? static_cast<ENTITY*>(owner) : edge);
}

transf makeTransf(const TsGeMatrix3d& m)
{
    // The columns of the host matrix become the kernel's rows: the three axis images first, then
    // the translation.
    return transf(vector(m(0, 0), m(1, 0), m(2, 0)), vector(m(0, 1), m(1, 1), m(2, 1)),
                  vector(m(0, 2), m(1, 2), m(2, 2)), vector(m(0, 3), m(1, 3), m(2, 3)));
}

position makePosition(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }

TsGeMatrix3d fwGetCurrentViewTransform()
{
    const auto point = [](const char* name, TsGeVector3d& out) {
        const TsRnSysVars::Var* v = TsRnSysVars::instance().find(name);
        if (v == nullptr)
            return false;
        out = TsGeVector3d(v->value.point[0], v->value.point[1], v->value.point[2]);
        return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
    };
    TsGeVector3d dir, centre;
    // Finite components can still give an infinite length, hence the last check before normal() is
    // taken. A variable that is not found also ends in the identity.
    if (!point("VIEWDIR", dir) || !point("VIEWCTR", centre) || !(dir.length() > 0) || !std::isfinite(dir.length()))
        return TsGeMatrix3d();
    TsGeMatrix3d m = TsGeMatrix3d::planeToWorld(dir.normal());
    m(0, 3) = centre.x;
    m(1, 3) = centre.y;
    m(2, 3) = centre.z;
    return m;
}
