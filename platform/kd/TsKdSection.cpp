/*
 * Implements the section record that ties a view to its cut symbol and label, and the walk that
 * restores sections after a drawing opens. The record holds ids, not pointers, so work on the
 * view, its parent or the symbol opens the object by id and closes it again. Setters assert write
 * access before changing a field. Two tables keyed by database keep the cloning switch and the
 * section copy value in memory, storing only what differs from the default.
 */
#include "TsKdSection.h"

#include "TsKdDwgView.h"
#include "TsKdSectionCut.h"
#include "TsKdViews.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <map>
#include <set>

TSRX_DXF_DEFINE_MEMBERS(TsKdSection, TsDbObject, 25, 0, 0, "TSKDSECTION", "KD");

namespace {
// Membership means cloning is switched off, so a database that was never set counts as valid.
std::set<const TsDbDatabase*>& noCloneDatabases()
{
    static std::set<const TsDbDatabase*> dbs;
    return dbs;
}
} // namespace

TsKdSection::~TsKdSection() = default;

void TsKdSection::setSectionSymbol(const TsDbObjectId& symbol)
{
    assertWriteEnabled();
    mSymbol = symbol;
}

TsDbObjectId TsKdSection::getParentView() const
{
    TsKdDwgView* v = nullptr;
    if (mView.isNull() || tsdbOpenObject(v, mView, TsDb::kForRead) != Tsrn::eOk)
        return TsDbObjectId();
    // Read before the close, as the pointer must not be used after it.
    const TsDbObjectId parent = v->parentView();
    v->close();
    return parent;
}

void TsKdSection::setLabel(const std::string& label)
{
    assertWriteEnabled();
    mLabel = label;
}

void TsKdSection::setHalfCut(bool on)
{
    assertWriteEnabled();
    mHalf = on;
}

void TsKdSection::setSideVector(const TsGeVector3d& side)
{
    assertWriteEnabled();
    mSide = side;
}

Tsrn::ErrorStatus TsKdSection::subErase(bool erasing)
{
    const Tsrn::ErrorStatus es = TsDbObject::subErase(erasing);
    // The base erase comes first, and when it fails the symbol is left alone; so it is while an
    // undo runs.
    if (es != Tsrn::eOk || isUndoing() || mSymbol.isNull())
        return es;
    TsDbObject* symbol = nullptr;
    // The last argument lets an erased symbol open too, which bringing it back needs.
    if (tsdbOpenObject(symbol, mSymbol, TsDb::kForWrite, true) == Tsrn::eOk) {
        // A symbol already in the wanted state, for example one erased before its section, is not
        // erased a second time.
        if (symbol->isErased() != erasing)
            symbol->erase(erasing);
        symbol->close();
    }
    return es;
}

TsGeMatrix3d TsKdSection::getParentViewTrans() const
{
    TsGeMatrix3d m;
    TsKdDwgView* parent = nullptr;
    const TsDbObjectId parentId = getParentView();
    if (parentId.isNull() || tsdbOpenObject(parent, parentId, TsDb::kForRead) != Tsrn::eOk)
        return m;
    TsGeVector3d x, z;
    parent->getXZDirections(x, z);
    parent->close();
    // The y axis is z cross x, which makes the frame right-handed: x (1,0,0) and z (0,0,1) give y
    // (0,1,0). A direction of zero length leaves the identity.
    if (x.length() > 0 && z.length() > 0)
        m.setCoordSystem(TsGePoint3d::kOrigin, x, z.crossProduct(x), z);
    return m;
}

void TsKdSection::list() const
{
    tsutPrintf("\nSection %s: type %d, label \"%s\", view %s%s", objectId().handle().toString().c_str(),
               sectionType(), mLabel.c_str(), mView.isNull() ? "none" : mView.handle().toString().c_str(),
               mHalf ? ", half" : "");
}

int TsKdSection::applyToolBodiesToBlankBodies(const TsKdDwgView& view, std::vector<BODY*>& blanks,
                                              std::string& why) const
{
    return tskdOffsetCut(*this, view, blanks, why);
}

Tsrn::ErrorStatus TsKdSection::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // dwgInFields reads these fields in the same order and with the same types, so a change here
    // needs its match there.
    filer->writeSoftPointerId(mView);
    filer->writeInt32(mFlag);
    filer->writeSoftPointerId(mSymbol);
    filer->writeString(mLabel);
    filer->writeBool(mHalf);
    filer->writeVector3d(mSide);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsKdSection::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsDbObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The fields are read into locals first, so a filer failure leaves this class's members
    // unchanged.
    TsDbSoftPointerId view, symbol;
    std::int32_t flag = 0;
    filer->readSoftPointerId(&view);
    filer->readInt32(&flag);
    filer->readSoftPointerId(&symbol);
    std::string label;
    bool half = false;
    TsGeVector3d side;
    filer->readString(&label);
    filer->readBool(&half);
    filer->readVector3d(&side);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A label is a few letters; a damaged one is dropped, not shown.
    if (label.size() > 8)
        label.clear();
    // One component that is not finite clears the whole vector, so no NaN or infinity is kept in
    // the side.
    if (!std::isfinite(side.x) || !std::isfinite(side.y) || !std::isfinite(side.z))
        side = TsGeVector3d();
    mView = TsDbObjectId(view);
    mFlag = flag;
    mSymbol = TsDbObjectId(symbol);
    mLabel = label;
    mHalf = half;
    mSide = side;
    return Tsrn::eOk;
}

bool tskdViewHasUnfoldingSection(const TsDbObjectId& viewId)
{
    TsKdDwgView* view = nullptr;
    if (viewId.isNull() || tsdbOpenObject(view, viewId, TsDb::kForRead) != Tsrn::eOk)
        return false;
    // Takes the section's id and closes the view before opening the section, so the two are not
    // open together.
    const TsDbObjectId sectionId = view->getSection();
    view->close();
    TsKdSection* section = nullptr;
    if (sectionId.isNull() || tsdbOpenObject(section, sectionId, TsDb::kForRead) != Tsrn::eOk)
        return false;
    const bool unfolds = section->sectionRotationValid();
    section->close();
    return unfolds;
}

bool TsKdSection::wblockCloneWanted(TsDbIdMapping& idMap) const
{
    if (database() == nullptr || !tskdDeepCloneIsValid(database()))
        return false;
    // The pair serves as a lookup key by this section's id; a hit means the map already has the
    // section.
    TsDbIdPair pair(objectId(), TsDbObjectId(), false);
    return !idMap.compute(pair);
}

void tskdPostRestoreSections(TsDbDatabase* database)
{
    if (database == nullptr)
        return;
    // Both settings are saved before sections are opened for write and put back after the loop,
    // which a view or section that does not open only skips ahead in.
    const bool recording = database->undoRecording();
    const bool modified = database->isDbModified();
    database->setUndoRecording(false);
    for (const TsDbObjectId& viewId : tskdViews(database)) {
        TsDbObjectId sectionId;
        {
            TsKdDwgView* view = nullptr;
            if (tsdbOpenObject(view, viewId, TsDb::kForRead) != Tsrn::eOk)
                continue;
            sectionId = view->getSection();
            view->close();
        }
        TsKdSection* section = nullptr;
        if (sectionId.isNull() || tsdbOpenObject(section, sectionId, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        // Virtual, so a derived section updates its own data here; it must leave the section open,
        // as it is closed next.
        section->postRestore();
        section->close();
    }
    database->setUndoRecording(recording);
    database->setDbModified(modified);
}

bool tskdDeepCloneIsValid(const TsDbDatabase* database)
{
    return database != nullptr && noCloneDatabases().count(database) == 0;
}

void tskdSetDeepCloneValid(const TsDbDatabase* database, bool valid)
{
    if (valid)
        noCloneDatabases().erase(database);
    else
        noCloneDatabases().insert(database);
}

namespace {
std::map<const TsDbDatabase*, int>& sectionCopyValues()
{
    static std::map<const TsDbDatabase*, int> values;
    return values;
}
} // namespace

int tskdSectionCopy(const TsDbDatabase* database)
{
    const auto it = sectionCopyValues().find(database);
    return it == sectionCopyValues().end() ? 1 : it->second;
}

void tskdSetSectionCopy(const TsDbDatabase* database, int value)
{
    // 1 is the default and is stored as no entry; other numbers are kept as given, so 0 and 2 each
    // get one.
    if (value == 1)
        sectionCopyValues().erase(database);
    else
        sectionCopyValues()[database] = value;
}
