#pragma once
// Base of the modeller's kernel attributes (tags): the save identifier
// "Formwell" at derivation level 2, a table of named methods, the type tests and
// the common kernel entity protocol. It adds no data and keeps the kernel's
// behaviour for every owner notification; each tag class decides its own.
#include <gkr/attrib.h>
#include <gkr/savres.h>

// Type code the kernel assigns at registration; restore list of the direct subclasses.
extern int ATTRIB_FW_TYPE;
extern restore_list ATTRIB_FW_subclasses;

class ATTRIB_FW : public ATTRIB {
public:
    ATTRIB_FW() = default;                // unowned, not recorded (restore, copies)
    explicit ATTRIB_FW(ENTITY* owner);    // owner may be null
    ATTRIB_FW(const ATTRIB_FW&) = default; // the entity part and the owner/next/previous links
    ATTRIB_FW& operator=(const ATTRIB_FW&) = default;

    ENTITY* make_copy() const override;
    int identity(int level = 0) const override;
    const char* type_name() const override { return "Formwell"; }
    int size() const override { return sizeof(ATTRIB_FW); }
    void debug_ent(FILE* fp) const override { ATTRIB::debug_ent(fp); }
    void save(ENTITY_LIST& list) const override;
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE scan = SCAN_COPY, int dpcpy_skip = 0) const override
    {
        ATTRIB::copy_scan(list, scan, dpcpy_skip);
    }
    logical is_deepcopyable() const override { return ATTRIB::is_deepcopyable(); }
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    // 0 when the arguments are of another kind than the method expects; otherwise
    // the class's own table answers, else the kernel's.
    int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
    void lose() override { ATTRIB::lose(); }

    void save_common(ENTITY_LIST& list) const;
    void restore_common() { ATTRIB::restore_common(); }
    void copy_common(ENTITY_LIST& list, const ATTRIB_FW* from, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan)
    {
        ATTRIB::copy_common(list, from, pm, dpcpy_skip, scan);
    }
    void fix_common(ENTITY* array[], SCAN_TYPE scan) { ATTRIB::fix_common(array, scan); }
    void fixup_copy(ATTRIB_FW* copy) const { ATTRIB::fixup_copy(copy); }

    // Enters a named method into this class's table; returns the previous entry.
    static method_function add_method(const METHOD_ID& id, method_function f);
    static METHOD_TABLE& fw_method_table();
};

// 1 when the entity is a modeller attribute (identity at level 2 is ATTRIB_FW's).
int is_ATTRIB_FW(const ENTITY* e);
int get_ATTRIB_FW_TYPE();

namespace FwAcisUtil {
// The identity rule of a registered class of own level `level` and type code `code`
// whose parent answers through `parentIdentity`.
template <class Parent>
int levelIdentity(const Parent* self, int code, int level, int own)
{
    if (level == 0 || level == own)
        return code;
    if (level < 0)
        return self->Parent::identity(level + 1);
    if (level > own)
        return -1;
    return self->Parent::identity(level);
}
// A class's named-method dispatch: refuse other argument kinds, then the table.
int callMethod(const METHOD_TABLE& table, ATTRIB* self, const METHOD_ID& id, const METHOD_ARGS& args, bool& found);
} // namespace FwAcisUtil
