#pragma once
// A named integer on a face, edge or vertex of a tool body: the open ends of a
// rib's profile ("INTERSECTION": 1 when the profile continued outwards meets
// the part, 2 when it does not) and the faces of its ribbon ("OPEN_PROFILE").
// The marks must outlive the non-regularised unions and the cell split that
// follow: a split piece and a copy get an equal mark, and a merged-away owner
// hands its mark to the survivor when that has none of the same name.
#include "depid/FwTagProtocol.h"

#include <string>

class ATTRIB_FW_NAMED_INT : public FwDepId::FwTagProtocol<ATTRIB_FW_NAMED_INT> {
public:
    static constexpr const char* kName = "NAMED_INT";
    static int typeCode();

    ATTRIB_FW_NAMED_INT() = default;
    ATTRIB_FW_NAMED_INT(ENTITY* owner, const char* name, int value);
    ATTRIB_FW_NAMED_INT(const ATTRIB_FW_NAMED_INT&) = default;

    const std::string& name() const { return mName; }
    int value() const { return mValue; }

    void roll_swap(ENTITY* other) override;
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void split_owner(ENTITY* piece) override { copy_owner(piece); }
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    void copy_owner(ENTITY* copy) override;
    void save_common(ENTITY_LIST& list) const;
    void restoreFields();

    // The first mark of that name on the entity; null when it has none.
    static ATTRIB_FW_NAMED_INT* find(const ENTITY* e, const char* name);

private:
    std::string mName;
    int mValue = 0;
};
