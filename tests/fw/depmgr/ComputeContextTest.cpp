#include "GraphTestSupport.h"

#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"

#include <tsge/TsGeVector3d.h>

#include <gtest/gtest.h>

namespace {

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
    parents.push(TsFwParentFeatureId(DbRef__TsFwFeature()));
    const TsGeMatrix3d shift = TsGeMatrix3d::translation(TsGeVector3d(1, 2, 3));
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
