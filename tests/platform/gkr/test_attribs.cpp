/*
 * Implements two attribute classes, one derived from the other, that record the kernel's owner
 * notifications and carry data through save, restore and rollback. Each notification handler
 * appends a word to one shared log, which grows until a caller clears it. The split and copy
 * handlers also make a new attribute with the same tag on the entity they are given.
 */
#include "test_attribs.h"

#include <utility>

int REC_ATTRIB_TYPE = -1;
int VAL_ATTRIB_TYPE = -1;
restore_list REC_ATTRIB_subclasses;
static restore_list VAL_ATTRIB_subclasses;

static ENTITY* restore_rec() {
    auto* a = new REC_ATTRIB;
    a->restore_common();
    return a;
}
static ENTITY* restore_val() {
    auto* a = new VAL_ATTRIB;
    a->restore_common();
    return a;
}
static restore_def rec_def(ATTRIB_subclasses, "rec_attrib", &REC_ATTRIB_TYPE, restore_rec, REC_ATTRIB_subclasses);
static restore_def val_def(REC_ATTRIB_subclasses, "val_attrib", &VAL_ATTRIB_TYPE, restore_val, VAL_ATTRIB_subclasses);

std::vector<std::string>& notification_log() {
    static std::vector<std::string> v;
    return v;
}
static void note(const std::string& s) { notification_log().push_back(s); }

// Level 2 under ATTRIB.
int REC_ATTRIB::identity(int level) const {
    // Here identity(0) and identity(2) give REC_ATTRIB_TYPE, identity(-1) asks ATTRIB for its
    // level 0, and identity(3) gives -1.
    if (level == 0 || level == 2) return REC_ATTRIB_TYPE;
    if (level < 0) return ATTRIB::identity(level + 1);
    if (level > 2) return -1;
    return ATTRIB::identity(level);
}
void REC_ATTRIB::roll_swap(ENTITY* other) {
    ATTRIB::roll_swap(other);
    // A field added to this class must be swapped here too, or rollback would leave it unchanged.
    std::swap(tag_, static_cast<REC_ATTRIB*>(other)->tag_);
}
void REC_ATTRIB::save(ENTITY_LIST& list) const {
    save_begin(0);
    save_common(list);
    save_end(list);
}
void REC_ATTRIB::save_common(ENTITY_LIST& list) const {
    write_id_level("rec_attrib", 2);
    ATTRIB::save_common(list);
    write_int(tag_);
}
void REC_ATTRIB::restore_common() {
    ATTRIB::restore_common();
    tag_ = read_int();
}
void REC_ATTRIB::split_owner(ENTITY* piece) {
    note("split");
    new REC_ATTRIB(piece, tag_);
}
void REC_ATTRIB::merge_owner(ENTITY* other, logical del) { note(del ? "merge:1" : "merge:0"); }
void REC_ATTRIB::trans_owner(const transf&) { note("trans"); }
void REC_ATTRIB::copy_owner(ENTITY* copy) {
    note("copy");
    new REC_ATTRIB(copy, tag_);
}
void REC_ATTRIB::replace_owner(ENTITY* other, logical flag) {
    note("replace");
    move(other);
}
void REC_ATTRIB::replace_owner_geometry(ENTITY*) { note("replace_geometry"); }
void REC_ATTRIB::lose() {
    // Tested before the base call, so losing an already deleted attribute logs nothing.
    if (!is_deleted()) note("lose");
    ATTRIB::lose();
}

// Level 3 under REC_ATTRIB.
int VAL_ATTRIB::identity(int level) const {
    if (level == 0 || level == 3) return VAL_ATTRIB_TYPE;
    // Level -1 becomes REC_ATTRIB::identity(0), and -2 ends at ATTRIB::identity(0).
    if (level < 0) return REC_ATTRIB::identity(level + 1);
    if (level > 3) return -1;
    return REC_ATTRIB::identity(level);
}
void VAL_ATTRIB::roll_swap(ENTITY* other) {
    REC_ATTRIB::roll_swap(other);
    std::swap(value_, static_cast<VAL_ATTRIB*>(other)->value_);
}
void VAL_ATTRIB::save(ENTITY_LIST& list) const {
    save_begin(0);
    save_common(list);
    save_end(list);
}
void VAL_ATTRIB::save_common(ENTITY_LIST& list) const {
    write_id_level("val_attrib", 3);
    // Names go out most derived first, but data goes base first: tag_, then value_. restore_common
    // must read in that same order.
    REC_ATTRIB::save_common(list);
    write_real(value_);
}
void VAL_ATTRIB::restore_common() {
    REC_ATTRIB::restore_common();
    value_ = read_real();
}
