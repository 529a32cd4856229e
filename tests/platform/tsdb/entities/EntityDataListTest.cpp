/*
 * Reads and edits entities through lists of numbered groups instead of their own methods. An
 * entity in model space is looked up by id to get a name, the name loads a list, and updateItem
 * sends the edited list back. Reopening the entity by id then shows which edits arrived.
 */
#include <tsdb/ResBufList.h>
#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbEllipse.h>

#include "EntityTestSupport.h"

#include <cmath>
#include <numbers>

using namespace EntityTest;

namespace {

TEST(EntityDataLists, GroupsReadAndWrittenByName)
{
    TsDbDatabase db;
    const TsDbObjectId ellId = addToModelSpace(
        db, new TsDbEllipse(TsGePoint3d(1, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(2, 0, 0), 0.5, 0.0, 1.0));
    const TsDbObjectId arcId = addToModelSpace(db, new TsDbArc(TsGePoint3d(0, 0, 0), 3.0, 0.25, 1.0));

    TdsName name;
    ASSERT_EQ(tsdbGetTdsName(name, ellId), Tsrn::eOk);
    ResBufList list(name);
    ASSERT_FALSE(list.isEmpty());
    ASSERT_NE(list.find(0), nullptr);
    EXPECT_EQ(list.find(0)->asString(), "ELLIPSE");
    ASSERT_NE(list.find(41), nullptr);
    // Groups 41 and 42 carry the start and end parameters and 40 the axis ratio, as given to the
    // constructor.
    EXPECT_DOUBLE_EQ(list.find(41)->asReal(), 0.0);
    EXPECT_DOUBLE_EQ(list.find(42)->asReal(), 1.0);
    EXPECT_DOUBLE_EQ(list.find(40)->asReal(), 0.5);
    list.setItem(42, 2.5);
    list.setItem(10, TsGePoint3d(5, 5, 0));
    ASSERT_EQ(list.updateItem(), Tsrn::eOk);
    TsDbEllipse* e = nullptr;
    ASSERT_EQ(tsdbOpenObject(e, ellId, TsDb::kForRead), Tsrn::eOk);
    EXPECT_DOUBLE_EQ(e->endParam(), 2.5);
    expectNear(e->center(), {5, 5, 0});
    e->close();
    // A far-off end parameter is taken without stepping turn by turn (which never ends).
    list.setItem(42, -1e20);
    // Neighbouring doubles near 1e20 lie 16384 apart, so adding one turn of about 6.28 would leave
    // the value unchanged.
    ASSERT_EQ(list.updateItem(), Tsrn::eOk);
    ASSERT_EQ(tsdbOpenObject(e, ellId, TsDb::kForRead), Tsrn::eOk);
    EXPECT_TRUE(std::isfinite(e->endParam()));
    e->close();

    ASSERT_EQ(tsdbGetTdsName(name, arcId), Tsrn::eOk);
    ResBufList arcList(name);
    ASSERT_NE(arcList.find(50), nullptr);
    EXPECT_DOUBLE_EQ(arcList.find(50)->asReal(), 0.25);
    EXPECT_DOUBLE_EQ(arcList.find(40)->asReal(), 3.0);
    arcList.setItem(51, 2.0);
    arcList.setItem(40, -1.0); // refused value: the radius stays
    // A refused group does not fail the update: eOk comes back and group 51 still moves the end
    // angle.
    ASSERT_EQ(arcList.updateItem(), Tsrn::eOk);
    TsDbArc* a = nullptr;
    ASSERT_EQ(tsdbOpenObject(a, arcId, TsDb::kForRead), Tsrn::eOk);
    EXPECT_DOUBLE_EQ(a->endAngle(), 2.0);
    EXPECT_DOUBLE_EQ(a->radius(), 3.0);
    a->close();
}

} // namespace
