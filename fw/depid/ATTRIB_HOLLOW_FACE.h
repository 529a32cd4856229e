#pragma once
// The Shelling_husk_face tag of a shell's kernel work: every original face
// carries one, and a piece split off (or copied from) a face gets a tag linked
// to the original face's tag, so that each original tag lists the tags of all
// its pieces and each piece's tag names the original one. A tag owns kernel
// entities of its own (application data), copied to pieces and lost with the
// tag. Merges join the tags and tell the shell; a merge with an entity that
// carries no such tag is a kernel check error, so the shell's operation fails.
// Nothing but the kernel's attribute data is saved.
#include "depid/FwTagProtocol.h"

#include <gkr/entity_list.h>

extern int ATTRIB_HOLLOW_FACE_TYPE;

class FACE;
class ATTRIB_HOLLOW_FACE;

class ATTRIB_HOLLOW_FACE : public FwDepId::FwTagProtocol<ATTRIB_HOLLOW_FACE> {
public:
    static constexpr const char* kName = "Shelling_husk_face";
    static constexpr unsigned kInvertedOriginalFace = 1;
    using SplitCallback = void (*)(ENTITY* owner, ENTITY* piece);
    using MergeCallback = void (*)(ATTRIB_HOLLOW_FACE* vanishing, ATTRIB_HOLLOW_FACE* survivor);
    static int typeCode();

    ATTRIB_HOLLOW_FACE(); // an original-face tag without partners, data or callbacks
    ATTRIB_HOLLOW_FACE(FACE* face, ENTITY* partner, int originalFace, const ENTITY_LIST& applicationData,
                       int excludedFace, SplitCallback split, MergeCallback merge);
    ATTRIB_HOLLOW_FACE(const ATTRIB_HOLLOW_FACE& o);
    ~ATTRIB_HOLLOW_FACE() override;

    const ENTITY_LIST& partners() const { return mPartners; }
    const ENTITY_LIST& applicationData() const { return mAppData; }
    int originalFace() const { return mOriginal; }
    int excludedFace() const { return mExcluded; }
    void setFaces(const ENTITY_LIST& entities);
    // Sets the bit; answers whether it was set before.
    bool setFlagBit(unsigned bit);
    bool flagBit(unsigned bit) const { return (mBits & bit) != 0; }
    // Whether the address is that of a lost or destroyed tag.
    static bool isLost(const ENTITY* tag);

    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE scan = SCAN_COPY, int dpcpy_skip = 0) const override;
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    void roll_swap(ENTITY* other) override;
    void lose() override;
    void debug_ent(FILE* fp) const override;
    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    void save_common(ENTITY_LIST& list) const { saveFrame(list); }

private:
    void copyCommon(ENTITY_LIST& list, const ATTRIB_HOLLOW_FACE* from, pointer_map* pm, int dpcpy_skip,
                    SCAN_TYPE scan);
    ATTRIB_HOLLOW_FACE* firstPartner() const;

    ENTITY_LIST mPartners;
    ENTITY_LIST mAppData;
    int mOriginal = 1;
    int mExcluded = 0;
    unsigned mBits = 0;
    SplitCallback mSplit = nullptr;
    MergeCallback mMerge = nullptr;
};
