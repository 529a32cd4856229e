/*
 * Keeps the sheet lines of one centre line in step with the annotation that owns them. The lines
 * are separate entities in the view's layout, and mEnts holds their ids by segment, null where a
 * segment has no line. Two states decide whether they show, the annotation's own mVisible and the
 * hide suppression of the base class; erasing and filing carry the lines or their ids along.
 * Members are changed only after assertWriteEnabled, except while reading.
 */
#include "TsKdCtrline.h"

#include "TsKdDwgView.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbLine.h>

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsKdCtrline, TsKdViewAnnotation, 25, 0, 0, "TSKDCTRLINE", "KD");

namespace {
constexpr std::int32_t kMaxSegments = 64;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
} // namespace

bool TsKdCtrline::makeTsrnEnt(int, const TsGePoint3d& start, const TsGePoint3d& end, const KlvxKdObjPropData& props)
{
    if (!finite(start) || !finite(end))
        return false;
    TsDbObjectId layout;
    // Without a view, or with one on no layout, the id stays null and the call fails below before
    // a line is allocated.
    if (const TsKdDwgView* v = tskdPeekView(getView()))
        layout = v->getLayoutId();
    TsDbBlockTableRecord* record = nullptr;
    if (layout.isNull() || tsdbOpenObject(record, layout, TsDb::kForWrite) != Tsrn::eOk)
        return false;
    auto* line = new TsDbLine(start, end);
    line->setDatabaseDefaults(record->database());
    if (!props.layer.empty())
        line->setLayer(props.layer.c_str());
    line->setLinetype(kLinetype); // refused (the default kept) when the drawing lacks it
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = record->appendTsDbEntity(id, line);
    record->close();
    // The record did not take the line, so it must be deleted here; on success the database owns
    // it and it is only closed.
    if (es != Tsrn::eOk) {
        delete line;
        return false;
    }
    // A segment added while the centre line is hidden must not appear on the sheet.
    if (!mVisible || isHideSuppressed())
        line->setVisibility(TsDb::kInvisible);
    line->close();
    assertWriteEnabled();
    mEnts.push_back(id);
    return true;
}

bool TsKdCtrline::updateTsrnEnts(const TsDbObjectId& entity, const TsGePoint3d& start, const TsGePoint3d& end,
                                 const char* layer)
{
    if (!finite(start) || !finite(end))
        return false;
    TsDbLine* line = nullptr;
    if (entity.isNull() || tsdbOpenObject(line, entity, TsDb::kForWrite) != Tsrn::eOk)
        return false;
    line->setStartPoint(start);
    line->setEndPoint(end);
    // A null layer leaves the line on the layer it has.
    if (layer != nullptr)
        line->setLayer(layer);
    line->setVisibility(isHideSuppressed() ? TsDb::kInvisible : TsDb::kVisible);
    line->close();
    return true;
}

void TsKdCtrline::showLines(bool visible)
{
    // Leaves mVisible alone, so a passing suppression does not overwrite the stored wish. Null ids
    // and lines that do not open are skipped.
    for (const TsDbObjectId& id : mEnts) {
        TsDbEntity* e = nullptr;
        if (id.isNull() || tsdbOpenObject(e, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        const TsDb::Visibility want = visible ? TsDb::kVisible : TsDb::kInvisible;
        // Sets only a real change, so lines already in the wanted state are not modified.
        if (e->visibility() != want)
            e->setVisibility(want);
        e->close();
    }
}

void TsKdCtrline::setVisibility(bool visible)
{
    assertWriteEnabled();
    mVisible = visible;
    showLines(visible && !isHideSuppressed());
}

void TsKdCtrline::setClipped(bool clipped)
{
    assertWriteEnabled();
    mClipped = clipped;
}

void TsKdCtrline::setExtents(double first, double second)
{
    assertWriteEnabled();
    mExtents[0] = first;
    mExtents[1] = second;
}

void TsKdCtrline::hideSuppress(bool on)
{
    TsKdViewAnnotation::hideSuppress(on);
    // Lifting the suppression brings lines back only if mVisible is set: on = false with mVisible
    // = false keeps them hidden.
    showLines(!on && mVisible);
}

void TsKdCtrline::clearEntityRef(const TsDbObjectId& entity)
{
    // Goes through the whole list, so an id held by several segments is cleared in each.
    for (std::size_t i = 0; i < mEnts.size(); ++i)
        if (mEnts[i] == entity)
            clearEntity(i);
}

void TsKdCtrline::setLengthsEdited() {}

int TsKdCtrline::refreshGeometry(int) { return 0; }

int TsKdCtrline::buildGeometry(int, int, const KlvxKdObjPropData&) { return 0; }

// Grows only, never shrinks; new slots hold null ids until a line is made for them.
void TsKdCtrline::growEntities(std::size_t n)
{
    if (mEnts.size() < n) {
        assertWriteEnabled();
        mEnts.resize(n);
    }
}

void TsKdCtrline::clearEntity(std::size_t i)
{
    if (i < mEnts.size()) {
        assertWriteEnabled();
        // The slot is nulled, not removed, so other segments keep their index: clearing 1 in A, B,
        // C gives A, null, C. The line itself is not erased.
        mEnts[i] = TsDbObjectId();
    }
}

Tsrn::ErrorStatus TsKdCtrline::subErase(bool erasing)
{
    // The lines go and come back with the annotation.
    for (const TsDbObjectId& id : mEnts) {
        // The last argument also opens erased entities; without it, undoing an erase could not
        // reach the lines.
        TsDbObject* e = nullptr;
        if (id.isNull() || tsdbOpenObject(e, id, TsDb::kForWrite, true) != Tsrn::eOk)
            continue;
        // Lines the user already erased, or already brought back, are left as they are.
        if (e->isErased() != erasing)
            e->erase(erasing);
        e->close();
    }
    return TsKdViewAnnotation::subErase(erasing);
}

Tsrn::ErrorStatus TsKdCtrline::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdViewAnnotation::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // dwgInFields reads these fields in the same order and with the same types; a change here
    // needs the same change there.
    filer->writeInt32(mType);
    filer->writeInt32(static_cast<std::int32_t>(mEnts.size()));
    for (const TsDbObjectId& id : mEnts)
        filer->writeSoftPointerId(id);
    filer->writeDouble(mExtents[0]);
    filer->writeDouble(mExtents[1]);
    filer->writeBool(mClipped);
    filer->writeBool(mVisible);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdCtrline::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsKdViewAnnotation::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::int32_t type = 0, n = 0;
    filer->readInt32(&type);
    filer->readInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Checked before the loop, so a damaged count such as -1 or 65 does not drive it; the status
    // is set on the filer too, so that it reports the failure to whoever asks next.
    if (n < 0 || n > kMaxSegments) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    // Everything is read into locals and assigned once the filer reports success, so a failed read
    // leaves this class's members as they were.
    std::vector<TsDbObjectId> ents;
    for (std::int32_t i = 0; i < n; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        ents.push_back(TsDbObjectId(id));
    }
    double e0 = 0, e1 = 0;
    bool clipped = false, visible = true;
    filer->readDouble(&e0);
    filer->readDouble(&e1);
    filer->readBool(&clipped);
    filer->readBool(&visible);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mType = type;
    mEnts = std::move(ents);
    // An extent that is not finite becomes 0 and does not fail the read.
    mExtents[0] = std::isfinite(e0) ? e0 : 0;
    mExtents[1] = std::isfinite(e1) ? e1 : 0;
    mClipped = clipped;
    mVisible = visible;
    return Tsrn::eOk;
}
