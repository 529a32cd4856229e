#pragma once
// The modeller's tags of a part body in the order the part's record carries
// their object references: the body's surfaces in kernel order, each surface's
// tags in chain order, then the tags that live only in the history stream.
// Writing and reading enumerate the same way, which ties the references to
// the tags without counts.
#include <vector>

#include "feature/TsFwFeature.h"

class BODY;
class ENTITY;
class ENTITY_LIST;
class TsDbDwgFiler;
class TsFwHistoryStream;
class TsFwVersion;

// Each appends the entity's tags of one kind to the list (no duplicates) and
// answers the list's count; a null entity adds nothing.
int collectStagAttribs(ENTITY* entity, ENTITY_LIST& list);
int collectSmodTagAttribs(ENTITY* entity, ENTITY_LIST& list);
int collectOwnerTagAttribs(ENTITY* entity, ENTITY_LIST& list);

// The feature reference of a surface-modification tag, for the filers that carry
// it (file, undo, id, deep clone, wblock clone). Files up to 3.0.0.5 stored a
// reference array whose first element counts.
Tsrn::ErrorStatus dwgOutSmodTagRef(const DbRef__TsFwFeature& ref, TsDbDwgFiler* filer);
Tsrn::ErrorStatus dwgInSmodTagRef(DbRef__TsFwFeature& ref, TsDbDwgFiler* filer, const TsFwVersion& version);

class FwPartTags {
public:
    // With a stream, the tags its bulletins hold are appended (with includeNew
    // also those of the new entities).
    FwPartTags(BODY* body, const TsFwHistoryStream* stream, int includeNew);

    // SURFACE_ID tags, on the surfaces.
    const std::vector<ENTITY*>& faceTags() const { return mFaceTags; }
    // SURFMOD_ID tags, on the surfaces.
    const std::vector<ENTITY*>& smodTags() const { return mSmodTags; }
    // OWNER_TAG tags, on the curves.
    const std::vector<ENTITY*>& ownerTags() const { return mOwnerTags; }

private:
    std::vector<ENTITY*> mFaceTags;
    std::vector<ENTITY*> mSmodTags;
    std::vector<ENTITY*> mOwnerTags;
};
