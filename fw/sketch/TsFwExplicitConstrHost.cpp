// The host dimension entity of a bound sketch dimension: made again from its
// dimension info, captured, erased, hidden and shown, and moved to and from
// the suppressed layer with the sketch's feature.
#include "sketch/TsFwExplicitConstr.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "part/TsFwPart.h"
#include "select/FwSuppressColor.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwSketchReactor.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeEntityVisibility.h>
#include <tsme/TsMeTdsName.h>

namespace {
// Manages the host dimension entity that a sketch constraint refers to by name, while mInfo holds
// what is needed to make it again. dimCreate makes and binds an entity, dimCapture reads it back
// into the info, and dimErase captures once more before erasing and unbinding, so a later
// dimCreate can rebuild it. Suppression instead keeps the entity and moves it to a special layer,
// with its former layer recorded in extended data for the way back. Most operations succeed
// without doing anything when the constraint has no info or no bound entity.
constexpr Fw::Status kNoEntity = static_cast<Fw::Status>(5042);
constexpr Fw::Status kBadName = static_cast<Fw::Status>(5043);
constexpr Fw::Status kNotMade = static_cast<Fw::Status>(6);
// The layer a suppressed dimension had, kept on the entity ("LAYER" of the
// set "KV_SUPPRESSFEAT"; extended data here, the stand-in having no
// attribute manager).
constexpr const char* kSavedLayerSet = "KV_SUPPRESSFEAT";
constexpr const char* kSavedLayerKey = "LAYER";

// The info is filed from this version of the drawing's modeller on.
const TsFwVersion kInfoSince(1, 2, 0, 15);

std::string savedLayer(const TsDbObject* object)
{
    const ResBufList data = object->xData(kSavedLayerSet);
    const auto& items = data.items();
    // The value is the item right after the key: for 1001 set, 1000 LAYER, 1000 DIMS the result is
    // DIMS. Testing i + 1 keeps the unsigned bound from wrapping on an empty list and guarantees
    // that a following item exists.
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i].code == 1000 && items[i].asString() == kSavedLayerKey)
            return items[i + 1].asString();
    return std::string();
}

void removeSavedSuppressLayer(TsDbObject* object)
{
    if (!object->xData(kSavedLayerSet).isEmpty()) {
        ResBufList empty;
        empty.append(TsResBufItem(1001, std::string(kSavedLayerSet)));
        object->setXData(empty); // an application item alone removes its group
    }
}

// The suppressed layer of the drawing, made when missing.
TsDbObjectId suppressedLayer(TsDbDatabase* db, bool make)
{
    // With make false this is a pure lookup, and a null id means the drawing has no such layer.
    TsDbObjectId id = DbUtil::findLayerTableRecord(db, TsFwAppl::TsFwSuppressedLayerName);
    if (!id.isNull() || !make)
        return id;
    TsDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, TsDb::kForWrite) != Tsrn::eOk)
        return id;
    auto* layer = new TsDbLayerTableRecord;
    layer->setName(TsFwAppl::TsFwSuppressedLayerName);
    // Colour 6 stands unless getSuppressColor puts another value in its place.
    int colour = 6;
    FwSelect::getSuppressColor(colour, db);
    layer->setColorIndex(static_cast<short>(colour));
    // Once added, the record belongs to the table and is only closed; if adding fails it is still
    // owned here and must be deleted.
    if (table->add(id, layer) == Tsrn::eOk)
        layer->close();
    else
        delete layer;
    table->close();
    return id;
}

// Opens the named entity for write. kBadName means the name is null or leads to no object id,
// kNoEntity that the id exists but does not open as an entity.
Fw::Status openNamed(const TdsName& name, DbRef<TsDbEntity>& entity)
{
    TsDbObjectId id;
    if (tdsNameNull(name) || tsdbGetObjectId(id, name) != Tsrn::eOk || id.isNull())
        return kBadName;
    entity.setId(id);
    if (entity.open(TsDb::kForWrite) != Tsrn::eOk || entity.get() == nullptr)
        return kNoEntity;
    return Fw::eOk;
}
} // namespace

bool isDimensionSuppressed(const TdsName& name)
{
    DbRef<TsDbEntity> entity;
    if (openNamed(name, entity) != Fw::eOk)
        return false;
    // Looks without making the layer, so a mere query never changes the drawing.
    const TsDbObjectId layer = suppressedLayer(entity->database(), false);
    return !layer.isNull() && entity->layerId() == layer;
}

Fw::Status moveDimensionToSuppressedLayer(const TdsName& name, bool visible)
{
    DbRef<TsDbEntity> entity;
    const Fw::Status r = openNamed(name, entity);
    if (r != Fw::eOk)
        return r;
    const TsDbObjectId layer = suppressedLayer(entity->database(), true);
    // An entity already on the suppressed layer keeps its record. Saving again would store the
    // suppressed layer as the one to return to, and the original would be lost.
    if (entity->layerId() != layer) {
        ResBufList saved;
        // The application name must be registered in the drawing before extended data can be
        // stored under it.
        DbUtil::validateAppId(entity->database(), kSavedLayerSet);
        saved.append(TsResBufItem(1001, std::string(kSavedLayerSet)));
        saved.append(TsResBufItem(1000, std::string(kSavedLayerKey)));
        saved.append(TsResBufItem(1000, entity->layer()));
        entity->setXData(saved);
        entity->setLayer(layer);
    }
    entity->setVisibility(visible ? TsDb::kVisible : TsDb::kInvisible);
    return Fw::eOk;
}

Fw::Status restoreDimensionFromSuppressedLayer(const TdsName& name)
{
    DbRef<TsDbEntity> entity;
    const Fw::Status r = openNamed(name, entity);
    if (r != Fw::eOk)
        return r;
    // Layers to return to, in order of preference: the recorded one, the part's own, and last
    // layer 0, which every drawing has.
    std::vector<std::string> candidates;
    const std::string kept = savedLayer(entity.get());
    if (!kept.empty())
        candidates.push_back(kept);
    DbRef<TsFwPart> part;
    // Leaves before anything is changed, so a dimension whose part cannot be found keeps its layer
    // and its saved record.
    if (getPartFromXData(entity->xData(kSketchDimApp), part, entity->database()) != Fw::eOk)
        return Fw::eGenericError;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (p.isOpen())
            candidates.push_back(p->layer());
    }
    candidates.push_back("0");
    entity->setVisibility(TsDb::kVisible);
    // The record was read into the candidates above, so it can go now. It is removed even when the
    // entity turns out not to be on the suppressed layer.
    removeSavedSuppressLayer(entity.get());
    const TsDbObjectId layer = suppressedLayer(entity->database(), false);
    // An entity on another layer stays there; it has only been made visible and lost its record.
    if (layer.isNull() || entity->layerId() != layer)
        return Fw::eOk;
    for (const std::string& candidate : candidates) {
        // A dependent (reference) name: the part after the bar.
        const std::size_t bar = candidate.find('|');
        // For example, BASE|DIMS is looked up as DIMS, and in the part's database.
        const std::string plain = bar == std::string::npos ? candidate : candidate.substr(bar + 1);
        const TsDbObjectId found = DbUtil::findLayerTableRecord(part.id().database(), plain.c_str());
        // A candidate that is missing or refused passes the turn to the next; the first one
        // accepted ends the search.
        if (!found.isNull() && entity->setLayer(found) == Tsrn::eOk) {
            if (auto* dimension = TsDbDimension::cast(entity.get()))
                dimension->recomputeDimBlock();
            break;
        }
    }
    return Fw::eOk;
}

int TsFwExplicitConstr::dimInfo(TsFwDimInfo*& info)
{
    info = mInfo.get();
    return mInfo ? 1 : 0;
}

void TsFwExplicitConstr::setDimInfo(std::unique_ptr<TsFwDimInfo> info) { mInfo = std::move(info); }

void TsFwExplicitConstr::captureNamed(const TdsName& name, const DbRef<TsFwPart>& part)
{
    if (!mInfo || tdsNameNull(name))
        return;
    DbRef<TsDbEntity> entity;
    // A failed open is tolerated: the info then keeps its earlier contents, and the part and
    // parameter are still set below.
    if (openNamed(name, entity) == Fw::eOk)
        mInfo->capture(entity.get(), part.isNull() ? nullptr : part.id().database());
    // Without a part given, the part the entity's extended data names stays.
    if (!part.isNull() || mInfo->part().isNull())
        mInfo->setPartParam(part.isNull() ? mInfo->part() : part, mParam);
    else
        mInfo->setPartParam(mInfo->part(), mParam);
}

Fw::Status TsFwExplicitConstr::dimCreate(const TsDbObjectId& owner)
{
    TdsName name = {0, 0};
    // Does nothing when an entity is already bound, so repeated calls do not make a second
    // dimension.
    if (!mInfo || getTdsName(name) == 0 || !tdsNameNull(name))
        return Fw::eOk;
    assertWriteEnabled();
    DbRef<TsDbDimension> made = mInfo->makeDimension(owner);
    if (made.isNull() || made.id().isNull())
        return kNotMade;
    if (tsdbGetTdsName(name, made.id()) != Tsrn::eOk)
        return kNotMade;
    notifyPardimServiceOfDimension(made.id(), objectId());
    // The name is stored only after every step has succeeded; the earlier failure returns leave
    // the constraint unbound.
    setHostName(name);
    return Fw::eOk;
}

Fw::Status TsFwExplicitConstr::dimCapture()
{
    TdsName name = {0, 0};
    if (!mInfo || getTdsName(name) == 0 || tdsNameNull(name))
        return Fw::eOk;
    assertWriteEnabled();
    DbRef<TsDbEntity> entity;
    const Fw::Status r = openNamed(name, entity);
    return r != Fw::eOk ? r : mInfo->capture(entity.get(), database());
}

Fw::Status TsFwExplicitConstr::dimErase()
{
    TdsName name = {0, 0};
    if (!mInfo || getTdsName(name) == 0 || tdsNameNull(name))
        return Fw::eOk;
    assertWriteEnabled();
    // Must come before the capture, so that the info is taken from the dimension on its normal
    // layer and not on the suppressed one.
    if (isDimensionSuppressed(name))
        restoreDimensionFromSuppressedLayer(name);
    Fw::Status r;
    {
        // The scope closes the entity, held open for write, before autoEraseSketchEntity works on
        // it by name.
        DbRef<TsDbEntity> entity;
        r = openNamed(name, entity);
        if (r == Fw::eOk)
            r = mInfo->capture(entity.get(), database());
    }
    autoEraseSketchEntity(name);
    setHostName(TdsName{0, 0}); // forgotten in every case
    return r;
}

void TsFwExplicitConstr::blank()
{
    if (!mInfo)
        return;
    assertWriteEnabled();
    dimErase();
}

void TsFwExplicitConstr::unblank()
{
    TdsName name = {0, 0};
    if (getTdsName(name) == 0)
        return;
    // Only the bound kinds answer a name: they show their host entity first.
    assertWriteEnabled();
    fwUnBlankEntity(name);
    // A dimension of an excluded feature goes back to the suppressed layer at once: visible when
    // plainly suppressed, invisible when excluded by versioning.
    if (isFeatExcluded())
        moveDimensionToSuppressedLayer(name, !isFeatVersioned());
    else
        restoreDimensionFromSuppressedLayer(name);
}

Fw::Status TsFwExplicitConstr::setPartParam(const DbRef<TsFwPart>& part, const DbRef<TsFwParam>& parameter)
{
    return mInfo ? mInfo->setPartParam(part, parameter) : Fw::eGenericError;
}

Fw::Status TsFwExplicitConstr::recoverWithPartParam(const DbRef<TsFwPart>& part, const DbRef<TsFwParam>& parameter)
{
    return mInfo ? mInfo->recoverWithPartParam(part, parameter) : Fw::eGenericError;
}

Tsrn::ErrorStatus TsFwExplicitConstr::dimInfoOut(TsDbDwgFiler* filer) const
{
    // Nothing is written without an info, not even a marker. The reading object must therefore
    // have an info exactly when the writing one did, or the fields after it are read out of step.
    if (!mInfo)
        return filer->filerStatus();
    return mInfo->dwgOutFields(filer, database());
}

Tsrn::ErrorStatus TsFwExplicitConstr::dimInfoIn(TsDbDwgFiler* filer)
{
    if (!mInfo)
        return filer->filerStatus();
    if (filer->filerType() == TsDb::kFileFiler && TsFwAppl::getDatabaseVersion(filer->database()) < kInfoSince)
        return filer->filerStatus(); // older drawings have none: the first capture fills it
    const TsFwVersion version = filer->filerType() == TsDb::kFileFiler
                                    ? TsFwAppl::getDatabaseVersion(filer->database())
                                    : TsFwVersion();
    return mInfo->dwgInFields(filer, version, filer->database());
}

Fw::Status TsFwExplicitConstr::replicateHostDimension(const TsFwExplicitConstr& source)
{
    TdsName from = {0, 0}, clone = {0, 0};
    // A source without a host gives an unbound copy, since clone is still null here.
    if (source.getTdsName(from) == 0 || tdsNameNull(from)) {
        setHostName(clone);
        return Fw::eOk;
    }
    // Cloning happens only during a deep clone. Otherwise clone stays null and the copy starts
    // unbound, so two constraints never share one host entity.
    if (TsFwEditorReactor::dcInProgress() != 0 && TsFwPart::cloneAndAddToMap(from, clone) != Tsrn::eOk) {
        setHostName(TdsName{0, 0});
        return static_cast<Fw::Status>(1000);
    }
    setHostName(clone);
    return Fw::eOk;
}
