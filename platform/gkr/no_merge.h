#pragma once
// Edges that merging never removes: a split made on purpose (the ends of a cosmetic
// thread on a cylinder) would otherwise be merged away by the next merge of faces on
// one surface (api_merge_faces, api_clean_body) or by a boolean's merge of co-surface
// neighbours.
#include <gkr/attrib.h>
#pragma GCC visibility push(default)

class EDGE;

// Type code of the mark at level 3 (under ATTRIB_SYS).
enum : int {
    NO_MERGE_ATTRIB_TYPE = 90
};

// The mark on an edge. Pieces and copies of the edge are marked too; saves carry it.
class NO_MERGE_ATTRIB : public ATTRIB_SYS {
public:
    NO_MERGE_ATTRIB() = default;
    explicit NO_MERGE_ATTRIB(ENTITY* owner) : ATTRIB_SYS(owner) {}
    int identity(int level = 0) const override;
    const char* type_name() const override { return "no_merge"; }
    int size() const override { return sizeof(NO_MERGE_ATTRIB); }
    ENTITY* make_copy() const override { return new NO_MERGE_ATTRIB(*this); }
    void save(ENTITY_LIST& list) const override;
    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    static const gkr_type_info& no_merge_type_info();

protected:
    const gkr_type_info& type_info() const override { return no_merge_type_info(); }
};

// Marks the edge (once). False for a null or deleted edge.
bool api_set_no_merge(EDGE* edge);
bool is_no_merge(const EDGE* edge);
#pragma GCC visibility pop
