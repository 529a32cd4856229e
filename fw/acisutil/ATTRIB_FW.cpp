/*
 * Registers the attribute class with the kernel and implements its identity, save, copy and
 * named-method protocol, leaving the data itself to ATTRIB. gAttribFwDef ties the save name to
 * restoreAttribFw, so the string written by save_common must stay equal to the registered one.
 * call_method asks this class's own table before it falls back to the kernel's.
 */
#include "acisutil/ATTRIB_FW.h"

#include <cstring>

int ATTRIB_FW_TYPE = -1;
// Constant initialised, so it is ready before a restore_def in another file, whose initialisation
// order is not fixed, refers to it.
constinit restore_list ATTRIB_FW_subclasses;

namespace {
ENTITY* restoreAttribFw()
{
    auto* a = new ATTRIB_FW;
    a->restore_common();
    return a;
}
restore_def gAttribFwDef(ATTRIB_subclasses, "Formwell", &ATTRIB_FW_TYPE, restoreAttribFw, ATTRIB_FW_subclasses);
} // namespace

ATTRIB_FW::ATTRIB_FW(ENTITY* owner) : ATTRIB(owner) {}

ENTITY* ATTRIB_FW::make_copy() const
{
    auto* c = new ATTRIB_FW(*this);
    fixup_copy(c);
    return c;
}

// Levels 0 and 2 give this type, a level above 2 gives -1, and level -1 becomes
// ATTRIB::identity(0).
int ATTRIB_FW::identity(int level) const { return FwAcisUtil::levelIdentity<ATTRIB>(this, ATTRIB_FW_TYPE, level, 2); }

void ATTRIB_FW::save(ENTITY_LIST& list) const
{
    save_begin(0);
    save_common(list);
    save_end(list);
}

void ATTRIB_FW::save_common(ENTITY_LIST& list) const
{
    write_id_level("Formwell", 2);
    ATTRIB::save_common(list);
}

ENTITY* ATTRIB_FW::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* a = new ATTRIB_FW;
    a->copy_common(list, this, pm, dpcpy_skip, scan);
    return a;
}

void ATTRIB_FW::fix_pointers(ENTITY* array[], SCAN_TYPE scan) { fix_common(array, scan); }

METHOD_TABLE& ATTRIB_FW::fw_method_table()
{
    // Built on first use, so methods can be added from static initialisers in other files.
    static METHOD_TABLE table;
    return table;
}

method_function ATTRIB_FW::add_method(const METHOD_ID& id, method_function f) { return fw_method_table().add(id, f); }

int ATTRIB_FW::call_method(const METHOD_ID& id, const METHOD_ARGS& args)
{
    bool found = false;
    const int r = FwAcisUtil::callMethod(fw_method_table(), this, id, args, found);
    // The flag decides, not the value: a method may itself return 0, and refused arguments count
    // as found, so ATTRIB is not asked then.
    return found ? r : ATTRIB::call_method(id, args);
}

int is_ATTRIB_FW(const ENTITY* e) { return e && e->identity(2) == ATTRIB_FW_TYPE ? 1 : 0; }
int get_ATTRIB_FW_TYPE() { return ATTRIB_FW_TYPE; }

namespace FwAcisUtil {
int callMethod(const METHOD_TABLE& table, ATTRIB* self, const METHOD_ID& id, const METHOD_ARGS& args, bool& found)
{
    found = false;
    if (std::strcmp(id.arg_type(), args.id()) != 0) {
        found = true; // refused outright, no table is asked
        return 0;
    }
    if (method_function f = table.find(id)) {
        found = true;
        return f(self, args);
    }
    return 0;
}
} // namespace FwAcisUtil
