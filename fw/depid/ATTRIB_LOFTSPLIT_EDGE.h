#pragma once
// The LOFTSPLIT_EDGE_ID tag: the loft cross-section and index a coedge of a
// loft's wires and bodies belongs to, so that the loft's face naming follows it
// through splits (every piece and copy gets a tag, whether or not it has one).
// Merges leave it alone; nothing but the kernel's attribute data is saved.
#include "depid/FwTagProtocol.h"

extern int ATTRIB_LOFTSPLIT_EDGE_TYPE;

class ENTITY_LIST;
class TsFwHistoryMgr;
class TsFwLoftXsection;

class ATTRIB_LOFTSPLIT_EDGE : public FwDepId::FwTagProtocol<ATTRIB_LOFTSPLIT_EDGE> {
public:
    static constexpr const char* kName = "LOFTSPLIT_EDGE_ID";
    static int typeCode();

    ATTRIB_LOFTSPLIT_EDGE() = default;
    ATTRIB_LOFTSPLIT_EDGE(ENTITY* owner, unsigned short index, void* data, const DbRef__TsFwFeature& feature,
                          TsFwLoftXsection* crossSection, unsigned char flag, TsFwHistoryMgr* historyManager,
                          int moved);
    ATTRIB_LOFTSPLIT_EDGE(const ATTRIB_LOFTSPLIT_EDGE&) = default;

    unsigned short index() const { return mIndex; }
    unsigned char flag() const { return mFlag; }
    int moved() const { return mMoved; }
    // The segment number the tool-body construction gives a loft wire's coedge
    // (index in the upper bits, its occurrence in the low 8); 0 until numbered.
    int value() const { return mValue; }
    void setValue(int value);
    const DbRef__TsFwFeature& feature() const { return mFeature; }
    TsFwLoftXsection* crossSection() const { return mCrossSection; }
    void setTagMovedFlag();

    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void roll_swap(ENTITY* other) override;
    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    void merge_owner(ENTITY*, logical) override {}
    void save_common(ENTITY_LIST& list) const { saveFrame(list); }

private:
    DbRef__TsFwFeature mFeature;
    TsFwLoftXsection* mCrossSection = nullptr;
    unsigned short mIndex = 0;
    unsigned char mFlag = 0;
    void* mData = nullptr;
    TsFwHistoryMgr* mHistoryManager = nullptr;
    int mValue = 0;
    int mMoved = 0;
};

namespace FwDepId {
// Loses the first LOFTSPLIT_EDGE_ID tag of each entity of the list, each in a
// board of its own: a kernel error rolls that one removal back and the walk
// goes on.
void removeLoftSplitEdgeTags(ENTITY_LIST& entities);
} // namespace FwDepId
