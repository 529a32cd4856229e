#pragma once
// The SURFACE_ID tag: the feature id of the feature that made a face, on the
// face's kernel SURFACE. A surface carries one tag per feature that claims it.
// Splits, copies and flagged replacements of the owner pass the tag on (unless
// an equal tag is already there); merges, local-operation changes and geometry
// replacements leave it alone.
#include "acisutil/ATTRIB_FW.h"
#include "feature/TsFwFeatureId.h"

class SURFACE;

extern int ATTRIB_STAG_TYPE;
extern restore_list ATTRIB_STAG_subclasses;

class ATTRIB_STAG : public ATTRIB_FW {
public:
    ATTRIB_STAG() = default; // restore only: an empty feature id
    ATTRIB_STAG(ENTITY* owner, const TsFwParentFeatureIdList& parents, const DbRef__TsFwFeature& leaf, int surfaceId);
    ATTRIB_STAG(SURFACE* owner, const TsFwFeatureId& id);
    ATTRIB_STAG(ENTITY* owner, const ATTRIB_STAG* other);
    ATTRIB_STAG(const ATTRIB_STAG&) = default;

    const TsFwFeatureId& featureId() const { return mFeatureId; }
    void setFeatureId(const TsFwFeatureId& id);
    bool hasSameFeatureId(const ATTRIB_STAG* other) const;
    void ownerFeature(DbRef__TsFwFeature& out) const { out = mFeatureId.ownerFeature(); }

    ENTITY* make_copy() const override;
    void roll_swap(ENTITY* other) override;
    int identity(int level = 0) const override;
    const char* type_name() const override { return "SURFACE_ID"; }
    int size() const override { return sizeof(ATTRIB_STAG); }
    void debug_ent(FILE* fp) const override;
    void save(ENTITY_LIST& list) const override;
    logical is_deepcopyable() const override { return 0; }
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;

    void split_owner(ENTITY* piece) override;
    void merge_owner(ENTITY*, logical) override {}
    void lop_change_owner() override {}
    void replace_owner_geometry(ENTITY*) override {}
    void replace_owner(ENTITY* other, logical replaceOwner) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }

    void save_common(ENTITY_LIST& list) const;
    // Reads the feature-id numbers by the filer kind and drawing version of the part's read.
    void restoreSurfaceIdData();

    static method_function add_method(const METHOD_ID& id, method_function f);

private:
    TsFwFeatureId mFeatureId;
};

int is_ATTRIB_STAG(const ENTITY* e);
int get_ATTRIB_STAG_TYPE();
// True when the entity carries a SURFACE_ID tag other than `stag` with an equal feature id.
bool findEqualStag(const ENTITY* entity, const ATTRIB_STAG* stag);
// Appends the entity's SURFACE_ID tags in the part order of their owner features
// (ties and undecidable pairs keep attribute order); returns the count of `out`.
int getStagsSortedByFeature(const ENTITY* entity, ENTITY_LIST& out);

namespace FwDepId {
// The surface id a face gets when a neighbour's name is passed on to it: one
// generation more, the face number (and a miter's sign) kept.
long passOnSurfaceId(long surfaceId);
} // namespace FwDepId
