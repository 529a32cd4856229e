/*
 * Prepares the tool geometry of a rib and sorts graph cells by whether they belong to the tool,
 * the part or both. prepareOpenProfileTool ties the profile steps together: it finds both ends of
 * each wire, shoots a ray outwards from each at the part, records the result as an attribute on
 * the end vertex, then merges first the wire and then the ribbon into the tool body. The graph
 * functions read two kind bits on each cell, 0 for the tool and 1 for the part.
 */
#include "feature/extrude/FwRibKernel.h"

#include "depid/ATTRIB_FW_NAMED_INT.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwPartRead.h"
#include "feature/volume/FwSelectiveBoolean.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <gkr/cells.h>
#include <gkr/graph.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <set>
#include <vector>

namespace FwRib {

namespace {
Fw::Status kernelFailure(const outcome& r)
{
    TsFwErrorMgr::registerAcisError(r);
    return Fw::eAcisError;
}

bool inList(const ENTITY_LIST& list, ENTITY* e) { return list.lookup(e) >= 0; }
} // namespace

void findOpenWireEnds(WIRE* wire, COEDGE*& first, COEDGE*& last)
{
    first = last = nullptr;
    COEDGE* c = wire != nullptr ? wire->coedge() : nullptr;
    if (c == nullptr)
        return;
    // A closed wire would walk for ever: at most as many steps as coedges.
    const std::size_t limit = wire->coedges().size() + 1;
    // On a closed ring of 4 coedges the limit is 5, so each walk makes 4 steps and returns to
    // where it began; first and last are then the same coedge.
    std::size_t steps = 0;
    while (c->previous() != nullptr && c->previous() != c && ++steps < limit)
        c = c->previous();
    first = c;
    steps = 0;
    while (c->next() != nullptr && c->next() != c && ++steps < limit)
        c = c->next();
    last = c;
}

position coedgeEndPos(COEDGE* c)
{
    VERTEX* v = c != nullptr ? c->end() : nullptr;
    return v != nullptr ? v->coords() : position(0, 0, 0);
}

unit_vector coedgeEndDir(COEDGE* c)
{
    EDGE* e = c != nullptr ? c->edge() : nullptr;
    if (e == nullptr || e->geometry() == nullptr)
        return unit_vector();
    // A reversed coedge runs against its edge, so it ends at the edge's start parameter, and the
    // direction taken there has to be negated.
    const double t = c->sense() == FORWARD ? e->end_param() : e->start_param();
    vector d = e->geometry()->equation().eval_direction(t);
    if (c->sense() == REVERSED)
        d = -d;
    return d.len() > 0 ? normalise(d) : unit_vector();
}

Fw::Status thicknesses(const TsFwThinInfo& thin, const TsDbObjectId& part, double& first, double& second)
{
    first = second = 0;
    DbRef<TsFwParamScope> scope;
    {
        // The part is held for reading only while its scope is fetched; the evaluation below runs
        // after the reader is gone.
        FwPartRead p(part);
        if (!p)
            return Fw::eGenericError;
        scope = p->paramScope();
    }
    // Kinds other than two-sided stop after one pass and leave second at 0. With eOk a zero there
    // can only mean that there is no second thickness, since an evaluated 0 is rejected.
    for (int k = 0; k < (thin.getThinType() == TsFwThinInfo::kTwoSides ? 2 : 1); ++k) {
        std::string text;
        double& value = k == 0 ? first : second;
        if (Fw::Status st = thin.getThickness(text, k == 0); st != Fw::eOk)
            return st;
        if (Fw::Status st = TsFwParam::evaluate(value, text, scope); st != Fw::eOk)
            return st;
        if (!std::isfinite(value) || value <= 0.0) {
            tsutPrintf("\nThe rib's thickness must be a number above 0 (%s).", text.c_str());
            return Fw::Status(5032);
        }
    }
    return Fw::eOk;
}

bool moveBody(BODY* body, const vector& v)
{
    outcome r = api_apply_transf(body, translate_transf(v));
    if (r.ok())
        r = api_change_body_trans(body, nullptr);
    return r.ok();
}

Fw::Status rayHitsBody(ENTITY_LIST& hits, bool& hit, const position& from, const unit_vector& dir, BODY* body)
{
    hits.clear();
    hit = false;
    std::vector<ray_hit> found;
    const outcome r = api_ray_test_body(from, dir, 0.001, 0, body, found);
    if (!r.ok())
        return kernelFailure(r);
    // A miss is no failure: it answers eOk with hit false. Hits that name no entity are not
    // counted.
    for (const ray_hit& h : found)
        if (h.entity != nullptr)
            hits.add(h.entity);
    hit = hits.count() > 0;
    return Fw::eOk;
}

Fw::Status openEndVertex(COEDGE* coedge, const position& end, VERTEX*& vertex)
{
    vertex = nullptr;
    if (coedge == nullptr)
        return Fw::Status(5032);
    VERTEX* s = coedge->start();
    VERTEX* f = coedge->end();
    // A lone coedge is its own neighbour and both its vertices are open, so only the position
    // tells them apart. This is the one case that uses `end`.
    if (coedge->previous() == coedge && coedge->next() == coedge) {
        vertex = s != nullptr && same_point(s->coords(), end, resabs) ? s : f;
        return Fw::eOk;
    }
    ENTITY_LIST edges;
    if (s != nullptr)
        api_q_edges_around_vertex(s, edges);
    // In a longer wire the open vertex has a single edge around it. A start vertex shared with the
    // neighbouring coedge has two, so the answer is then the end vertex.
    vertex = edges.count() == 1 ? s : f;
    return Fw::eOk;
}

Fw::Status prepareOpenProfileTool(TsFwVolTrimComputeData&, BODY* wire, BODY* partBody, BODY* ribbon, BODY* toolBody)
{
    if (wire == nullptr || ribbon == nullptr || toolBody == nullptr || partBody == nullptr)
        return Fw::eGenericError;
    FwVolume::stripProfileTags(wire);
    // Each open end: does the profile, continued outwards, meet the part?
    for (ENTITY* w : wire->entities(GK_WIRE)) {
        COEDGE *first = nullptr, *last = nullptr;
        findOpenWireEnds(static_cast<WIRE*>(w), first, last);
        if (first == nullptr)
            return Fw::eGenericError;
        // Both directions point out of the profile, hence the negated start direction: a straight
        // wire from (0,0,0) to (10,0,0) shoots along -x from its start and along +x from its end.
        struct End {
            COEDGE* coedge;
            position point;
            unit_vector dir;
        } ends[2] = {{first, coedge_start_pos(first), -coedge_start_dir(first)},
                     {last, coedgeEndPos(last), coedgeEndDir(last)}};
        for (const End& end : ends) {
            ENTITY_LIST hits;
            bool hit = false;
            if (Fw::Status st = rayHitsBody(hits, hit, end.point, end.dir, partBody); st != Fw::eOk)
                return st;
            VERTEX* v = nullptr;
            if (Fw::Status st = openEndVertex(end.coedge, end.point, v); st != Fw::eOk)
                return st;
            outcome r;
            api_bb_begin();
            // A vertex that already carries the tag keeps its value, whatever this ray found.
            if (v != nullptr && ATTRIB_FW_NAMED_INT::find(v, "INTERSECTION") == nullptr)
                new ATTRIB_FW_NAMED_INT(v, "INTERSECTION", hit ? 1 : 2);
            api_bb_end(r);
        }
    }
    // A non-regularised union keeps wires and sheets that bound no volume; a regularised one would
    // drop them where they lie inside solid material.
    if (outcome r = api_boolean(wire, toolBody, NONREG_UNION); !r.ok())
        return kernelFailure(r);
    ENTITY_LIST faces;
    api_get_faces(ribbon, faces);
    if (faces.count() == 0)
        return Fw::eGenericError;
    // The marks must be set while the ribbon is still a body of its own, because its faces are
    // looked up through it and the union below consumes it.
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next()) {
        outcome r;
        api_bb_begin();
        new ATTRIB_FW_NAMED_INT(f, "OPEN_PROFILE", 0);
        api_bb_end(r);
    }
    if (outcome r = api_boolean(ribbon, toolBody, NONREG_UNION); !r.ok())
        return kernelFailure(r);
    return Fw::eOk;
}

void collectGraphCellsOfKind(generic_graph* graph, ENTITY_LIST& out, int selector)
{
    if (graph == nullptr)
        return;
    for (ENTITY* cell : graph->get_vertices()) {
        // A cell with neither bit fits no selector, and a selector outside 0 to 2 adds nothing.
        // `out` is not cleared first, so results of several calls can be gathered in one list.
        const bool tool = graph->has_kind(cell, 0), part = graph->has_kind(cell, 1);
        if ((selector == 0 && tool && !part) || (selector == 1 && !tool && part) || (selector == 2 && tool && part))
            out.add(cell);
    }
}

bool graphHasSeveralBranches(generic_graph* graph)
{
    if (graph == nullptr || graph->number_of_vertices() == 0)
        return false;
    // Only the number of tool-only cells decides: two of them beside one shared cell give true,
    // one beside five shared cells gives false.
    ENTITY_LIST toolOnly;
    collectGraphCellsOfKind(graph, toolOnly, 0);
    return toolOnly.count() > 1;
}

Fw::Status addKindOneCells(generic_graph* graph, ENTITY_LIST& cells)
{
    if (graph == nullptr)
        return Fw::Status(5032);
    // Unlike selector 1 above, this also takes the cells that the part shares with the tool.
    generic_graph* part = graph->kind(1, true);
    if (part == nullptr)
        return Fw::eGenericError;
    for (ENTITY* cell : part->get_vertices())
        if (!inList(cells, cell))
            cells.add(cell);
    part->remove();
    return Fw::eOk;
}


} // namespace FwRib
