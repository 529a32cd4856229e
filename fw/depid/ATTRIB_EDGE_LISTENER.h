#pragma once
// The EDGE_LISTENER: put on every edge of a body before a local modification,
// it keeps the OWNER_TAG of edge curves alive when edges merge or get new
// geometry. Its feature is not filed: a restored listener has a null reference.
#include "depid/FwTagProtocol.h"
#include "feature/TsFwFeature.h"

extern int ATTRIB_EDGE_LISTENER_TYPE;
extern restore_list ATTRIB_EDGE_LISTENER_subclasses;

class ATTRIB_EDGE_LISTENER : public FwDepId::FwFeatureTag<ATTRIB_EDGE_LISTENER> {
public:
    static constexpr const char* kName = "EDGE_LISTENER";
    // The type code the kernel gave the class.
    static int typeCode();

    ATTRIB_EDGE_LISTENER() = default;
    ATTRIB_EDGE_LISTENER(ENTITY* owner, const DbRef__TsFwFeature& feature);
    ATTRIB_EDGE_LISTENER(const ATTRIB_EDGE_LISTENER& o) = default;

    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;

    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    void replace_owner_geometry(ENTITY* newGeometry) override;
    void lop_change_owner() override {}
    void replace_owner(ENTITY*, logical) override {}

    void save_common(ENTITY_LIST& list) const { saveFrame(list); }
};

int is_ATTRIB_EDGE_LISTENER(const ENTITY* e);
