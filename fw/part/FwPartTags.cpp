#include "part/FwPartTags.h"

#include "depid/ATTRIB_STAG.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>

int collectStagAttribs(ENTITY* entity, ENTITY_LIST& list)
{
    if (entity)
        for (ATTRIB* a = find_attrib(entity, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
            list.add(a);
    return list.count();
}

FwPartTags::FwPartTags(BODY* body, const TsFwHistoryStream* stream, int includeNew)
{
    ENTITY_LIST tags;
    if (body) {
        ENTITY_LIST surfaces;
        get_all_surfaces(body, surfaces);
        for (int i = 0; i < surfaces.count(); ++i)
            collectStagAttribs(surfaces[i], tags);
    }
    if (stream)
        stream->scanForAttribStags(tags, includeNew);
    for (int i = 0; i < tags.count(); ++i)
        if (ENTITY* t = tags[i]; t && is_ATTRIB_STAG(t))
            mFaceTags.push_back(t);
}
