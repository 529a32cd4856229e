/*
 * Keeps a surface number on an entity through undo, save and restore, copying and splitting.
 * Splits, copies and flagged replacements all end in split_owner, which asks findEqualBaseStag
 * before adding a tag. An entity may therefore carry several of these tags, but this path adds no
 * second one with the same number.
 */
#include "depid/ATTRIB_BASE_STAG.h"

#include <string>

int ATTRIB_BASE_STAG_TYPE = -1;
// constinit makes the list ready before any dynamic initialisation, so a restore_def in another
// file can name it as parent whatever the order.
constinit restore_list ATTRIB_BASE_STAG_subclasses;

int ATTRIB_BASE_STAG::typeCode() { return ATTRIB_BASE_STAG_TYPE; }

namespace {
ENTITY* restoreBaseStag()
{
    auto* t = new ATTRIB_BASE_STAG;
    t->restoreNumber();
    return t;
}
restore_def gBaseStagDef(ATTRIB_FW_subclasses, "BASE_SURFACE_ID", &ATTRIB_BASE_STAG_TYPE, restoreBaseStag,
                         ATTRIB_BASE_STAG_subclasses);
} // namespace

ATTRIB_BASE_STAG::ATTRIB_BASE_STAG(ENTITY* owner, int surfaceNumber) : FwTagProtocol(owner), mSurfaceId(surfaceNumber)
{
}

ATTRIB_BASE_STAG::ATTRIB_BASE_STAG(ENTITY* owner, const ATTRIB_BASE_STAG* other)
    : FwTagProtocol(owner), mSurfaceId(other ? other->mSurfaceId : 0)
{
}

void ATTRIB_BASE_STAG::setSurfaceId(int surfaceNumber)
{
    // The state must be recorded before the change, or undo would have no old number to swap back.
    backup();
    mSurfaceId = surfaceNumber;
}

void ATTRIB_BASE_STAG::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_BASE_STAG*>(other);
    std::swap(mSurfaceId, o->mSurfaceId);
}

void ATTRIB_BASE_STAG::debug_ent(FILE* fp) const
{
    ATTRIB_FW::debug_ent(fp);
    debug_string("mSurfaceId", (" " + std::to_string(mSurfaceId)).c_str(), fp);
}

void ATTRIB_BASE_STAG::save_common(ENTITY_LIST& list) const
{
    // The order is a file format: frame first, then the number, exactly as restoreNumber reads
    // them.
    saveFrame(list);
    write_int(mSurfaceId);
}

void ATTRIB_BASE_STAG::restoreNumber()
{
    restore_common();
    mSurfaceId = read_int();
}

ENTITY* ATTRIB_BASE_STAG::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_BASE_STAG;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mSurfaceId = mSurfaceId;
    return t;
}

void ATTRIB_BASE_STAG::split_owner(ENTITY* piece)
{
    // Only an equal number blocks the new tag: a piece that carries 4 and receives 7 ends up with
    // both.
    if (piece && !findEqualBaseStag(piece, this))
        new ATTRIB_BASE_STAG(piece, this);
}

void ATTRIB_BASE_STAG::replace_owner(ENTITY* other, logical replaceOwner)
{
    if (replaceOwner)
        split_owner(other);
}

int is_ATTRIB_BASE_STAG(const ENTITY* e) { return FwDepId::isTagOf(e, ATTRIB_BASE_STAG_TYPE) ? 1 : 0; }
int get_ATTRIB_BASE_STAG_TYPE() { return ATTRIB_BASE_STAG_TYPE; }

int getBaseSurfaceId(const ENTITY* e)
{
    // A result of 0 can mean no tag or a tag whose number is 0.
    const ATTRIB_BASE_STAG* t = FwDepId::firstTag<ATTRIB_BASE_STAG>(e, ATTRIB_BASE_STAG_TYPE);
    return t ? t->surfaceId() : 0;
}

int collectBaseStagAttribs(const ENTITY* e, ENTITY_LIST& out)
{
    if (!e)
        return 0;
    FwDepId::eachTag<ATTRIB_BASE_STAG>(e, ATTRIB_BASE_STAG_TYPE, [&](ATTRIB_BASE_STAG* t) { out.add(t); });
    return out.count();
}

bool findEqualBaseStag(const ENTITY* e, const ATTRIB_BASE_STAG* tag)
{
    bool found = false;
    if (tag)
        FwDepId::eachTag<ATTRIB_BASE_STAG>(e, ATTRIB_BASE_STAG_TYPE, [&](ATTRIB_BASE_STAG* t) {
            // The tag itself is left out by address, so a tag never counts as its own duplicate.
            found = found || (t != tag && t->surfaceId() == tag->surfaceId());
        });
    return found;
}
