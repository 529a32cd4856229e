#pragma once
// The FACE_SPLIT_CMD_LISTENER: numbers the pieces of split faces so the split
// command can map each piece to the face it came from. The k-th piece split off
// a face numbered N is numbered N + k, with parent number N. The numbers are not
// filed: a restored or deep-copied listener has all four at 0.
#include "depid/FwTagProtocol.h"

extern int ATTRIB_FACE_SPLIT_CMD_LISTENER_TYPE;
extern restore_list ATTRIB_FACE_SPLIT_CMD_LISTENER_subclasses;

class ATTRIB_FACE_SPLIT_CMD_LISTENER : public FwDepId::FwTagProtocol<ATTRIB_FACE_SPLIT_CMD_LISTENER> {
public:
    static constexpr const char* kName = "FACE_SPLIT_CMD_LISTENER";
    // The type code the kernel gave the class.
    static int typeCode();

    ATTRIB_FACE_SPLIT_CMD_LISTENER() = default;
    ATTRIB_FACE_SPLIT_CMD_LISTENER(ENTITY* owner, int number, int parentNumber, int value);
    ATTRIB_FACE_SPLIT_CMD_LISTENER(const ATTRIB_FACE_SPLIT_CMD_LISTENER&) = default;

    int number() const { return mNumber; }
    int parentNumber() const { return mParentNumber; }
    int value() const { return mValue; }
    int splitCount() const { return mSplitCount; }

    void roll_swap(ENTITY* other) override;
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;

    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }

    void save_common(ENTITY_LIST& list) const { saveFrame(list); }

private:
    int mNumber = 0;
    int mParentNumber = 0;
    int mValue = 0;
    int mSplitCount = 0;
};

int is_ATTRIB_FACE_SPLIT_CMD_LISTENER(const ENTITY* e);
ATTRIB_FACE_SPLIT_CMD_LISTENER* findFaceSplitListener(const ENTITY* e);
