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
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t k = i + 1; k < edges.size(); ++k) {
            std::vector<position> points;
            if (!sg_inter_ed_ed(edges[i], edges[k], points).ok())
                return true; // overlapping or unknown: not a clean loop
            for (const position& p : points) {
                bool shared = false;
                for (VERTEX* v : {edges[i]->start(), edges[i]->end()})
                    if (v != nullptr && (v == edges[k]->start() || v == edges[k]->end()) &&
                        (v->coords() - p).len() < tol)
                        shared = true;
                if (!shared)
                    return true;
            }
        }
    return false;
}

bool wiresMeet(BODY* a, BODY* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    for (ENTITY* ea : a->entities(GK_EDGE))
        for (ENTITY* eb : b->entities(GK_EDGE)) {
            std::vector<position> points;
            if (!sg_inter_ed_ed(static_cast<EDGE*>(ea), static_cast<EDGE*>(eb), points).ok() || !points.empty())
                return true;
        }
    return false;
}

bool coverUpward(BODY* body, outcome& result)
{
    result = prepareToMerge(body);
    if (result.ok())
        result = api_cover_wires(body);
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
