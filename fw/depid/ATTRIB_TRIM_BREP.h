#pragma once
// The working marks of a trimmed-volume compute on kernel topology, none of
// whose data is saved:
// - TRIM_FACE_ID: the entity a piece of topology came from (the owner itself
//   when none is given); splits, merges and copies leave it alone;
// - ENDCAPS: the same with a flag; split pieces and copies get an equal mark
//   unless they carry one, a merge keeps the survivor's or moves the other's;
// - TERMINATION: the termination a face stands for (kind, value, marker), the
//   cells on its two sides, a point and a direction; a merge moves the
//   vanishing face's mark to the survivor when the survivor has none, or
//   another value and the vanishing one is 1 or 2.
#include "depid/FwTagProtocol.h"

#include <gkr/position.h>
#include <gkr/vector.h>

extern int ATTRIB_TRIM_BREP_TYPE;
extern int ATTRIB_TRIM_BREP_ENDS_TYPE;
extern int ATTRIB_TRIM_BREP_TERM_TYPE;
extern restore_list ATTRIB_TRIM_BREP_subclasses;

class ATTRIB_TRIM_BREP : public FwDepId::FwTagProtocol<ATTRIB_TRIM_BREP> {
public:
    static constexpr const char* kName = "TRIM_FACE_ID";
    static int typeCode();

    ATTRIB_TRIM_BREP() = default; // restore: no source
    ATTRIB_TRIM_BREP(ENTITY* owner, ENTITY* source);
    ATTRIB_TRIM_BREP(const ATTRIB_TRIM_BREP&) = default;

    ENTITY* source() const { return mSource; }
    virtual bool isSameOrigin(const ATTRIB_TRIM_BREP* other) const;
    virtual void reset() {}

    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void roll_swap(ENTITY* other) override;
    void split_owner(ENTITY*) override {}
    void merge_owner(ENTITY*, logical) override {}
    void copy_owner(ENTITY*) override {}
    void save_common(ENTITY_LIST& list) const { saveFrame(list); }

protected:
    ENTITY* mSource = nullptr;
};

// Level 4 marks under TRIM_FACE_ID share its identity rule.
template <class Self>
class FwTrimSubTag : public ATTRIB_TRIM_BREP {
public:
    using ATTRIB_TRIM_BREP::ATTRIB_TRIM_BREP;
    int identity(int level = 0) const override
    {
        return FwAcisUtil::levelIdentity<ATTRIB_TRIM_BREP>(this, Self::typeCode(), level, 4);
    }
    const char* type_name() const override { return Self::kName; }
    int size() const override { return sizeof(Self); }
    ENTITY* make_copy() const override { return new Self(static_cast<const Self&>(*this)); }
    void save(ENTITY_LIST& list) const override
    {
        save_begin(0);
        write_id_level(Self::kName, 4);
        ATTRIB_TRIM_BREP::save_common(list);
        save_end(list);
    }
};

class ATTRIB_TRIM_BREP_ENDS : public FwTrimSubTag<ATTRIB_TRIM_BREP_ENDS> {
public:
    static constexpr const char* kName = "ENDCAPS";
    static int typeCode();

    ATTRIB_TRIM_BREP_ENDS() = default;
    ATTRIB_TRIM_BREP_ENDS(ENTITY* owner, ENTITY* source, int flag = 0);
    ATTRIB_TRIM_BREP_ENDS(const ATTRIB_TRIM_BREP_ENDS&) = default;

    int flag() const { return mFlag; }
    void reset() override;
    bool isSameTag(const ATTRIB_TRIM_BREP_ENDS* other) const;

    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void roll_swap(ENTITY* other) override;
    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    void merge_owner(ENTITY* other, logical deleteOwner) override;

private:
    int mFlag = 0;
};

class ATTRIB_TRIM_BREP_TERM : public FwTrimSubTag<ATTRIB_TRIM_BREP_TERM> {
public:
    static constexpr const char* kName = "TERMINATION";
    static int typeCode();

    ATTRIB_TRIM_BREP_TERM() = default; // restore: the reset values
    ATTRIB_TRIM_BREP_TERM(ENTITY* owner, ENTITY* source) : FwTrimSubTag(owner, source) {}
    ATTRIB_TRIM_BREP_TERM(ENTITY* owner, ENTITY* source, int kind, int value);
    ATTRIB_TRIM_BREP_TERM(ENTITY* owner, ENTITY* source, int kind, int value, int forwardCell, int reversedCell,
                          unsigned char marker);
    ATTRIB_TRIM_BREP_TERM(const ATTRIB_TRIM_BREP_TERM&) = default;

    int kind() const { return mKind; }
    int value() const { return mValue; }
    unsigned char marker() const { return mMarker; }
    int forwardCell() const { return mForwardCell; }
    int reversedCell() const { return mReversedCell; }
    void reset() override;
    // Fills the mark where a termination meets: kind, value, the cell orders on
    // its two sides and the candidate marker.
    void fill(int kind, int value, int forwardCell, int reversedCell, unsigned char marker);
    void setKind(int kind);
    void setMarker(unsigned char marker);
    bool isSameTag(const ATTRIB_TRIM_BREP_TERM* other) const;
    void getPointAndDirection(position& point, vector& direction) const;
    void setPointAndDirection(const position& point, const vector& direction);

    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void roll_swap(ENTITY* other) override;
    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    void merge_owner(ENTITY* other, logical deleteOwner) override;

private:
    void copyMembers(const ATTRIB_TRIM_BREP_TERM& o);

    int mKind = 0;
    int mValue = 0;
    unsigned char mMarker = 255;
    int mForwardCell = -1;
    int mReversedCell = -1;
    position mPoint{0, 0, 0};
    vector mDirection{0, 0, 0};
};
