// Dimension infos and the engine's dimension classes: the infos of the kinds
// the engine updates (aligned, radial, ordinate) take the engine dimension's
// update state when they capture it, give it back when they restore it, and
// make engine dimensions again; a plain host dimension has no such state.
#include "GraphTestSupport.h"

#include "sketch/TsFwDimInfo.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsme/KlvxAlignedDimension.h>
#include <tsme/KlvxOrdinateDimension.h>
#include <tsme/KlvxRadialDimension.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
const TsGeMatrix3d kMoved = TsGeMatrix3d::translation(TsGeVector3d(4, -2, 0));

TsDbObjectId append(TsDbDatabase* db, TsDbEntity* entity)
{
    TsDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    TsDbObjectId id;
    EXPECT_EQ(ms->appendTsDbEntity(id, entity), Tsrn::eOk);
    ms->close();
    return id; // the entity stays open for write
}

// One kind: a new engine dimension of its class, its info, and the state of
// an engine dimension found under an id.
struct Kind {
    const char* name;
    std::function<TsDbDimension*()> make;
    std::function<std::unique_ptr<TsFwDimInfo>()> info;
    // Initialised flag and matrix of the engine dimension; false when the
    // entity is not of the kind's engine class.
    std::function<bool(const TsDbObjectId&, bool&, TsGeMatrix3d&)> state;
    std::function<void(TsDbDimension*, bool, const TsGeMatrix3d&)> set;
};

template <class Klvx>
bool stateOf(const TsDbObjectId& id, bool& initialised, TsGeMatrix3d& m)
{
    DbRef<Klvx> d(id, TsDb::kForRead);
    if (!d.isOpen())
        return false;
    initialised = d->isInitialised();
    m = d->getLastUpdateMatrix();
    return true;
}

template <class Klvx>
void setState(TsDbDimension* d, bool initialised, const TsGeMatrix3d& m)
{
    auto* k = Klvx::cast(d);
    ASSERT_NE(k, nullptr);
    k->setUpdateMatrix(m);
    k->setInitialised(initialised);
}

template <class Klvx, class Info>
Kind kind(const char* name, std::function<TsDbDimension*()> make)
{
    return Kind{name, std::move(make), [] { return std::make_unique<Info>(); }, &stateOf<Klvx>, &setState<Klvx>};
}

std::vector<Kind> kinds()
{
    const TsGePoint3d o(0, 0, 0), x(3, 0, 0), up(1, 2, 0);
    return {
        kind<KlvxAlignedDimension, TsFwAlignedDimInfo>("aligned", [=] { return new KlvxAlignedDimension(o, x, up); }),
        kind<KlvxRadialDimension, TsFwRadialDimInfo>("radial", [=] { return new KlvxRadialDimension(o, x, 1.0); }),
        kind<KlvxOrdinateDimension, TsFwOrdinateDimInfo>("ordinate",
                                                         [=] { return new KlvxOrdinateDimension(true, x, up); }),
    };
}
} // namespace

// Captured from an initialised engine dimension, an info keeps its matrix,
// gives it to an engine dimension it restores, and makes an engine dimension
// of the kind again; captured from one not yet initialised, it keeps none and
// clears the flag of the dimension it restores.
TEST(DimInfos, TheEngineDimensionsUpdateStateGoesThroughTheInfo)
{
    GraphFixture f;
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        TsDbDimension* source = k.make();
        const TsDbObjectId sourceId = append(f.db, source);
        k.set(source, true, kMoved);
        std::unique_ptr<TsFwDimInfo> info = k.info();
        info->capture(source, nullptr); // 5000: the entity names no part; the look is taken all the same
        source->close();
        ASSERT_TRUE(info->hasLastUpdateMatrix());
        ASSERT_NE(info->lastUpdateMatrix(), nullptr);
        EXPECT_EQ(*info->lastUpdateMatrix(), kMoved);

        TsDbDimension* target = k.make();
        const TsDbObjectId targetId = append(f.db, target);
        info->restore(target);
        target->close();
        bool initialised = false;
        TsGeMatrix3d m;
        ASSERT_TRUE(k.state(targetId, initialised, m));
        EXPECT_TRUE(initialised);
        EXPECT_EQ(m, kMoved);

        const DbRef<TsDbDimension> made = info->makeDimension(f.db->modelSpaceId());
        ASSERT_FALSE(made.isNull());
        ASSERT_TRUE(k.state(made.id(), initialised, m)) << "made as the engine's class";
        EXPECT_TRUE(initialised);
        EXPECT_EQ(m, kMoved);

        // An engine dimension not yet initialised: the info keeps no matrix and
        // the dimension it restores is not initialised either.
        {
            DbRef<TsDbDimension> d(sourceId, TsDb::kForWrite);
            k.set(d.get(), false, TsGeMatrix3d());
            info->capture(d.get(), nullptr);
        }
        EXPECT_FALSE(info->hasLastUpdateMatrix());
        {
            DbRef<TsDbDimension> d(targetId, TsDb::kForWrite);
            info->restore(d.get());
        }
        ASSERT_TRUE(k.state(targetId, initialised, m));
        EXPECT_FALSE(initialised);
    }
}

// A plain host dimension carries no update state: an aligned info captured
// from one, or restored onto one, keeps the matrix it has; the other kinds
// have no state to keep and make plain host dimensions.
TEST(DimInfos, APlainHostDimensionLeavesTheMatrixAlone)
{
    GraphFixture f;
    auto* engine = new KlvxAlignedDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0), TsGePoint3d(1, 1, 0));
    append(f.db, engine);
    engine->setUpdateMatrix(kMoved);
    engine->setInitialised(true);
    TsFwAlignedDimInfo info;
    info.capture(engine, nullptr);
    engine->close();
    ASSERT_TRUE(info.hasLastUpdateMatrix());

    auto* plain = new TsDbAlignedDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(5, 0, 0), TsGePoint3d(1, 1, 0));
    append(f.db, plain);
    info.restore(plain);
    EXPECT_EQ(plain->xLine2Point(), TsGePoint3d(2, 0, 0)) << "the geometry is set";
    info.capture(plain, nullptr);
    plain->close();
    ASSERT_TRUE(info.hasLastUpdateMatrix());
    EXPECT_EQ(*info.lastUpdateMatrix(), kMoved);

    TsFwRotatedDimInfo rotated;
    const DbRef<TsDbDimension> made = rotated.makeDimension(f.db->modelSpaceId());
    DbRef<TsDbDimension> open(made.id(), TsDb::kForRead);
    ASSERT_TRUE(open.isOpen());
    EXPECT_EQ(open->isA(), TsDbRotatedDimension::desc());
}

// Copies of an info own their matrix: the copy outlives its source, and
// assignment gives the target a matrix of its own.
TEST(DimInfos, ACopyOwnsItsMatrix)
{
    GraphFixture f;
    auto* engine = new KlvxRadialDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), 1.0);
    append(f.db, engine);
    engine->setUpdateMatrix(kMoved);
    engine->setInitialised(true);
    auto source = std::make_unique<TsFwRadialDimInfo>();
    source->capture(engine, nullptr);
    engine->close();
    const TsFwRadialDimInfo copy(*source);
    TsFwRadialDimInfo assigned;
    assigned = *source;
    source.reset();
    ASSERT_NE(copy.lastUpdateMatrix(), nullptr);
    ASSERT_NE(assigned.lastUpdateMatrix(), nullptr);
    EXPECT_EQ(*copy.lastUpdateMatrix(), kMoved);
    EXPECT_EQ(*assigned.lastUpdateMatrix(), kMoved);
}
