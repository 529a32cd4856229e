/*
 * Joins target edges end to end into a chain and converts between places on it and points in
 * space. build has to succeed first: it fixes each edge's direction, which pointAt and fractionOn
 * use to turn a fraction counted along the chain into the edge's own parameter and back. The edge
 * pointers are borrowed, so the chain is usable only while the body keeps those edges.
 */
#include "feature/localmod/FwFilletChain.h"

#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>

#include <algorithm>
#include <cmath>

namespace FwLocalMod {

namespace {
bool same(const position& a, const position& b) { return (a - b).len() < 10 * resabs; }
} // namespace

bool FilletChain::build(const ENTITY_LIST& list)
{
    edges.clear();
    reversed.clear();
    vertices.clear();
    for (int i = 0; i < list.count(); ++i) {
        auto* e = dynamic_cast<EDGE*>(list[i]);
        if (e == nullptr || e->geometry() == nullptr)
            return edges.clear(), false;
        edges.push_back(e);
    }
    if (edges.empty())
        return false;
    // The first edge runs forward unless its start is where the second one joins.
    bool rev = false;
    if (edges.size() > 1) {
        const EDGE* next = edges[1];
        const position s = edges[0]->start_pos();
        // Two edges that join at both ends pass this test too, so such a loop starts at the first
        // edge's end and runs that edge backwards.
        rev = same(s, next->start_pos()) || same(s, next->end_pos());
    }
    vertices.push_back(rev ? edges[0]->end_pos() : edges[0]->start_pos());
    for (EDGE* e : edges) {
        const position at = vertices.back();
        if (same(at, e->start_pos()))
            rev = false;
        else if (same(at, e->end_pos()))
            rev = true;
        else
            return edges.clear(), reversed.clear(), vertices.clear(), false;
        reversed.push_back(rev);
        vertices.push_back(rev ? e->start_pos() : e->end_pos());
    }
    return true;
}

bool FilletChain::pointAt(double p, position& point) const
{
    if (!std::isfinite(p) || p < 0 || edges.empty() || p > static_cast<double>(edges.size()))
        return false;
    // The chain's end belongs to the last edge: with 2 edges p = 2 gives seg 1 and f 1, while p =
    // 1.25 gives seg 1 and f 0.25.
    const int seg = std::min(static_cast<int>(std::trunc(p)), static_cast<int>(edges.size()) - 1);
    const double f = p - seg;
    EDGE* e = edges[seg];
    const double t0 = e->start_param(), t1 = e->end_param();
    const double t = reversed[seg] ? t1 + f * (t0 - t1) : t0 + f * (t1 - t0);
    point = e->geometry()->equation().eval_position(t);
    return true;
}

bool FilletChain::fractionOn(int edge, const position& point, double& fraction) const
{
    if (edge < 0 || edge >= static_cast<int>(edges.size()))
        return false;
    EDGE* e = edges[edge];
    const curve& c = e->geometry()->equation();
    position foot;
    double t = e->start_param();
    c.point_perp(point, foot, &t);
    const double t0 = e->start_param(), t1 = e->end_param();
    if (c.periodic() && c.param_period() > 0) {
        const double period = c.param_period();
        // The foot's parameter may lie whole periods away from the edge's range, so it is shifted
        // before the two are compared.
        while (t < std::min(t0, t1))
            t += period;
        while (t > std::max(t0, t1))
            t -= period;
    }
    if (!(std::fabs(t1 - t0) > 0) || !std::isfinite(t))
        return false;
    double f = (t - t0) / (t1 - t0);
    // A foot off the edge counts as the middle, a value that reversing leaves unchanged.
    if (f < 0 || f > 1)
        f = 0.5;
    fraction = reversed[edge] ? 1 - f : f;
    return true;
}

} // namespace FwLocalMod
