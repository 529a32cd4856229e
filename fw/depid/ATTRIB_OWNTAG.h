#pragma once
// The OWNER_TAG: on a kernel curve, the feature that created it. Splits and
// copies of the owner always pass it on; a vanishing edge hands its tag to the
// edge it merges into; a flagged replacement passes it on when the other
// entity has none. Only the kernel's attribute data travel in the body's save
// stream: the feature reference is filed by the part.
#include "depid/FwTagProtocol.h"
#include "feature/TsFwFeature.h"

extern int ATTRIB_OWNTAG_TYPE;
extern restore_list ATTRIB_OWNTAG_subclasses;

class ATTRIB_OWNTAG : public FwDepId::FwFeatureTag<ATTRIB_OWNTAG> {
public:
    static constexpr const char* kName = "OWNER_TAG";
    // The type code the kernel gave the class.
    static int typeCode();

    ATTRIB_OWNTAG() = default; // restore: a null reference
    ATTRIB_OWNTAG(ENTITY* owner, const DbRef__TsFwFeature& feature);
    ATTRIB_OWNTAG(const ATTRIB_OWNTAG& o) = default;

    void debug_ent(FILE* fp) const override;
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;

    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    void replace_owner(ENTITY* other, logical replaceOwner) override;
    void lop_change_owner() override {}
    void replace_owner_geometry(ENTITY*) override {}

    void save_common(ENTITY_LIST& list) const { saveFrame(list); }
};

int is_ATTRIB_OWNTAG(const ENTITY* e);
int get_ATTRIB_OWNTAG_TYPE();
// The entity's first OWNER_TAG, or null.
ATTRIB_OWNTAG* findOwnerTag(const ENTITY* e);

namespace FwDepId {
// The feature's name for listings: "%x : %s" with the feature object's address.
std::string featureLabel(const DbRef__TsFwFeature& feature);
} // namespace FwDepId
