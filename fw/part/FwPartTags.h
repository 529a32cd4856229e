#pragma once
// The modeller's tags of a part body in the order the part's record carries
// their object references: the body's surfaces in kernel order, each surface's
// tags in chain order, then the tags that live only in the history stream.
// Writing and reading enumerate the same way, which ties the references to
// the tags without counts.
#include <vector>

class BODY;
class ENTITY;
class ENTITY_LIST;
class TsFwHistoryStream;

// Each appends the entity's tags of one kind to the list (no duplicates) and
// answers the list's count; a null entity adds nothing.
int collectStagAttribs(ENTITY* entity, ENTITY_LIST& list);

class FwPartTags {
public:
    // With a stream, the tags its bulletins hold are appended (with includeNew
    // also those of the new entities).
    FwPartTags(BODY* body, const TsFwHistoryStream* stream, int includeNew);

    // SURFACE_ID tags.
    const std::vector<ENTITY*>& faceTags() const { return mFaceTags; }

private:
    std::vector<ENTITY*> mFaceTags;
};
