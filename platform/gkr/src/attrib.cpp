/*
 * Keeps the attributes of an entity as a doubly linked chain hanging from its owner, and tells
 * them what happens to that owner. Attributes join at the tail through set_entity, leave through
 * unhook, and changes to the links are preceded by backup() so that they can be rolled back.
 * Searches walk the chain by class identity, while the split, merge, copy and similar
 * notifications run over a snapshot of it. Saving writes the links as pointers; restoring reads
 * them back as placeholders that fix_pointers must resolve before the chain may be walked.
 */
#include <gkr/attrib.h>
#include <gkr/bulletin.h>
#include <gkr/savres.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

method_function METHOD_TABLE::find(const METHOD_ID& id) const {
    auto it = table_.find(id);
    return it == table_.end() ? nullptr : it->second;
}
method_function METHOD_TABLE::add(const METHOD_ID& id, method_function f) {
    // The function registered before is handed back, null for a first registration, so that a
    // caller can put it back or call on to it. Registering null leaves an entry that call_method
    // treats as no handler.
    method_function prev = find(id);
    table_[id] = f;
    return prev;
}

const gkr_type_info& ATTRIB::attrib_type_info() {
    static const gkr_type_info t{ATTRIB_TYPE, 1, &ENTITY::entity_type_info(), "attrib"};
    return t;
}
METHOD_TABLE& ATTRIB::method_table() {
    static METHOD_TABLE t;
    return t;
}

ATTRIB::ATTRIB() = default;
ATTRIB::ATTRIB(ENTITY* owner) {
    gkr_note_created(this);
    if (owner) set_entity(owner);
}
int ATTRIB::identity(int level) const { return gkr_identity(attrib_type_info(), level); }
ENTITY* ATTRIB::make_copy() const { return new ATTRIB(*this); }
void ATTRIB::roll_swap(ENTITY* other) {
    ENTITY::roll_swap(other);
    auto* o = static_cast<ATTRIB*>(other);
    std::swap(owner_, o->owner_);
    std::swap(next_, o->next_);
    std::swap(previous_, o->previous_);
}

void ATTRIB::unhook() {
    if (!owner_) return;
    // The attribute and both neighbours are recorded before their links change. With no previous
    // neighbour the attribute is the head, so the owner itself must be pointed at the next one.
    backup();
    if (previous_) {
        previous_->backup();
        previous_->next_ = next_;
    } else {
        owner_->set_attrib(next_);
    }
    if (next_) {
        next_->backup();
        next_->previous_ = previous_;
    }
    owner_ = nullptr;
    next_ = previous_ = nullptr;
}

void ATTRIB::set_entity(ENTITY* owner) {
    if (owner == owner_) return;
    // Leaving the old chain comes first, because the links are about to be overwritten. A null
    // owner therefore just detaches. For a chain A, B the walk below stops at B, which gets this
    // attribute as next, and B becomes its previous.
    unhook();
    if (!owner) return;
    backup();
    ATTRIB* last = owner->attrib();
    while (last && last->next_) last = last->next_;
    if (last) {
        last->backup();
        last->next_ = this;
    } else {
        owner->set_attrib(this);
    }
    owner_ = owner;
    previous_ = last;
    next_ = nullptr;
}

void ATTRIB::lose() {
    if (is_deleted()) return;
    // The chain is closed while the links are still valid; otherwise the neighbours would keep
    // pointing at a deleted attribute.
    unhook();
    ENTITY::lose();
}

int ATTRIB::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {
    // Argument types are compared by text before the lookup. A 0 is returned for a wrong argument
    // type and for a missing handler alike, so a handler returning 0 looks the same as none.
    if (std::string(id.arg_type()) != args.id()) return 0;
    if (method_function f = method_table().find(id)) return f(this, args);
    return 0;
}

void ATTRIB::save(ENTITY_LIST& list) const {
    save_begin(0);
    save_common(list);
    save_end(list);
}
void ATTRIB::save_common(ENTITY_LIST& list) const {
    write_id_level("attrib", 1);
    save_entity_common(list);
    write_ptr(owner_, list);
    write_ptr(next_, list);
    write_ptr(previous_, list);
}
void ATTRIB::restore_common() {
    restore_entity_common();
    // The reads follow the order in which save_common writes: owner, next, previous. What they
    // yield are placeholders, not usable addresses, until fix_common runs.
    owner_ = read_ptr();
    next_ = reinterpret_cast<ATTRIB*>(read_ptr());
    previous_ = reinterpret_cast<ATTRIB*>(read_ptr());
}
void ATTRIB::fix_common(ENTITY* array[], SCAN_TYPE) {
    fix_entity_common(array);
    owner_ = read_array(array, owner_);
    ENTITY* n = read_array(array, next_);
    ENTITY* p = read_array(array, previous_);
    // The cast checks that a link really leads to an attribute. A record that resolves to another
    // class would come out null here and silently cut the chain, so it fails the restore instead.
    next_ = dynamic_cast<ATTRIB*>(n);
    previous_ = dynamic_cast<ATTRIB*>(p);
    if ((n && !next_) || (p && !previous_)) restore_mark_failed();
}
void ATTRIB::fix_pointers(ENTITY* array[], SCAN_TYPE scan) { fix_common(array, scan); }
void ATTRIB::copy_common(ENTITY_LIST& list, const ATTRIB* from, pointer_map*, int, SCAN_TYPE) {
    // Links are indices into the copy list, fixed by fix_pointers like a restore.
    owner_ = reinterpret_cast<ENTITY*>((intptr_t)list.lookup(from->owner_));
    next_ = reinterpret_cast<ATTRIB*>((intptr_t)list.lookup(from->next_));
    previous_ = reinterpret_cast<ATTRIB*>((intptr_t)list.lookup(from->previous_));
}
ENTITY* ATTRIB::copy_data(ENTITY_LIST& list, pointer_map* pm, int skip, SCAN_TYPE scan) const {
    auto* a = new ATTRIB;
    a->copy_common(list, this, pm, skip, scan);
    return a;
}
void ATTRIB::debug_ent(FILE* fp) const {
    if (!fp) return;
    std::fprintf(fp, "%s attribute %p owner %p next %p previous %p\n", type_name(), (const void*)this,
                 (void*)owner_, (void*)next_, (void*)previous_);
}

// ---- ATTRIB_SYS and ATTRIB_TAG
const gkr_type_info& ATTRIB_SYS::sys_type_info() {
    static const gkr_type_info t{ATTRIB_SYS_TYPE, 2, &ATTRIB::attrib_type_info(), "sys"};
    return t;
}
int ATTRIB_SYS::identity(int level) const { return gkr_identity(sys_type_info(), level); }
void ATTRIB_SYS::save(ENTITY_LIST& list) const {
    save_begin(0);
    save_common(list);
    save_end(list);
}
void ATTRIB_SYS::save_common(ENTITY_LIST& list) const {
    write_id_level("sys", 2);
    ATTRIB::save_common(list);
}
const gkr_type_info& ATTRIB_TAG::tag_type_info() {
    static const gkr_type_info t{ATTRIB_TAG_TYPE, 3, &ATTRIB_SYS::sys_type_info(), "tag"};
    return t;
}
int ATTRIB_TAG::identity(int level) const { return gkr_identity(tag_type_info(), level); }
ENTITY* ATTRIB_TAG::make_copy() const { return new ATTRIB_TAG(*this); }
void ATTRIB_TAG::roll_swap(ENTITY* other) {
    ATTRIB::roll_swap(other);
    auto* o = static_cast<ATTRIB_TAG*>(other);
    std::swap(origin_, o->origin_);
    std::swap(flags_, o->flags_);
}
void ATTRIB_TAG::save(ENTITY_LIST& list) const {
    save_begin(0);
    save_common(list);
    save_end(list);
}
void ATTRIB_TAG::save_common(ENTITY_LIST& list) const {
    write_id_level("tag", 3);
    ATTRIB_SYS::save_common(list);
    write_ptr(origin_, list);
    write_int(flags_);
}
void ATTRIB_TAG::restore_common() {
    // ATTRIB_SYS writes no fields of its own, so the read goes straight to the ATTRIB fields and
    // then to the two added here, in the order they were saved.
    ATTRIB::restore_common();
    origin_ = read_ptr();
    flags_ = read_int();
}
void ATTRIB_TAG::fix_pointers(ENTITY* array[], SCAN_TYPE scan) {
    fix_common(array, scan);
    origin_ = read_array(array, origin_);
}

// ---- ATTRIB_INTCOED
const gkr_type_info& ATTRIB_INTCOED::intcoed_type_info() {
    static const gkr_type_info t{ATTRIB_INTCOED_TYPE, 3, &ATTRIB_SYS::sys_type_info(), "intcoed"};
    return t;
}
int ATTRIB_INTCOED::identity(int level) const { return gkr_identity(intcoed_type_info(), level); }
void ATTRIB_INTCOED::roll_swap(ENTITY* other) {
    ATTRIB::roll_swap(other);
    std::swap(face, static_cast<ATTRIB_INTCOED*>(other)->face);
    std::swap(value, static_cast<ATTRIB_INTCOED*>(other)->value);
}
void ATTRIB_INTCOED::save(ENTITY_LIST& list) const {
    save_begin(0);
    write_id_level("intcoed", 3);
    ATTRIB_SYS::save_common(list);
    save_end(list);
}

// ---- search and notifications
static bool attrib_matches(const ATTRIB* a, int t2, int t3, int t4, int t5) {
    // The four types stand for identity levels 2 to 5, and -1 accepts whatever is at its level.
    // With t2 given and the rest -1, an attribute of a deeper class still matches, since just its
    // level 2 identity is compared.
    const int t[4] = {t2, t3, t4, t5};
    for (int k = 0; k < 4; ++k)
        if (t[k] != -1 && a->identity(k + 2) != t[k]) return false;
    return true;
}
ATTRIB* find_attrib(const ENTITY* owner, int t2, int t3, int t4, int t5) {
    if (!owner) return nullptr;
    for (ATTRIB* a = owner->attrib(); a; a = a->next())
        if (attrib_matches(a, t2, t3, t4, t5)) return a;
    return nullptr;
}
ATTRIB* find_next_attrib(const ATTRIB* from, int t2, int t3, int t4, int t5) {
    if (!from) return nullptr;
    // The search starts after the given attribute, so feeding each result back in visits the
    // matches once, in chain order.
    for (ATTRIB* a = from->next(); a; a = a->next())
        if (attrib_matches(a, t2, t3, t4, t5)) return a;
    return nullptr;
}

static std::vector<ATTRIB*> chain(ENTITY* e) {
    // The chain is copied out before anyone is told, because a callback may unlink the attribute
    // being visited and with it the next pointer the walk would need.
    std::vector<ATTRIB*> v;
    if (e)
        for (ATTRIB* a = e->attrib(); a; a = a->next()) v.push_back(a);
    return v;
}
// An attribute may lose or move itself during a notification: skip those that left.
template <class F>
static void each_attrib(ENTITY* owner, F f) {
    for (ATTRIB* a : chain(owner))
        if (!a->is_deleted() && a->entity() == owner) f(a);
}
void lose_attribs(ENTITY* e) {
    // Unlike each_attrib this does not ask who the owner is now: an attribute in the snapshot that
    // has moved elsewhere in the meantime is lost too.
    for (ATTRIB* a : chain(e))
        if (!a->is_deleted()) a->lose();
}
void split_attrib(ENTITY* owner, ENTITY* piece) { each_attrib(owner, [&](ATTRIB* a) { a->split_owner(piece); }); }
void merge_attrib(ENTITY* survivor, ENTITY* lost) {
    // The survivor's attributes hear first, with flag 0, then those of the lost entity, with flag
    // 1. The second snapshot is taken after the first pass, so it sees whatever that pass did to
    // the lost entity's chain.
    each_attrib(survivor, [&](ATTRIB* a) { a->merge_owner(lost, 0); });
    each_attrib(lost, [&](ATTRIB* a) { a->merge_owner(survivor, 1); });
}
void trans_attrib(ENTITY* owner, const transf& t, ENTITY_LIST* list) {
    each_attrib(owner, [&](ATTRIB* a) {
        if (list) a->trans_owner_list(t, *list);
        else a->trans_owner(t);
    });
}
void copy_attrib(ENTITY* owner, ENTITY* copy) { each_attrib(owner, [&](ATTRIB* a) { a->copy_owner(copy); }); }
void replace_attrib(ENTITY* owner, ENTITY* other, logical flag) {
    each_attrib(owner, [&](ATTRIB* a) { a->replace_owner(other, flag); });
}
void replace_geometry_attrib(ENTITY* owner, ENTITY* g) { each_attrib(owner, [&](ATTRIB* a) { a->replace_owner_geometry(g); }); }
void lop_change_attrib(ENTITY* owner) { each_attrib(owner, [&](ATTRIB* a) { a->lop_change_owner(); }); }
void warp_attrib(ENTITY* owner, law* l) { each_attrib(owner, [&](ATTRIB* a) { a->warp_owner(l); }); }

ENTITY* gkr_restore_attrib() {
    auto* a = new ATTRIB;
    a->restore_common();
    return a;
}
ENTITY* gkr_restore_sys() {
    auto* a = new ATTRIB_SYS;
    a->restore_common();
    return a;
}
ENTITY* gkr_restore_intcoed() {
    auto* a = new ATTRIB_INTCOED;
    a->restore_common();
    return a;
}
ENTITY* gkr_restore_tag() {
    auto* t = new ATTRIB_TAG;
    t->restore_common();
    return t;
}
