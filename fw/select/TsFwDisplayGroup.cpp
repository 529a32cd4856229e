/*
 * Stores a named, ordered list of references to saved display states, and copies, files and erases
 * them as one unit. Filing writes the base record, the item count, the references and then the
 * name, and reading takes them back in that order. Replication adds a new group to a database
 * first and fills it afterwards, letting each item replicate itself. Erasing passes down to the
 * items before the base class handles the group.
 */
#include "select/TsFwDisplayGroup.h"

#include "select/TsFwDisplayState.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>

#include <cstdint>

FW_DEFINE_DATABASE(TsFwDisplayGroup, TsMeObject, "WORKPLANESAVEDDISPLAY")

TsFwDisplayGroup::~TsFwDisplayGroup() = default;

void TsFwDisplayGroup::setName(const std::string& name)
{
    // Setting the name from the group's own name() changes nothing, so it needs no write access.
    if (&name == &mName)
        return;
    assertWriteEnabled();
    mName = name;
}

void TsFwDisplayGroup::appendState(const DbRef<TsFwDisplayState>& state)
{
    assertWriteEnabled();
    // The reference is rebuilt from the id alone, with no open mode given.
    mStates.append(DbRef<TsFwDisplayState>(state.id()));
}

Fw::Status TsFwDisplayGroup::replicate(DbRef<TsFwDisplayGroup>& out, TsMeDatabaseContext* context) const
{
    assertReadEnabled();
    auto* copy = new TsFwDisplayGroup;
    TsMeObject* added = context != nullptr ? copy->addToDatabase(context) : copy->addToDatabase(1, nullptr);
    if (added == nullptr) {
        // A copy that no database accepted still belongs to this method, so it is deleted; one
        // that was added is closed instead.
        delete copy;
        out = DbRef<TsFwDisplayGroup>();
        return Fw::eGenericError;
    }
    copy->mName = mName;
    Fw::Status status = Fw::eOk;
    for (int i = 0; i < mStates.length() && status == Fw::eOk; ++i) {
        const DbRef<TsFwDisplayState> state(mStates[i].id(), TsDb::kForRead);
        DbRef<TsFwDisplayState> replica;
        // An item that cannot be opened counts as failed and leaves a null reference in its place.
        // With three items and the second failing, the copy ends with two entries and the third is
        // not tried.
        status = state.isOpen() ? state->replicate(replica, context) : Fw::eGenericError;
        // The replica's place is kept even when the item failed.
        copy->mStates.append(replica);
    }
    out = DbRef<TsFwDisplayGroup>(copy->objectId());
    copy->close();
    return status;
}

Tsrn::ErrorStatus TsFwDisplayGroup::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(mStates.length());
    for (int i = 0; i < mStates.length(); ++i)
        mStates[i].dwgOutFields(filer);
    filer->writeString(mName);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDisplayGroup::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t n = 0;
    // Each reference takes at least one byte: a larger count is a damaged record.
    if (filer->readInt32(&n) != Tsrn::eOk || n < 0 || static_cast<std::size_t>(n) > filer->size()) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    // The references and the name go into locals first, so a record that breaks off halfway leaves
    // the group's old contents untouched.
    DbRefTsMeValArray<TsFwDisplayState> states;
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        DbRef<TsFwDisplayState> ref;
        ref.dwgInFields(filer);
        states.append(ref);
    }
    std::string name;
    filer->readString(&name);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mStates = states;
    mName = name;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwDisplayGroup::subErase(bool erasing)
{
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    assertWriteEnabled();
    for (int i = mStates.length() - 1; i >= 0; --i) {
        // Items that cannot be opened for write or are already erased are passed over, and the
        // rest are still erased.
        TsMeWriteAccess access(mStates[i].id());
        if (access.object() != nullptr && !access.object()->isErased())
            access.object()->erase();
    }
    return TsMeObject::subErase(erasing);
}
