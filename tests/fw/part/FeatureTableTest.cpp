// A part's feature table on a real body: versions suppress the features their
// cells name and give back the others, the part attaches one table and tells
// the reactors, and detaching leaves what the table had versioned suppressed.
#include "../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "params/TsFwFeatureTable.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamVersion.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kPlate = 40.0 * 40.0 * 10.0;

struct TableReactor : TsImAppReactor {
    std::vector<std::string> heard;
    void onPartTableAttached(const Id&, const Id&, ImReactorContext) override { heard.push_back("attached"); }
    void onPartTableDetached(const Id&, ImReactorContext) override { heard.push_back("detached"); }
};

// A plate part with a block on it and a hole placed on the block.
struct FeatureTableFixture : PartFixture {
    TsDbObjectId block, hole, section;
    TableReactor tables;

    FeatureTableFixture()
    {
        keepPersistentHistory();
        block = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, 5, 5, 20), "Block1");
        hole = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), true, 5, 5, 8), "Hole1");
        EXPECT_EQ(connect(hole, block), Fw::eOk);
        FwHistory::currentHistoryMgr().distributeCurrentDelta(1, part);
        update();
        auto* s = new TsFwFeatureTable(DbRef<TsFwMetaTable>(), DbRef<TsFwPart>(part), "Sheet1", "A1");
        EXPECT_EQ(db->addTsDbObject(section, s), Tsrn::eOk);
        s->close();
        with<TsFwAppl>(TsFwAppl::getAppl(db).id(), [&](TsFwAppl* a) { a->attachAppReactor(&tables); });
    }
    ~FeatureTableFixture()
    {
        with<TsFwAppl>(TsFwAppl::getAppl(db).id(), [&](TsFwAppl* a) { a->removeAppReactor(&tables); });
    }
    template <class T, class Fn> void with(const TsDbObjectId& id, Fn fn)
    {
        T* o = nullptr;
        ASSERT_EQ(tsdbOpenObject(o, id, TsDb::kForWrite), Tsrn::eOk);
        fn(o);
        o->close();
    }
    void update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        EXPECT_EQ(st, Fw::eOk);
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        mass_props m;
        return api_body_mass_pr(p->getBody(), m).ok() ? m.volume : -1;
    }
    // Activates a version with these cells for Block1 and Hole1, then updates.
    Fw::Status activate(std::vector<std::string> cells)
    {
        auto* v = new TsFwParamVersion("v", std::move(cells));
        TsDbObjectId id;
        EXPECT_EQ(db->addTsDbObject(id, v), Tsrn::eOk);
        v->close();
        Fw::Status st = Fw::eGenericError;
        with<TsFwFeatureTable>(section, [&](TsFwFeatureTable* s) {
            s->addVersion(id);
            st = s->activate(id, 1);
        });
        update();
        return st;
    }
    std::uint32_t exclusion(const TsDbObjectId& id) const { return flags(id) & TsFwDepNode::kAllExclusion; }
};

TEST(FeatureTable, NamesAfterTheFirstVolumeFeatureAreItsVariables)
{
    FeatureTableFixture f;
    std::string baseName;
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        baseName = DbRef__TsFwFeature(p->base().id(), TsDb::kForRead)->name();
    }
    f.with<TsFwFeatureTable>(f.section, [&](TsFwFeatureTable* s) {
        EXPECT_EQ(s->validateName("Block1"), Fw::eOk);
        EXPECT_EQ(s->validateName(baseName), 5032) << "the first volume feature";
        EXPECT_NE(s->validateName("NoSuchFeature"), Fw::eOk);
        ASSERT_EQ(s->populateVariables({"Block1", "Hole1"}), Fw::eOk);
        EXPECT_EQ(s->isTableDriven("Hole1"), 1);
        EXPECT_EQ(s->populateVariables({"Block1", baseName}), 5032);
    });
}

TEST(FeatureTable, VersionsSuppressWhatTheirCellsNameAndGiveBackTheRest)
{
    FeatureTableFixture f;
    const double full = f.volume();
    f.with<TsFwFeatureTable>(f.section, [](TsFwFeatureTable* s) { ASSERT_EQ(s->populateVariables({"Block1", "Hole1"}), Fw::eOk); });
    struct Case {
        const char* what;
        std::vector<std::string> cells;
        std::uint32_t block, hole;
        double volume;
    } cases[] = {
        {"S on the block: the hole placed on it goes with it", {"S", ""}, TsFwDepNode::kVersioned,
         TsFwDepNode::kVersioned | TsFwDepNode::kComputeExcluded, kPlate},
        {"blank cells give both back", {"", " "}, 0, 0, full},
        {"any text that is not blank suppresses", {"", "x"}, 0, TsFwDepNode::kVersioned, -2},
        {"a short version leaves the missing cells blank", {}, 0, 0, full},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.activate(c.cells), Fw::eOk) << c.what;
        EXPECT_EQ(f.exclusion(f.block), c.block) << c.what;
        EXPECT_EQ(f.exclusion(f.hole), c.hole) << c.what;
        if (c.volume > 0)
            EXPECT_NEAR(f.volume(), c.volume, 1e-3) << c.what;
        else
            EXPECT_GT(f.volume(), full + 1e-3) << c.what; // no hole through the block
    }
    std::vector<std::string> values;
    f.activate({"S", ""});
    f.peek<TsFwFeatureTable>(f.section)->getVariables(values);
    EXPECT_EQ(values, (std::vector<std::string>{"S", "S"}));
}

TEST(FeatureTable, ThePartHoldsOneTableAndDetachingKeepsItsShape)
{
    FeatureTableFixture f;
    TsDbObjectId table, second;
    for (TsDbObjectId* id : {&table, &second}) {
        auto* t = new TsFwMetaTable;
        ASSERT_EQ(f.db->addTsDbObject(*id, t), Tsrn::eOk);
        t->close();
    }
    f.with<TsFwPart>(f.part, [&](TsFwPart* p) {
        EXPECT_EQ(p->detachTable(), Fw::eOk); // nothing attached: not even a notice
        EXPECT_EQ(p->attachTable(DbRef<TsFwMetaTable>()), 5032);
        EXPECT_EQ(p->attachTable(DbRef<TsFwMetaTable>(f.section)), 5032);
        EXPECT_EQ(p->attachTable(DbRef<TsFwMetaTable>(table)), Fw::eOk);
        EXPECT_EQ(p->attachTable(DbRef<TsFwMetaTable>(second)), Fw::eGenericError);
        EXPECT_TRUE(p->isTableDriven());
        EXPECT_EQ(p->table().id(), table);
    });
    EXPECT_EQ(f.tables.heard, (std::vector<std::string>{"attached"}));
    f.with<TsFwFeatureTable>(f.section, [](TsFwFeatureTable* s) { ASSERT_EQ(s->populateVariables({"Block1", "Hole1"}), Fw::eOk); });
    f.activate({"S", ""});
    f.with<TsFwPart>(f.part, [&](TsFwPart* p) { EXPECT_EQ(p->detachTable(), Fw::eOk); });
    f.update();
    EXPECT_EQ(f.exclusion(f.block), TsFwDepNode::kSuppressed);
    EXPECT_TRUE(f.flags(f.hole) & TsFwDepNode::kSuppressed);
    EXPECT_FALSE(f.flags(f.hole) & TsFwDepNode::kVersioned);
    EXPECT_NEAR(f.volume(), kPlate, 1e-3);
    EXPECT_EQ(f.tables.heard, (std::vector<std::string>{"attached", "detached"}));
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    EXPECT_FALSE(p->isTableDriven());
    p.release();
    for (const TsDbObjectId& id : {table, second})
        f.with<TsMeObject>(id, [](TsMeObject* o) { o->erase(); });
}

} // namespace
