// System attributes of a database object: finding, appending, setting, the
// migration of an application's own attributes, and data that is not theirs.
#include <klvxattr/KlvxSystemAttributeService.h>

#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Attr = KlvxSystemAttribute;

// An object of a drawing, open for write while the fixture lives.
struct SystemAttributes : ::testing::Test {
    // The subject is a dictionary filed in the named objects dictionary. Only the outer one is
    // closed here; object stays open for write, so the tests can use the pointer directly.
    void SetUp() override
    {
        TsDbDictionary* nod = nullptr;
        ASSERT_EQ(db.getNamedObjectsDictionary(nod, TsDb::kForWrite), Tsrn::eOk);
        object = new TsDbDictionary;
        TsDbObjectId id;
        ASSERT_EQ(nod->setAt("SUBJECT", object, id), Tsrn::eOk);
        nod->close();
    }
    // Runs before the fixture's members are destroyed, so the object is closed while its drawing
    // still exists.
    void TearDown() override { object->close(); }
    // Gives the application its own extended data in the older layout.
    void oldData(const char* app, std::vector<TsResBufItem> items)
    {
        // The application's name is registered first and then heads the list as group 1001; the
        // items follow in the order given, good or bad, so a test can store any shape.
        ASSERT_TRUE(db.registerApp(app));
        ResBufList data;
        data.append(1001, std::string(app));
        for (auto& item : items)
            data.append(item);
        ASSERT_EQ(object->setXData(data), Tsrn::eOk);
    }

    TsDbDatabase db;
    TsDbDictionary* object = nullptr;
};

TEST_F(SystemAttributes, AreFoundByNameAppendedOnceAndSet)
{
    KlvxSystemAttributeService service(object);
    Attr found;
    EXPECT_FALSE(service.find("DENSITY", found));
    // The C++ type of the value decides the attribute's kind: real, text or 32-bit integer.
    EXPECT_EQ(service.append(Attr("DENSITY", 7.85)), Tsrn::eOk);
    EXPECT_EQ(service.append(Attr("MATERIAL", std::string("steel"))), Tsrn::eOk);
    EXPECT_EQ(service.append(Attr("COUNT", std::int32_t(3))), Tsrn::eOk);
    // append refuses a name that is already there and leaves its value alone. Replacing a value is
    // the task of set.
    EXPECT_EQ(service.append(Attr("DENSITY", 1.0)), Tsrn::eDuplicateKey);
    ASSERT_TRUE(service.find("DENSITY", found));
    EXPECT_DOUBLE_EQ(found.asDouble(), 7.85);
    EXPECT_EQ(service.set(Attr("DENSITY", 2.5)), Tsrn::eOk);
    // set replaces the value in place, so DENSITY keeps its position at the front. all gives the
    // attributes in the order they were appended.
    EXPECT_EQ(service.all(), (std::vector<Attr>{Attr("DENSITY", 2.5), Attr("MATERIAL", std::string("steel")),
                                                Attr("COUNT", std::int32_t(3))}));
    EXPECT_FALSE(service.find("density", found)) << "names compare exactly";
    // The test has not registered this name itself, so the service did so while writing.
    EXPECT_FALSE(db.regAppId(KlvxSystemAttributeService::kAppName).isNull());

    const double inf = std::numeric_limits<double>::infinity();
    // An empty name, a NaN and an infinity are refused by set and append alike, and the three
    // attributes stored before remain.
    for (const Attr& bad : {Attr("", 1.0), Attr("X", std::nan("")), Attr("X", inf)}) {
        EXPECT_EQ(service.set(bad), Tsrn::eInvalidInput);
        EXPECT_EQ(service.append(bad), Tsrn::eInvalidInput);
    }
    EXPECT_EQ(service.all().size(), 3u);
}

TEST_F(SystemAttributes, MigrationMovesAnApplicationsAttributesAndDropsItsData)
{
    KlvxSystemAttributeService service(object);
    ASSERT_EQ(service.append(Attr("MASS", 4.0)), Tsrn::eOk);
    // The older layout is a row of pairs, each a name in group 1000 followed by its value, 1040
    // for a real and 1070 for an integer. MASS occurs here with 9.0 although the object already
    // has it with 4.0.
    oldData("OLDAPP", {{1000, std::string("DENSITY")}, {1040, 2.5}, {1000, std::string("MASS")}, {1040, 9.0},
                       {1000, std::string("GRADE")}, {1070, std::int64_t(2)}});
    EXPECT_EQ(service.migrate("OLDAPP"), Tsrn::eOk);
    // All of the application's data goes, including the MASS of 9.0 that was not taken over.
    EXPECT_TRUE(object->xData("OLDAPP").isEmpty());
    // The attribute already there comes first, then the moved ones in their old order. The integer
    // from group 1070 arrives as a 32-bit attribute.
    EXPECT_EQ(service.all(),
              (std::vector<Attr>{Attr("MASS", 4.0), Attr("DENSITY", 2.5), Attr("GRADE", std::int32_t(2))}))
        << "a system attribute keeps its value";
    EXPECT_EQ(service.migrate("OLDAPP"), Tsrn::eOk) << "nothing left to move";
    EXPECT_EQ(service.all().size(), 3u);
}

TEST_F(SystemAttributes, DataOfAnotherShapeIsRefusedAndKept)
{
    // Each list breaks the pairing of name and value or holds a value that cannot be taken over.
    // For instance, 1 << 40 is about 1.1e12, while a 32-bit integer ends at 2147483647.
    const std::vector<std::vector<TsResBufItem>> bad = {
        {{1000, std::string("DENSITY")}},                               // a name without value
        {{1040, 2.5}, {1000, std::string("DENSITY")}},                  // value first
        {{1000, std::string("DENSITY")}, {1040, std::nan("")}},         // not a number
        {{1000, std::string("N")}, {1071, std::int64_t(1) << 40}},      // out of range
        {{1000, std::string("P")}, {1010, TsGePoint3d(1, 2, 3)}},       // a value of no kind
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        // Each case has an application name of its own, so data refused and kept in one round
        // cannot affect the next.
        const std::string app = "OLD" + std::to_string(i);
        oldData(app.c_str(), bad[i]);
        const ResBufList before = object->xData(app.c_str());
        EXPECT_EQ(KlvxSystemAttributeService(object).migrate(app.c_str()), Tsrn::eInvalidData);
        EXPECT_EQ(object->xData(app.c_str()).size(), before.size()); // NaN equals nothing
        // A refused migration takes nothing over, and the application's data stays where it was.
        EXPECT_TRUE(KlvxSystemAttributeService(object).all().empty());
    }
    // Damaged system attributes are neither read nor overwritten.
    ASSERT_TRUE(db.registerApp(KlvxSystemAttributeService::kAppName));
    // A value with no name before it, stored under the service's own name. The name is registered
    // by hand because the service has not written to this object yet.
    ResBufList damaged;
    damaged.append(1001, std::string(KlvxSystemAttributeService::kAppName));
    damaged.append(1040, 3.0);
    ASSERT_EQ(object->setXData(damaged), Tsrn::eOk);
    KlvxSystemAttributeService service(object);
    EXPECT_EQ(service.set(Attr("DENSITY", 2.0)), Tsrn::eInvalidData);
    // The items can be compared directly here, because 3.0 equals itself, unlike the NaN among the
    // cases above.
    EXPECT_EQ(object->xData(KlvxSystemAttributeService::kAppName).items(), damaged.items());
}

TEST_F(SystemAttributes, WritingNeedsTheObjectOpenForWrite)
{
    ASSERT_EQ(KlvxSystemAttributeService(object).append(Attr("DENSITY", 2.0)), Tsrn::eOk);
    // The attribute is written first, because after this call the object is open for reading only.
    // find must still work then, while set must not.
    object->downgradeOpen();
    KlvxSystemAttributeService service(object);
    EXPECT_EQ(service.set(Attr("DENSITY", 3.0)), Tsrn::eNotOpenForWrite);
    // With nothing to move there is nothing to write, so a migration succeeds even on an object
    // open for reading.
    EXPECT_EQ(service.migrate("ANY"), Tsrn::eOk) << "nothing to move";
    Attr found;
    ASSERT_TRUE(service.find("DENSITY", found));
    EXPECT_DOUBLE_EQ(found.asDouble(), 2.0);
    // With a null object, find simply reports nothing found, while set names the cause in its
    // status.
    EXPECT_FALSE(KlvxSystemAttributeService(nullptr).find("DENSITY", found));
    EXPECT_EQ(KlvxSystemAttributeService(nullptr).set(Attr("DENSITY", 3.0)), Tsrn::eNullObjectPointer);
}

} // namespace
