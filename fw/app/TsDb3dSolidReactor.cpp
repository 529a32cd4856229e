#include "app/TsDb3dSolidReactor.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_BASE_STAG.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsEdInput.h>

#include <gkr/api.h>

#include <vector>

FW_DEFINE_RUNTIME(TsDb3dSolidReactor, KlvxReactor)

namespace {
bool carriesFields(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kUndoFiler || filer->filerType() == TsDb::kIdXlateFiler;
}

// Loses every base surface number on the surfaces of the body.
void stripBaseStags(ENTITY* body)
{
    ENTITY_LIST surfaces;
    get_all_surfaces(body, surfaces);
    for (ENTITY* s = surfaces.first(); s; s = surfaces.next()) {
        std::vector<ATTRIB*> tags;
        for (ATTRIB* a = find_attrib(s, get_ATTRIB_FW_TYPE(), get_ATTRIB_BASE_STAG_TYPE()); a;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_BASE_STAG_TYPE()))
            tags.push_back(a);
        for (ATTRIB* a : tags) {
            a->unhook();
            a->lose();
        }
    }
}

void tell(unsigned textId)
{
    tsrnMessageBox(TsFwAppl::getMessage(textId).c_str(), TsFwAppl::getMessage(4614).c_str(), "OK", "OK");
}
} // namespace

TsDb3dSolidReactor::~TsDb3dSolidReactor() = default;

void TsDb3dSolidReactor::arm()
{
    assertWriteEnabled();
    mArmed = true;
}

void TsDb3dSolidReactor::disarm()
{
    assertWriteEnabled();
    mArmed = false;
}

void TsDb3dSolidReactor::copied(const TsDbObject* object, const TsDbObject* copy)
{
    if (!transactionOpen(object) || !copy || !copy->isReallyClosing())
        return;
    const auto* solid = dynamic_cast<const TsDb3dSolid*>(copy);
    if (!solid || !solid->body())
        return;
    // The copy is closing for the last time: its body is still its own to change.
    api_bb_begin();
    stripBaseStags(solid->body());
    outcome done;
    api_bb_end(done);
}

void TsDb3dSolidReactor::erased(const TsDbObject* object, bool erasing)
{
    if (!transactionOpen(object) || !erasing)
        return;
    // The host hands a reactor its notifications open for notify only, so the
    // flag is set without an undo record; the end of the transaction, where the
    // reactor is open for write, clears it with one.
    if (isWriteEnabled())
        arm();
    else
        mArmed = true;
    callAtTransactionEnd(object);
}

void TsDb3dSolidReactor::transactionEnding(const TsDbObject* object)
{
    if (!mArmed || mSolid.isNull() || !object || !object->isErased())
        return;
    // The solid comes open for read: it is brought back through that opening.
    auto* solid = const_cast<TsDbObject*>(object);
    Tsrn::ErrorStatus es = solid->upgradeOpen();
    if (es == Tsrn::eOk)
        es = solid->erase(false);
    if (static_cast<int>(es) == 105)
        tell(4615);
    else if (es == Tsrn::eOk)
        tell(4616);
    disarm();
}

Tsrn::ErrorStatus TsDb3dSolidReactor::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgOutFields(filer);
    if (es != Tsrn::eOk || !carriesFields(filer))
        return es;
    mSolid.dwgOutFields(filer);
    filer->writeBool(mArmed);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDb3dSolidReactor::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgInFields(filer);
    if (es != Tsrn::eOk || !carriesFields(filer))
        return es;
    mSolid.dwgInFields(filer);
    filer->readBool(&mArmed);
    return filer->filerStatus();
}
