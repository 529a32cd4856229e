/*
 * Gathers a body's kernel attributes of three kinds into separate lists whose order comes out the
 * same when the same body is walked again. The three collect functions share one walk along an
 * entity's attribute chain. The constructor runs the fitting one over the surfaces or curves, lets
 * the history stream append what it holds, then copies the entries of the wanted type into the
 * member vectors.
 */
#include "part/FwPartTags.h"

#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>

namespace {
// The entity's modeller attributes of one tag kind, in chain order.
int collectTags(ENTITY* entity, int type, ENTITY_LIST& list)
{
    if (entity)
        for (ATTRIB* a = find_attrib(entity, get_ATTRIB_FW_TYPE(), type); a;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), type))
            list.add(a);
    return list.count();
}

std::vector<ENTITY*> tagsOf(const ENTITY_LIST& list, int type)
{
    std::vector<ENTITY*> out;
    // Null entries and entries of another type are dropped without disturbing the order of the
    // rest.
    for (int i = 0; i < list.count(); ++i)
        if (ENTITY* t = list[i]; t && t->identity(3) == type)
            out.push_back(t);
    return out;
}
} // namespace

int collectStagAttribs(ENTITY* entity, ENTITY_LIST& list) { return collectTags(entity, get_ATTRIB_STAG_TYPE(), list); }

int collectSmodTagAttribs(ENTITY* entity, ENTITY_LIST& list)
{
    return collectTags(entity, get_ATTRIB_SMODTAG_TYPE(), list);
}

int collectOwnerTagAttribs(ENTITY* entity, ENTITY_LIST& list)
{
    return collectTags(entity, get_ATTRIB_OWNTAG_TYPE(), list);
}

FwPartTags::FwPartTags(BODY* body, const TsFwHistoryStream* stream, int includeNew)
{
    ENTITY_LIST surfaces, curves;
    if (body) {
        get_all_surfaces(body, surfaces);
        get_all_curves(body, curves);
    }
    const struct {
        const ENTITY_LIST& owners;
        int (*collect)(ENTITY*, ENTITY_LIST&);
        int type;
        std::vector<ENTITY*>& out;
    } kinds[] = {
        {surfaces, collectStagAttribs, get_ATTRIB_STAG_TYPE(), mFaceTags},
        {surfaces, collectSmodTagAttribs, get_ATTRIB_SMODTAG_TYPE(), mSmodTags},
        {curves, collectOwnerTagAttribs, get_ATTRIB_OWNTAG_TYPE(), mOwnerTags},
    };
    for (const auto& kind : kinds) {
        // A new list for each kind spans all its owners. Body tags go in first, so a tag the
        // stream names again keeps its place, as the list takes no duplicates.
        ENTITY_LIST tags;
        for (int i = 0; i < kind.owners.count(); ++i)
            kind.collect(kind.owners[i], tags);
        if (stream)
            stream->scanForSpecifiedEntityType(3, kind.type, tags, includeNew);
        kind.out = tagsOf(tags, kind.type);
    }
}
