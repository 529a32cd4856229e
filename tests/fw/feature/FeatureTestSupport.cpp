/*
 * Builds named features in a fresh database for each test, and small kernel bodies to go with
 * them. SetUp registers the classes before it creates the database, and feature and pattern then
 * go through one helper that adds, names and closes the object. The references returned hold ids
 * of that database, so they are of no use after TearDown.
 */
#include "FeatureTestSupport.h"

#include "app/FwRxClass.h"

#include <tsme/TsMeObject.h>

#include <gkr/savres.h>

#include <cmath>
#include <vector>

TSRX_DXF_DEFINE_MEMBERS(FwTestFeature, TsFwFeature, 25, 0, 0, "FWTESTFEATURE", "FwFeatureTests");

namespace {
DbRef__TsFwFeature addFeature(TsDbDatabase& db, TsFwFeature* f, const char* name)
{
    TsDbObjectId id;
    EXPECT_EQ(f->addToDatabase(TsMeDatabaseContext(&db, db.namedObjectsDictionaryId()), id), Tsrn::eOk);
    // The name is set while the new object is still open from being added.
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

DbRef__TsFwFeature FeatureDbTest::feature(const char* name) { return addFeature(*mDb, new FwTestFeature, name); }
DbRef__TsFwFeature FeatureDbTest::pattern(const char* name) { return addFeature(*mDb, new TsFwPatternFeat, name); }

void FeatureDbTest::erase(const DbRef__TsFwFeature& f)
{
    DbRef__TsFwFeature w(f.id(), TsDb::kForWrite);
    // On failure this leaves only the helper; the calling test runs on.
    ASSERT_TRUE(w.isOpen());
    EXPECT_EQ(w->erase(), Tsrn::eOk);
}

BODY* block(double x0, double y0, double z0, double x1, double y1, double z1)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x1 - x0, y1 - y0, z1 - z0, b).ok());
    // The cuboid is made centred on the origin: for x from 2 to 6 it spans -2 to 2 and moves by 4.
    api_apply_transf(b, translate_transf(vector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)));
    api_change_body_trans(b, nullptr);
    return b;
}

std::vector<FACE*> facesAtZ(BODY* b, double h)
{
    std::vector<FACE*> out;
    for (ENTITY* f : b->entities(GK_FACE)) {
        box bx = static_cast<FACE*>(f)->bound();
        // Both ends must lie at h, which leaves out side faces that merely touch the plane.
        if (std::fabs(bx.low().z() - h) < 1e-6 && std::fabs(bx.high().z() - h) < 1e-6)
            out.push_back(static_cast<FACE*>(f));
    }
    return out;
}

BODY* kernelRoundTrip(BODY* body)
{
    ENTITY_LIST list;
    list.add(body);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(api_save_entity_list(bytes, list).ok());
    ENTITY_LIST back;
    EXPECT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), back).ok());
    return back.count() ? dynamic_cast<BODY*>(back.first()) : nullptr;
}
