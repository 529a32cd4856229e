// Parts of older drawings brought up to date: the density an old record
// carried, the scope of the part's base and the attributes the assembly
// modeller's application kept in the part's own extended data.
#include "OldDrawing.h"

#include "part/TsFwBase.h"

#include <klvxattr/KlvxSystemAttributeService.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeScope.h>

#include <tsdb/ResBufList.h>

#include <cmath>

namespace {

constexpr const char* kAssemblies = "FormwellAssemblies";

struct UpgradeCase {
    const char* name;
    TsFwVersion version;
    OldRecordHead head;
    // The assembly modeller's extended data of the part holds a density 3.0.
    bool oldAttribute;
    // After the upgrade.
    double density;
    bool inBaseScope, oldDataKept;
};

} // namespace

TEST_F(PartFixture, UpgradeCarriesTheDensityIntoTheSystemAttributesAndJoinsTheBaseScope)
{
    const UpgradeCase cases[] = {
        {"2.0.0.18 density in the record", {2, 0, 0, 18}, {false, false, false, false, true}, false, 2.5, true, false},
        {"2.0.0.18 damaged density", {2, 0, 0, 18}, {false, false, false, false, true, std::nan("")}, false, 1.0,
         true, false},
        {"2.0.0.30 no density", {2, 0, 0, 30}, {true, false, false, false, false}, false, 1.0, true, false},
        {"4.0.0.0 density attribute", {4, 0, 0, 0}, {true, false, false, false, false}, true, 3.0, false, false},
        {"5.0.0.2 system attributes", {5, 0, 0, 2}, {true, false, true, false, false}, true, 1.0, false, true},
    };
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TsMeScope scope("part scope"); // outlives the objects added in it
        OldDrawing d(c.version);
        TsDbObjectId baseId;
        {
            auto* base = new TsFwBase;
            ASSERT_EQ(base->addToDatabase(TsMeDatabaseContext(d.db.get(), &scope, 1), baseId), Tsrn::eOk);
            base->close();
        }
        ASSERT_EQ(scope.members(), std::vector<TsDbObjectId>{baseId});
        TsDbDwgFiler filer(TsDb::kFileFiler, d.db.get());
        ASSERT_EQ(d.writeSourceBody(filer), Tsrn::eOk);
        d.writeHead(filer, c.head, 0, baseId);
        filer.seek(0);

        TsFwPart* part = nullptr;
        ASSERT_EQ(tsdbOpenObject(part, d.target, TsDb::kForWrite), Tsrn::eOk);
        ASSERT_EQ(part->dwgInFields(&filer), Tsrn::eOk);
        ASSERT_FALSE(part->isErased());
        if (c.oldAttribute) {
            ASSERT_EQ(DbUtil::validateAppId(d.db.get(), kAssemblies), Tsrn::eOk);
            ResBufList old;
            old.append(1001, std::string(kAssemblies));
            old.append(1000, std::string("DENSITY"));
            old.append(1040, 3.0);
            ASSERT_EQ(part->setXData(old), Tsrn::eOk);
        }
        part->upGrade();
        EXPECT_DOUBLE_EQ(part->density(), c.density);
        EXPECT_EQ(part->xData(kAssemblies).isEmpty(), !c.oldDataKept);
        EXPECT_EQ(scope.contains(d.target), c.inBaseScope);
        EXPECT_TRUE(scope.contains(baseId));
        part->close();
    }
}

TEST_F(PartFixture, TheDensityOfAPartIsASystemAttributeFiledWithIt)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        ASSERT_EQ(p->setDensity(7.85), Fw::eOk);
        KlvxSystemAttribute density;
        ASSERT_TRUE(KlvxSystemAttributeService(p.get()).find("DENSITY", density));
        EXPECT_DOUBLE_EQ(density.asDouble(), 7.85);
    }
    const std::string path = file("density.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);
    TsDbDatabase back(false, true);
    const TsDbObjectId id = readBack(back, path, part.id());
    DbRef__TsFwPart reopened(id, TsDb::kForRead);
    ASSERT_TRUE(reopened.isOpen());
    EXPECT_DOUBLE_EQ(reopened->density(), 7.85);
}
