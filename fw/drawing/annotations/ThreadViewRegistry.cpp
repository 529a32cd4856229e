/*
 * Keeps the thread records gathered during one view update, and sets the look of the entities
 * drawn from them. findOrAddThreadRecord looks a thread up by feature id and instance path and
 * adds a record when none fits. The registry owns the records and hands out raw pointers, which
 * last until clear(). mergeAngularRange joins arcs into one range. The property set is a second
 * process-wide object: setTapHolePropSet fills it, apply() puts it on an entity, and
 * invalidateTapHolePropSet turns apply() off until the next fill.
 */
#include "drawing/annotations/ThreadViewRegistry.h"

#include "drawing/annotations/FwInstanceBuckets.h"
#include "drawing/annotations/tskdFeatUtil.h"

#include <kd/TsKdClDflts.h>
#include <kd/TsKdService.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbEntity.h>

#include <cmath>
#include <numbers>

namespace {
constexpr double kResabs = 1e-6;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Two angles are equal when they differ by whole turns within the tolerance.
bool sameAngle(double a, double b)
{
    // std::remainder gives a result between -pi and pi, so angles on either side of a full turn
    // compare equal: 0 and 2*pi - 1e-7 differ by 1e-7 here, not by almost 2*pi.
    const double d = std::remainder(a - b, kTwoPi);
    return std::fabs(d) <= kResabs;
}
bool near(double a, double b) { return std::fabs(a - b) <= kResabs; }
} // namespace

// Apart from empty and whole-turn ranges, cur grows only where one range ends at the angle at
// which the other starts. A range that overlaps cur or lies apart from it, with no such common
// end, leaves cur as it was.
void mergeAngularRange(double cur[2], const double add[2])
{
    if (near(add[0], 0) && near(add[1], 0))
        return; // an empty new range
    // Equal ends mean nothing has been gathered yet, as in a new record's {0, 0}.
    if (near(cur[0], cur[1])) {
        cur[0] = add[0], cur[1] = add[1];
        return;
    }
    if (sameAngle(cur[0], add[0]) && sameAngle(cur[1], add[1]))
        return;
    if (near(std::fabs(cur[1] - cur[0]), kTwoPi))
        return;
    // A whole turn is stored as -pi to pi, wherever the added one started.
    if (near(std::fabs(add[1] - add[0]), kTwoPi)) {
        cur[0] = -std::numbers::pi, cur[1] = std::numbers::pi;
        return;
    }
    // The added end is moved by k whole turns so that the range stays continuous. With cur = [0,
    // pi/2] and add = [3*pi/2, 2*pi], k is 1 and cur becomes [-pi/2, pi/2].
    if (sameAngle(add[1], cur[0])) {
        const double k = std::trunc((add[1] - cur[0]) / kTwoPi);
        cur[0] = add[0] - k * kTwoPi;
    } else if (sameAngle(add[0], cur[1])) {
        const double k = std::trunc((add[0] - cur[1]) / kTwoPi);
        cur[1] = add[1] - k * kTwoPi;
    }
}

TsFwThreadViewRegistry& TsFwThreadViewRegistry::instance()
{
    static TsFwThreadViewRegistry r;
    return r;
}

void TsFwThreadViewRegistry::clear()
{
    // The four containers must be emptied together: mByInstance holds raw pointers to records
    // owned by mByFeature, and all() expects each id in mFeatureOrder to be a key there.
    mByFeature.clear();
    mFeatureOrder.clear();
    mPathEnds.clear();
    mByInstance.clear();
}

TsFwThreadViewRecord* TsFwThreadViewRegistry::add(std::unique_ptr<TsFwThreadViewRecord> record)
{
    // Tested before any container is touched, so a refused record leaves no trace. Duplicates are
    // not looked for here; findOrAddThreadRecord does that.
    const TsDbObjectId leaf = record->featureId.leafFeature().id();
    if (leaf.isNull())
        return nullptr;
    if (!record->instancePath.empty())
        mPathEnds.insert(record->instancePath.back());
    auto [it, made] = mByFeature.try_emplace(leaf);
    if (made)
        mFeatureOrder.push_back(leaf);
    // Must come before the push_back: the list's size is then the new record's place, and record
    // still holds the pointer.
    mByInstance[{leaf, tskdFeatUtil::firstArrayInstance(record->featureId)}].emplace_back(it->second.size(),
                                                                                        record.get());
    it->second.push_back(std::move(record));
    return it->second.back().get();
}

TsFwThreadViewRecord* TsFwThreadViewRegistry::find(const std::vector<TsDbObjectId>& path,
                                                   const TsFwFeatureId& id) const
{
    const auto it = mByFeature.find(id.leafFeature().id());
    if (id.leafFeature().id().isNull() || it == mByFeature.end())
        return nullptr;
    const auto fits = [&](const TsFwThreadViewRecord* r) { return r->featureId == id && r->instancePath == path; };
    // Instance 0 is searched through the feature's whole list below; any other number needs only
    // its own bucket.
    if (const long instance = tskdFeatUtil::firstArrayInstance(id); instance != 0)
        return FwDrawing::firstFitOfInstance<TsFwThreadViewRecord>(mByInstance, it->first, instance, fits);
    for (const auto& r : it->second)
        if (fits(r.get()))
            return r.get();
    return nullptr;
}

std::vector<TsFwThreadViewRecord*> TsFwThreadViewRegistry::all() const
{
    std::vector<TsFwThreadViewRecord*> out;
    // The map is sorted by id, so mFeatureOrder is what gives the order in which features were
    // first added.
    for (const TsDbObjectId& f : mFeatureOrder)
        for (const auto& r : mByFeature.at(f))
            out.push_back(r.get());
    return out;
}

std::size_t TsFwThreadViewRegistry::size() const
{
    std::size_t n = 0;
    for (const auto& [f, list] : mByFeature)
        n += list.size();
    return n;
}

// A known record with geometry or the refreshed flag stays hidden only if this sighting is hidden
// too: hidden then visible gives visible, and a later hidden one does not change that.
TsFwThreadViewRecord* findOrAddThreadRecord(const std::vector<TsDbObjectId>& path, const TsFwFeatureId& id,
                                            bool hidden)
{
    TsFwThreadViewRegistry& r = TsFwThreadViewRegistry::instance();
    if (TsFwThreadViewRecord* found = r.find(path, id)) {
        // A record rebuilt from an annotation takes the first sighting's flag.
        found->hidden = found->hasGeometry || found->refreshed ? found->hidden && hidden : hidden;
        return found;
    }
    return r.add(std::make_unique<TsFwThreadViewRecord>(path, id, hidden));
}

TsFwTapHolePropSet& TsFwTapHolePropSet::instance()
{
    static TsFwTapHolePropSet p;
    return p;
}

bool TsFwTapHolePropSet::apply(TsDbEntity* entity, bool hidden) const
{
    if (!valid || entity == nullptr)
        return false;
    entity->setColorIndex(colour);
    if (!layer.empty())
        entity->setLayer(layer.c_str());
    const std::string& lt = hidden ? hiddenLinetype : visibleLinetype;
    if (!lt.empty())
        entity->setLinetype(lt.c_str()); // refused (the default kept) when the drawing lacks it
    entity->setLinetypeScale(linetypeScale);
    // A negative weight, such as the default -1, leaves the entity's own.
    if (lineweight >= 0)
        entity->setLineWeight(static_cast<TsDb::LineWeight>(lineweight));
    return true;
}

bool ensureThreadHiddenLinetype(TsDbDatabase* database)
{
    if (database == nullptr)
        return false;
    TsDbLinetypeTable* table = nullptr;
    if (database->getLinetypeTable(table, TsDb::kForWrite) != Tsrn::eOk)
        return false;
    TsDbSymbolTableRecord* rec = nullptr;
    TsDbLinetypeTableRecord* lt = nullptr;
    bool ok = true;
    if (table->getAt(kThreadHiddenLinetype, rec, TsDb::kForWrite) == Tsrn::eOk) {
        lt = TsDbLinetypeTableRecord::cast(rec);
        if (lt == nullptr)
            rec->close();
    } else {
        lt = new TsDbLinetypeTableRecord;
        lt->setName(kThreadHiddenLinetype);
        TsDbObjectId id;
        // The table takes the record only when the add succeeds, so after a failure it is still
        // ours to delete.
        if (table->add(id, lt) != Tsrn::eOk) {
            delete lt;
            lt = nullptr;
            ok = false;
        }
    }
    table->close();
    if (lt == nullptr)
        return ok;
    // A record just added passes through this check too, and gets its pattern here unless it
    // already has two usable dashes.
    bool damaged = lt->numDashes() != 2;
    for (int i = 0; i < lt->numDashes() && !damaged; ++i)
        damaged = !std::isfinite(lt->dashLengthAt(i)) || std::fabs(lt->dashLengthAt(i)) > 1000;
    if (damaged) {
        // A dashed line of thin (0.5) width: 3 drawn, 1.5 left out.
        lt->setComments("Thread hidden line ISO 02 W050 __ __ __");
        lt->setNumDashes(2);
        lt->setDashLengthAt(0, 3.0);
        lt->setDashLengthAt(1, -1.5);
    }
    lt->close();
    return true;
}

void setTapHolePropSet()
{
    TsFwTapHolePropSet& p = TsFwTapHolePropSet::instance();
    KlvxKdObjPropData data;
    TsKdService::service()->getObjectProperties(4, data);
    p.valid = true;
    p.layer = data.layer;
    p.colour = data.colour;
    // With an empty name, apply() leaves the linetype of visible entities alone.
    p.visibleLinetype.clear();
    // Hidden thread lines are drawn in the thread linetype, which the drawing gets
    // when the first of them is drawn (addThreadEntity).
    p.hiddenLinetype = kThreadHiddenLinetype;
}

void invalidateTapHolePropSet() { TsFwTapHolePropSet::instance().valid = false; }
