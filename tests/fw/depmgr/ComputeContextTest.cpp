/*
 * Checks the compute contexts from two sides. The first test asks the static lookups for a part's
 * blank body while the pattern's tool body stack is absent, then filled, then empty; the stack is
 * reached through the current document's static data. The second test needs no part: it checks the
 * defaults of three context classes, what copying and assigning carry over, and which class casts
 * succeed.
 */
#include "GraphTestSupport.h"

#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "app/TsFwDocInfo.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <tsme/TsMeService.h>

#include <tsge/TsGeVector3d.h>

#include <gtest/gtest.h>

namespace {

TEST(ComputeContext, RootBlankBodyIsThePatternsFirstToolBodyElseThePartsBody)
{
    GraphFixture f;
    BODY* cuboid = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 4, 6, cuboid).ok());
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
    const DbRef<TsFwPart> part = TsFwPart::make(&ctx, cuboid, f.db->modelSpaceId());
    ASSERT_FALSE(part.isNull());

    BODY* body = nullptr;
    ASSERT_EQ(TsFwComputeContext::getRootBlankBody(part, body), Fw::eOk);
    {
        // The base feature keeps the cuboid; the part holds a copy of it.
        const DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        EXPECT_EQ(body, p->getBody());
        EXPECT_NE(body, nullptr);
    }
    box b;
    ASSERT_EQ(TsFwComputeContext::getRootBlankBodyBox(part, b), Fw::eOk);
    // The cuboid is centred on the origin, so the sizes 2, 4, 6 run from -1, -2, -3 to 1, 2, 3.
    EXPECT_NEAR(b.low().z(), -3.0, 1e-9);
    EXPECT_NEAR(b.high().y(), 2.0, 1e-9);

    // Starts non-null, so the null check below proves that a failed lookup resets the output.
    body = cuboid;
    EXPECT_EQ(TsFwComputeContext::getRootBlankBody(DbRef<TsFwPart>(), body), Fw::eGenericError);
    EXPECT_EQ(body, nullptr);

    BODY* tool = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, tool).ok());
    std::vector<BODY*> stack = {tool, cuboid};
    TsFwStaticData& data = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->staticData();
    // The static data refers to this local vector, so the later clear() takes effect without
    // setting it again. The pointer has to be reset before the vector goes out of scope.
    data.setPatternToolBodyStack(&stack);
    EXPECT_EQ(TsFwComputeContext::getRootBlankBody(part, body), Fw::eOk);
    EXPECT_EQ(body, tool);
    // between a pattern's groups nothing is stacked: the part's body is the blank
    stack.clear();
    EXPECT_EQ(TsFwComputeContext::getRootBlankBody(part, body), Fw::eOk);
    {
        const DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        EXPECT_EQ(body, p->getBody());
    }
    data.setPatternToolBodyStack(nullptr);
    api_del_entity(tool);
}

TEST(ComputeContext, DefaultsCopiesAndClasses)
{
    loadModuleOnce();
    const TsFwComputeAsNormalContext normal;
    const TsFwComputeAsToolBodyContext toolBody;
    const TsFwComputeAsInstanceContext instance;
    EXPECT_TRUE(normal.permitComputeFailures());
    EXPECT_FALSE(toolBody.permitComputeFailures());
    EXPECT_FALSE(instance.permitComputeFailures());

    TsFwParentFeatureIdList parents;
    // A parent entry made from a null feature reference still counts, hence the one parent
    // expected in the copies.
    parents.push(TsFwParentFeatureId(DbRef__TsFwFeature()));
    const TsGeMatrix3d shift = TsGeMatrix3d::translation(TsGeVector3d(1, 2, 3));
    // Passing true differs from the instance default of false, so the copies below can't pass by
    // merely being default constructed.
    const TsFwComputeAsInstanceContext made(shift, parents, true);
    TsFwComputeAsInstanceContext copy(made);
    TsFwComputeAsInstanceContext assigned;
    assigned = made;
    for (const TsFwComputeAsInstanceContext* c : {&copy, &assigned}) {
        EXPECT_EQ(c->instanceTransform(), shift);
        EXPECT_EQ(c->parentFeatureIdList().nbrParents(), 1);
        EXPECT_TRUE(c->permitComputeFailures());
        EXPECT_EQ(c->isA(), TsFwComputeAsInstanceContext::desc());
    }
    TsFwComputeAsToolBodyContext target;
    // The cast selects the base class assignment, which carries the transform over from a context
    // of another class.
    static_cast<TsFwComputeContext&>(target) = made;
    EXPECT_EQ(target.isA(), TsFwComputeAsToolBodyContext::desc()); // the class stays
    EXPECT_EQ(target.instanceTransform(), shift);

    EXPECT_EQ(TsFwComputeAsToolBodyContext::cast(&normal), nullptr);
    EXPECT_EQ(TsFwComputeAsNormalContext::cast(&toolBody), nullptr);
    for (const TsFwComputeContext* c : std::initializer_list<const TsFwComputeContext*>{&normal, &toolBody, &instance})
        EXPECT_EQ(TsFwComputeContext::cast(c), c);
    EXPECT_EQ(TsFwComputeContext::cast(nullptr), nullptr);
    EXPECT_EQ(&TsFwComputeAsNormalContext::defaultContext(), &TsFwComputeAsNormalContext::defaultContext());
}

} // namespace
