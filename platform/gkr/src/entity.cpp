/*
 * Gives entities the behaviour they share: answering type questions through a chain of type
 * records, saving and restoring the common state, and reporting changes for rollback. Restoring
 * takes two passes: restore_entity_common reads the flags and a raw value for the attribute
 * pointer, and fix_pointers later turns that value into an entity. A change calls backup() before
 * the field is written, so the entity is noted while it still has its old state.
 */
#include <gkr/api.h>
#include <gkr/attrib.h>
#include <gkr/geometry.h>
#include <gkr/bulletin.h>
#include <gkr/savres.h>

#include <utility>

// Level 0 means the type's own code, not the root's; a negative level counts parents upwards and a
// positive one names a depth. For a record at level 1 whose parent is the root, level 1 gives its
// own code, -1 the parent's, and both 2 and -2 give -1.
int gkr_identity(const gkr_type_info& t, int level) {
    if (level == 0 || level == t.level) return t.code;
    if (level < 0) return t.parent ? gkr_identity(*t.parent, level + 1) : -1;
    if (level > t.level) return -1;
    return t.parent ? gkr_identity(*t.parent, level) : -1;
}

const gkr_type_info& ENTITY::entity_type_info() {
    static const gkr_type_info t{ENTITY_TYPE, 0, nullptr, "entity"};
    return t;
}
const gkr_type_info& ENTITY::type_info() const { return entity_type_info(); }

ENTITY::ENTITY() = default;
ENTITY::~ENTITY() = default;
int ENTITY::identity(int level) const { return gkr_identity(type_info(), level); }
const char* ENTITY::type_name() const { return type_info().name; }
void ENTITY::debug_ent(FILE* fp) const {
    if (fp) std::fprintf(fp, "%s %p\n", type_name(), (const void*)this);
}
ENTITY* ENTITY::make_copy() const { return new ENTITY(*this); }
void ENTITY::swap_entity_part(ENTITY* o) { std::swap(attrib_, o->attrib_); }
void ENTITY::roll_swap(ENTITY* other) { swap_entity_part(other); }
void ENTITY::save(ENTITY_LIST& list) const {
    save_begin(0);
    write_id_level("entity", 0);
    save_entity_common(list);
    save_end(list);
}
// Deleted entities and backups are saved too when a saved history refers to them.
void ENTITY::save_entity_common(ENTITY_LIST& list) const {
    write_int((deleted_ ? 1 : 0) | (backup_ ? 2 : 0));
    write_ptr(attrib_, list);
}
void ENTITY::restore_entity_common() {
    int flags = read_int();
    deleted_ = (flags & 1) != 0;
    backup_ = (flags & 2) != 0;
    attrib_ = reinterpret_cast<ATTRIB*>(read_ptr());
}
void ENTITY::fix_entity_common(ENTITY* array[]) {
    ENTITY* a = read_array(array, attrib_);
    attrib_ = dynamic_cast<ATTRIB*>(a);
    // A non-null entity that is not an ATTRIB means a bad record: the restore is marked failed and
    // attrib_ stays null.
    if (a && !attrib_) restore_mark_failed();
}
void ENTITY::fix_pointers(ENTITY* array[], SCAN_TYPE) { fix_entity_common(array); }
void ENTITY::copy_scan(ENTITY_LIST& list, SCAN_TYPE, int) const {
    for (ATTRIB* a = attrib_; a; a = a->next()) list.add(a);
}
ENTITY* ENTITY::copy_data(ENTITY_LIST&, pointer_map*, int, SCAN_TYPE) const { return nullptr; }

void ENTITY::backup() {
    gkr_note_model_change();
    BULLETIN_BOARD* bb = open_bb();
    // An entity whose rollback_ already belongs to the open board is not noted again.
    if (rollback_ && bb && rollback_->bulletin_board() == bb) return;
    gkr_note_changed(this);
}
void ENTITY::set_attrib(ATTRIB* a) {
    backup();
    attrib_ = a;
}
void ENTITY::lose() {
    if (deleted_) return;
    lose_attribs(this);
    gkr_note_deleted(this);
}

bool is_entity_type(const ENTITY* e, int code, int level) { return e && e->identity(level) == code; }

void debug_entity(const ENTITY* e, FILE* fp) {
    if (!e || !fp) return;
    e->debug_ent(fp);
    for (ATTRIB* a = e->attrib(); a; a = a->next()) a->debug_ent(fp);
}

void debug_string(const char* title, const char* str, FILE* fp) {
    if (!fp) return;
    std::fprintf(fp, "%s%s\n", title ? title : "", str ? str : "");
}

ENTITY* copy_entity_from_entity(const ENTITY* from)
{
    if (const auto* p = dynamic_cast<const APOINT*>(from))
        return new APOINT(p->coords());
    return nullptr;
}
