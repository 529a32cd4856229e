#pragma once
// The FACE_MERGE_LISTENER: put on the faces of a tool body before a boolean, it
// hands the SURFACE_ID and SURFMOD_ID tags of a vanishing face's surface to the
// surface of the face it merges into. It holds no data.
#include "depid/FwTagProtocol.h"

class FACE;

extern int ATTRIB_FACE_MERGE_LISTENER_TYPE;
extern restore_list ATTRIB_FACE_MERGE_LISTENER_subclasses;

class ATTRIB_FACE_MERGE_LISTENER : public FwDepId::FwTagProtocol<ATTRIB_FACE_MERGE_LISTENER> {
public:
    static constexpr const char* kName = "FACE_MERGE_LISTENER";
    // The type code the kernel gave the class.
    static int typeCode();

    ATTRIB_FACE_MERGE_LISTENER() = default;
    explicit ATTRIB_FACE_MERGE_LISTENER(ENTITY* owner) : FwTagProtocol(owner) {}

    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;

    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    void merge_owner(ENTITY* other, logical deleteOwner) override;

    void save_common(ENTITY_LIST& list) const { saveFrame(list); }
};

int is_ATTRIB_FACE_MERGE_LISTENER(const ENTITY* e);
int get_ATTRIB_FACE_MERGE_LISTENER_TYPE();
// Copies the naming tags of face a's surface to face b's surface: each SURFACE_ID
// tag b's surface had no equal of before the copy, then each SURFMOD_ID tag whose
// feature b's surface has none of. Nothing when both faces share one surface.
void copySurfaceIdTags(ENTITY* a, ENTITY* b);
