#pragma once
// A data-less marker that bodies written by another application of the product
// family may carry on their edges: the model needs an update. The module never
// creates one; it restores, copies and saves it intact. It answers its own type at
// level 2, so is_ATTRIB_FW is 0 for it.
#include "acisutil/ATTRIB_FW.h"

extern int ATTRIB_NRVN_DIRTY_MODEL_TYPE;

class ATTRIB_NRVN_DIRTY_MODEL : public ATTRIB_FW {
public:
    ATTRIB_NRVN_DIRTY_MODEL() = default;
    explicit ATTRIB_NRVN_DIRTY_MODEL(ENTITY* owner) : ATTRIB_FW(owner) {}

    ENTITY* make_copy() const override { return new ATTRIB_NRVN_DIRTY_MODEL(*this); }
    int identity(int level = 0) const override;
    const char* type_name() const override { return "ATTRIB_NRVN_DIRTY_MODEL"; }
    int size() const override { return sizeof(ATTRIB_NRVN_DIRTY_MODEL); }
    void save(ENTITY_LIST& list) const override;
    logical is_deepcopyable() const override { return 0; }
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void save_common(ENTITY_LIST& list) const;
};

int get_ATTRIB_NRVN_DIRTY_MODEL_TYPE();
