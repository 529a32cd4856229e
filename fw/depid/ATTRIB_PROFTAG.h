#pragma once
// The PROF_TAG: the number of the profile segment an edge, coedge or vertex
// came from, while a profile-driven feature names its tool body. A segment
// that became several edges gives its pieces the number with the piece index
// at bit 12 and up. The tag lives only during the compute: the kernel stream
// carries no value (a restored tag reads 0).
#include "depid/FwTagProtocol.h"

#include <cstdint>

extern int ATTRIB_PROFTAG_TYPE;
extern restore_list ATTRIB_PROFTAG_subclasses;

class ATTRIB_PROFTAG : public FwDepId::FwTagProtocol<ATTRIB_PROFTAG> {
public:
    static constexpr const char* kName = "PROF_TAG";
    static int typeCode() { return ATTRIB_PROFTAG_TYPE; }

    ATTRIB_PROFTAG() = default;
    ATTRIB_PROFTAG(ENTITY* owner, std::uint16_t tag) : FwTagProtocol(owner), mTag(tag) {}
    ATTRIB_PROFTAG(const ATTRIB_PROFTAG& o) = default;

    std::uint16_t tag() const { return mTag; }

    void roll_swap(ENTITY* other) override;
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;

    // A merged-away owner hands its tag to the survivor when that has none;
    // copies and replacements get one unless they carry one already.
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    void copy_owner(ENTITY* copy) override;
    void replace_owner(ENTITY* other, logical) override { copy_owner(other); }

    void save_common(ENTITY_LIST& list) const { saveFrame(list); }

private:
    std::uint16_t mTag = 0;
};

namespace FwDepId {
// The entity's first profile tag; false when it has none.
bool profileTag(const ENTITY* e, std::uint16_t& tag);
// Every profile tag of the entity, in attribute order.
std::vector<std::uint16_t> profileTags(const ENTITY* e);
// Removes the entity's profile tags.
void removeProfileTags(ENTITY* e);
} // namespace FwDepId
