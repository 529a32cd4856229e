#pragma once
// Numbered marks on the edges and vertices of a 3D path's wire, derived from
// the kernel's tag attribute so that the kernel's sweep annotations can point
// back to them: ANNOTAG_TAG (the number), EDGETAG_TAG and VERTEXTAG_TAG. A
// split piece or a copy gets a mark with the same number; the number is not
// saved (a restored mark reads -1). The collection operations read the
// numbers back from a sweep's lateral-face annotation.
#include <gkr/attrib.h>
#include <gkr/savres.h>

#include <vector>

extern int ATTRIB_ANNOTAG_TYPE;
extern int ATTRIB_EDGETAG_TYPE;
extern int ATTRIB_VERTEXTAG_TYPE;

class ATTRIB_ANNOTAG : public ATTRIB_TAG {
public:
    static constexpr const char* kName = "ANNOTAG_TAG";
    static int typeCode();

    ATTRIB_ANNOTAG() = default; // number -1, no owner
    ATTRIB_ANNOTAG(ENTITY* owner, short number, ENTITY* origin) : ATTRIB_TAG(owner, origin, 0), mNumber(number) {}
    // A mark on `owner` with the other's number, no origin.
    ATTRIB_ANNOTAG(ENTITY* owner, const ATTRIB_ANNOTAG& other) : ATTRIB_TAG(owner, nullptr, 0), mNumber(other.mNumber) {}
    ATTRIB_ANNOTAG(const ATTRIB_ANNOTAG&) = default;

    short number() const { return mNumber; }

    int identity(int level = 0) const override;
    const char* type_name() const override { return kName; }
    int size() const override { return sizeof(ATTRIB_ANNOTAG); }
    ENTITY* make_copy() const override { return new ATTRIB_ANNOTAG(*this); }
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void roll_swap(ENTITY* other) override;
    logical is_deepcopyable() const override { return 0; }
    void save(ENTITY_LIST& list) const override;
    void save_common(ENTITY_LIST& list) const;
    void split_owner(ENTITY* piece) override;
    void copy_owner(ENTITY* copy) override { split_owner(copy); }

protected:
    // A new mark of this class on the piece.
    virtual ATTRIB_ANNOTAG* makeOn(ENTITY* piece) const { return new ATTRIB_ANNOTAG(piece, *this); }
    short mNumber = -1;
};

class ATTRIB_EDGETAG : public ATTRIB_ANNOTAG {
public:
    static constexpr const char* kName = "EDGETAG_TAG";
    static int typeCode();
    ATTRIB_EDGETAG() = default;
    ATTRIB_EDGETAG(ENTITY* owner, short number, ENTITY* origin) : ATTRIB_ANNOTAG(owner, number, origin) {}
    ATTRIB_EDGETAG(ENTITY* owner, const ATTRIB_EDGETAG& other) : ATTRIB_ANNOTAG(owner, other) {}
    ATTRIB_EDGETAG(const ATTRIB_EDGETAG&) = default;
    int identity(int level = 0) const override;
    const char* type_name() const override { return kName; }
    ENTITY* make_copy() const override { return new ATTRIB_EDGETAG(*this); }
    void save(ENTITY_LIST& list) const override;
    void replace_owner(ENTITY*, logical) override {}

protected:
    ATTRIB_ANNOTAG* makeOn(ENTITY* piece) const override { return new ATTRIB_EDGETAG(piece, *this); }
};

class ATTRIB_VERTEXTAG : public ATTRIB_ANNOTAG {
public:
    static constexpr const char* kName = "VERTEXTAG_TAG";
    static int typeCode();
    ATTRIB_VERTEXTAG() = default;
    ATTRIB_VERTEXTAG(ENTITY* owner, short number, ENTITY* origin) : ATTRIB_ANNOTAG(owner, number, origin) {}
    ATTRIB_VERTEXTAG(ENTITY* owner, const ATTRIB_VERTEXTAG& other) : ATTRIB_ANNOTAG(owner, other) {}
    ATTRIB_VERTEXTAG(const ATTRIB_VERTEXTAG&) = default;
    int identity(int level = 0) const override;
    const char* type_name() const override { return kName; }
    ENTITY* make_copy() const override { return new ATTRIB_VERTEXTAG(*this); }
    void save(ENTITY_LIST& list) const override;
    void replace_owner(ENTITY*, logical) override {}

protected:
    ATTRIB_ANNOTAG* makeOn(ENTITY* piece) const override { return new ATTRIB_VERTEXTAG(piece, *this); }
};

class ENTITY;
namespace FwDepId {
// The path edge numbers of a sweep's lateral-face annotation (sorted): 0, or
// 5000 when its path member is neither an edge mark nor a list of them.
int collectEdgeTags(std::vector<int>& edges, const ENTITY* annotation);
// The path vertex and edge numbers of the annotation's profile member: 0 or 5000.
int collectEdgeAndVertexTags(const ENTITY* annotation, std::vector<int>& vertices, std::vector<int>& edges);
} // namespace FwDepId
