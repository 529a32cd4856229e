#include "profile/FwProfileKernel.h"

#include "app/FwResources.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_FW_NAMED_INT.h"
#include "depid/ATTRIB_PROFTAG.h"
#include "depid/FwArrayInstance.h"

#include <gkr/api.h>
#include <gkr/intersect.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace FwProfile {

namespace {
// Moves the tags of `from` onto `to` (removed from `from`).
void moveTags(ENTITY* from, ENTITY* to)
{
    const std::vector<std::uint16_t> tags = FwDepId::profileTags(from);
    if (tags.empty() || to == nullptr)
        return;
    FwDepId::removeProfileTags(from);
    FwDepId::removeProfileTags(to);
    for (std::uint16_t t : tags)
        new ATTRIB_PROFTAG(to, t);
}

// An edge's model-space box as bounds per axis; an edge the kernel cannot box
// is taken as unbounded, so that it is still tried against every other edge.
struct EdgeBox {
    double lo[3], hi[3];
};

EdgeBox edgeBox(EDGE* e)
{
    const box b = get_edge_box(e);
    const interval r[3] = {b.x_range(), b.y_range(), b.z_range()};
    EdgeBox out;
    for (int a = 0; a < 3; ++a) {
        const bool known =
            !b.empty() && r[a].finite() && std::isfinite(r[a].start_pt()) && std::isfinite(r[a].end_pt());
        out.lo[a] = known ? r[a].start_pt() : -HUGE_VAL;
        out.hi[a] = known ? r[a].end_pt() : HUGE_VAL;
    }
    return out;
}

// Calls meet(i, k) for each pair of boxes, one from each set (of one set with
// itself when second is null, i < k), whose boxes come within margin of each
// other, until meet answers true; true then. Boxes are swept along the axis
// the boxes spread most on, so pairs far apart are never looked at.
template <class Meet>
bool anyNearPair(const std::vector<EdgeBox>& first, const std::vector<EdgeBox>* second, double margin, Meet meet)
{
    const bool same = second == nullptr;
    const std::vector<EdgeBox>& other = same ? first : *second;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const std::vector<EdgeBox>* set : {&first, &other})
        for (const EdgeBox& b : *set)
            for (int a = 0; a < 3; ++a) {
                // Unbounded boxes say nothing of the spread.
                if (std::isfinite(b.lo[a]))
                    lo[a] = std::min(lo[a], b.lo[a]);
                if (std::isfinite(b.hi[a]))
                    hi[a] = std::max(hi[a], b.hi[a]);
            }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis])
            axis = a;
    // Entries are (set, index), in order of their low end along the axis.
    std::vector<std::pair<int, std::size_t>> order;
    for (std::size_t i = 0; i < first.size(); ++i)
        order.emplace_back(0, i);
    for (std::size_t i = 0; !same && i < other.size(); ++i)
        order.emplace_back(1, i);
    const auto boxOf = [&](const std::pair<int, std::size_t>& e) -> const EdgeBox& {
        return e.first == 0 ? first[e.second] : other[e.second];
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto& a, const auto& b) { return boxOf(a).lo[axis] < boxOf(b).lo[axis]; });
    const auto near = [margin](const EdgeBox& a, const EdgeBox& b) {
        for (int k = 0; k < 3; ++k)
            if (a.lo[k] > b.hi[k] + margin || b.lo[k] > a.hi[k] + margin)
                return false;
        return true;
    };
    std::vector<std::pair<int, std::size_t>> active[2];
    for (const auto& e : order) {
        const EdgeBox& b = boxOf(e);
        // Boxes ending before this one starts meet nothing further on.
        for (auto& list : active)
            std::erase_if(list, [&](const auto& a) { return boxOf(a).hi[axis] + margin < b.lo[axis]; });
        for (const auto& a : active[same ? 0 : 1 - e.first]) {
            if (!near(boxOf(a), b))
                continue;
            const std::size_t i = a.first == 0 ? a.second : e.second;
            const std::size_t k = a.first == 0 ? e.second : a.second;
            if (meet(same ? std::min(i, k) : i, same ? std::max(i, k) : k))
                return true;
        }
        active[same ? 0 : e.first].push_back(e);
    }
    return false;
}
} // namespace

void attachNamedAttribute(ENTITY* e, const char* name)
{
    // The modeller's named mark: a split piece and a copy keep it, a merged-away
    // owner hands it on; a mark carries no value.
    if (e != nullptr && name != nullptr && ATTRIB_FW_NAMED_INT::find(e, name) == nullptr)
        new ATTRIB_FW_NAMED_INT(e, name, 0);
}

outcome prepareToMerge(BODY* body)
{
    if (body == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    api_bb_begin();
    for (ENTITY* c : body->entities(GK_COEDGE))
        moveTags(c, static_cast<COEDGE*>(c)->edge());
    outcome ok;
    api_bb_end(ok);
    return ok;
}

outcome postMerge(BODY* body)
{
    if (body == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    api_bb_begin();
    for (ENTITY* e : body->entities(GK_EDGE))
        moveTags(e, static_cast<EDGE*>(e)->coedge());
    outcome ok;
    api_bb_end(ok);
    return ok;
}

WIRE* firstWire(BODY* body)
{
    if (body == nullptr)
        return nullptr;
    if (WIRE* w = body->wire())
        return w;
    LUMP* l = body->lump();
    SHELL* s = l != nullptr ? l->shell() : nullptr;
    if (s == nullptr)
        return nullptr;
    ENTITY_LIST wires;
    api_get_wires(s, wires);
    return static_cast<WIRE*>(wires.first());
}

bool checkWireSelfInters(WIRE* wire)
{
    if (wire == nullptr)
        return false;
    std::vector<EDGE*> edges;
    for (COEDGE* c : wire->coedges())
        if (c->edge() != nullptr)
            edges.push_back(c->edge());
    const double tol = 1e-6;
    std::vector<EdgeBox> boxes;
    boxes.reserve(edges.size());
    for (EDGE* e : edges)
        boxes.push_back(edgeBox(e));
    // Edges whose boxes stay apart by more than the intersection's reach cannot meet.
    return anyNearPair(boxes, nullptr, 10 * std::max(resabs, tol), [&](std::size_t i, std::size_t k) {
        std::vector<position> points;
        if (!sg_inter_ed_ed(edges[i], edges[k], points).ok())
            return true; // overlapping or unknown: not a clean loop
        for (const position& p : points) {
            bool shared = false;
            for (VERTEX* v : {edges[i]->start(), edges[i]->end()})
                if (v != nullptr && (v == edges[k]->start() || v == edges[k]->end()) && (v->coords() - p).len() < tol)
                    shared = true;
            if (!shared)
                return true;
        }
        return false;
    });
}

bool wiresMeet(BODY* a, BODY* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    const std::vector<ENTITY*>& ea = a->entities(GK_EDGE);
    const std::vector<ENTITY*>& eb = b->entities(GK_EDGE);
    std::vector<EdgeBox> ba, bb;
    for (ENTITY* e : ea)
        ba.push_back(edgeBox(static_cast<EDGE*>(e)));
    for (ENTITY* e : eb)
        bb.push_back(edgeBox(static_cast<EDGE*>(e)));
    return anyNearPair(ba, &bb, 10 * resabs, [&](std::size_t i, std::size_t k) {
        std::vector<position> points;
        return !sg_inter_ed_ed(static_cast<EDGE*>(ea[i]), static_cast<EDGE*>(eb[k]), points).ok() || !points.empty();
    });
}

bool coverUpward(BODY* body, outcome& result, bool wiresChecked)
{
    result = prepareToMerge(body);
    if (result.ok()) {
        // The kernel's whole check of a sheet grows with the square of its edges.
        option_header* full = wiresChecked ? find_option("cover_check") : nullptr;
        const bool pushed = full != nullptr && full->push(0);
        result = api_cover_wires(body);
        if (pushed)
            full->pop();
    }
    if (result.ok() && (body->entities(GK_FACE).empty() ||
                        static_cast<FACE*>(body->entities(GK_FACE)[0])->geometry() == nullptr))
        result = outcome(GKR_COVER_FAILED);
    if (result.ok()) {
        // The sheet faces +Z of the sketch whichever way the loop runs.
        auto* face = static_cast<FACE*>(body->entities(GK_FACE)[0]);
        const surface& s = face->geometry()->equation();
        if (s.type() != plane_type) {
            result = outcome(GKR_COVER_FAILED);
        } else {
            const double nz = static_cast<const plane&>(s).normal.z();
            if ((face->sense() == REVERSED ? -nz : nz) < 0)
                result = api_reverse_body(body);
        }
    }
    if (result.ok())
        result = api_body_to_2d(body);
    const outcome back = postMerge(body);
    if (result.ok())
        result = back;
    return result.ok();
}

outcome placeBody(BODY* body, const TsGeMatrix3d& placement)
{
    outcome r = api_apply_transf(body, FwDepId::kernelTransf(placement));
    if (r.ok())
        r = api_change_body_trans(body, nullptr);
    return r;
}

void printMessage(int number, const char* defaultText, int module)
{
    tsutPrintf("%s", messageOrDefault(defaultText, module, number));
}

std::string resourceOrDefault(unsigned id, const char* defaultText)
{
    const std::string text = fwResourceText(id);
    return text.empty() ? std::string(defaultText) : text;
}

} // namespace FwProfile
