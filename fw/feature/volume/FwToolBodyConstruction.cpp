/*
 * Runs a kernel sweep with annotations switched on, reads from them which faces, edges or vertices
 * form the two ends of the new body, and offers helpers to mark such ends and to find or remove
 * the marks. sweepWithCaps shows the required order: annotations are cleared by
 * endAnnotatedModelling, so findSweepEndCaps must run before it. Results go into entity lists
 * owned by the caller, with a cap face placed ahead of its edges. Separate helpers copy profile
 * tags between partner coedges and number the loft-split tags along a wire.
 */
#include "feature/volume/FwToolBodyConstruction.h"

#include "depid/ATTRIB_LOFTSPLIT_EDGE.h"
#include "depid/ATTRIB_PROFTAG.h"
#include "depid/ATTRIB_TRIM_BREP.h"
#include "depid/FwTagProtocol.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/src/FwCells.h"

#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/options.h>
#include <gkr/topology.h>

#include <map>
#include <set>

namespace FwVolume {
namespace {

ATTRIB_PROFTAG* firstProfileTag(const ENTITY* e)
{
    return FwDepId::firstTag<ATTRIB_PROFTAG>(e, ATTRIB_PROFTAG::typeCode());
}

} // namespace

// Leaves the option pushed and a bulletin board open, so every call needs a matching
// endAnnotatedModelling, on failure too.
void beginAnnotatedModelling()
{
    if (option_header* on = find_option("annotations"))
        on->push(1);
    api_bb_begin();
}

// Popping restores the option value that was in force before the push. Annotation pointers must
// not be used after this call. The return is 0 whatever the modelling gave, so the caller has to
// keep that result itself.
Fw::Status endAnnotatedModelling(BODY*)
{
    if (option_header* on = find_option("annotations"))
        on->pop();
    outcome ok;
    api_bb_end(ok);
    api_clear_annotations();
    return Fw::Status(0);
}

// The end search and the cleanup come before the error is registered, so the option and the
// bulletin board are closed on both outcomes. If the sweep works but its ends are not found, the
// status is 5000 while the new body stays in the caller's pointer.
Fw::Status sweepWithCaps(FACE* face, const vector& path, const sweep_options& options, BODY*& body,
                         ENTITY_LIST& startEntities, ENTITY_LIST& endEntities)
{
    startEntities.clear();
    endEntities.clear();
    beginAnnotatedModelling();
    const outcome r = api_sweep_with_options(face, path, &options, body);
    const Fw::Status st = r.ok() ? findSweepEndCaps(body, startEntities, endEntities) : Fw::eAcisError;
    endAnnotatedModelling(body);
    if (!r.ok())
        TsFwErrorMgr::registerAcisError(r);
    return st;
}

// A type of -1 accepts every annotation. The return counts all matches, including those already
// listed: three matches of which two are known add one entry and return 3.
int collectAnnotationsOfType(int type, const ENTITY* entity, ENTITY_LIST& list, int level)
{
    ENTITY_LIST found;
    find_all_annotations(entity, found);
    int n = 0;
    for (int i = 0; i < found.count(); ++i) {
        ENTITY* a = found[i];
        if (a == nullptr || (type != -1 && a->identity(level) != type))
            continue;
        if (list.lookup(a) < 0)
            list.add(a);
        ++n;
    }
    return n;
}

// Unlike collectAnnotationsOfType, this returns only the number of new entries. Edges and vertices
// shared by faces are visited repeatedly, and the lookup there keeps their annotations from being
// listed twice.
int collectBodyAnnotations(BODY* body, ENTITY_LIST& list)
{
    if (body == nullptr)
        return 0;
    const int before = list.iteration_count();
    for (ENTITY* f : body->entities(GK_FACE)) {
        collectAnnotationsOfType(-1, f, list, 1);
        for (LOOP* l = static_cast<FACE*>(f)->loop(); l != nullptr; l = l->next())
            for (COEDGE* c : l->coedges()) {
                collectAnnotationsOfType(-1, c->edge(), list, 1);
                collectAnnotationsOfType(-1, c->edge()->start(), list, 1);
                collectAnnotationsOfType(-1, c->edge()->end(), list, 1);
            }
    }
    return list.iteration_count() - before;
}

namespace {

void addFaceWithEdges(ENTITY* face, ENTITY_LIST& list)
{
    auto* f = dynamic_cast<FACE*>(face);
    if (f == nullptr)
        return;
    list.add(f);
    for (LOOP* l = f->loop(); l != nullptr; l = l->next())
        for (COEDGE* c : l->coedges())
            list.add(c->edge());
}

// The entity, or each entity of an entity list, that is of the kind.
template <class T>
void addOutputs(ENTITY* output, ENTITY_LIST& list, bool firstOnly)
{
    // An annotation's output may be one entity or an EE_LIST of several; anything else, null
    // included, adds nothing.
    if (auto* one = dynamic_cast<T*>(output)) {
        list.add(one);
        return;
    }
    if (auto* many = dynamic_cast<EE_LIST*>(output))
        for (int i = 0; i < many->count(); ++i)
            if (auto* item = dynamic_cast<T*>((*many)[i])) {
                list.add(item);
                if (firstOnly)
                    return;
            }
}

} // namespace

Fw::Status findSweepEndCaps(BODY* body, ENTITY_LIST& startEntities, ENTITY_LIST& endEntities)
{
    startEntities.clear();
    endEntities.clear();
    ENTITY_LIST all;
    collectBodyAnnotations(body, all);
    std::vector<SWEEP_ANNO_END_CAPS*> caps;
    std::vector<SWEEP_ANNO_EDGE_TOP*> edgeTops;
    std::vector<SWEEP_ANNO_VERTEX_TOP*> vertexTops;
    for (int i = 0; i < all.count(); ++i) {
        if (auto* c = dynamic_cast<SWEEP_ANNO_END_CAPS*>(all[i]))
            caps.push_back(c);
        else if (auto* e = dynamic_cast<SWEEP_ANNO_EDGE_TOP*>(all[i]))
            edgeTops.push_back(e);
        else if (auto* v = dynamic_cast<SWEEP_ANNO_VERTEX_TOP*>(all[i]))
            vertexTops.push_back(v);
    }
    ENTITY* start = nullptr;
    ENTITY* end = nullptr;
    // One annotation describes both ends. With two, the start is taken from the first and the end
    // from the second, each falling back on the other if that face is null. Any other number gives
    // 5000.
    if (caps.size() == 1) {
        start = caps[0]->start_face();
        end = caps[0]->end_face();
    } else if (caps.size() == 2) {
        start = caps[0]->start_face() != nullptr ? caps[0]->start_face() : caps[1]->start_face();
        end = caps[1]->end_face() != nullptr ? caps[1]->end_face() : caps[0]->end_face();
    } else {
        return Fw::Status(5000);
    }
    addFaceWithEdges(start, startEntities);
    addFaceWithEdges(end, endEntities);
    // A sweep without an end face is ended by an edge or by vertices. The first top edge found is
    // enough, whereas all top vertices are taken; vertices are considered only if there are no
    // top-edge annotations.
    if (end == nullptr) {
        if (!edgeTops.empty()) {
            for (SWEEP_ANNO_EDGE_TOP* t : edgeTops) {
                addOutputs<EDGE>(t->output(), endEntities, true);
                if (endEntities.iteration_count() > 0)
                    break;
            }
        } else if (!vertexTops.empty()) {
            for (SWEEP_ANNO_VERTEX_TOP* t : vertexTops)
                addOutputs<VERTEX>(t->output(), endEntities, false);
        } else {
            return Fw::Status(5000);
        }
    }
    // Only two empty lists count as failure, so a caller can receive 0 with one of the lists
    // empty.
    if (startEntities.iteration_count() == 0 && endEntities.iteration_count() == 0)
        return Fw::Status(5000);
    return Fw::Status(0);
}

void copyProfileTagsToPartners(BODY* body)
{
    ENTITY_LIST coedges;
    if (body == nullptr || !api_get_coedges(body, coedges).ok())
        return;
    // Both coedges of a pair are recorded, otherwise the partner's turn would copy the fresh tag
    // back onto the first coedge.
    std::set<const COEDGE*> handled;
    for (int i = 0; i < coedges.count(); ++i) {
        auto* c = dynamic_cast<COEDGE*>(coedges[i]);
        if (c == nullptr || handled.count(c) != 0)
            continue;
        COEDGE* partner = c->partner();
        if (ATTRIB_PROFTAG* tag = firstProfileTag(c)) {
            if (partner != nullptr)
                new ATTRIB_PROFTAG(partner, tag->tag());
        } else if (ATTRIB_PROFTAG* other = partner != nullptr ? firstProfileTag(partner) : nullptr) {
            new ATTRIB_PROFTAG(c, other->tag());
        } else {
            // Expects each pair to be tagged on at least one side: the first pair without a tag
            // ends the whole walk, and pairs handled before it keep their copies.
            return;
        }
        handled.insert(c);
        if (partner != nullptr)
            handled.insert(partner);
    }
}

void clearEndCapPair(FACE*& start, FACE*& end)
{
    start = nullptr;
    end = nullptr;
}

// Entities other than faces, edges and vertices are passed over silently.
void markTopologyForSelectiveBoolean(const ENTITY_LIST& entities, int code)
{
    for (int i = 0; i < entities.count(); ++i) {
        ENTITY* e = entities[i];
        if (dynamic_cast<FACE*>(e) != nullptr || dynamic_cast<EDGE*>(e) != nullptr ||
            dynamic_cast<VERTEX*>(e) != nullptr)
            new ATTRIB_TRIM_BREP_ENDS(e, e, code);
    }
}

// Clears the list first, whereas collectProfileTags appends. Collecting before deleting lets
// clearTopologyMarks lose marks without walking a changing chain.
void collectTrimMarks(const ENTITY* entity, std::vector<ATTRIB_TRIM_BREP*>& list)
{
    list.clear();
    FwDepId::eachTag<ATTRIB_TRIM_BREP>(entity, ATTRIB_TRIM_BREP::typeCode(),
                                       [&](ATTRIB_TRIM_BREP* a) { list.push_back(a); });
}

void clearTopologyMarks(BODY* body)
{
    if (body == nullptr)
        return;
    api_bb_begin();
    for (gkr_kind kind : {GK_FACE, GK_EDGE, GK_VERTEX})
        for (ENTITY* e : body->entities(kind)) {
            std::vector<ATTRIB_TRIM_BREP*> marks;
            collectTrimMarks(e, marks);
            for (ATTRIB_TRIM_BREP* m : marks)
                m->lose();
        }
    outcome ok;
    api_bb_end(ok);
}

// Appends to the list, so results for several codes can be gathered by repeated calls.
void collectFacesMarked(BODY* body, int code, ENTITY_LIST& out)
{
    if (body == nullptr)
        return;
    for (ENTITY* f : body->entities(GK_FACE))
        if (hasEndsFlag(f, code))
            out.add(f);
}

// Looks at the first entry only, which works for lists that put the cap face ahead of its edges.
// An end made of edges or vertices gives null.
FACE* firstFaceOfList(const ENTITY_LIST& list) { return list.count() > 0 ? dynamic_cast<FACE*>(list[0]) : nullptr; }

void addCapWithEdges(ENTITY_LIST& list, FACE* face)
{
    if (face == nullptr)
        return;
    list.add(face);
    ENTITY_LIST edges;
    api_get_edges(face, edges);
    for (ENTITY* e = edges.first(); e != nullptr; e = edges.next())
        list.add(e);
}

void numberLoftSplitTags(BODY* body)
{
    if (body == nullptr)
        return;
    WIRE* wire = body->wire();
    // A body without a direct wire is searched for wires, and only the first one found is
    // numbered.
    if (wire == nullptr) {
        ENTITY_LIST wires;
        api_get_wires(body, wires);
        wire = wires.count() > 0 ? static_cast<WIRE*>(wires[0]) : nullptr;
    }
    COEDGE* first = wire != nullptr ? wire->coedge() : nullptr;
    std::map<unsigned short, int> seen;
    for (COEDGE* c = first; c != nullptr;) {
        auto* tag = static_cast<ATTRIB_LOFTSPLIT_EDGE*>(
            find_attrib(c, get_ATTRIB_FW_TYPE(), ATTRIB_LOFTSPLIT_EDGE::typeCode()));
        // The first coedge with no tag, or with one already moved, ends the numbering; tags before
        // it keep their new values.
        if (tag == nullptr || tag->moved() != 0)
            return;
        // The count starts at 1 for each index, so index 3 met twice gives 3 * 256 + 1 = 769 and
        // then 770. Values stay distinct as long as no index occurs more than 256 times.
        const int d = ++seen[tag->index()];
        tag->setValue(static_cast<int>(tag->index()) * 256 + d);
        c = c->next();
        // Coming back to the first coedge ends the walk on a closed wire, before its tag would be
        // counted again.
        if (c == first)
            return;
    }
}

} // namespace FwVolume
