#pragma once
// The BASE_SURFACE_ID tag: numbers the surfaces of a part's base solid (a host
// solid turned into a part). Split pieces, copies and flagged replacements get
// the number unless they carry it already. The number travels in the body's
// save stream.
#include "depid/FwTagProtocol.h"

extern int ATTRIB_BASE_STAG_TYPE;
extern restore_list ATTRIB_BASE_STAG_subclasses;

class ATTRIB_BASE_STAG : public FwDepId::FwTagProtocol<ATTRIB_BASE_STAG> {
public:
    static constexpr const char* kName = "BASE_SURFACE_ID";
    // The type code the kernel gave the class.
    static int typeCode();

    ATTRIB_BASE_STAG() = default; // restore: number 0
    ATTRIB_BASE_STAG(ENTITY* owner, int surfaceNumber);
    ATTRIB_BASE_STAG(ENTITY* owner, const ATTRIB_BASE_STAG* other);
    ATTRIB_BASE_STAG(const ATTRIB_BASE_STAG& o) = default;

    int surfaceId() const { return mSurfaceId; }
    void setSurfaceId(int surfaceNumber);

    void roll_swap(ENTITY* other) override;
    void debug_ent(FILE* fp) const override;
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;

    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    void replace_owner(ENTITY* other, logical replaceOwner) override;
    void merge_owner(ENTITY*, logical) override {}
    void lop_change_owner() override {}

    void save_common(ENTITY_LIST& list) const;
    void restoreNumber();

private:
    int mSurfaceId = 0;
};

int is_ATTRIB_BASE_STAG(const ENTITY* e);
int get_ATTRIB_BASE_STAG_TYPE();
// The number of the entity's first BASE_SURFACE_ID tag; 0 when it has none.
int getBaseSurfaceId(const ENTITY* e);
// Appends the entity's BASE_SURFACE_ID tags in attribute order; answers the
// count of `out` (0 for a null entity, `out` untouched).
int collectBaseStagAttribs(const ENTITY* e, ENTITY_LIST& out);
// True when the entity carries a BASE_SURFACE_ID tag other than `tag` with its number.
bool findEqualBaseStag(const ENTITY* e, const ATTRIB_BASE_STAG* tag);
