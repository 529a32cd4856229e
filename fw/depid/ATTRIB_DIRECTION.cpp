/*
 * Carries a direction along with an entity and settles conflicts when tagged entities merge. Every
 * constructed tag except a copy-constructed one draws from the shared counter gSerial, so a lower
 * serial number means an older tag, and merge_owner lets the older one decide.
 */
#include "depid/ATTRIB_DIRECTION.h"

#include <gkr/tolerances.h>
#include <gkr/transf.h>

#include <cmath>
#include <utility>

int ATTRIB_DIRECTION_TYPE = -1;

namespace {
restore_list gNoSubclasses;
restore_def gDirectionDef(ATTRIB_FW_subclasses, "direction", &ATTRIB_DIRECTION_TYPE,
                          FwDepId::restoreBareTag<ATTRIB_DIRECTION>, gNoSubclasses);
// Undo does not wind the counter back, so numbers of undone tags are not handed out again.
int gSerial = 0;

ATTRIB_DIRECTION* directionTagOf(const ENTITY* e)
{
    return FwDepId::firstTag<ATTRIB_DIRECTION>(e, ATTRIB_DIRECTION_TYPE);
}
} // namespace

int ATTRIB_DIRECTION::typeCode() { return ATTRIB_DIRECTION_TYPE; }
int ATTRIB_DIRECTION::nextSerialNumber() { return gSerial; }

ATTRIB_DIRECTION::ATTRIB_DIRECTION() : mSerial(gSerial++) {}

ATTRIB_DIRECTION::ATTRIB_DIRECTION(ENTITY* owner, const unit_vector& direction)
    : FwTagProtocol(owner), mSerial(gSerial++), mHasDirection(1), mDirection(direction)
{
}

ENTITY* ATTRIB_DIRECTION::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_DIRECTION;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mDirection = mDirection;
    return t;
}

void ATTRIB_DIRECTION::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_DIRECTION*>(other);
    // The serial number travels with the direction, so age comparisons after an undo see the
    // matching pair.
    std::swap(mSerial, o->mSerial);
    std::swap(mHasDirection, o->mHasDirection);
    std::swap(mDirection, o->mDirection);
}

void ATTRIB_DIRECTION::split_owner(ENTITY* piece)
{
    if (piece != nullptr && directionTagOf(piece) == nullptr)
        new ATTRIB_DIRECTION(piece, unit_vector(mDirection));
}

void ATTRIB_DIRECTION::merge_owner(ENTITY* other, logical deleteOwner)
{
    // When this tag's owner is the one that vanishes, there is nothing here to adjust.
    if (deleteOwner != 0)
        return;
    const ATTRIB_DIRECTION* t = directionTagOf(other);
    if (t == nullptr)
        return;
    const double dot = mDirection % t->mDirection;
    const bool parallel = std::fabs(dot - 1.0) < resnor;
    const bool opposite = std::fabs(dot + 1.0) < resnor;
    // Example: the survivor has serial 8 and (0,0,1), the other 3 and (0,0,-1). The dot product is
    // -1, so the survivor takes (0,0,-1) but keeps serial 8. With the serials exchanged, or at any
    // other angle, nothing changes.
    if (!parallel && opposite && t->mSerial < mSerial) {
        backup();
        mDirection = t->mDirection;
    }
}

void ATTRIB_DIRECTION::trans_owner(const transf& t)
{
    backup();
    mDirection *= t;
}
