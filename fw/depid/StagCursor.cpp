/*
 * Steps through the tag attributes of one entity: the constructor finds the first, and next
 * continues the search from the tag it holds.
 */
#include "depid/StagCursor.h"

StagCursor::StagCursor(ENTITY* entity) : mpEntity(entity)
{
    mpTag = static_cast<ATTRIB_STAG*>(find_attrib(entity, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()));
}

void StagCursor::next()
{
    if (mpTag)
        mpTag = static_cast<ATTRIB_STAG*>(find_next_attrib(mpTag, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()));
}

DbRef__TsFwFeature StagCursor::leafFeature() const
{
    return mpTag ? mpTag->featureId().leafFeature() : DbRef__TsFwFeature();
}
