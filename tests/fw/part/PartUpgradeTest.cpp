// Parts of older drawings brought up to date: the density an old record
// carried, the scope of the part's base and the attributes the assembly
// modeller's application kept in the part's own extended data.
#include "OldDrawing.h"

#include "app/TsFwDbInfo.h"
#include "part/TsFwBase.h"
#include "params/TsFwExcelSpreadsheet.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamTable.h"

#include <klvxattr/KlvxSystemAttributeService.h>
#include <tsme/DbUtil.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeScope.h>
#include <tsme/TsMeDatabaseMgr.h>

#include <tsdb/ResBufList.h>
#include <tsdb/TsDbAuditInfo.h>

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

// Before tables were objects of their own, a table-driven part held its parameter
// section, and the section the link, the active version and the file's time.
TEST_F(PartFixture, AnOlderTableDrivenPartGetsATableWithItsSectionAsMaster)
{
    struct Case {
        const char* name;
        TsFwVersion version;
        bool timeKept;
    } cases[] = {{"2.0.0.26: no time", {2, 0, 0, 26}, false}, {"2.0.0.30: time", {2, 0, 0, 30}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldDrawing d(c.version);
        TsDbObjectId sectionId, linkId;
        {
            auto* link = new TsFwExcelSpreadsheet;
            ASSERT_EQ(d.db->addTsDbObject(linkId, link), Tsrn::eOk);
            link->close();
            auto* section = new TsFwParamTable;
            ASSERT_EQ(d.db->addTsDbObject(sectionId, section), Tsrn::eOk);
            TsDbDwgFiler filer(TsDb::kFileFiler, d.db.get());
            section->TsMeObject::dwgOutFields(&filer);
            filer.writeInt32(0);                       // no parameters
            filer.writeSoftPointerId(TsDbObjectId()); // scope
            MeUtil::writeTsMeString(&filer, "large");
            filer.writeSoftPointerId(linkId);
            MeUtil::writeTsMeString(&filer, "Sizes");
            filer.writeBool(false);
            MeUtil::writeTsMeString(&filer, "B3");
            if (c.timeKept)
                filer.writeUInt32(1234);
            filer.seek(0);
            ASSERT_EQ(section->dwgInFields(&filer), Tsrn::eOk);
            EXPECT_TRUE(filer.atEnd());
            EXPECT_EQ(section->sheetName(), "Sizes");
            EXPECT_EQ(section->startingCell(), "B3");
            section->close();
        }
        TsDbDwgFiler filer(TsDb::kFileFiler, d.db.get());
        ASSERT_EQ(d.writeSourceBody(filer), Tsrn::eOk);
        d.writeHead(filer, {true, false, false, false, false}, 0x80, TsDbObjectId(), sectionId);
        filer.seek(0);
        TsFwPart* part = nullptr;
        ASSERT_EQ(tsdbOpenObject(part, d.target, TsDb::kForWrite), Tsrn::eOk);
        ASSERT_EQ(part->dwgInFields(&filer), Tsrn::eOk);
        EXPECT_EQ(part->table().id(), sectionId);
        part->upGrade();
        EXPECT_TRUE(part->isTableDriven());
        const TsDbObjectId tableId = part->table().id();
        part->close();
        const auto* table = TsFwMetaTable::cast(tsmePeekObject(tableId));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->masterSection().id(), sectionId);
        EXPECT_EQ(table->sections(), std::vector<TsDbObjectId>{sectionId});
        EXPECT_EQ(table->spreadsheet().id(), linkId);
        EXPECT_EQ(table->versionsAcrossTop(), 0);
        EXPECT_EQ(table->concatenated(), 0);
        EXPECT_EQ(table->lastUpdateTime(), c.timeKept ? 1234LL * 1000000000 : 0);
        std::string active;
        table->getActiveVersion(active);
        EXPECT_EQ(active, "large");
        EXPECT_EQ(TsFwTableSection::cast(tsmePeekObject(sectionId))->table().id(), tableId);
    }
}

namespace {
// An older table-driven part read with its section, the section with its link;
// the drawing also holds a second link no table uses, a section whose link is
// an object of another drawing and a section no table holds.
struct OlderTables {
    OldDrawing d{TsFwVersion(2, 0, 0, 30)};
    OldDrawing other{TsFwVersion(2, 0, 0, 30)};
    TsDbObjectId used, unused, foreign, section, strayed, orphan;

    TsDbObjectId addLink(TsDbDatabase* db)
    {
        TsDbObjectId id;
        auto* link = new TsFwExcelSpreadsheet;
        EXPECT_EQ(db->addTsDbObject(id, link), Tsrn::eOk);
        link->close();
        return id;
    }
    TsDbObjectId readSection(const TsDbObjectId& link)
    {
        TsDbObjectId id;
        auto* s = new TsFwParamTable;
        EXPECT_EQ(d.db->addTsDbObject(id, s), Tsrn::eOk);
        TsDbDwgFiler filer(TsDb::kFileFiler, d.db.get());
        s->TsMeObject::dwgOutFields(&filer);
        filer.writeInt32(0);
        filer.writeSoftPointerId(TsDbObjectId());
        MeUtil::writeTsMeString(&filer, "large");
        filer.writeSoftPointerId(link);
        MeUtil::writeTsMeString(&filer, "Sizes");
        filer.writeBool(false);
        MeUtil::writeTsMeString(&filer, "B3");
        filer.writeUInt32(1234);
        filer.seek(0);
        EXPECT_EQ(s->dwgInFields(&filer), Tsrn::eOk);
        s->close();
        return id;
    }
    OlderTables()
    {
        used = addLink(d.db.get());
        unused = addLink(d.db.get());
        foreign = addLink(other.db.get());
        section = readSection(used);
        strayed = readSection(foreign);
        auto* lone = new TsFwParamTable;
        EXPECT_EQ(d.db->addTsDbObject(orphan, lone), Tsrn::eOk);
        lone->close();
        TsDbDwgFiler filer(TsDb::kFileFiler, d.db.get());
        EXPECT_EQ(d.writeSourceBody(filer), Tsrn::eOk);
        // A base keeps the part: empty parts of older drawings go when read.
        d.writeHead(filer, {true, false, false, false, false}, 0x80, d.source, section);
        filer.seek(0);
        TsFwPart* part = nullptr;
        EXPECT_EQ(tsdbOpenObject(part, d.target, TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(part->dwgInFields(&filer), Tsrn::eOk);
        EXPECT_FALSE(part->isErased());
        part->close();
    }
    // Each object's audit as the drawing's audit calls it (open for read):
    // every object prepares first, unless told not to.
    TsDbAuditInfo audit(bool fix, bool prepare = true)
    {
        TsDbAuditInfo info(fix);
        const TsDbObjectId all[] = {used, unused, section, strayed, orphan};
        for (int pass = prepare ? 0 : 1; pass < 2; ++pass) {
            for (const TsDbObjectId& id : all) {
                TsDbObject* obj = nullptr;
                if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
                    continue;
                if (pass == 0)
                    obj->preAudit();
                else
                    obj->audit(&info);
                obj->close();
            }
        }
        return info;
    }
    bool erased(const TsDbObjectId& id) const
    {
        TsDbObject* obj = nullptr;
        const auto es = tsdbOpenObject(obj, id, TsDb::kForRead);
        if (es != Tsrn::eOk)
            return true;
        obj->close();
        return false;
    }
};
} // namespace

// In drawings older than tables as objects the audit erases a link no
// table-driven part's table uses and a section whose link lies in another
// drawing; a section no table holds goes in any drawing. Without fixing it only
// reports them; a current drawing keeps the link. Objects that did not prepare
// for the audit are not audited.
TEST_F(PartFixture, OlderTableAuditErasesLinksNoTableUsesAndSectionsLinkedElsewhere)
{
    struct Case {
        const char* name;
        bool current, fix, prepare;
        int errors, fixes;
    } const cases[] = {
        {"older, fixed", false, true, true, 3, 3},
        {"older, reported", false, false, true, 3, 0},
        {"current drawing", true, true, true, 2, 2},
        {"not prepared", false, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OlderTables t;
        ASSERT_FALSE(HasFailure());
        if (c.current) {
            TsFwDbInfo* dbInfo = TsFwDbInfo::getDbInfo(t.d.db.get());
            ASSERT_NE(dbInfo, nullptr);
            TsFwNamedAppl* record = nullptr;
            ASSERT_EQ(tsdbOpenObject(record, dbInfo->getNamedAppl(), TsDb::kForWrite), Tsrn::eOk);
            record->version = TsFwVersion(3, 0, 0, 0);
            record->close();
            dbInfo->clearAppl();
        }
        const TsDbAuditInfo info = t.audit(c.fix, c.prepare);
        EXPECT_EQ(info.numErrors(), c.errors);
        EXPECT_EQ(info.numFixes(), c.fixes);
        EXPECT_EQ(static_cast<int>(info.lines().size()), c.errors);
        EXPECT_FALSE(t.erased(t.used));
        EXPECT_FALSE(t.erased(t.section));
        const bool fixed = c.fix && c.prepare;
        EXPECT_EQ(t.erased(t.unused), fixed && !c.current);
        EXPECT_EQ(t.erased(t.strayed), fixed);
        EXPECT_EQ(t.erased(t.orphan), fixed);
    }
}

// A drawing the engine holds in proxy state reads a table section as a proxy.
TEST_F(PartFixture, ATableSectionOfADrawingInProxyStateIsReadAsAProxy)
{
    OlderTables t;
    TsMeDatabaseMgr::setProxyState(t.d.db.get(), true);
    TsFwParamTable* section = nullptr;
    ASSERT_EQ(tsdbOpenObject(section, t.section, TsDb::kForWrite), Tsrn::eOk);
    TsDbDwgFiler filer(TsDb::kFileFiler, t.d.db.get());
    section->dwgOutFields(&filer);
    filer.seek(0);
    EXPECT_EQ(section->dwgInFields(&filer), Tsrn::eMakeMeProxy);
    EXPECT_EQ(filer.filerStatus(), Tsrn::eMakeMeProxy);
    TsMeDatabaseMgr::setProxyState(t.d.db.get(), false);
    TsDbDwgFiler again(TsDb::kFileFiler, t.d.db.get());
    section->dwgOutFields(&again);
    again.seek(0);
    EXPECT_NE(section->dwgInFields(&again), Tsrn::eMakeMeProxy);
    section->close();
}
