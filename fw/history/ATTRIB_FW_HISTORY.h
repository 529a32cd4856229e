#pragma once
// The "history" attribute: carries a part body's history stream on the body and
// writes and reads it in the kernel's save stream of that body. The live attribute
// that is not a copy and took the stream last is its carrier and owns it; the
// kernel's backup copies, rolled-away copies and earlier carriers only point to it.
#include "acisutil/ATTRIB_FW.h"

class BODY;
class TsFwHistoryStream;

extern int ATTRIB_FW_HISTORY_TYPE;
extern restore_list ATTRIB_FW_HISTORY_subclasses;

class ATTRIB_FW_HISTORY : public ATTRIB_FW {
public:
    ATTRIB_FW_HISTORY() = default; // restore and copies
    ATTRIB_FW_HISTORY(ENTITY* owner, TsFwHistoryStream* stream);
    ATTRIB_FW_HISTORY(const ATTRIB_FW_HISTORY&) = default;
    ~ATTRIB_FW_HISTORY() override;

    TsFwHistoryStream* stream() const { return mpStream; }
    void setStream(TsFwHistoryStream* stream) { mpStream = stream; }
    int isCopy() const { return mCopy; }

    ENTITY* make_copy() const override;
    void roll_swap(ENTITY* other) override;
    void roll_notify(BULLETIN_TYPE kind, ENTITY* other) override;
    int identity(int level = 0) const override;
    const char* type_name() const override { return "history"; }
    int size() const override { return sizeof(ATTRIB_FW_HISTORY); }
    void save(ENTITY_LIST& list) const override;
    logical is_deepcopyable() const override { return 0; }
    ENTITY* copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const override;
    void fix_pointers(ENTITY* array[], SCAN_TYPE scan) override;
    int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
    // Losing the owning attribute destroys the stream.
    void lose() override;

    void save_common(ENTITY_LIST& list) const;
    void restore_common();

private:
    friend class TsFwHistoryStream;
    // Takes the stream when this attribute is live and not a copy; gives it up otherwise.
    void claimStream();

    TsFwHistoryStream* mpStream = nullptr;
    std::int32_t mCopy = 0;
    // The stream this attribute owns (kept by the stream, never copied or rolled).
    TsFwHistoryStream* mpCarried = nullptr;
};

int is_ATTRIB_FW_HISTORY(const ENTITY* e);
int get_ATTRIB_FW_HISTORY_TYPE();
