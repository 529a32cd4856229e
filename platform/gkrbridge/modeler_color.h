#pragma once
// The host's modeller colour on kernel entities: a kernel attribute holding a colour
// index, copied to the pieces of a split owner and to copies of it.
#include <gkr/attrib.h>
#pragma GCC visibility push(default)

extern int ATTRIB_MODELER_COLOR_TYPE;

class ATTRIB_MODELER_COLOR : public ATTRIB {
public:
    ATTRIB_MODELER_COLOR() = default;
    ATTRIB_MODELER_COLOR(ENTITY* owner, short color_index) : ATTRIB(owner), index_(color_index) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "modeler_color"; }
    int size() const override { return sizeof(ATTRIB_MODELER_COLOR); }
    ENTITY* make_copy() const override { return new ATTRIB_MODELER_COLOR(*this); }
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    void restore_common();
    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override;
    short color_index() const { return index_; }
    void set_color_index(short i) {
        backup();
        index_ = i;
    }

private:
    short index_ = 256;  // by layer
};
#pragma GCC visibility pop
