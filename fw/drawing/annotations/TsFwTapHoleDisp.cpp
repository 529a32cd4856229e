/*
 * Keeps the entities that draw threads in a drawing view: makes them, reuses them from one update
 * to the next, and files and copies them. An update calls setUp first, which clears the list of
 * lost entities; placeCircle and placeArc then walk the list with a shared counter, and hideFrom
 * can blank what is left over. The list holds ids, and a single reactor object per annotation
 * reports an erased entity back, which turns its slot null. Reading goes through the virtual
 * dwgInFieldsAt, so each class reads its own fields after its base's, by the version that filed
 * them.
 */
#include "drawing/annotations/TsFwTapHoleDisp.h"

#include "app/TsFwAppl.h"
#include "drawing/annotations/ThreadViewRegistry.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/TsFwParentFeatureIdList.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdSchema.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViewNote.h>
#include <kd/TsRfGeom.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/DbRef.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDGrNode.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwTapHoleDisp, TsKdViewAnnotation)
FW_DEFINE_DATABASE(TsFwTapHoleCircDisp, TsFwTapHoleDisp, "FW_CIRCTAPH")
FW_DEFINE_DATABASE(TsFwTapHoleLineDisp, TsFwTapHoleDisp, "FW_LINETAPH")
FW_DEFINE_CONSTRUCTIBLE(TsFwTapHoleReactor, KlvxReactor)

namespace {
// More entities or path ids than these in a record mark it as damaged.
constexpr std::int32_t kMaxEntities = 100000;
constexpr std::int32_t kMaxPath = 64;
// The first drawing-manager schema whose annotations file their own visible flag.
constexpr int kVisibleFlagSchema = 48;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Passes over an entity that does not open or is erased, so the callers can run through the whole
// slot list without checking it first. The visibility is written only when it differs.
void show(const TsDbObjectId& id, bool visible)
{
    DbRef<TsDbEntity> e(id, TsDb::kForWrite);
    if (!e.isOpen() || e->isErased())
        return;
    const TsDb::Visibility want = visible ? TsDb::kVisible : TsDb::kInvisible;
    if (e->visibility() != want)
        e->setVisibility(want);
}
} // namespace

TsFwTapHoleDisp::TsFwTapHoleDisp(const TsDbObjectId& view, const TsFwFeatureId& id,
                                 std::vector<TsDbObjectId> instancePath, bool hidden)
    : TsKdViewAnnotation(view), mFeatureId(id), mInstance(std::move(instancePath)), mHidden(hidden)
{}

TsFwTapHoleDisp::~TsFwTapHoleDisp() = default;

// The part has to be the last id of the path, because bodyInstance() takes the back element; an
// empty path gives a null body instance.
void TsFwTapHoleDisp::setBodyInstance(std::vector<TsDbObjectId> path)
{
    assertWriteEnabled();
    mInstance = std::move(path);
}

// Has to run before the place methods of an update. It only sets state and tidies the list; the
// visibility of each reused entity is set when its slot is placed.
void TsFwTapHoleDisp::setUp(const TsFwFeatureId& id, std::vector<TsDbObjectId> instancePath, bool hidden)
{
    assertWriteEnabled();
    mFeatureId = id;
    mInstance = std::move(instancePath);
    mHidden = hidden;
    mVisible = true;
    // Entities the person erased (or that a damaged record names) are made again.
    std::vector<TsDbObjectId> kept;
    // Closes the gaps, so later entities move down: slots A, null, B become A, B, and B is then
    // found at counter 1. Without this a null slot would make the place methods draw nothing
    // there.
    for (const TsDbObjectId& e : mEntities)
        if (!e.isNull() && !e.isErased())
            kept.push_back(e);
    mEntities = std::move(kept);
    if (isHideSuppressed())
        TsKdViewAnnotation::hideSuppress(false);
}

// A missing view counts as suppressing, so hidden thread lines stay invisible until there is a
// view that shows them.
bool TsFwTapHoleDisp::viewSuppressesHidden(const TsKdDwgView* view)
{
    return view == nullptr || !view->showsHiddenLines() || view->suppressHiddenLines();
}

// Takes over the entity in every case: it is closed on success and deleted when it cannot be
// added, so the caller must not use the pointer afterwards. An entity that already has an id skips
// the adding and must come in open for write.
bool TsFwTapHoleDisp::addThreadEntity(TsDbEntity* entity, bool hidden)
{
    if (entity == nullptr)
        return false;
    const TsKdDwgView* view = tskdPeekView(getView());
    TsDbObjectId id = entity->objectId();
    if (id.isNull()) {
        TsDbBlockTableRecord* record = nullptr;
        if (view == nullptr || view->getLayoutId().isNull() ||
            tsdbOpenObject(record, view->getLayoutId(), TsDb::kForWrite) != Tsrn::eOk) {
            delete entity;
            return false;
        }
        // The defaults come before the thread properties applied further down; in the other order
        // they would overwrite them.
        entity->setDatabaseDefaults(record->database());
        const Tsrn::ErrorStatus es = record->appendTsDbEntity(id, entity);
        record->close();
        if (es != Tsrn::eOk) {
            delete entity;
            return false;
        }
    }
    // The linetype is seen to before the properties are applied, since a hidden thread line is
    // given it there.
    if (hidden)
        ensureThreadHiddenLinetype(entity->database());
    TsFwTapHolePropSet::instance().apply(entity, hidden);
    // A hidden line is made even when the view suppresses it, only invisible, so that
    // blankHiddenLines(false) can bring it back without a new update.
    entity->setVisibility(hidden && viewSuppressesHidden(view) ? TsDb::kInvisible : TsDb::kVisible);
    // Closed before the list and the reactor take it over; from here on both know the entity by
    // its id alone.
    entity->close();
    assertWriteEnabled();
    mEntities.push_back(id);
    attachReactor(id);
    return true;
}

// The order matters: the visible flag is settled first, then null slots go, then the reactor is
// attached to what remains, and only then is an empty annotation erased.
void TsFwTapHoleDisp::postRestore()
{
    TsKdViewAnnotation::postRestore();
    assertWriteEnabled();
    // A drawing of schema 47 has its flag worked out here, one of schema 48 keeps the flag it
    // read. One visible entity is enough to make the annotation visible; with none it counts as
    // hidden. A suppressed annotation is left out and keeps its flag.
    if (tskdSchemaVersion(database()) < kVisibleFlagSchema && !isHideSuppressed()) {
        mVisible = false;
        for (const TsDbObjectId& id : mEntities) {
            if (id.isNull())
                continue;
            if (DbRef<TsDbEntity> e(id, TsDb::kForRead); e.isOpen() && e->visibility() == TsDb::kVisible) {
                mVisible = true;
                break;
            }
        }
    }
    std::erase_if(mEntities, [](const TsDbObjectId& id) { return id.isNull(); });
    for (const TsDbObjectId& id : mEntities)
        attachReactor(id);
    if (mEntities.empty() && !isErased())
        erase();
}

// One reactor serves all entities of the annotation and is made at the first need. The annotation
// must already be in a database, because the reactor is added to that database and stores the
// annotation's id to report back to.
void TsFwTapHoleDisp::attachReactor(const TsDbObjectId& entity)
{
    if (entity.isNull() || database() == nullptr)
        return;
    if (mReactor.isNull()) {
        auto* r = new TsFwTapHoleReactor(objectId());
        TsDbObjectId id;
        // If the reactor cannot be added, the entity stays in the list but nothing is attached to
        // it; mReactor stays null, so the next call tries again.
        if (database()->addTsDbObject(id, r) != Tsrn::eOk) {
            delete r;
            return;
        }
        r->close();
        mReactor = id;
    }
    DbRef<TsFwTapHoleReactor> r(mReactor, TsDb::kForRead);
    if (r.isOpen())
        r->attach(entity);
}

// The slot at the counter: a circle there is moved, an arc there replaced by a
// circle (erased), a null slot draws nothing; any other entity is left alone and a
// new circle made. No slot left: a new circle.
void TsFwTapHoleDisp::placeCircle(std::size_t& counter, const TsGePoint3d& centre, double radius)
{
    // Unusable values return before the counter moves, so the next call gets the same slot and the
    // entity in it is left as it was.
    if (!finite(centre) || !std::isfinite(radius) || radius <= 0)
        return;
    if (counter < mEntities.size()) {
        const TsDbObjectId id = mEntities[counter++];
        if (id.isNull())
            return;
        DbRef<TsDbEntity> e(id, TsDb::kForWrite);
        if (auto* c = e.isOpen() ? TsDbCircle::cast(e.get()) : nullptr) {
            c->setCenter(centre);
            c->setRadius(radius);
            // Set again on each reuse, because hideFrom may have blanked this slot in an earlier
            // update.
            c->setVisibility(mHidden && viewSuppressesHidden(tskdPeekView(getView())) ? TsDb::kInvisible
                                                                                   : TsDb::kVisible);
            return;
        }
        if (e.isOpen() && TsDbArc::cast(e.get()) != nullptr) {
            // The arc's slot takes the new circle.
            e->erase();
            e.release();
            if (addThreadEntity(new TsDbCircle(centre, TsGeVector3d(0, 0, 1), radius), mHidden)) {
                // addThreadEntity has appended the new id at the end; it is moved into the slot
                // just used so that the order and length of the list stay the same. With three
                // slots and an arc in slot 0, the circle arrives at index 3, is copied to slot 0,
                // and the list is cut back to three.
                mEntities[counter - 1] = mEntities.back();
                mEntities.pop_back();
            }
            return;
        }
    } else {
        // Keeps the counter in step with the list: with two slots and counter 2, the new circle
        // becomes index 2 and the counter 3, so a following call appends again instead of moving
        // the circle just made.
        ++counter;
    }
    addThreadEntity(new TsDbCircle(centre, TsGeVector3d(0, 0, 1), radius), mHidden);
}

// An arc slot takes the new values, a circle slot is replaced by an arc; a null slot
// or any other entity draws nothing. No slot left: a new arc.
void TsFwTapHoleDisp::placeArc(std::size_t& counter, const TsGePoint3d& centre, double radius, double start,
                               double end)
{
    // The angles are tested as well as the centre and radius, again before the counter moves.
    if (!finite(centre) || !std::isfinite(radius) || radius <= 0 || !std::isfinite(start) || !std::isfinite(end))
        return;
    if (counter < mEntities.size()) {
        const TsDbObjectId id = mEntities[counter++];
        if (id.isNull())
            return;
        DbRef<TsDbEntity> e(id, TsDb::kForWrite);
        if (!e.isOpen())
            return;
        if (auto* a = TsDbArc::cast(e.get())) {
            a->setCenter(centre);
            a->setRadius(radius);
            a->setStartAngle(start);
            a->setEndAngle(end);
            a->setVisibility(mHidden && viewSuppressesHidden(tskdPeekView(getView())) ? TsDb::kInvisible
                                                                                   : TsDb::kVisible);
            return;
        }
        if (TsDbCircle::cast(e.get()) == nullptr)
            return;
        // The circle's slot takes the new arc.
        e->erase();
        e.release();
        if (addThreadEntity(new TsDbArc(centre, TsGeVector3d(0, 0, 1), radius, start, end), mHidden)) {
            // The same exchange as in placeCircle: the appended arc moves into the circle's slot
            // and the list keeps its length.
            mEntities[counter - 1] = mEntities.back();
            mEntities.pop_back();
        }
        return;
    } else {
        ++counter;
    }
    addThreadEntity(new TsDbArc(centre, TsGeVector3d(0, 0, 1), radius, start, end), mHidden);
}

// Works on the half-open range from `from` to `to`, cut off at the end of the list. After an
// update that placed one of four entities, hideFrom(1) blanks slots 1 to 3; they stay in the list
// for a later update to reuse.
void TsFwTapHoleDisp::hideFrom(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < mEntities.size() && i < to; ++i)
        show(mEntities[i], false);
}

bool TsFwTapHoleDisp::contains(const TsDbObjectId& entity) const
{
    for (const TsDbObjectId& id : mEntities)
        if (id == entity)
            return true;
    return false;
}

// The hidden flag holds for the whole annotation here: when it is not set, every entity is shown
// whatever `blank` says.
void TsFwTapHoleDisp::blankHiddenLines(bool blank)
{
    for (const TsDbObjectId& id : mEntities)
        show(id, !(mHidden && blank));
}

void TsFwTapHoleDisp::setVisibility(bool visible)
{
    assertWriteEnabled();
    mVisible = visible;
    for (const TsDbObjectId& id : mEntities)
        show(id, visible);
}

// The slot is set to null, not removed, because the place methods and the line kind's first-line
// count address entities by index, and a removal would shift the later ones. An annotation that is
// itself erased ignores the report.
void TsFwTapHoleDisp::entityErased(const TsDbObjectId& entity)
{
    if (isErased())
        return;
    for (TsDbObjectId& id : mEntities)
        if (id == entity) {
            assertWriteEnabled();
            id = TsDbObjectId();
        }
}

// Only an ordinary erase takes the drawn entities and the reactor along; an un-erase or an undo
// goes straight to the base class.
Tsrn::ErrorStatus TsFwTapHoleDisp::subErase(bool erasing)
{
    if (erasing && !isUndoing()) {
        for (const TsDbObjectId& id : mEntities) {
            DbRef<TsDbObject> e(id, TsDb::kForWrite);
            if (e.isOpen() && !e->isErased())
                e->erase();
        }
        DbRef<TsDbObject> r(mReactor, TsDb::kForWrite);
        if (r.isOpen() && !r->isErased())
            r->erase();
    }
    return TsKdViewAnnotation::subErase(erasing);
}

// The order here is the one dwgInFieldsAt reads, and derived classes append their fields after it.
// A field added or moved needs a new version and a version test on the reading side, or existing
// drawings are read out of step. Null slots are filed and counted too; postRestore drops them.
Tsrn::ErrorStatus TsFwTapHoleDisp::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdViewAnnotation::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeInt32(static_cast<std::int32_t>(mEntities.size()));
    for (const TsDbObjectId& id : mEntities)
        filer->writeSoftPointerId(id);
    mFeatureId.dwgOutFields(filer, 0);
    filer->writeInt32(static_cast<std::int32_t>(mInstance.size()));
    for (const TsDbObjectId& id : mInstance)
        filer->writeSoftPointerId(id);
    filer->writeBool(mHidden);
    filer->writeBool(mVisible);
    filer->writeSoftPointerId(mReactor);
    return filer->filerStatus();
}

// A record from any other filer, such as undo or copying, was written by the running module, so
// the module's own version applies. For a file the filer's database is asked first, and the
// annotation's own only when the filer has none.
TsFwVersion TsFwTapHoleDisp::readVersion(TsDbDwgFiler* filer) const
{
    if (filer->filerType() != TsDb::kFileFiler)
        return TsFwAppl::getImageVersion();
    return TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database());
}

TsDbObjectId TsFwTapHoleDisp::feature() const
{
    const TsDbObjectId leaf = mFeatureId.leafFeature().id();
    return leaf.isNull() ? mOldFeature : leaf;
}

// The view annotation's fields are read here once; the virtual call then reaches the most derived
// reader, which is why the circle and line kinds override dwgInFieldsAt and not this method.
Tsrn::ErrorStatus TsFwTapHoleDisp::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsKdViewAnnotation::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    return dwgInFieldsAt(filer, readVersion(filer));
}

namespace {
// The current layout from this version on (file filers).
const TsFwVersion kCurrentLayout(5, 0, 0, 7);

// Checks the count before it reads any id, so a damaged record cannot start a huge loop: with a
// limit of 64, a count of 64 is read and 65 is refused. The refusal is put into the filer's
// status, which the callers pass on.
bool readIds(TsDbDwgFiler* filer, std::int32_t max, std::vector<TsDbObjectId>& out)
{
    std::int32_t n = 0;
    filer->readInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return false;
    if (n < 0 || n > max) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return false;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        out.push_back(TsDbObjectId(id));
    }
    return filer->filerStatus() == Tsrn::eOk;
}

// False for every filer that is not a file filer, whatever the version, so undo and copy records
// never take an old-layout branch.
bool oldFile(TsDbDwgFiler* filer, const TsFwVersion& version, const TsFwVersion& below)
{
    return filer->filerType() == TsDb::kFileFiler && version < below;
}
} // namespace

// The base's own fields (after the view annotation's, which dwgInFields has read).
Tsrn::ErrorStatus TsFwTapHoleDisp::dwgInFieldsAt(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    // All fields go into locals first and reach the members only after the last read has
    // succeeded, so a failed read leaves this class's members as they were.
    std::vector<TsDbObjectId> entities, instance;
    if (!readIds(filer, kMaxEntities, entities))
        return filer->filerStatus();
    // The entity list stands first in both layouts, so it is read before the branch and handed on.
    if (oldFile(filer, version, kCurrentLayout))
        return readOldLayout(filer, version, std::move(entities));
    TsFwFeatureId id;
    // The feature id can refuse its data while the filer still reports success; eInvalidInput then
    // makes sure the failure is not returned as eOk.
    if (id.dwgInFields(filer, version, 0) != Tsrn::eOk)
        return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eInvalidInput;
    if (!readIds(filer, kMaxPath, instance))
        return filer->filerStatus();
    bool hidden = false, visible = true;
    TsDbSoftPointerId reactor;
    filer->readBool(&hidden);
    filer->readBool(&visible);
    filer->readSoftPointerId(&reactor);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mEntities = std::move(entities);
    mFeatureId = id;
    mOldFeature = TsDbObjectId();
    mInstance = std::move(instance);
    mHidden = hidden;
    mVisible = visible;
    mReactor = TsDbObjectId(reactor);
    return Tsrn::eOk;
}

// Each version test must consume exactly what that version filed, even values that are dropped,
// because the derived classes read on from where this method stops.
Tsrn::ErrorStatus TsFwTapHoleDisp::readOldLayout(TsDbDwgFiler* filer, const TsFwVersion& version,
                                                 std::vector<TsDbObjectId> entities)
{
    TsDbSoftPointerId feature, array, part;
    filer->readSoftPointerId(&feature);
    if (!(version < TsFwVersion(1, 0, 0, 5))) {
        filer->readSoftPointerId(&array);
        std::int32_t n = 0;
        filer->readInt32(&n);
        // The failed status also keeps the loop below from running, so a negative or oversized
        // count reads nothing more.
        if (filer->filerStatus() == Tsrn::eOk && (n < 0 || n > kMaxEntities))
            filer->setFilerStatus(Tsrn::eInvalidInput);
        for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
            std::int32_t dropped = 0;
            filer->readInt32(&dropped);
        }
    }
    filer->readSoftPointerId(&part);
    bool hidden = false;
    if (!(version < TsFwVersion(1, 0, 0, 6)))
        filer->readBool(&hidden);
    bool hasInstance = false;
    std::int32_t instance = 0;
    if (!(version < TsFwVersion(3, 0, 0, 9))) {
        if (version < TsFwVersion(4, 0, 0, 10)) {
            std::int32_t dropped = 0;
            filer->readBoolean(&dropped);
            filer->readBoolean(&dropped);
        } else {
            // Filed unsigned before 5.0.0.5: "none" (-1) comes back through the cast.
            std::uint32_t raw = 0, dropped = 0;
            filer->readUInt32(&raw);
            filer->readUInt32(&dropped);
            // A filed 4294967295 becomes -1 here and gives a feature id without an array parent
            // below, while 3 gives one with instance 3.
            instance = static_cast<std::int32_t>(raw);
            hasInstance = true;
        }
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mEntities = std::move(entities);
    mInstance.clear();
    // Old records named only the part and no block references, so the path has one entry, or none
    // when the part is null.
    if (!TsDbObjectId(part).isNull())
        mInstance.push_back(TsDbObjectId(part));
    mHidden = hidden;
    // This layout has no visible flag and no reactor: the flag starts as true, postRestore may
    // correct it from the entities, and attachReactor makes a new reactor there.
    mVisible = true;
    mReactor = TsDbObjectId();
    mOldFeature = TsDbObjectId(feature);
    mFeatureId = TsFwFeatureId();
    // With an instance number the full feature id can be built and mOldFeature is not needed.
    // Without one the feature id stays empty and feature() falls back to mOldFeature.
    if (hasInstance) {
        TsFwParentFeatureIdList parents;
        if (instance >= 0)
            parents.push(TsFwArrayParentFeatureId(DbRef__TsFwFeature(TsDbObjectId(array)), instance));
        mFeatureId = TsFwFeatureId(parents, DbRef__TsFwFeature(TsDbObjectId(feature)), 0);
        mOldFeature = TsDbObjectId();
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwTapHoleDisp::skipOldReferences(TsDbDwgFiler* filer, const TsFwVersion& version, int count)
{
    if (!oldFile(filer, version, TsFwVersion(4, 0, 0, 5)))
        return filer->filerStatus();
    // The stand-in's references have two layouts: the first drawings' (before 4.0)
    // and the current one.
    const int scope = version < TsFwVersion(4, 0, 0, 0) ? 1 : TsRfGeom::kCurrentScopeVersion;
    const bool flagged = !(version < TsFwVersion(1, 0, 0, 4));
    for (int i = 0; i < count; ++i) {
        std::int32_t present = 1;
        if (flagged)
            filer->readBoolean(&present);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        if (present == 0)
            continue;
        std::unique_ptr<TsRfGeom> dropped;
        if (TsRfGeom::read(filer, dropped, scope) != Tsrn::eOk)
            return filer->filerStatus() != Tsrn::eOk ? filer->filerStatus() : Tsrn::eInvalidInput;
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwTapHoleCircDisp::dwgInFieldsAt(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwTapHoleDisp::dwgInFieldsAt(filer, version);
    if (es != Tsrn::eOk)
        return es;
    return skipOldReferences(filer, version, 1);
}

// Can return eOk with a null clone when deep cloning is not valid for the drawing, so a caller has
// to test the clone as well as the status.
Tsrn::ErrorStatus TsFwTapHoleDisp::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                             int isPrimary) const
{
    clone = nullptr;
    if (!tskdDeepCloneIsValid(database()))
        return Tsrn::eOk;
    Tsrn::ErrorStatus es = TsKdViewAnnotation::deepClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    // The copy would otherwise still name the source's reactor, which reports to the source
    // annotation, and erasing the copy would erase that reactor in subErase.
    static_cast<TsFwTapHoleDisp*>(clone)->mReactor = TsDbObjectId();
    for (const TsDbObjectId& id : mEntities)
        if (!id.isNull())
            es = DbUtil::deepCloneReferencedObject(id, idMap);
    return es;
}

// Null and erased entities are passed over, and the first entity that fails to clone ends the loop
// with its error.
Tsrn::ErrorStatus TsFwTapHoleDisp::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                               int isPrimary) const
{
    clone = nullptr;
    const Tsrn::ErrorStatus es = TsKdViewAnnotation::wblockClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    static_cast<TsFwTapHoleDisp*>(clone)->mReactor = TsDbObjectId();
    for (const TsDbObjectId& id : mEntities) {
        if (id.isNull() || id.isErased())
            continue;
        TsDbIdPair pair(id, TsDbObjectId(), false);
        // An entity the mapping already knows has been cloned by another route in this operation;
        // cloning it again would give a second copy.
        if (idMap.compute(pair))
            continue;
        // The entity's wblock owner: its layout's counterpart in the destination.
        tskdMapEntityLayout(id, idMap);
        const Tsrn::ErrorStatus e = DbUtil::wblockCloneReferencedObject(id, owner, idMap, 0);
        if (e != Tsrn::eOk)
            return e;
    }
    return Tsrn::eOk;
}

void TsFwTapHoleLineDisp::setLineState(std::int32_t firstLineCount, std::int32_t hiddenBits)
{
    assertWriteEnabled();
    mFirstLineCount = firstLineCount;
    mHiddenBits = hiddenBits;
}

// With a first-line count of 2 and hidden bits of 2, entities 0 and 1 test bit value 1 and stay
// shown, while those from index 2 on test bit value 2 and are blanked. The index is compared as a
// signed number, so a count of 0 or less puts all entities in the second group.
void TsFwTapHoleLineDisp::blankHiddenLines(bool blank)
{
    for (std::size_t i = 0; i < mEntities.size(); ++i) {
        const std::int32_t bit = static_cast<std::int64_t>(i) < mFirstLineCount ? 1 : 2;
        show(mEntities[i], !((mHiddenBits & bit) != 0 && blank));
    }
}

// The bits go out before the count, and the reader relies on that order. The casts to unsigned and
// back keep the values unchanged.
Tsrn::ErrorStatus TsFwTapHoleLineDisp::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwTapHoleDisp::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeUInt32(static_cast<std::uint32_t>(mHiddenBits));
    filer->writeUInt32(static_cast<std::uint32_t>(mFirstLineCount));
    return filer->filerStatus();
}

// A line annotation kept two old references where the circle kept one; they lie between the base's
// fields and the line state and have to be skipped first.
Tsrn::ErrorStatus TsFwTapHoleLineDisp::dwgInFieldsAt(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwTapHoleDisp::dwgInFieldsAt(filer, version);
    if (es == Tsrn::eOk)
        es = skipOldReferences(filer, version, 2);
    if (es != Tsrn::eOk)
        return es;
    // Drawings before 3.0.0.12 kept no line state: both stay 0.
    if (oldFile(filer, version, TsFwVersion(3, 0, 0, 12)))
        return Tsrn::eOk;
    std::uint32_t bits = 0, first = 0;
    filer->readUInt32(&bits);
    filer->readUInt32(&first);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mHiddenBits = static_cast<std::int32_t>(bits);
    mFirstLineCount = static_cast<std::int32_t>(first);
    return Tsrn::eOk;
}

TsFwTapHoleReactor::~TsFwTapHoleReactor() = default;

// Reacts only to a real erase: un-erasing and undo are ignored, so an undo does not empty slots.
// The annotation is opened for write because entityErased changes its list.
void TsFwTapHoleReactor::erased(const TsDbObject* obj, bool erasing)
{
    if (obj == nullptr || !erasing || obj->isUndoing() || mAnnotation.isNull())
        return;
    DbRef<TsFwTapHoleDisp> a(mAnnotation, TsDb::kForWrite);
    if (a.isOpen() && !a->isErased())
        a->entityErased(obj->objectId());
}

Tsrn::ErrorStatus TsFwTapHoleReactor::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Filed with the drawing too: the reactor knows its annotation when the drawing is opened.
    filer->writeSoftPointerId(mAnnotation);
    return filer->filerStatus();
}

// Reads in the order dwgOutFields writes, and sets mAnnotation only when the read succeeded. With
// a null annotation id erased() does nothing.
Tsrn::ErrorStatus TsFwTapHoleReactor::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId a;
    filer->readSoftPointerId(&a);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mAnnotation = TsDbObjectId(a);
    return Tsrn::eOk;
}
