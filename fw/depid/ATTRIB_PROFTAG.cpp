/*
 * Carries a profile segment number on kernel entities through merges, copies and rollback, and
 * reads or strips it again. Registration under ATTRIB_FW_subclasses ties the name to a type code,
 * which tagsOf uses to collect an entity's tags. The owner notifications and the FwDepId functions
 * all work from that list. Restoring reads just the common part, so the number stays 0.
 */
#include "depid/ATTRIB_PROFTAG.h"

#include <utility>
#include <vector>

int ATTRIB_PROFTAG_TYPE = -1;
constinit restore_list ATTRIB_PROFTAG_subclasses;

namespace {
ENTITY* restoreProfTag()
{
    auto* t = new ATTRIB_PROFTAG;
    t->restore_common();
    return t;
}
restore_def gProfTagDef(ATTRIB_FW_subclasses, "PROF_TAG", &ATTRIB_PROFTAG_TYPE, restoreProfTag,
                        ATTRIB_PROFTAG_subclasses);

std::vector<ATTRIB_PROFTAG*> tagsOf(const ENTITY* e)
{
    std::vector<ATTRIB_PROFTAG*> out;
    FwDepId::eachTag<ATTRIB_PROFTAG>(e, ATTRIB_PROFTAG_TYPE, [&](ATTRIB_PROFTAG* t) { out.push_back(t); });
    return out;
}
} // namespace

void ATTRIB_PROFTAG::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    std::swap(mTag, static_cast<ATTRIB_PROFTAG*>(other)->mTag);
}

ENTITY* ATTRIB_PROFTAG::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_PROFTAG;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mTag = mTag;
    return t;
}

void ATTRIB_PROFTAG::merge_owner(ENTITY* other, logical deleteOwner)
{
    if (deleteOwner && other != nullptr && tagsOf(other).empty())
        move(other);
}

void ATTRIB_PROFTAG::copy_owner(ENTITY* copy)
{
    if (copy != nullptr && tagsOf(copy).empty())
        new ATTRIB_PROFTAG(copy, mTag);
}

namespace FwDepId {

bool profileTag(const ENTITY* e, std::uint16_t& tag)
{
    const std::vector<ATTRIB_PROFTAG*> tags = tagsOf(e);
    // Without a tag the caller's variable keeps its old value, so the result must be tested before
    // it is used.
    if (tags.empty())
        return false;
    tag = tags.front()->tag();
    return true;
}

std::vector<std::uint16_t> profileTags(const ENTITY* e)
{
    std::vector<std::uint16_t> out;
    for (ATTRIB_PROFTAG* t : tagsOf(e))
        out.push_back(t->tag());
    return out;
}

void removeProfileTags(ENTITY* e)
{
    // tagsOf returns a separate vector, so unhooking a tag here does not disturb a walk along the
    // entity's attributes.
    for (ATTRIB_PROFTAG* t : tagsOf(e)) {
        t->unhook();
        t->lose();
    }
}

} // namespace FwDepId
