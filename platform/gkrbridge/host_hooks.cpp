// Installs the host database's kernel hooks at load: kernel bodies filed in object
// records, modeller colours on kernel entities, deletion of the kernel's bulletins, and
// the body entities' operations on their kernel bodies.
#include <gkrbridge/gkrbridge.h>
#include "body_hooks.h"
#include <gkrbridge/modeler_color.h>

#include <gkr/api.h>
#include <gkr/savres.h>

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsCmColor.h>

#include <utility>
#include <vector>

// The -1 is a constant initialiser, so it is in place before the constructor of g_color_def, which
// is given this variable's address, runs.
int ATTRIB_MODELER_COLOR_TYPE = -1;

namespace {
restore_list g_color_subclasses;
ENTITY* restore_color() {
    auto* a = new ATTRIB_MODELER_COLOR;
    a->restore_common();
    return a;
}
restore_def g_color_def(ATTRIB_subclasses, "modeler_color", &ATTRIB_MODELER_COLOR_TYPE, restore_color, g_color_subclasses);

Tsrn::ErrorStatus save_entity(TsDbDwgFiler* filer, ENTITY* e) {
    if (!filer) return Tsrn::eInvalidInput;
    std::vector<uint8_t> bytes;
    // A null entity is written as a chunk of zero bytes; restore_entity reads that back as success
    // with a null entity.
    if (e) {
        ENTITY_LIST l;
        l.add(e);
        if (!api_save_entity_list(bytes, l).ok()) return Tsrn::eInvalidInput;
    }
    return filer->writeBinaryChunk(bytes.data(), (std::uint32_t)bytes.size());
}
Tsrn::ErrorStatus restore_entity(TsDbDwgFiler* filer, ENTITY*& e) {
    e = nullptr;
    if (!filer) return Tsrn::eInvalidInput;
    std::vector<std::uint8_t> bytes;
    Tsrn::ErrorStatus es = filer->readBinaryChunk(&bytes);
    if (es != Tsrn::eOk) return es;
    if (bytes.empty()) return Tsrn::eOk;
    ENTITY_LIST l;
    if (!api_restore_entity_list(bytes.data(), bytes.size(), l).ok()) return Tsrn::eInvalidInput;
    if (l.iteration_count() != 1) {
        // A record holds one body; anything else read from it is dropped, not left behind.
        for (ENTITY* x = l.first(); x; x = l.next()) api_del_entity(x);
        return Tsrn::eInvalidInput;
    }
    e = l[0];
    return Tsrn::eOk;
}

ATTRIB_MODELER_COLOR* color_of(ENTITY* e) {
    return static_cast<ATTRIB_MODELER_COLOR*>(find_attrib(e, ATTRIB_MODELER_COLOR_TYPE));
}
bool has_color(ENTITY* e) { return color_of(e) != nullptr; }
bool get_color(ENTITY* e, TsCmColor& c) {
    ATTRIB_MODELER_COLOR* a = color_of(e);
    if (!a) return false;
    c.setColorIndex(a->color_index());
    return true;
}
// Keeps one colour attribute per entity by changing an existing one. A new one is attached to its
// owner by its constructor, so the pointer is not kept.
void set_one(ENTITY* e, short index) {
    if (ATTRIB_MODELER_COLOR* a = color_of(e)) a->set_color_index(index);
    else new ATTRIB_MODELER_COLOR(e, index);
}
bool set_color(ENTITY* e, const TsCmColor& c, bool subents) {
    if (!e) return false;
    set_one(e, c.colorIndex());
    // Faces and edges get the body's colour over any they had; for entities other than bodies the
    // flag has no effect.
    if (subents)
        if (auto* b = dynamic_cast<BODY*>(e)) {
            for (ENTITY* f : b->entities(GK_FACE)) set_one(f, c.colorIndex());
            for (ENTITY* ed : b->entities(GK_EDGE)) set_one(ed, c.colorIndex());
        }
    return true;
}
bool remove_color(ENTITY* e) {
    ATTRIB_MODELER_COLOR* a = color_of(e);
    if (!a) return false;
    a->lose();
    return true;
}

// Runs the installation when the library is loaded. It stands after g_color_def because objects in
// one file are constructed in order, so the colour attribute is registered before the hooks can be
// used.
struct Installer {
    Installer() { gkrbridge_install_host_hooks(); }
} g_installer;
}  // namespace

void gkrbridge_install_host_hooks() {
    TsDbKernelHooks h;
    h.saveEntity = save_entity;
    h.restoreEntity = restore_entity;
    h.hasColor = has_color;
    h.getColor = get_color;
    h.setColor = set_color;
    h.removeColor = remove_color;
    h.deleteBulletins = TsFw_clear_current_ds;
    tsdbSetKernelHooks(h);
    gkrbridge_install_body_hooks();
}

// ---- the colour attribute
int ATTRIB_MODELER_COLOR::identity(int level) const {
    // This class is level 2 of the hierarchy, and level 0 asks for the most derived type. Negative
    // levels count towards the base: -1 becomes level 0 of ATTRIB. Level 3 and above do not exist
    // here and give -1.
    if (level == 0 || level == 2) return ATTRIB_MODELER_COLOR_TYPE;
    if (level < 0) return ATTRIB::identity(level + 1);
    return level > 2 ? -1 : ATTRIB::identity(level);
}
void ATTRIB_MODELER_COLOR::roll_swap(ENTITY* other) {
    ATTRIB::roll_swap(other);
    // A swap is its own reverse, so the same call serves undo and redo. The other entity must be
    // of this same class.
    std::swap(index_, static_cast<ATTRIB_MODELER_COLOR*>(other)->index_);
}
void ATTRIB_MODELER_COLOR::save(ENTITY_LIST& list) const {
    save_begin(0);
    // The name must match the one given to g_color_def and the level the one in identity. The base
    // data comes before the index, the order in which restore_common reads them.
    write_id_level("modeler_color", 2);
    ATTRIB::save_common(list);
    write_int(index_);
    save_end(list);
}
void ATTRIB_MODELER_COLOR::restore_common() {
    ATTRIB::restore_common();
    int i = read_int();
    // An index outside 0 to 257 is replaced, so 300 and -5 both become 256, and the cast to short
    // cannot overflow.
    index_ = (short)(i >= 0 && i <= 257 ? i : 256);
}
void ATTRIB_MODELER_COLOR::split_owner(ENTITY* piece) {
    // A piece that already has a colour keeps it; otherwise it takes this one. Copies follow the
    // same rule.
    if (!color_of(piece)) new ATTRIB_MODELER_COLOR(piece, index_);
}
void ATTRIB_MODELER_COLOR::copy_owner(ENTITY* copy) { split_owner(copy); }
