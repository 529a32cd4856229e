#pragma once
// Two attribute classes of a client module: one records every notification it gets,
// one carries a value that it copies to split pieces. Both save their data.
#include <gkr/attrib.h>
#include <gkr/savres.h>

#include <string>
#include <vector>

extern int REC_ATTRIB_TYPE;
extern int VAL_ATTRIB_TYPE;
extern restore_list REC_ATTRIB_subclasses;

// Notifications seen by recording attributes, in order ("split", "merge:0", ...).
std::vector<std::string>& notification_log();

class REC_ATTRIB : public ATTRIB {
public:
    REC_ATTRIB() = default;
    REC_ATTRIB(ENTITY* owner, int tag) : ATTRIB(owner), tag_(tag) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "rec_attrib"; }
    ENTITY* make_copy() const override { return new REC_ATTRIB(*this); }
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    void save_common(ENTITY_LIST& list) const;
    void restore_common();
    int tag() const { return tag_; }
    void set_tag(int t) { backup(); tag_ = t; }

    void split_owner(ENTITY* piece) override;
    void merge_owner(ENTITY* other, logical del) override;
    void trans_owner(const transf&) override;
    void copy_owner(ENTITY* copy) override;
    void replace_owner(ENTITY* other, logical flag) override;
    void replace_owner_geometry(ENTITY*) override;
    void lose() override;

private:
    int tag_ = 0;
};

class VAL_ATTRIB : public REC_ATTRIB {
public:
    VAL_ATTRIB() = default;
    VAL_ATTRIB(ENTITY* owner, double v) : REC_ATTRIB(owner, -1), value_(v) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "val_attrib"; }
    ENTITY* make_copy() const override { return new VAL_ATTRIB(*this); }
    void roll_swap(ENTITY* other) override;
    void save(ENTITY_LIST& list) const override;
    void save_common(ENTITY_LIST& list) const;
    void restore_common();
    double value() const { return value_; }

private:
    double value_ = 0;
};
