#pragma once
// The SURFMOD_ID tag: on the surface of a face that a feature modified without
// creating it, that feature. A split piece or an entity replacing the owner (flag
// 1) gets one unless it already names the same feature; merges and copies leave
// it alone. The feature reference is filed by the part, not the kernel stream.
#include "depid/FwTagProtocol.h"
#include "feature/TsFwFeature.h"

extern int ATTRIB_SMODTAG_TYPE;
extern restore_list ATTRIB_SMODTAG_subclasses;

class ATTRIB_SMODTAG : public FwDepId::FwFeatureTag<ATTRIB_SMODTAG> {
public:
    static constexpr const char* kName = "SURFMOD_ID";
    // The type code the kernel gave the class.
    static int typeCode();

    ATTRIB_SMODTAG() = default; // restore: a null reference
    ATTRIB_SMODTAG(ENTITY* owner, const DbRef__TsFwFeature& feature);
    ATTRIB_SMODTAG(ENTITY* owner, const ATTRIB_SMODTAG* other);
    ATTRIB_SMODTAG(const ATTRIB_SMODTAG& o) = default;

    void debug_ent(FILE* fp) const override;
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;

    void split_owner(ENTITY* piece) override;
    void replace_owner(ENTITY* other, logical replaceOwner) override;
    void merge_owner(ENTITY*, logical) override {}
    void copy_owner(ENTITY*) override {}

    void save_common(ENTITY_LIST& list) const { saveFrame(list); }
};

int is_ATTRIB_SMODTAG(const ENTITY* e);
int get_ATTRIB_SMODTAG_TYPE();
// True when the entity carries a SURFMOD_ID tag naming `feature`.
bool hasSurfModTagOf(const ENTITY* e, const DbRef__TsFwFeature& feature);
