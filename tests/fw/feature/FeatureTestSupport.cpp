#include "FeatureTestSupport.h"

#include "app/FwRxClass.h"

#include <tsme/TsMeObject.h>

TSRX_DXF_DEFINE_MEMBERS(TsFwPatternFeat, TsFwFeature, 25, 0, 0, "FWTESTPATTERNFEAT", "FwFeatureTests");

namespace {
DbRef__TsFwFeature addFeature(TsDbDatabase& db, TsFwFeature* f, const char* name)
{
    TsDbObjectId id;
    EXPECT_EQ(f->addToDatabase(TsMeDatabaseContext(&db, db.namedObjectsDictionaryId()), id), Tsrn::eOk);
    f->setName(name);
    f->close();
    return DbRef__TsFwFeature(id);
}
} // namespace

void FeatureDbTest::SetUp()
{
    // Once per process: class descriptors cache their parents.
    static const bool registered = (initTsMeClasses(FW_APP_NAME), true);
    (void)registered;
    mDb = std::make_unique<TsDbDatabase>();
}

void FeatureDbTest::TearDown() { mDb.reset(); }

DbRef__TsFwFeature FeatureDbTest::feature(const char* name) { return addFeature(*mDb, new TsFwFeature, name); }
DbRef__TsFwFeature FeatureDbTest::pattern(const char* name) { return addFeature(*mDb, new TsFwPatternFeat, name); }

void FeatureDbTest::erase(const DbRef__TsFwFeature& f)
{
    DbRef__TsFwFeature w(f.id(), TsDb::kForWrite);
    ASSERT_TRUE(w.isOpen());
    EXPECT_EQ(w->erase(), Tsrn::eOk);
}
