#include "feature/volume/FwToolBodyConstruction.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "depid/ATTRIB_TRIM_BREP.h"
#include "depid/FwTagProtocol.h"

#include <gkr/bulletin.h>
#include <gkr/topology.h>

#include <set>

namespace FwVolume {
namespace {

ATTRIB_PROFTAG* firstProfileTag(const ENTITY* e)
{
    return FwDepId::firstTag<ATTRIB_PROFTAG>(e, ATTRIB_PROFTAG::typeCode());
}

} // namespace

void copyProfileTagsToPartners(BODY* body)
{
    ENTITY_LIST coedges;
    if (body == nullptr || !api_get_coedges(body, coedges).ok())
        return;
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

void markTopologyForSelectiveBoolean(const ENTITY_LIST& entities, int code)
{
    for (int i = 0; i < entities.count(); ++i) {
        ENTITY* e = entities[i];
        if (dynamic_cast<FACE*>(e) != nullptr || dynamic_cast<EDGE*>(e) != nullptr ||
            dynamic_cast<VERTEX*>(e) != nullptr)
            new ATTRIB_TRIM_BREP_ENDS(e, e, code);
    }
}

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

FACE* firstFaceOfList(const ENTITY_LIST& list) { return list.count() > 0 ? dynamic_cast<FACE*>(list[0]) : nullptr; }

} // namespace FwVolume
