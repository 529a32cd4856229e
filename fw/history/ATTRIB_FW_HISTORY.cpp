#include "history/ATTRIB_FW_HISTORY.h"

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"

#include "part/TsFwPart.h"

#include <utility>

int ATTRIB_FW_HISTORY_TYPE = -1;
constinit restore_list ATTRIB_FW_HISTORY_subclasses;

namespace {
ENTITY* restoreHistory()
{
    auto* a = new ATTRIB_FW_HISTORY;
    a->restore_common();
    return a;
}
restore_def gHistoryDef(ATTRIB_FW_subclasses, "history", &ATTRIB_FW_HISTORY_TYPE, restoreHistory,
                        ATTRIB_FW_HISTORY_subclasses);

METHOD_TABLE& historyMethods()
{
    static METHOD_TABLE table;
    return table;
}
bool historyFiled() { return TsFwPart::getFilerType() == 0 || TsFwPart::getFilerType() == 2; }
} // namespace

ATTRIB_FW_HISTORY::ATTRIB_FW_HISTORY(ENTITY* owner, TsFwHistoryStream* stream) : ATTRIB_FW(owner), mpStream(stream)
{
    claimStream();
}

ATTRIB_FW_HISTORY::~ATTRIB_FW_HISTORY()
{
    if (mpCarried)
        mpCarried->setCarrier(nullptr);
}

void ATTRIB_FW_HISTORY::claimStream()
{
    if (mpStream && !mCopy && !is_deleted() && !is_backup())
        mpStream->setCarrier(this);
    else if (mpCarried)
        mpCarried->setCarrier(nullptr);
}

ENTITY* ATTRIB_FW_HISTORY::make_copy() const
{
    // The backup a change bulletin keeps: the same stream, never its owner.
    auto* c = new ATTRIB_FW_HISTORY(*this);
    c->mCopy = 1;
    c->mpCarried = nullptr;
    fixup_copy(c);
    return c;
}

void ATTRIB_FW_HISTORY::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_FW_HISTORY*>(other);
    std::swap(mpStream, o->mpStream);
}

void ATTRIB_FW_HISTORY::roll_notify(BULLETIN_TYPE kind, ENTITY* other)
{
    switch (kind) {
    case CREATE_BULLETIN:
        mCopy = 1;
        break;
    case DELETE_BULLETIN:
        mCopy = 0;
        break;
    case CHANGE_BULLETIN:
        // The live attribute keeps its place on the body across the roll and stays the
        // stream's owner; the bulletin's backup never owns it.
        mCopy = is_backup() ? 1 : 0;
        if (is_ATTRIB_FW_HISTORY(other)) {
            auto* o = static_cast<ATTRIB_FW_HISTORY*>(other);
            o->mCopy = other->is_backup() ? 1 : 0;
            o->claimStream();
        }
        break;
    default:
        break;
    }
    // Rolling away the attribute's creation hands the stream back to its part;
    // rolling it back in (or undoing its deletion) makes the attribute its owner again.
    claimStream();
}

int ATTRIB_FW_HISTORY::identity(int level) const
{
    return FwAcisUtil::levelIdentity<ATTRIB_FW>(this, ATTRIB_FW_HISTORY_TYPE, level, 3);
}

void ATTRIB_FW_HISTORY::save(ENTITY_LIST& list) const
{
    save_begin(0);
    save_common(list);
    save_end(list);
}

void ATTRIB_FW_HISTORY::save_common(ENTITY_LIST& list) const
{
    write_id_level("history", 3);
    ATTRIB_FW::save_common(list);
    if (get_standard_save_flag()) {
        write_int(mCopy);
        write_int(0);
        return;
    }
    if (!historyFiled())
        return;
    write_int(mCopy);
    if (mCopy || !mpStream || (TsFwPart::getFilerType() == 0 && !mpStream->isPersistent())) {
        write_int(0);
        return;
    }
    write_int(1);
    FwHistory::currentHistoryMgr().save(mpStream, list);
}

void ATTRIB_FW_HISTORY::restore_common()
{
    ATTRIB_FW::restore_common();
    if (get_standard_save_flag()) {
        mCopy = read_int();
        read_int();
        return;
    }
    if (!historyFiled())
        return;
    mCopy = read_int();
    const int marker = read_int();
    if (mCopy || !marker || restore_failed())
        return;
    mpStream = FwHistory::currentHistoryMgr().restore();
    claimStream();
}

ENTITY* ATTRIB_FW_HISTORY::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* a = new ATTRIB_FW_HISTORY;
    a->copy_common(list, this, pm, dpcpy_skip, scan);
    a->mCopy = mCopy;
    return a;
}

void ATTRIB_FW_HISTORY::fix_pointers(ENTITY* array[], SCAN_TYPE scan)
{
    fix_common(array, scan);
    if (!mCopy && mpStream)
        FwHistory::currentHistoryMgr().fix_pointers(array);
}

int ATTRIB_FW_HISTORY::call_method(const METHOD_ID& id, const METHOD_ARGS& args)
{
    bool found = false;
    const int r = FwAcisUtil::callMethod(historyMethods(), this, id, args, found);
    return found ? r : ATTRIB_FW::call_method(id, args);
}

void ATTRIB_FW_HISTORY::lose()
{
    // Only the carrier destroys the stream: an earlier carrier (the history of a body
    // the part has since replaced) leaves it to the attribute that took it over.
    if (!is_deleted() && mpCarried) {
        TsFwHistoryStream* s = mpCarried;
        if (mpStream == s)
            mpStream = nullptr;
        delete s;
    }
    ATTRIB_FW::lose();
}

int is_ATTRIB_FW_HISTORY(const ENTITY* e) { return e && e->identity(3) == ATTRIB_FW_HISTORY_TYPE ? 1 : 0; }
int get_ATTRIB_FW_HISTORY_TYPE() { return ATTRIB_FW_HISTORY_TYPE; }
