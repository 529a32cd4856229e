// The parameters of a copied part: an expression naming another parameter of
// the part names the copy's own parameter and keeps following it, also after
// the drawing is saved and opened again.
#include "PartFixture.h"

#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"

#include <tsrn/TsApDocManager.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {

class PartCopyParams : public PartFixture {
protected:
    static std::vector<TsDbObjectId> partsOf(TsDbDatabase& d)
    {
        std::vector<TsDbObjectId> out;
        TsDbBlockTableRecord* ms = nullptr;
        if (tsdbOpenObject(ms, d.modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
            return out;
        for (const TsDbObjectId& id : ms->entityIds())
            if (DbRef__TsFwPart(id, TsDb::kForRead).isOpen())
                out.push_back(id);
        ms->close();
        return out;
    }
    static DbRef<TsFwParamScope> scopeOf(const TsDbObjectId& part)
    {
        DbRef__TsFwPart p(part, TsDb::kForRead);
        return p.isOpen() ? p->paramScope() : DbRef<TsFwParamScope>();
    }
    static const TsFwParam* param(const TsDbObjectId& part, const std::string& name)
    {
        const auto* s = TsFwParamScope::cast(tsmePeekObject(scopeOf(part).id()));
        return s != nullptr ? TsFwParam::cast(tsmePeekObject(s->lookup(name).id())) : nullptr;
    }
    static double value(const TsFwParam* p)
    {
        double v = -1.0;
        if (p != nullptr)
            p->getResult(v);
        return v;
    }
    static void recompute(const TsFwParam* p)
    {
        ASSERT_NE(p, nullptr);
        TsMeWriteAccess access(p->objectId());
        TsFwParam::cast(access.object())->recursiveCompute();
    }
    static void setText(const TsFwParam* p, const char* text)
    {
        ASSERT_NE(p, nullptr);
        TsMeWriteAccess access(p->objectId());
        auto* w = TsFwParam::cast(access.object());
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->setNewValue(text, 0), Fw::eOk);
    }
};

TEST_F(PartCopyParams, ACopysExpressionFollowsTheCopysOwnParameter)
{
    const DbRef__TsFwPart source = boxPart("0,0,0", "2,3,4");
    const DbRef<TsFwParamScope> scope = scopeOf(source.id());
    DbRef<TsFwParam> d0, d1;
    ASSERT_EQ(TsFwParam::make(d0, "d0", scope, "5"), Fw::eOk);
    ASSERT_EQ(TsFwParam::make(d1, "d1", scope, "d0*2"), Fw::eOk);
    {
        TsMeWriteAccess access(scope.id());
        TsFwParamScope::cast(access.object())->setDCounter(2);
    }
    TsRnOutput::instance().clear();
    ASSERT_TRUE(command({"COPY", source.id().handle().toString(), "", "0,0,0", "10,0,0", ""}));
    // The copy's own connection to its input is kept; connecting it again is no error.
    EXPECT_EQ(TsRnOutput::instance().text().find("Unexpected Error"), std::string::npos)
        << TsRnOutput::instance().text();
    std::vector<TsDbObjectId> parts = partsOf(*db());
    ASSERT_EQ(parts.size(), 2u);
    const TsDbObjectId copy = parts[0] == source.id() ? parts[1] : parts[0];

    // Generated names are made afresh in the copy (d2, d3): the copy of d1
    // names the copy of d0 and has it as its input.
    const TsFwParam* c0 = param(copy, "d2");
    const TsFwParam* c1 = param(copy, "d3");
    ASSERT_NE(c0, nullptr);
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c0->valueString(), "5");
    EXPECT_EQ(c1->valueString(), "d2*2");
    EXPECT_TRUE(c1->hasPredecessor(c0->objectId()));
    EXPECT_FALSE(c1->hasPredecessor(d0.id()));
    EXPECT_DOUBLE_EQ(value(c1), 10.0);

    // The update engine's road is the session's; here the change runs down
    // the parameters alone.
    setText(c0, "7");
    recompute(c0);
    EXPECT_DOUBLE_EQ(value(param(copy, "d3")), 14.0);
    EXPECT_DOUBLE_EQ(value(param(source.id(), "d1")), 10.0);
    EXPECT_EQ(param(source.id(), "d1")->valueString(), "d0*2");

    // Saved and opened again, the copy still follows its own parameter.
    const std::string path = file("copies.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);
    ASSERT_NE(TsApDocManager::instance().openDocument(path), nullptr);
    TsDbObjectId copyBack, sourceBack;
    ASSERT_EQ(db()->getTsDbObjectId(copyBack, false, copy.handle()), Tsrn::eOk);
    ASSERT_EQ(db()->getTsDbObjectId(sourceBack, false, source.id().handle()), Tsrn::eOk);
    EXPECT_EQ(param(copyBack, "d3")->valueString(), "d2*2");
    setText(param(copyBack, "d2"), "8");
    recompute(param(copyBack, "d2"));
    EXPECT_DOUBLE_EQ(value(param(copyBack, "d3")), 16.0);
    EXPECT_DOUBLE_EQ(value(param(sourceBack, "d1")), 10.0);
}

} // namespace
