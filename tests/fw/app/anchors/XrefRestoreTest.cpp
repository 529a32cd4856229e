// What opening a drawing does with the models of its external references and
// with parts written by an older release.
#include "../../part/PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwNamedAppl.h"
#include "depmgr/TsFwDepMgr.h"

#include "../../../support/SqlEdit.h"

#include <asm/TsAsmService.h>
#include <tsdb/TsDbDictionary.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {

// Sets the history position a feature files, as recording history would.
struct HistoryIndex : TsFwFeature {
    static void set(TsFwFeature& f, std::int32_t index) { (f.*(&HistoryIndex::setHistoryStateIndex))(index); }
};

// A drawing without modeller data.
void saveBareDrawing(const std::string& path)
{
    TsDbDatabase bare(true);
    ASSERT_EQ(bare.saveAs(path.c_str()), Tsrn::eOk);
}

class XrefRestore : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        ASSERT_TRUE(TsAsmService::registerService());
        TsAsmService::instance()->setXrefRefreshAnswer(1);
    }
    void TearDown() override
    {
        PartFixture::TearDown();
        TsAsmService::removeService();
    }
    void saveAndNew(const char* name)
    {
        ASSERT_EQ(db()->saveAs(file(name).c_str()), Tsrn::eOk);
        ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
    }
    // Opens the drawing again; what post-restore printed.
    std::string reopen(const char* name)
    {
        TsApDocManager::instance().closeAll();
        TsRnOutput::instance().clear();
        std::string error;
        EXPECT_NE(TsApDocManager::instance().openDocument(file(name), &error), nullptr) << error;
        return TsRnOutput::instance().text();
    }
    TsDbObjectId namedAppl() const
    {
        TsDbObjectId id;
        TsDbDictionary* nod = nullptr;
        if (db()->getNamedObjectsDictionary(nod, TsDb::kForRead) == Tsrn::eOk) {
            nod->getAt(TsFwNamedAppl::kKey, id);
            nod->close();
        }
        return id;
    }
};

// outer.dwg references mid.dwg, which references inner.dwg (a part) and
// bare.dwg (no modeller data).
TEST_F(XrefRestore, OpeningADrawingRefreshesTheModelledDrawingsNestedInItsReferences)
{
    saveBareDrawing(file("bare.dwg"));
    ASSERT_FALSE(boxPart("0,0,0", "1,1,1").isNull());
    saveAndNew("inner.dwg");
    ASSERT_TRUE(command({"XREF", "A", file("inner.dwg"), "0,0"}));
    ASSERT_TRUE(command({"XREF", "A", file("bare.dwg"), "0,0"}));
    saveAndNew("mid.dwg");
    ASSERT_TRUE(command({"XREF", "A", file("mid.dwg"), "0,0"}));
    ASSERT_EQ(db()->saveAs(file("outer.dwg").c_str()), Tsrn::eOk);

    struct Case {
        const char* what;
        int answer;
        const char* printed;
    };
    for (const Case& c : {Case{"asked for", 1, "2 external references of OUTER.DWG were reloaded."},
                          Case{"not asked for", 0, nullptr}}) {
        SCOPED_TRACE(c.what);
        TsAsmService::instance()->setXrefRefreshAnswer(c.answer);
        const int queriesBefore = TsAsmService::instance()->xrefRefreshQueries();
        const std::string out = reopen("outer.dwg");
        // Every nested reference was looked at; mid.dwg and inner.dwg hold a model.
        EXPECT_EQ(TsAsmService::instance()->xrefRefreshQueries() - queriesBefore, 3);
        if (c.printed)
            EXPECT_NE(out.find(c.printed), std::string::npos) << "[" << out << "]";
        else
            EXPECT_EQ(out.find("external references"), std::string::npos) << out;
    }
}

TEST_F(XrefRestore, AReferenceWithoutModelIsNotCountedAndNothingIsAskedWithoutTheService)
{
    saveBareDrawing(file("plain.dwg"));
    ASSERT_TRUE(command({"XREF", "A", file("plain.dwg"), "0,0"}));
    ASSERT_EQ(db()->saveAs(file("host.dwg").c_str()), Tsrn::eOk);
    EXPECT_EQ(reopen("host.dwg").find("external references"), std::string::npos);

    TsAsmService::removeService();
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
    ASSERT_TRUE(appl.isOpen());
    appl->setRefreshAllXrefs(true);
    const TsDbObjectId block = db()->blockId("plain");
    ASSERT_FALSE(block.isNull());
    // Without the assembly service nothing is refreshed, and the request to
    // refresh everything is used up all the same.
    EXPECT_EQ(appl->refreshXrefs({block}, 0), 0);
    EXPECT_FALSE(appl->refreshAllXrefs());
}

// A feature remembers where it stands in its part's history; a part without
// history forgets that when upgraded.
TEST_F(XrefRestore, PartsOfADrawingOfAnOlderReleaseAreUpgradedWhenItIsOpened)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    ASSERT_FALSE(part.isNull());
    TsDbObjectId base;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        ASSERT_TRUE(p.isOpen());
        ASSERT_FALSE(p->hasHistory());
        base = p->base().id();
    }
    {
        DbRef__TsFwFeature f(base, TsDb::kForWrite);
        ASSERT_TRUE(f.isOpen());
        HistoryIndex::set(*f.get(), 3);
    }
    const TsDbHandle record = namedAppl().handle();
    const TsDbHandle baseHandle = base.handle();
    ASSERT_EQ(db()->saveAs(file("cur.dwg").c_str()), Tsrn::eOk);
    std::filesystem::copy_file(file("cur.dwg"), file("old.dwg"));
    // The record names release 6.0.0.20, whose parts are filed as now.
    fwtest::sql(file("old.dwg"), "UPDATE objects SET data = substr(data, 1, length(data) - 5) || X'0600001400' "
                                 "WHERE handle = " + std::to_string(record.value()));

    for (const auto& [name, index] : {std::pair{"cur.dwg", 3}, std::pair{"old.dwg", -1}}) {
        SCOPED_TRACE(name);
        reopen(name);
        EXPECT_EQ(TsFwAppl::getDatabaseVersion(db()) < TsFwAppl::getImageVersion(), index == -1);
        TsDbObjectId id;
        ASSERT_EQ(db()->getTsDbObjectId(id, false, baseHandle), Tsrn::eOk);
        DbRef__TsFwFeature f(id, TsDb::kForRead);
        ASSERT_TRUE(f.isOpen());
        EXPECT_EQ(f->historyStateIndex(), index);
    }
}

} // namespace
