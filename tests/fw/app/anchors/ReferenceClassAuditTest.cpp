// Modeller objects whose handles were swapped in the file (a part and a line, a
// base feature and a body id, two parameters): the open names each reference
// that reaches an object of the wrong kind and leaves the model as read; AUDIT
// names them, and with "Yes" puts the objects back in place without losing
// one, so that the drawing saved and opened again audits clean.
#include "../../part/PartFixture.h"

#include "depid/TsFwBodyId.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwBase.h"

#include <support/SqlEdit.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Commands run in process here, and what they print is read back from the one shared output
// buffer. run and open clear that buffer first, so a text search sees only the latest step.
class ReferenceClassAudit : public PartFixture {
protected:
    std::string run(const std::vector<std::string>& words)
    {
        TsRnOutput::instance().clear();
        command(words);
        return TsRnOutput::instance().text();
    }
    // Closing every drawing first makes the ids and references followed afterwards come from the
    // file just read. The buffer is cleared after closing, so the returned text starts with the
    // open itself.
    std::string open(const std::string& path)
    {
        TsApDocManager::instance().closeAll();
        TsRnOutput::instance().clear();
        EXPECT_NE(TsApDocManager::instance().openDocument(path), nullptr);
        return TsRnOutput::instance().text();
    }
    // Finds the part by its class and not through a handle noted earlier, since the test moves
    // handles about. The last match wins and the id is null when there is none, so this suits
    // drawings with a single part.
    TsDbObjectId onlyPart() const
    {
        TsDbObjectId found;
        for (const TsDbObjectId& id : db()->objectIds())
            if (!id.isErased() && TsFwPart::cast(tsmePeekObject(id)) != nullptr)
                found = id;
        return found;
    }
    // The part reaches its own objects, each of its kind, and its parameters
    // under their names.
    void expectWhole()
    {
        // An ASSERT that fails in here leaves only this helper; the calling test goes on with its
        // next step.
        DbRef__TsFwPart part(onlyPart(), TsDb::kForRead);
        ASSERT_TRUE(part.isOpen());
        // The count has to hold before the first feature is indexed below.
        ASSERT_EQ(part->getAllFeatures().length(), 1);
        EXPECT_EQ(part->getAllFeatures()[0].id(), part->base().id());
        EXPECT_NE(TsFwBase::cast(tsmePeekObject(part->base().id())), nullptr);
        const auto* body = TsFwBodyId::cast(tsmePeekObject(part->bodyId().id()));
        ASSERT_NE(body, nullptr);
        // The link is checked in both directions: the part reaches the body id, and the body id
        // names the same part.
        EXPECT_EQ(body->part().id(), part.id());
        const auto* scope = TsFwParamScope::cast(tsmePeekObject(part->paramScope().id()));
        ASSERT_NE(scope, nullptr);
        // The two values differ on purpose: with the handles of a and b swapped, looking up "a"
        // would reach the object named "b" with the value 3 instead of 12.
        for (const auto& [name, value] : {std::pair<const char*, double>{"a", 12.0}, {"b", 3.0}}) {
            const auto* p = TsFwParam::cast(tsmePeekObject(scope->lookup(name).id()));
            ASSERT_NE(p, nullptr) << name;
            EXPECT_EQ(p->name(), name);
            double v = 0.0;
            EXPECT_EQ(p->getResult(v), Fw::eOk);
            EXPECT_DOUBLE_EQ(v, value) << name;
        }
    }
};

// Handles as decimal text, ready to be joined into the SQL statement below.
struct Handles {
    std::string part, line, base, body, a, b;
};

struct Case {
    const char* name;
    // Pointers to members let the table be written before any handle exists; each pass fills a new
    // Handles and reads it with h.*c.first.
    std::string Handles::*first;
    std::string Handles::*second;
    const char* named; // what the open and the audit say
};

std::string number(const TsDbObjectId& id) { return std::to_string(id.handle().value()); }

TEST_F(ReferenceClassAudit, SwappedModellerObjectsAreNamedOnOpenAndPutBackByTheAudit)
{
    const Case cases[] = {
        {"a part and a line", &Handles::part, &Handles::line, "for its part, but it is a TsDbLine"},
        {"a base feature and a body id", &Handles::base, &Handles::body,
         "for its base feature, but it is a TsFwBodyId"},
        {"two parameters", &Handles::a, &Handles::b, "under another name than its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsApDocManager::instance().closeAll();
        ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
        ASSERT_TRUE(command({"LINE", "0,0", "10,0", ""}));
        Handles h;
        // The line is noted before the part is made, so nothing that making the part draws can be
        // mistaken for it.
        for (const TsDbObjectId& id : db()->objectIds())
            if (!id.isErased() && tsmePeekObject(id) != nullptr &&
                tsmePeekObject(id)->isA()->name() == std::string("TsDbLine"))
                h.line = number(id);
        const DbRef__TsFwPart made = boxPart("0,0,0", "10,10,10");
        {
            // The block ends the references to the part and both parameters before the model is
            // checked and saved.
            DbRef__TsFwPart part(made.id(), TsDb::kForRead);
            h.part = number(part.id());
            h.base = number(part->base().id());
            h.body = number(part->bodyId().id());
            DbRef<TsFwParam> a, b;
            ASSERT_EQ(TsFwParam::make(a, "a", part->paramScope(), "12"), Fw::eOk);
            ASSERT_EQ(TsFwParam::make(b, "b", part->paramScope(), "3"), Fw::eOk);
            h.a = number(a.id());
            h.b = number(b.id());
        }
        // Passing here shows that the model was whole before the swap, so a later failure comes
        // from the swap or the repair.
        expectWhole();
        const std::string path = file("swapped.dwg");
        ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);
        TsApDocManager::instance().closeAll();
        const std::string x = h.*c.first, y = h.*c.second;
        // The swap goes through negative numbers so that the two rows never share a handle. With x
        // = 20 and y = 30 the rows first become -20 and -30; then -20 becomes 30 and the other
        // becomes 20.
        fwtest::sql(path, "UPDATE objects SET handle = -handle WHERE handle IN (" + x + ", " + y +
                              ");UPDATE objects SET handle = CASE handle WHEN -" + x + " THEN " + y + " ELSE " + x +
                              " END WHERE handle < 0;");

        const std::string opened = open(path);
        EXPECT_NE(opened.find("refers to objects of the wrong kind"), std::string::npos) << opened;
        EXPECT_NE(opened.find(c.named), std::string::npos) << opened;

        // The audit without fixing runs first and must leave the damage in place, as the next
        // audit has to find it.
        const std::string found = run({"AUDIT", "N"});
        EXPECT_NE(found.find(c.named), std::string::npos) << found;
        EXPECT_NE(found.find("fixed 0"), std::string::npos) << found;

        const std::string mended = run({"AUDIT", "Y"});
        EXPECT_NE(mended.find("put back in place"), std::string::npos) << mended;
        EXPECT_EQ(mended.find("fixed 0"), std::string::npos) << mended;
        expectWhole();

        // Saving under a new name and opening that file tests what was written, not just the model
        // repaired in memory.
        ASSERT_EQ(db()->saveAs(file("mended.dwg").c_str()), Tsrn::eOk);
        const std::string again = open(file("mended.dwg"));
        EXPECT_EQ(again.find("wrong kind"), std::string::npos) << again;
        expectWhole();
        const std::string clean = run({"AUDIT", "N"});
        EXPECT_NE(clean.find("Total errors found 0"), std::string::npos) << clean;
    }
}

} // namespace
