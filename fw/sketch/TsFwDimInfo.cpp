/*
 * Keeps the data of a dimension entity apart from the entity, so that it can be captured, written
 * back, filed in a drawing, copied, or used to make a new dimension. The base class handles what
 * all dimensions share and calls a small set of hooks for the geometry of each kind; the infos at
 * the end fill these in. Capture and restore first check matches, because the hooks then cast the
 * entity without testing the result. Filing has no field tags, so the writing and reading
 * functions must keep exactly the same order. The part and parameter are held by id and tie the
 * entity back to the model.
 */
#include "sketch/TsFwDimInfo.h"

#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/FwSketchDimXdata.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbOrdinateDimension.h>
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsme/KlvxAlignedDimension.h>
#include <tsme/KlvxOrdinateDimension.h>
#include <tsme/KlvxRadialDimension.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <algorithm>

namespace {
// This status is not limited to a wrong class: restore also returns it when the base restore fails
// or when no part or parameter is known.
constexpr Fw::Status kWrongClass = Fw::eGenericError; // 5000
constexpr const char* kStyleOverridesApp = "TSRN";
// The engine's last-update matrix is filed from this version of the drawing's modeller on.
const TsFwVersion kMatrixSince(4, 0, 0, 8);

// The working drawing of the document that owns `db`, else `db` itself.
TsDbDatabase* workingDatabaseOf(TsDbDatabase* db)
{
    // The result can be null when db is null and no document is found, so callers test it before
    // use.
    const TsMeDoc doc = TsMeService::getTsMeDoc(db);
    return doc.isNull() ? db : doc.workingDatabase();
}

std::string styleName(const TsDbObjectId& id)
{
    // The name stays empty when the record cannot be opened.
    TsDbSymbolTableRecord* rec = nullptr;
    std::string name;
    if (tsdbOpenObject(rec, id, TsDb::kForRead) == Tsrn::eOk) {
        rec->getName(name);
        rec->close();
    }
    return name;
}

// A style usable in `db`: the one given when it lives there and is not
// erased, else the one of the same name there, else the current one.
TsDbObjectId styleIn(TsDbDatabase* db, const TsDbObjectId& style)
{
    // Without a drawing to compare against, the style is handed back unchecked.
    if (db == nullptr)
        return style;
    if (!style.isNull() && style.database() == db && !style.isErased())
        return style;
    TsDbDimStyleTable* table = nullptr;
    TsDbObjectId found;
    if (!style.isNull() && db->getDimStyleTable(table, TsDb::kForRead) == Tsrn::eOk) {
        // A name that is not in the table leaves found null, and the current style is used
        // instead.
        table->getAt(styleName(style).c_str(), found);
        table->close();
    }
    // The result is a style of db itself, so an id from another drawing does not get through.
    return found.isNull() ? db->dimstyle() : found;
}

// Result-buffer lists filed item by item (code, kind, value).
void writeList(TsDbDwgFiler* filer, const ResBufList& list)
{
    // The count goes first, then for each item its code, a kind byte and the value. The kind
    // numbers are shared with readList and with drawings already saved, so existing ones must not
    // be renumbered.
    filer->writeUInt32(static_cast<std::uint32_t>(list.size()));
    for (const TsResBufItem& item : list.items()) {
        filer->writeInt16(item.code);
        if (item.isInt()) {
            filer->writeUInt8(1);
            filer->writeInt64(item.asInt());
        } else if (item.isReal()) {
            filer->writeUInt8(2);
            filer->writeDouble(item.asReal());
        } else if (item.isPoint()) {
            filer->writeUInt8(3);
            filer->writePoint3d(item.asPoint());
        } else if (item.isString()) {
            filer->writeUInt8(4);
            filer->writeString(item.asString());
        } else if (item.isId()) {
            filer->writeUInt8(5);
            filer->writeSoftPointerId(item.asId());
        } else {
            // The item still counts and keeps its code, but no value follows the kind byte.
            // readList therefore appends an item without a value for it.
            filer->writeUInt8(0); // binary chunks carry no style override
        }
    }
}

// Reads what writeList wrote, replacing the list. On an error the list may hold the items read so
// far.
Tsrn::ErrorStatus readList(TsDbDwgFiler* filer, ResBufList& list)
{
    list.clear();
    std::uint32_t n = 0;
    filer->readUInt32(&n);
    // The status is checked before the count is used, since a failed read says nothing about n.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Every item takes up more than one byte, so a count above the filer's size cannot be genuine.
    if (n > filer->size())
        return Tsrn::eEndOfFile; // a damaged count, not a reason to allocate
    for (std::uint32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        std::int16_t code = 0;
        std::uint8_t kind = 0;
        filer->readInt16(&code);
        filer->readUInt8(&kind);
        TsResBufItem item;
        item.code = code;
        switch (kind) {
        case 0:
            break;
        case 1: {
            std::int64_t v = 0;
            filer->readInt64(&v);
            item.value = v;
            break;
        }
        case 2: {
            double v = 0;
            filer->readDouble(&v);
            item.value = v;
            break;
        }
        case 3: {
            TsGePoint3d p;
            filer->readPoint3d(&p);
            item.value = p;
            break;
        }
        case 4: {
            std::string s;
            filer->readString(&s);
            item.value = s;
            break;
        }
        case 5: {
            TsDbObjectId id;
            filer->readObjectId(&id);
            item.value = id;
            break;
        }
        default:
            // The length of an unknown kind is not known, so the reader cannot skip it and find
            // the next item.
            return Tsrn::eInvalidInput; // a damaged record
        }
        list.append(item);
    }
    return filer->filerStatus();
}
} // namespace

// The matrix is copied into an object of its own, because each info is the sole owner of its
// matrix. The part and parameter references are built afresh from the ids.
TsFwDimInfo::TsFwDimInfo(const TsFwDimInfo& other)
    : TsFwEntityInfo(other), mStyle(other.mStyle), mNormal(other.mNormal), mTextPosition(other.mTextPosition),
      mText(other.mText), mTextRotation(other.mTextRotation), mDefaultTextPosition(other.mDefaultTextPosition),
      mHorizontalRotation(other.mHorizontalRotation), mOverrides(other.mOverrides), mDrawingView(other.mDrawingView),
      mPart(other.mPart.id()), mParam(other.mParam.id()), mHasMatrix(other.mHasMatrix),
      mMatrix(other.mMatrix ? std::make_unique<TsGeMatrix3d>(*other.mMatrix) : nullptr)
{}

TsFwDimInfo& TsFwDimInfo::operator=(const TsFwDimInfo& other)
{
    // The test for self-assignment spares the copy of the matrix and the hooks when both sides are
    // the same object.
    if (this != &other) {
        copyLook(other);
        mHasMatrix = other.mHasMatrix;
        mMatrix = other.mMatrix ? std::make_unique<TsGeMatrix3d>(*other.mMatrix) : nullptr;
        copyOwn(other);
    }
    return *this;
}

// Copies only the common appearance. The overrides, the matrix, the part and the parameter are
// left to the callers, which differ in what they take over.
void TsFwDimInfo::copyLook(const TsFwDimInfo& other)
{
    TsFwEntityInfo::operator=(other);
    mNormal = other.mNormal;
    mTextPosition = other.mTextPosition;
    mText = other.mText;
    mTextRotation = other.mTextRotation;
    mDefaultTextPosition = other.mDefaultTextPosition;
    mStyle = other.mStyle;
    mHorizontalRotation = other.mHorizontalRotation;
}

// Reads the entity into this info. An entity of another kind is refused before anything is
// changed. The status returned at the end is that of the parameter lookup, so a result other than
// eOk can still mean that the look was captured in full.
Fw::Status TsFwDimInfo::capture(TsDbEntity* entity, TsDbDatabase* database)
{
    auto* dimension = TsDbDimension::cast(entity);
    if (dimension == nullptr || !matches(entity))
        return kWrongClass;
    TsDbDatabase* own = entity->database();
    // The target is the drawing the info is meant for. Unless the caller names one, it is the
    // working drawing of the document that owns the entity.
    TsDbDatabase* target = database != nullptr ? database : workingDatabaseOf(own);
    TsFwEntityInfo::capture(entity, target);
    mNormal = dimension->normal();
    mTextPosition = dimension->textPosition();
    mText = dimension->dimensionText();
    mDefaultTextPosition = dimension->isUsingDefaultTextPosition();
    mTextRotation = dimension->textRotation();
    mStyle = dimension->dimensionStyle();
    // Does nothing for plain host dimensions; see captureUpdateOf.
    captureLastUpdateMatrix(dimension);
    // A style id is valid only in its own drawing, so it is exchanged for one of the target when
    // the two drawings differ.
    if (target != nullptr && target != own && !mStyle.isNull() && mStyle.database() != target)
        mStyle = styleIn(target, mStyle);
    mHorizontalRotation = dimension->horizontalRotation();
    mOverrides = entity->xData(kStyleOverridesApp);
    // The hook casts without a test, which relies on the matches check at the top.
    captureOwn(dimension);
    // The part and parameter behind the entity, when it names them.
    TsDbObjectId part, parameter;
    const Fw::Status r = getParameterFromDimension(entity, part, parameter);
    // When the entity names no parameter, mPart and mParam keep the ids they had before.
    if (r == Fw::eOk) {
        mPart.setId(part);
        mParam.setId(parameter);
    }
    return r;
}

// Writes the info to an entity of the same kind. The look is applied before the part and parameter
// are examined, so kWrongClass at the end can come back from an entity that has already been
// changed.
Fw::Status TsFwDimInfo::restore(TsDbEntity* entity)
{
    auto* dimension = TsDbDimension::cast(entity);
    if (dimension == nullptr || !matches(entity))
        return kWrongClass;
    if (TsFwEntityInfo::restore(entity) != 0)
        return kWrongClass;
    // A zero vector gives no plane, so the entity keeps its own normal in that case.
    if (mNormal.length() > 0.0)
        dimension->setNormal(mNormal);
    dimension->setTextPosition(mTextPosition);
    dimension->setDimensionText(mText.c_str());
    // This comes after setTextPosition so that the default placement has the last word over the
    // stored position.
    if (mDefaultTextPosition)
        dimension->useDefaultTextPosition();
    dimension->setTextRotation(mTextRotation);
    dimension->setHorizontalRotation(mHorizontalRotation);
    // An entity that is not yet in a drawing has no database, so the working one supplies the
    // default style.
    TsDbDatabase* db = entity->database() != nullptr ? entity->database() : workingDatabaseOf(nullptr);
    // The replacement is stored in mStyle, so restoring can change the info itself.
    if (mStyle.isNull() || mStyle.isErased())
        mStyle = db != nullptr ? db->dimstyle() : TsDbObjectId();
    restoreLastUpdateMatrix(dimension);
    restoreOwn(dimension);
    dimension->setDimensionStyle(mStyle);
    // The overrides follow the style because they modify it.
    if (!mOverrides.isEmpty())
        applyDimstyleOverrides(dimension);
    if (mPart.isNull() || mParam.isNull())
        return kWrongClass;
    return addParameterData(mPart.id(), mParam, entity);
}

// Puts the stored overrides on the dimension, then repairs references in them that do not hold in
// this drawing. Without a database or a current style, the overrides stay as they were stored.
void TsFwDimInfo::applyDimstyleOverrides(TsDbDimension* dimension) const
{
    dimension->setXData(mOverrides);
    TsDbDatabase* db = dimension->database();
    if (db == nullptr)
        db = workingDatabaseOf(nullptr);
    if (db == nullptr)
        return;
    // Arrow blocks (DIMBLK 342, DIMBLK1 343, DIMBLK2 344, DIMLDRBLK 341) and
    // the text style (DIMTXSTY 340) that no longer exist in the drawing take
    // the current style's value.
    TsDbDimStyleTableRecord* current = nullptr;
    if (tsdbOpenObject(current, db->dimstyle(), TsDb::kForRead) != Tsrn::eOk)
        return;
    for (int code : {342, 343, 344, 341, 340}) {
        // A null id is left alone. Only an erased object, or one from another drawing, is
        // replaced.
        const TsDbObjectId id = dimension->dimId(code);
        if (!id.isNull() && (id.isErased() || id.database() != db))
            dimension->setDimId(code, current->dimId(code));
    }
    // The record stays open through the loop because each replacement is read from it.
    current->close();
}

// Builds a usable info when only the part and parameter are known: sample geometry from
// placeholder and a neutral look. A dimension made from it has a visible shape that can be
// corrected later.
Fw::Status TsFwDimInfo::recoverWithPartParam(const DbRef<TsFwPart>& part, const DbRef<TsFwParam>& parameter)
{
    placeholder();
    mNormal = TsGeVector3d(0, 0, 1);
    mTextPosition = TsGePoint3d(0, 0, 0);
    mText.clear();
    mTextRotation = 0.0;
    mDefaultTextPosition = true;
    // The null style is resolved to the drawing's current one by makeDimension or restore.
    mStyle = TsDbObjectId();
    mHorizontalRotation = 0.0;
    return setPartParam(part, parameter);
}

Fw::Status TsFwDimInfo::setPartParam(const DbRef<TsFwPart>& part, const DbRef<TsFwParam>& parameter)
{
    mPart.setId(part.id());
    mParam.setId(parameter.id());
    return Fw::eOk;
}

// Makes a new dimension from this info and appends it to the block given as owner. Returns a null
// reference on any failure, and the entity is deleted on each of those paths.
DbRef<TsDbDimension> TsFwDimInfo::makeDimension(const TsDbObjectId& owner)
{
    if ((mStyle.isNull() || mStyle.isErased()) && owner.database() != nullptr)
        mStyle = owner.database()->dimstyle();
    const TsDbObjectId style = mStyle;
    // createDimension passes mStyle to the constructor, so the member is emptied for the call and
    // put back straight after, also when no dimension was made.
    mStyle = TsDbObjectId(); // the new entity starts with the drawing's default style
    TsDbDimension* dimension = createDimension();
    mStyle = style;
    if (dimension == nullptr)
        return DbRef<TsDbDimension>();
    // A reference names database objects only: without an owner nothing is kept.
    if (owner.isNull()) {
        delete dimension;
        return DbRef<TsDbDimension>();
    }
    // The status is ignored here and below, since restore reports kWrongClass for an info without
    // part or parameter although the look has been applied.
    restore(dimension);
    TsDbBlockTableRecord* block = nullptr;
    TsDbObjectId id;
    if (tsdbOpenObject(block, owner, TsDb::kForWrite) != Tsrn::eOk) {
        // Until the append succeeds the entity belongs to this function, so it has to delete it.
        delete dimension;
        return DbRef<TsDbDimension>();
    }
    // On success the database owns the entity; from then on it may be closed but not deleted.
    const Tsrn::ErrorStatus es = block->appendTsDbEntity(id, dimension);
    block->close();
    if (es != Tsrn::eOk) {
        delete dimension;
        return DbRef<TsDbDimension>();
    }
    restore(dimension); // now in a drawing: style and extended data resolve there
    // The dimension's graphics are rebuilt only now, when style, overrides and geometry are in
    // place.
    dimension->recomputeDimBlock();
    dimension->close();
    return DbRef<TsDbDimension>(id);
}

// Takes the look, overrides, matrix and geometry from source but ties them to another part and
// parameter, as needed when a dimension is duplicated for a copy. The geometry comes over only if
// source is of the same kind; see copyOwn.
void TsFwDimInfo::replicateDimInfo(const TsFwDimInfo& source, const TsDbObjectId& part, const TsDbObjectId& parameter)
{
    copyLook(source);
    mOverrides = source.mOverrides;
    mHasMatrix = source.mHasMatrix;
    mMatrix = source.mMatrix ? std::make_unique<TsGeMatrix3d>(*source.mMatrix) : nullptr;
    mPart.setId(part);
    mParam.setId(parameter);
    copyOwn(source);
}

// Writes the base fields, the common fields and then those of the kind. dwgInFields reads them in
// this order, so a change here needs its match there, and a new field needs a version test so that
// older drawings can still be read.
Tsrn::ErrorStatus TsFwDimInfo::dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase*) const
{
    Tsrn::ErrorStatus es = TsFwEntityInfo::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeVector3d(mNormal);
    filer->writePoint3d(mTextPosition);
    MeUtil::writeTsMeString(filer, mText);
    filer->writeBoolean(mDefaultTextPosition ? 1 : 0);
    filer->writeDouble(mTextRotation);
    filer->writeDouble(mHorizontalRotation);
    // The style is a hard pointer, which keeps it from being purged while it is used here. The
    // part and parameter are soft pointers and are not kept alive by this record.
    filer->writeHardPointerId(mStyle);
    writeList(filer, mOverrides);
    filer->writeSoftPointerId(mPart.id());
    filer->writeSoftPointerId(mParam.id());
    // The byte is 1 only when the flag and the matrix are both there, so the reader can rely on a
    // matrix following it.
    filer->writeUInt8(mHasMatrix && mMatrix ? 1 : 0);
    if (mHasMatrix && mMatrix)
        KlvxDimensionUpdate::writeMatrix(filer, *mMatrix);
    filer->writeBool(mDrawingView);
    fileOut(filer);
    return filer->filerStatus();
}

// Reads the fields in the order of dwgOutFields. An early return leaves the info partly filled, so
// the caller must look at the status.
Tsrn::ErrorStatus TsFwDimInfo::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version, TsDbDatabase*)
{
    Tsrn::ErrorStatus es = TsFwEntityInfo::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    filer->readVector3d(&mNormal);
    filer->readPoint3d(&mTextPosition);
    MeUtil::readTsMeString(filer, mText);
    // The filer works with a 32-bit integer for a boolean, hence the local variable. It starts at
    // 1, the default text position.
    std::int32_t useDefault = 1;
    filer->readBoolean(&useDefault);
    mDefaultTextPosition = useDefault != 0;
    filer->readDouble(&mTextRotation);
    filer->readDouble(&mHorizontalRotation);
    filer->readObjectId(&mStyle);
    // A list that failed leaves the filer at an unknown place, so nothing after it can be read.
    if ((es = readList(filer, mOverrides)) != Tsrn::eOk)
        return es;
    TsDbObjectId part, parameter;
    filer->readObjectId(&part);
    filer->readObjectId(&parameter);
    mPart.setId(part);
    mParam.setId(parameter);
    // Drawings before the matrix have neither the byte nor the matrix.
    if (filer->filerType() != TsDb::kFileFiler || !(version < kMatrixSince)) {
        // The version is consulted for file filers only. Through the other filers the data is in
        // the present layout, which includes the byte.
        std::uint8_t hasMatrix = 0;
        filer->readUInt8(&hasMatrix);
        // The flag is cleared first, so it ends up true only if a matrix was really read. An older
        // matrix may remain in mMatrix but is ignored while the flag is false.
        mHasMatrix = false;
        if (hasMatrix != 0) {
            TsGeMatrix3d m;
            es = KlvxDimensionUpdate::readMatrix(filer, m);
            if (es == Tsrn::eOk) {
                mMatrix = std::make_unique<TsGeMatrix3d>(m);
                mHasMatrix = true;
            } else if (es != Tsrn::eInvalidInput) {
                return es; // a damaged matrix alone leaves the record without one
            }
        }
    }
    bool view = true;
    filer->readBool(&view);
    mDrawingView = view;
    // The fields of the kind come last, as in dwgOutFields, and the status returned below covers
    // them too.
    fileIn(filer);
    return filer->filerStatus();
}

// Lists the objects that must travel along when the info is cloned into another drawing: the style
// and whatever the overrides refer to.
void TsFwDimInfo::getHardPointersForWblockClone(std::vector<TsDbObjectId>& ids) const
{
    TsFwEntityInfo::getHardPointersForWblockClone(ids);
    // Null ids and ids already listed are dropped, including those added by the base class.
    const auto add = [&](const TsDbObjectId& id) {
        if (!id.isNull() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    add(mStyle);
    // Handles mean something only within one drawing, so the style's own drawing is preferred for
    // resolving them.
    TsDbDatabase* db = mStyle.database() != nullptr ? mStyle.database() : workingDatabaseOf(nullptr);
    for (const TsResBufItem& item : mOverrides.items()) {
        // In extended data, 1005 is the group code of a database handle. Other codes hold plain
        // values and refer to no object.
        if (item.code != 1005 || db == nullptr)
            continue;
        TsDbObjectId id;
        // The handle is text and is looked up without creating anything; one that does not resolve
        // is skipped. An item that already holds an id needs no lookup.
        if (item.isString() &&
            db->getTsDbObjectId(id, false, TsDbHandle::fromString(item.asString().c_str())) == Tsrn::eOk)
            add(id);
        else if (item.isId())
            add(item.asId());
    }
}

// Takes the update state from the engine's own dimension class Klvx. The template lets one body
// serve the aligned, radial and ordinate classes.
template <class Klvx>
void TsFwDimInfo::captureUpdateOf(const TsDbDimension* dimension)
{
    const auto* engine = Klvx::cast(dimension);
    if (engine == nullptr)
        return; // a plain host dimension has no update state
    mHasMatrix = engine->isInitialised();
    // When the engine is not initialised, a matrix from an earlier capture may stay behind. That
    // is why readers test mHasMatrix as well as the pointer.
    if (mHasMatrix)
        mMatrix = std::make_unique<TsGeMatrix3d>(engine->getLastUpdateMatrix());
}

// The counterpart of captureUpdateOf; it too does nothing for a plain host dimension.
template <class Klvx>
void TsFwDimInfo::restoreUpdateTo(TsDbDimension* dimension) const
{
    auto* engine = Klvx::cast(dimension);
    if (engine == nullptr)
        return;
    if (mHasMatrix && mMatrix)
        engine->setUpdateMatrix(*mMatrix);
    // Without a matrix the dimension is marked as not initialised, so it does not keep a state
    // that this info knows nothing about.
    engine->setInitialised(mHasMatrix && mMatrix);
}

// These pairs bind the two templates to the engine class that createDimension of the same info
// makes. The rotated, diametric and two-line angular infos create plain host dimensions instead.
void TsFwAlignedDimInfo::captureLastUpdateMatrix(const TsDbDimension* d) { captureUpdateOf<KlvxAlignedDimension>(d); }
void TsFwAlignedDimInfo::restoreLastUpdateMatrix(TsDbDimension* d) const { restoreUpdateTo<KlvxAlignedDimension>(d); }
void TsFwRadialDimInfo::captureLastUpdateMatrix(const TsDbDimension* d) { captureUpdateOf<KlvxRadialDimension>(d); }
void TsFwRadialDimInfo::restoreLastUpdateMatrix(TsDbDimension* d) const { restoreUpdateTo<KlvxRadialDimension>(d); }
void TsFwOrdinateDimInfo::captureLastUpdateMatrix(const TsDbDimension* d) { captureUpdateOf<KlvxOrdinateDimension>(d); }
void TsFwOrdinateDimInfo::restoreLastUpdateMatrix(TsDbDimension* d) const { restoreUpdateTo<KlvxOrdinateDimension>(d); }

// ---- one info per host dimension class ----

namespace {
// Gives null for a dimension of another class. The hooks below use the result untested, because
// capture and restore have checked matches first and makeDimension passes an entity of the info's
// own kind.
template <class T>
T* hostAs(TsDbDimension* d)
{
    return T::cast(d);
}
template <class T>
const T* hostAs(const TsDbDimension* d)
{
    return T::cast(d);
}
} // namespace

// Aligned
TsDbDimension* TsFwAlignedDimInfo::createDimension() const
{
    // The oblique angle is not among the constructor's arguments; restoreOwn sets it when
    // makeDimension calls restore.
    return new KlvxAlignedDimension(mXLine1, mXLine2, mDimLine, text().c_str(), mStyle);
}
// The test is against the host class, so plain dimensions are accepted as well as those of the
// engine.
bool TsFwAlignedDimInfo::matches(const TsDbEntity* e) const { return TsDbAlignedDimension::cast(e) != nullptr; }
void TsFwAlignedDimInfo::captureOwn(const TsDbDimension* d)
{
    const auto* a = hostAs<TsDbAlignedDimension>(d);
    mXLine1 = a->xLine1Point();
    mXLine2 = a->xLine2Point();
    mDimLine = a->dimLinePoint();
    mOblique = a->oblique();
}
void TsFwAlignedDimInfo::restoreOwn(TsDbDimension* d) const
{
    auto* a = hostAs<TsDbAlignedDimension>(d);
    a->setXLine1Point(mXLine1);
    a->setXLine2Point(mXLine2);
    a->setDimLinePoint(mDimLine);
    a->setOblique(mOblique);
}
void TsFwAlignedDimInfo::placeholder()
{
    mXLine1 = TsGePoint3d(0, 0, 0);
    mXLine2 = TsGePoint3d(2, 0, 0);
    mDimLine = TsGePoint3d(1, 1, 0);
}
void TsFwAlignedDimInfo::fileOut(TsDbDwgFiler* f) const
{
    f->writePoint3d(mXLine1);
    f->writePoint3d(mXLine2);
    f->writePoint3d(mDimLine);
    f->writeDouble(mOblique);
}
// The read order must stay that of fileOut, because the values carry no tags and a swap of two
// points would go unnoticed.
void TsFwAlignedDimInfo::fileIn(TsDbDwgFiler* f)
{
    f->readPoint3d(&mXLine1);
    f->readPoint3d(&mXLine2);
    f->readPoint3d(&mDimLine);
    f->readDouble(&mOblique);
}
// A source of another kind has no matching fields, so the cast gives null and the geometry here is
// left as it was.
void TsFwAlignedDimInfo::copyOwn(const TsFwDimInfo& source)
{
    if (const auto* s = dynamic_cast<const TsFwAlignedDimInfo*>(&source)) {
        mXLine1 = s->mXLine1;
        mXLine2 = s->mXLine2;
        mDimLine = s->mDimLine;
        mOblique = s->mOblique;
    }
}

// Rotated
TsDbDimension* TsFwRotatedDimInfo::createDimension() const
{
    auto* d = new TsDbRotatedDimension(mRotation, mXLine1, mXLine2, mDimLine, text().c_str(), mStyle);
    // The constructor takes the rotation but not the oblique angle, so that is set separately.
    d->setOblique(mOblique);
    return d;
}
bool TsFwRotatedDimInfo::matches(const TsDbEntity* e) const { return TsDbRotatedDimension::cast(e) != nullptr; }
void TsFwRotatedDimInfo::captureOwn(const TsDbDimension* d)
{
    const auto* a = hostAs<TsDbRotatedDimension>(d);
    mXLine1 = a->xLine1Point();
    mXLine2 = a->xLine2Point();
    mDimLine = a->dimLinePoint();
    mOblique = a->oblique();
    mRotation = a->rotation();
}
// Writes the same five values that captureOwn reads; a field added to one belongs in the other,
// and in the filing and copying functions too.
void TsFwRotatedDimInfo::restoreOwn(TsDbDimension* d) const
{
    auto* a = hostAs<TsDbRotatedDimension>(d);
    a->setXLine1Point(mXLine1);
    a->setXLine2Point(mXLine2);
    a->setDimLinePoint(mDimLine);
    a->setOblique(mOblique);
    a->setRotation(mRotation);
}
// With a rotation of 0 the dimension measures along x, so these points give 2.
void TsFwRotatedDimInfo::placeholder()
{
    mXLine1 = TsGePoint3d(0, 0, 0);
    mXLine2 = TsGePoint3d(2, 0, 0);
    mDimLine = TsGePoint3d(1, 1, 0);
    mOblique = 0.0;
    mRotation = 0.0;
}
void TsFwRotatedDimInfo::fileOut(TsDbDwgFiler* f) const
{
    f->writePoint3d(mXLine1);
    f->writePoint3d(mXLine2);
    f->writePoint3d(mDimLine);
    f->writeDouble(mOblique);
    f->writeDouble(mRotation);
}
// The oblique angle is read before the rotation. Both are plain doubles, so exchanging them would
// raise no error.
void TsFwRotatedDimInfo::fileIn(TsDbDwgFiler* f)
{
    f->readPoint3d(&mXLine1);
    f->readPoint3d(&mXLine2);
    f->readPoint3d(&mDimLine);
    f->readDouble(&mOblique);
    f->readDouble(&mRotation);
}
void TsFwRotatedDimInfo::copyOwn(const TsFwDimInfo& source)
{
    if (const auto* s = dynamic_cast<const TsFwRotatedDimInfo*>(&source)) {
        mXLine1 = s->mXLine1;
        mXLine2 = s->mXLine2;
        mDimLine = s->mDimLine;
        mOblique = s->mOblique;
        mRotation = s->mRotation;
    }
}

// Radial
TsDbDimension* TsFwRadialDimInfo::createDimension() const
{
    // All three values go through the constructor, so nothing has to be set afterwards.
    return new KlvxRadialDimension(mCenter, mChord, mLeaderLength, text().c_str(), mStyle);
}
bool TsFwRadialDimInfo::matches(const TsDbEntity* e) const { return TsDbRadialDimension::cast(e) != nullptr; }
void TsFwRadialDimInfo::captureOwn(const TsDbDimension* d)
{
    const auto* a = hostAs<TsDbRadialDimension>(d);
    mCenter = a->center();
    mChord = a->chordPoint();
    mLeaderLength = a->leaderLength();
}
void TsFwRadialDimInfo::restoreOwn(TsDbDimension* d) const
{
    auto* a = hostAs<TsDbRadialDimension>(d);
    a->setCenter(mCenter);
    a->setChordPoint(mChord);
    a->setLeaderLength(mLeaderLength);
}
// The chord point lies 1 from the centre, which gives a sample radius of 1 rather than a circle
// without size.
void TsFwRadialDimInfo::placeholder()
{
    mCenter = TsGePoint3d(0, 0, 0);
    mChord = TsGePoint3d(1, 0, 0);
    mLeaderLength = 1.0;
}
void TsFwRadialDimInfo::fileOut(TsDbDwgFiler* f) const
{
    f->writePoint3d(mCenter);
    f->writePoint3d(mChord);
    f->writeDouble(mLeaderLength);
}
void TsFwRadialDimInfo::fileIn(TsDbDwgFiler* f)
{
    f->readPoint3d(&mCenter);
    f->readPoint3d(&mChord);
    f->readDouble(&mLeaderLength);
}
void TsFwRadialDimInfo::copyOwn(const TsFwDimInfo& source)
{
    if (const auto* s = dynamic_cast<const TsFwRadialDimInfo*>(&source)) {
        mCenter = s->mCenter;
        mChord = s->mChord;
        mLeaderLength = s->mLeaderLength;
    }
}

// Diametric
TsDbDimension* TsFwDiametricDimInfo::createDimension() const
{
    // No centre is stored: the two chord points lie opposite each other, and the circle's centre
    // is midway between them.
    return new TsDbDiametricDimension(mChord, mFarChord, mLeaderLength, text().c_str(), mStyle);
}
bool TsFwDiametricDimInfo::matches(const TsDbEntity* e) const { return TsDbDiametricDimension::cast(e) != nullptr; }
void TsFwDiametricDimInfo::captureOwn(const TsDbDimension* d)
{
    const auto* a = hostAs<TsDbDiametricDimension>(d);
    mChord = a->chordPoint();
    mFarChord = a->farChordPoint();
    mLeaderLength = a->leaderLength();
}
void TsFwDiametricDimInfo::restoreOwn(TsDbDimension* d) const
{
    auto* a = hostAs<TsDbDiametricDimension>(d);
    a->setChordPoint(mChord);
    a->setFarChordPoint(mFarChord);
    a->setLeaderLength(mLeaderLength);
}
// The points are 1 apart, so the sample diameter is 1, where the radial sample has a radius of 1.
void TsFwDiametricDimInfo::placeholder()
{
    mChord = TsGePoint3d(0, 0, 0);
    mFarChord = TsGePoint3d(1, 0, 0);
    mLeaderLength = 1.0;
}
void TsFwDiametricDimInfo::fileOut(TsDbDwgFiler* f) const
{
    f->writePoint3d(mChord);
    f->writePoint3d(mFarChord);
    f->writeDouble(mLeaderLength);
}
void TsFwDiametricDimInfo::fileIn(TsDbDwgFiler* f)
{
    f->readPoint3d(&mChord);
    f->readPoint3d(&mFarChord);
    f->readDouble(&mLeaderLength);
}
void TsFwDiametricDimInfo::copyOwn(const TsFwDimInfo& source)
{
    if (const auto* s = dynamic_cast<const TsFwDiametricDimInfo*>(&source)) {
        mChord = s->mChord;
        mFarChord = s->mFarChord;
        mLeaderLength = s->mLeaderLength;
    }
}

// Two-line angular
TsDbDimension* TsFw2LineAngularDimInfo::createDimension() const
{
    // The four line points must be passed as start and end of the first line, then of the second,
    // the same order used for filing.
    return new TsDb2LineAngularDimension(mLine1Start, mLine1End, mLine2Start, mLine2End, mArc, text().c_str(),
                                         mStyle);
}
bool TsFw2LineAngularDimInfo::matches(const TsDbEntity* e) const
{
    return TsDb2LineAngularDimension::cast(e) != nullptr;
}
void TsFw2LineAngularDimInfo::captureOwn(const TsDbDimension* d)
{
    const auto* a = hostAs<TsDb2LineAngularDimension>(d);
    mLine1Start = a->xLine1Start();
    mLine1End = a->xLine1End();
    mLine2Start = a->xLine2Start();
    mLine2End = a->xLine2End();
    mArc = a->arcPoint();
}
void TsFw2LineAngularDimInfo::restoreOwn(TsDbDimension* d) const
{
    auto* a = hostAs<TsDb2LineAngularDimension>(d);
    a->setXLine1Start(mLine1Start);
    a->setXLine1End(mLine1End);
    a->setXLine2Start(mLine2Start);
    a->setXLine2End(mLine2End);
    a->setArcPoint(mArc);
}
// The lines leave the origin along x and along y, so the sample angle is 90 degrees; parallel
// lines would give none.
void TsFw2LineAngularDimInfo::placeholder()
{
    mLine1Start = TsGePoint3d(0, 0, 0);
    mLine1End = TsGePoint3d(1, 0, 0);
    mLine2Start = TsGePoint3d(0, 0, 0);
    mLine2End = TsGePoint3d(0, 1, 0);
    mArc = TsGePoint3d(0, 0, 0);
}
void TsFw2LineAngularDimInfo::fileOut(TsDbDwgFiler* f) const
{
    // The list holds addresses so that the points are not copied. fileIn walks the same list, and
    // the two must be changed together.
    for (const TsGePoint3d* p : {&mLine1Start, &mLine1End, &mLine2Start, &mLine2End, &mArc})
        f->writePoint3d(*p);
}
void TsFw2LineAngularDimInfo::fileIn(TsDbDwgFiler* f)
{
    // Here the addresses are essential, since the values are read straight into the members.
    for (TsGePoint3d* p : {&mLine1Start, &mLine1End, &mLine2Start, &mLine2End, &mArc})
        f->readPoint3d(p);
}
void TsFw2LineAngularDimInfo::copyOwn(const TsFwDimInfo& source)
{
    if (const auto* s = dynamic_cast<const TsFw2LineAngularDimInfo*>(&source)) {
        mLine1Start = s->mLine1Start;
        mLine1End = s->mLine1End;
        mLine2Start = s->mLine2Start;
        mLine2End = s->mLine2End;
        mArc = s->mArc;
    }
}

// Ordinate
TsDbDimension* TsFwOrdinateDimInfo::createDimension() const
{
    auto* d = new KlvxOrdinateDimension(mUsesXAxis, mDefining, mLeaderEnd, text().c_str(), mStyle);
    // The origin is not a constructor argument. Without this call the new dimension would measure
    // from its default origin.
    d->setOrigin(mOrigin);
    return d;
}
bool TsFwOrdinateDimInfo::matches(const TsDbEntity* e) const { return TsDbOrdinateDimension::cast(e) != nullptr; }
void TsFwOrdinateDimInfo::captureOwn(const TsDbDimension* d)
{
    const auto* a = hostAs<TsDbOrdinateDimension>(d);
    mUsesXAxis = a->isUsingXAxis();
    mOrigin = a->origin();
    mDefining = a->definingPoint();
    mLeaderEnd = a->leaderEndPoint();
}
void TsFwOrdinateDimInfo::restoreOwn(TsDbDimension* d) const
{
    auto* a = hostAs<TsDbOrdinateDimension>(d);
    // The entity has no setter that takes the flag; the axis is chosen by calling one of two
    // functions.
    if (mUsesXAxis)
        a->useXAxis();
    else
        a->useYAxis();
    a->setOrigin(mOrigin);
    a->setDefiningPoint(mDefining);
    a->setLeaderEndPoint(mLeaderEnd);
}
// The feature sits 1 along x from the origin, so the sample dimension, which uses the x axis,
// reads 1.
void TsFwOrdinateDimInfo::placeholder()
{
    mUsesXAxis = true;
    mOrigin = TsGePoint3d(0, 0, 0);
    mDefining = TsGePoint3d(1, 0, 0);
    mLeaderEnd = TsGePoint3d(2, 0, 0);
}
void TsFwOrdinateDimInfo::fileOut(TsDbDwgFiler* f) const
{
    // The axis flag goes before the three points and is written as an integer, which is how fileIn
    // expects it.
    f->writeBoolean(mUsesXAxis ? 1 : 0);
    f->writePoint3d(mOrigin);
    f->writePoint3d(mDefining);
    f->writePoint3d(mLeaderEnd);
}
void TsFwOrdinateDimInfo::fileIn(TsDbDwgFiler* f)
{
    // readBoolean needs a 32-bit integer, so the flag passes through a local variable; any value
    // other than zero means the x axis.
    std::int32_t x = 1;
    f->readBoolean(&x);
    mUsesXAxis = x != 0;
    f->readPoint3d(&mOrigin);
    f->readPoint3d(&mDefining);
    f->readPoint3d(&mLeaderEnd);
}
// As with the other kinds, a source that is not an ordinate info changes nothing.
void TsFwOrdinateDimInfo::copyOwn(const TsFwDimInfo& source)
{
    if (const auto* s = dynamic_cast<const TsFwOrdinateDimInfo*>(&source)) {
        mUsesXAxis = s->mUsesXAxis;
        mOrigin = s->mOrigin;
        mDefining = s->mDefining;
        mLeaderEnd = s->mLeaderEnd;
    }
}
