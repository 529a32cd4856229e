/*
 * Registers and files a marker attribute that derives from ATTRIB_FW but takes over level 2 in
 * identity. On saving, save_common writes the marker's own name ahead of ATTRIB_FW's part; on
 * loading, restoreDirtyModel, registered under that same name, makes the empty object and lets the
 * inherited restore_common fill it.
 */
#include "acisutil/ATTRIB_NRVN_DIRTY_MODEL.h"

int ATTRIB_NRVN_DIRTY_MODEL_TYPE = -1;

namespace {
constinit restore_list gDirtyModelSubclasses;
ENTITY* restoreDirtyModel()
{
    auto* a = new ATTRIB_NRVN_DIRTY_MODEL;
    a->restore_common();
    return a;
}
restore_def gDirtyModelDef(ATTRIB_FW_subclasses, "ATTRIB_NRVN_DIRTY_MODEL", &ATTRIB_NRVN_DIRTY_MODEL_TYPE,
                           restoreDirtyModel, gDirtyModelSubclasses);
} // namespace

int ATTRIB_NRVN_DIRTY_MODEL::identity(int level) const
{
    // Its own type where ATTRIB_FW would answer: found with find_attrib(e, its type).
    if (level == 0 || level == 2)
        return ATTRIB_NRVN_DIRTY_MODEL_TYPE;
    // Goes straight to ATTRIB, past ATTRIB_FW, whose type is therefore not reported: level -1
    // gives ATTRIB::identity(0).
    if (level < 0)
        return ATTRIB::identity(level + 1);
    if (level > 2)
        return -1;
    return ATTRIB::identity(level);
}

void ATTRIB_NRVN_DIRTY_MODEL::save(ENTITY_LIST& list) const
{
    save_begin(0);
    save_common(list);
    save_end(list);
}

void ATTRIB_NRVN_DIRTY_MODEL::save_common(ENTITY_LIST& list) const
{
    write_id_level("ATTRIB_NRVN_DIRTY_MODEL", 2);
    ATTRIB_FW::save_common(list);
}

ENTITY* ATTRIB_NRVN_DIRTY_MODEL::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* a = new ATTRIB_NRVN_DIRTY_MODEL;
    a->copy_common(list, this, pm, dpcpy_skip, scan);
    return a;
}

int get_ATTRIB_NRVN_DIRTY_MODEL_TYPE() { return ATTRIB_NRVN_DIRTY_MODEL_TYPE; }
