// AUDIT on a drawing whose modeller anchors are doubled or lead nowhere: without
// fixing it names each fault and changes nothing; with "Yes" it keeps one
// application object and record, every part ends in the kept graph, and the
// drawing saved and opened again audits clean.
#include "../../part/PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwNamedAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"

#include <tsdb/TsDbDictionary.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// audit() runs the command and returns its text, and the damage functions each spoil one anchor.
// parts() and partsInKeptGraph() are compared afterwards: equal numbers mean that no part was left
// outside the kept graph.
class AnchorAudit : public PartFixture {
protected:
    std::string audit(const char* fix)
    {
        // Without this the text of an earlier audit would be searched as well.
        TsRnOutput::instance().clear();
        command({"AUDIT", fix});
        return TsRnOutput::instance().text();
    }
    std::vector<TsDbObjectId> parts() const
    {
        std::vector<TsDbObjectId> found;
        for (const TsDbObjectId& id : db()->objectIds())
            if (TsFwPart::cast(tsmePeekObject(id)) != nullptr)
                found.push_back(id);
        return found;
    }
    // Parts whose body id is a node of the drawing's graph.
    int partsInKeptGraph() const
    {
        const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(TsFwAppl::getDepMgr(db()).id()));
        // Tells a missing manager from a graph without parts, which gives 0.
        if (mgr == nullptr)
            return -1;
        int n = 0;
        for (const TsDbObjectId& id : parts()) {
            DbRef__TsFwPart part(id, TsDb::kForRead);
            // A part that cannot be opened gives a null body id and is not counted.
            const TsDbObjectId body = part.isOpen() ? part->bodyId().id() : TsDbObjectId();
            part.release();
            const auto* node = TsFwDepNode::cast(tsmePeekObject(body));
            // Counts a part when three things agree: its body is a node, the graph lists that
            // node, and the node points back to this same manager.
            n += node != nullptr && mgr->isGraphNode(body) && node->getDepMgr().id() == mgr->objectId() ? 1 : 0;
        }
        return n;
    }
    TsDbObjectId record() const
    {
        TsDbDictionary* nod = nullptr;
        TsDbObjectId id;
        if (db()->getNamedObjectsDictionary(nod, TsDb::kForRead) == Tsrn::eOk) {
            nod->getAt(TsFwNamedAppl::kKey, id);
            nod->close();
        }
        // Stays null when the dictionary cannot be opened or has no such key.
        return id;
    }

public:
    // A second application object whose graph takes the drawing's first part.
    void secondAppl()
    {
        TsMeDatabaseContext context(db(), TsDbObjectId());
        const DbRef<TsFwAppl> second = TsFwAppl::make(&context);
        ASSERT_FALSE(second.isNull());
        const TsDbObjectId mgr = TsFwAppl::cast(tsmePeekObject(second.id()))->depMgr().id();
        // The test has drawn two boxes by now, hence 2. The box drawn next makes three parts in
        // this case.
        ASSERT_EQ(TsFwAppl::adoptParts(db(), mgr, TsFwAppl::getDepMgr(db()).id()), 2);
        boxPart("20,0,0", "30,10,10");
    }
    // A second record beside the drawing's own, under another key.
    void secondRecord()
    {
        TsDbDictionary* nod = nullptr;
        ASSERT_EQ(db()->getNamedObjectsDictionary(nod, TsDb::kForWrite), Tsrn::eOk);
        // The copy names the same application object as the first record, so the record is doubled
        // but not the object.
        auto* copy = new TsFwNamedAppl(TsFwAppl::getAppl(db()));
        TsDbObjectId id;
        EXPECT_EQ(nod->setAt("FW_APPL_COPY", copy, id), Tsrn::eOk);
        copy->close();
        nod->close();
    }
    // The drawing's record names an object that is not there.
    void recordToMissingObject()
    {
        DbRef<TsFwNamedAppl> rec(record(), TsDb::kForWrite);
        ASSERT_TRUE(rec.isOpen());
        rec->appl.setId(TsDbObjectId());
        rec.release();
        // Clears what the database info holds of the application object, so that a lookup has to
        // go through the damaged record.
        TsFwDbInfo::getDbInfo(db())->clearAppl();
    }
};

struct Case {
    const char* name;
    // The table below takes the addresses of these functions from outside the class, which is why
    // they are public there.
    void (AnchorAudit::*damage)();
    const char* reported;
};

const Case kCases[] = {
    {"two application objects", &AnchorAudit::secondAppl, "is a second one of the drawing"},
    {"two records", &AnchorAudit::secondRecord, "is a second one of the drawing"},
    {"record naming a missing object", &AnchorAudit::recordToMissingObject, "leads to no object"},
};

TEST_F(AnchorAudit, FaultsAreReportedThenRepairedWithoutLosingAPart)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new document, so damage from the case before cannot add to the count.
        TsApDocManager::instance().closeAll();
        ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
        ASSERT_FALSE(boxPart("0,0,0", "10,10,10").isNull());
        ASSERT_FALSE(boxPart("0,20,0", "10,30,10").isNull());
        (this->*c.damage)();
        // Counted after the damage, because secondAppl() adds a part of its own.
        const std::size_t total = parts().size();

        // With \"N\" the faults must be counted but none repaired: the total is not 0, while the
        // fixed number is.
        const std::string found = audit("N");
        EXPECT_NE(found.find(c.reported), std::string::npos) << found;
        EXPECT_EQ(found.find("Total errors found 0"), std::string::npos) << found;
        EXPECT_NE(found.find("fixed 0"), std::string::npos) << found;

        const std::string mended = audit("Y");
        EXPECT_EQ(mended.find("fixed 0"), std::string::npos) << mended;
        EXPECT_EQ(parts().size(), total);
        // Surviving is not enough: each part must also belong to the graph that was kept.
        EXPECT_EQ(partsInKeptGraph(), static_cast<int>(total));

        // Saved and opened again to show that the repair is in the file and not just in memory.
        ASSERT_EQ(db()->saveAs(file("audited.dwg").c_str()), Tsrn::eOk);
        TsApDocManager::instance().closeAll();
        ASSERT_NE(TsApDocManager::instance().openDocument(file("audited.dwg")), nullptr);
        EXPECT_EQ(parts().size(), total);
        EXPECT_EQ(partsInKeptGraph(), static_cast<int>(total));
        const std::string again = audit("N");
        EXPECT_NE(again.find("Total errors found 0"), std::string::npos) << again;
    }
}

} // namespace
