#include "sketch/commands/FwSketchEntityConversion.h"

#include "sketch/TsFwSketchEntities.h"
#include "sketch/SketchSplineCopy.h"
#include "sketch/TsFwSketchReactor.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObjectId.h>
#include <tsrn/TsUtil.h>

namespace {
constexpr Fw::Status kUnusable = static_cast<Fw::Status>(5000);

// Builds the sketch entity for the open host entity: null when the host entity
// is not of the kind (`done` set when it already is the sketch class).
using Maker = TsDbEntity* (*)(const TsDbEntity* old, bool& done);

TsDbEntity* makeLine(const TsDbEntity* old, bool& done)
{
    const auto* l = TsDbLine::cast(old);
    if (l == nullptr || l->startPoint().isEqualTo(l->endPoint()))
        return nullptr;
    done = TsFwLine::cast(old) != nullptr;
    return done ? nullptr : new TsFwLine(l->startPoint(), l->endPoint());
}

TsDbEntity* makeArc(const TsDbEntity* old, bool& done)
{
    const auto* a = TsDbArc::cast(old);
    if (a == nullptr)
        return nullptr;
    done = TsFwArc::cast(old) != nullptr;
    if (done)
        return nullptr;
    auto* arc = new TsFwArc(a->center(), a->radius(), a->startAngle(), a->endAngle());
    arc->setNormal(a->normal());
    return arc;
}

TsDbEntity* makeCircle(const TsDbEntity* old, bool& done)
{
    const auto* c = TsDbCircle::cast(old);
    if (c == nullptr)
        return nullptr;
    done = TsFwCircle::cast(old) != nullptr;
    return done ? nullptr : new TsFwCircle(c->center(), c->normal(), c->radius());
}

TsDbEntity* makeEllipse(const TsDbEntity* old, bool& done)
{
    const auto* e = TsDbEllipse::cast(old);
    if (e == nullptr)
        return nullptr;
    done = TsFwEllipse::cast(old) != nullptr;
    return done ? nullptr
                : new TsFwEllipse(e->center(), e->normal(), e->majorAxis(), e->radiusRatio(), e->startParam(),
                                  e->endParam());
}

TsDbEntity* makeSpline(const TsDbEntity* old, bool& done)
{
    const auto* s = TsDbSpline::cast(old);
    if (s == nullptr)
        return nullptr;
    done = TsFwSpline::cast(old) != nullptr;
    TsDbEntity* fresh = nullptr;
    if (!done)
        copySplineDefinition(s, &fresh);
    return fresh;
}

Fw::Status convert(const TdsName entity, Maker make)
{
    TsDbObjectId id;
    if (tsdbGetObjectId(id, entity) != Tsrn::eOk || id.isNull() || id.database() == nullptr)
        return kUnusable;
    TsDbEntity* fresh = nullptr;
    {
        TsDbEntity* old = nullptr;
        if (tsdbOpenObject(old, id, TsDb::kForWrite) != Tsrn::eOk || old == nullptr)
            return kUnusable;
        bool done = false;
        fresh = make(old, done);
        old->close();
        if (done)
            return Fw::eOk;
        if (fresh == nullptr)
            return kUnusable;
    }
    TsDbDatabase* db = id.database();
    TsDbBlockTableRecord* space = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(space, db->modelSpaceId(), TsDb::kForWrite);
    if (es != Tsrn::eOk) {
        delete fresh;
        return static_cast<Fw::Status>(es);
    }
    TsDbObjectId freshId;
    es = space->appendTsDbEntity(freshId, fresh);
    space->close();
    if (es != Tsrn::eOk) {
        delete fresh;
        return static_cast<Fw::Status>(es);
    }
    const Fw::Status swapped = swapInSketchEntity(fresh, entity);
    if (swapped != Fw::eOk) {
        // The selected entity stays as it was; the unused copy goes.
        fresh->erase(true);
    }
    fresh->close();
    return swapped;
}
} // namespace

Fw::Status swapInSketchEntity(TsDbEntity* sketchEntity, const TdsName old)
{
    TsDbObjectId oldId;
    if (sketchEntity == nullptr || tsdbGetObjectId(oldId, old) != Tsrn::eOk || oldId.isNull())
        return kUnusable;
    const TsDbObjectId freshId = sketchEntity->objectId();
    {
        TsDbEntity* o = nullptr;
        if (tsdbOpenObject(o, oldId, TsDb::kForRead) == Tsrn::eOk && o != nullptr) {
            sketchEntity->setPropertiesFrom(o);
            o->close();
        }
    }
    const Tsrn::ErrorStatus es = sketchEntity->swapIdWith(oldId, true, true);
    if (es != Tsrn::eOk)
        return static_cast<Fw::Status>(es);
    // The old entity now carries the id the new one was added with.
    TdsName retired = {0, 0};
    if (tsdbGetTdsName(retired, freshId) == Tsrn::eOk)
        autoEraseSketchEntity(retired);
    return Fw::eOk;
}

Fw::Status convertToSketchLine(const TdsName entity) { return convert(entity, makeLine); }
Fw::Status convertToSketchArc(const TdsName entity) { return convert(entity, makeArc); }
Fw::Status convertToSketchCircle(const TdsName entity) { return convert(entity, makeCircle); }
Fw::Status convertToSketchEllipse(const TdsName entity) { return convert(entity, makeEllipse); }
Fw::Status convertToSketchSpline(const TdsName entity) { return convert(entity, makeSpline); }
