#pragma once
// The MERGEABLE_EDGE_ID tag: an edge a face draft may merge after drafting,
// with the persistent edge id, the draft feature, the face concerned and the
// drafted curve. Only the first tag owns the curve (deleted when the tag is
// lost); copies and split pieces refer to it. Merges keep the survivor's tag
// or move the other's; nothing but the kernel's attribute data is saved.
#include "depid/FwTagProtocol.h"

extern int ATTRIB_MERGEABLE_EDGE_TYPE;

class FACE;
class TsFwEdgeId;
class curve;

class ATTRIB_MERGEABLE_EDGE : public FwDepId::FwTagProtocol<ATTRIB_MERGEABLE_EDGE> {
public:
    static constexpr const char* kName = "MERGEABLE_EDGE_ID";
    static int typeCode();

    ATTRIB_MERGEABLE_EDGE() = default;
    ATTRIB_MERGEABLE_EDGE(ENTITY* owner, const DbRef__TsFwFeature& feature, const DbRef<TsFwEdgeId>& edgeId,
                          curve* drafted, int ownsCurve, int firstNumber, int secondNumber, FACE* face);
    // A copy never owns the curve.
    ATTRIB_MERGEABLE_EDGE(const ATTRIB_MERGEABLE_EDGE& o);

    const DbRef<TsFwEdgeId>& edgeId() const { return mEdgeId; }
    const DbRef__TsFwFeature& feature() const { return mFeature; }
    FACE* face() const { return mFace; }
    curve* draftedCurve() const { return mCurve; }
    int ownsCurve() const { return mOwnsCurve; }
    int firstNumber() const { return mFirst; }
    int secondNumber() const { return mSecond; }
    // The face the kernel vented from the edge during a draft (none until then; split
    // pieces and copies start without one).
    FACE* ventFace() const { return mVentFace; }
    void setVentFace(FACE* face) { mVentFace = face; }
    // 1 for a general mergeable edge, 0 for a taper edge of an edge draft.
    int kind() const { return mKind; }
    void setKind(int kind) { mKind = kind; }

    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void roll_swap(ENTITY* other) override;
    void split_owner(ENTITY* piece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    void lop_change_owner() override {}
    void replace_owner_geometry(ENTITY*) override {}
    void replace_owner(ENTITY*, logical) override {}
    void copy_owner(ENTITY*) override {}
    void lose() override;
    void save_common(ENTITY_LIST& list) const { saveFrame(list); }

private:
    DbRef<TsFwEdgeId> mEdgeId;
    DbRef__TsFwFeature mFeature;
    FACE* mFace = nullptr;
    curve* mCurve = nullptr;
    int mOwnsCurve = 0;
    int mFirst = 0;
    int mSecond = 0;
    FACE* mVentFace = nullptr;
    int mKind = 1;
};
