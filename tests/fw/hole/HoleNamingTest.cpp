// A later sketch's reference to a hole's rim (what a dimension to that edge
// holds) keeps finding the rim while the hole's size and the plate change.
#include "HoleTestSupport.h"

#include "depid/TsFwCircleRefId.h"
#include "depid/TsFwDepRefId.h"
#include "feature/FwObjectRead.h"
#include "sketch/TsFwVirtualDepId.h"

#include <cmath>

namespace {

// The hole's mouth rim on the top face: the circular edge at z = 20 about (x, y).
EDGE* rimAt(BODY* body, double x, double y)
{
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        const curve& c = e->geometry()->equation();
        if (c.type() == ellipse_type && (static_cast<const ellipse&>(c).centre - position(x, y, 20)).len() < 1e-6)
            return e;
    }
    return nullptr;
}

} // namespace

TEST(HoleNaming, ASketchReferenceToAHolesRimFollowsTheDiameterAndThePlatesWidth)
{
    HolePlate g(100, 50, true);
    ASSERT_FALSE(g.width.isNull());
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
    ASSERT_EQ(g.update(), Fw::eOk);
    TsDbObjectId ref;
    {
        DbRef<TsFwPart> p(g.part, TsDb::kForRead);
        EDGE* rim = rimAt(p->getBody(), 25, 25);
        ASSERT_NE(rim, nullptr);
        auto* id = new TsFwCircleRefId(DbRef__TsFwBodyId(p->bodyId().id()), rim, transf());
        ASSERT_NE(id->addToDatabase(1, g.db, 1, nullptr), nullptr);
        const TsDbObjectId made = id->objectId();
        id->close();
        auto* record = new TsFwVirtualCircleDepId(TsFwDepRefId(DbRef<TsFwDepId>(made)));
        g.db->addTsDbObject(ref, record);
        record->close();
    }
    // The circle the reference finds in the part as it is now.
    const auto found = [&](double& radius, TsGePoint3d& centre) {
        DbRef<TsFwVirtualCircleDepId> r(ref, TsDb::kForWrite);
        if (r->initCache(TsGeMatrix3d(), TsGeMatrix3d()) == 0)
            return false;
        radius = r->radius();
        centre = r->centerPoint();
        return true;
    };
    double radius = 0;
    TsGePoint3d centre;
    ASSERT_TRUE(found(radius, centre));
    EXPECT_NEAR(radius, 5, 1e-9);

    {
        FwObjectRead<TsFwHoleFeat> hole(h);
        DbRef<TsFwParam> dia(hole->rHoleDia().id(), TsDb::kForWrite);
        ASSERT_EQ(dia->setNewValue("14", 1), Fw::eOk);
    }
    {
        DbRef<TsFwParam> w(g.width.id(), TsDb::kForWrite);
        ASSERT_TRUE(w.isOpen());
        ASSERT_EQ(w->setNewValue("120", 1), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_NEAR(g.volume(), 120 * 50 * 20 - 20 * 49 * M_PI, 1e-3) << "the wider plate with the larger hole";
    ASSERT_TRUE(found(radius, centre)) << "the reference still finds the rim";
    EXPECT_NEAR(radius, 7, 1e-9);
    EXPECT_NEAR(centre.x, 25, 1e-9);
    EXPECT_NEAR(centre.y, 25, 1e-9);
}
