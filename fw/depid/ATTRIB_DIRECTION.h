#pragma once
// The "direction" tag: a unit direction that must stay consistent on an
// entity and its pieces through splits, merges and transforms. Each tag draws a
// serial number from a module-wide counter; when two tagged entities merge and
// their directions are opposite, the survivor takes the older tag's direction.
// Nothing but the kernel's attribute data is saved.
#include "depid/FwTagProtocol.h"

#include <gkr/vector.h>

extern int ATTRIB_DIRECTION_TYPE;

class ATTRIB_DIRECTION : public FwDepId::FwTagProtocol<ATTRIB_DIRECTION> {
public:
    static constexpr const char* kName = "direction";
    static int typeCode();

    ATTRIB_DIRECTION(); // a new serial number, no direction
    ATTRIB_DIRECTION(ENTITY* owner, const unit_vector& direction);
    ATTRIB_DIRECTION(const ATTRIB_DIRECTION&) = default; // serial number and all

    int serialNumber() const { return mSerial; }
    int hasDirection() const { return mHasDirection; }
    const vector& direction() const { return mDirection; }
    // The next serial number a tag will draw.
    static int nextSerialNumber();

    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void roll_swap(ENTITY* other) override;
    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    void trans_owner(const transf& t) override;
    void save_common(ENTITY_LIST& list) const { saveFrame(list); }

private:
    int mSerial;
    int mHasDirection = 0;
    vector mDirection{0, 0, 0};
};
