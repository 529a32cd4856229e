#pragma once
// What every record bound to a host entity shares: the entity's name (empty
// when the record has none), the construction and highlight flags, the
// entity's common properties kept for making it again, and the entity's life
// with the record (given up on blank and erase, made again on sketchCreate).
#include "depid/TsFwTdsID.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbDwgFiler.h>

class TsDbEntity;

namespace FwHostBinding {
constexpr std::uint32_t kConstruction = 1;
constexpr std::uint32_t kHighlighted = 4; // in memory only

// The object id of a host entity name; null for the null name or an unknown one.
TsDbObjectId entityId(const TsFwTdsID& id);
// Captures the entity's common properties into `info` (nothing without one).
void capture(const TsFwTdsID& id, TsFwEntityInfo& info, TsDbDatabase* db);
// Redraws the entity highlighted (mode 3) or plain (mode 4).
void redraw(const TsFwTdsID& id, int mode);
// Shows the entity again.
void unblank(const TsFwTdsID& id);
// Appends a made entity to the owner block; the record's name becomes the
// new entity's and the captured properties are put on it. 6 when there is
// no entity, else the append status.
Fw::Status append(const TsDbObjectId& owner, TsDbEntity* entity, const TsFwEntityInfo& info, TsFwTdsID& id);
} // namespace FwHostBinding

// False while the entity may not be written: it was deep-cloned within the
// current command (unless the command's deep-clone kind is 8).
int isHostEntityUpdatable(const TdsName name);
int isHostEntityUpdatable(const TsDbObjectId& entity);
// Marks a host line written back by a sketch ("VMEK_NO_VIS", 1070 1), once.
void addKvVisibleXdata(TsDbEntity* entity);

template <class Base>
class TsFwHostBound : public Base {
public:
    using Base::Base;

    const TsFwGeometryID& getGeometryID() const override { return mId; }
    int isConstruction() const override { return (mFlags & FwHostBinding::kConstruction) != 0 ? 1 : 0; }
    void setConstruction() override
    {
        this->assertWriteEnabled();
        mFlags |= FwHostBinding::kConstruction;
    }
    void blank() override
    {
        this->assertWriteEnabled();
        sketchErase();
    }
    void unblank() override
    {
        this->assertWriteEnabled();
        FwHostBinding::unblank(mId);
    }
    Fw::Status sketchErase() override;
    Fw::Status sketchCapture() override
    {
        FwHostBinding::capture(mId, this->entityInfo(), this->database());
        return Fw::eOk;
    }
    Fw::Status sketchEntity(DbRef<TsDbEntity>& out) override
    {
        if (!hasEntity()) {
            out = DbRef<TsDbEntity>();
            return static_cast<Fw::Status>(5034);
        }
        out = DbRef<TsDbEntity>(FwHostBinding::entityId(mId), TsDb::kForWrite);
        return Fw::eOk;
    }
    void highlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override
    {
        if ((mFlags & FwHostBinding::kHighlighted) != 0)
            return;
        mFlags |= FwHostBinding::kHighlighted;
        if (hasEntity())
            FwHostBinding::redraw(mId, 3);
    }
    void unhighlight(const TsGeMatrix3d&, const TsGeMatrix3d&) override
    {
        if ((mFlags & FwHostBinding::kHighlighted) == 0)
            return;
        mFlags &= ~FwHostBinding::kHighlighted;
        if (hasEntity())
            FwHostBinding::redraw(mId, 4);
    }

    bool highlightIs(bool on) const override { return ((mFlags & FwHostBinding::kHighlighted) != 0) == on; }

    bool hasEntity() const { return !tdsNameNull(mId.tdsName()); }
    const TsFwTdsID& tdsID() const { return mId; }
    std::uint32_t flags() const { return mFlags; }
    // Binds the record to a host entity (or to none) and captures its properties.
    void bindEntity(const TsFwTdsID& id)
    {
        this->assertWriteEnabled();
        mId = id;
        sketchCapture();
    }

    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override
    {
        const Tsrn::ErrorStatus es = Base::dwgOutFields(filer);
        if (es != Tsrn::eOk)
            return es;
        if (TsFwVirtualGeometry::filesOwnFields(filer)) {
            mId.dwgOutFields(filer);
            filer->writeUInt32(mFlags & ~FwHostBinding::kHighlighted);
        }
        return filer->filerStatus();
    }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override
    {
        const Tsrn::ErrorStatus es = Base::dwgInFields(filer);
        if (es != Tsrn::eOk || !TsFwVirtualGeometry::filesOwnFields(filer))
            return es;
        mId.dwgInFields(filer);
        filer->readUInt32(&mFlags);
        mFlags &= ~FwHostBinding::kHighlighted;
        return filer->filerStatus();
    }

protected:
    bool getTdsID(TsFwTdsID& out) const override
    {
        out = mId;
        return true;
    }
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // Flags and id of a copied record (the base parts are the caller's).
    int replicateBinding(SketchResolverDb* resolver, const TsFwVirtualGeometry& source);
    void orFlags(std::uint32_t bits) { mFlags |= bits; }
    void clearEntity() { mId = TsFwTdsID(); }

    TsFwTdsID mId;
    std::uint32_t mFlags = 0;
};

void autoEraseSketchEntity(const TdsName name);

template <class Base>
Fw::Status TsFwHostBound<Base>::sketchErase()
{
    if (!hasEntity())
        return Fw::eOk;
    this->assertWriteEnabled();
    sketchCapture();
    autoEraseSketchEntity(mId.tdsName());
    clearEntity();
    return Fw::eOk;
}

template <class Base>
Tsrn::ErrorStatus TsFwHostBound<Base>::subErase(bool erasing)
{
    if (!erasing || this->isUndoing() || this->isTransactionAborting())
        return Tsrn::eOk;
    this->assertWriteEnabled();
    if (hasEntity()) {
        autoEraseSketchEntity(mId.tdsName());
        clearEntity();
    }
    return Base::subErase(erasing);
}

template <class Base>
int TsFwHostBound<Base>::replicateBinding(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    const auto* from = dynamic_cast<const TsFwHostBound<Base>*>(&source);
    if (from == nullptr)
        return 0;
    mFlags = from->mFlags & ~FwHostBinding::kHighlighted;
    TsFwTdsID sourceId = from->mId;
    return mId.replicateGeometryID(resolver, &sourceId);
}
