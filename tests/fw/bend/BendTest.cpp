// The bend on a 40 x 40 x 2 plate part (z from -5 to -3) with the bend line across
// its bottom face at x = 0: the traits' values by combination, the geometry the flags
// give, volumes worked out by hand (the zone keeps the length of the bottom face), the
// names of the bent faces, and the bends that are refused.
#include "../profile/ProfileTestSupport.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "feature/toolbody/FwBendPreview.h"
#include "feature/toolbody/TsFwBendFeat.h"
#include "feature/toolbody/TsFwBendTraits.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/KlvxOpenProfile.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <set>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPlate = 40.0 * 40.0 * 2.0;

struct BendPlate : ProfileFixture {
    BendPlate() : ProfileFixture(TsGeMatrix3d::translation(TsGeVector3d(0, 0, -5)))
    {
        static const bool registered = (KlvxOpenProfile::desc(), TsFwBendFeat::desc(), TsFwBendTraits::desc(),
                                        TsFwParam::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        BODY* top = nullptr;
        EXPECT_TRUE(api_make_cuboid(40, 40, 8, top).ok());
        EXPECT_TRUE(api_apply_transf(top, translate_transf(vector(0, 0, 1))).ok());
        EXPECT_TRUE(api_subtract(top, p->getBody()).ok());
    }
    // An open chain of lines on the bottom face (z = -5) through (x, y) points.
    TsDbObjectId line(const std::vector<std::pair<double, double>>& xy)
    {
        std::vector<TsGePoint3d> pts;
        for (const auto& [x, y] : xy)
            pts.push_back({x, y, -5});
        TsFwProfileDescriptorTsMePtrList descriptors;
        descriptors.push_back(new TsFwProfileDescriptor(chain(pts)));
        descriptors.back()->setLoopIndex(0);
        return addFeature(
            new KlvxOpenProfile(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), descriptors), "Line1");
    }
    TsDbObjectId across() { return line({{0, -20}, {0, 20}}); }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    TsFwBendTraits traits(const TsDbObjectId& bendLine, std::uint8_t flags, const char* angle = "90",
                          const char* radius = "10")
    {
        TsFwBendTraits t(DbRef__TsFwPart(part), 0);
        t.setAxis(DbRef<KlvxOpenProfile>(bendLine));
        FwBendInfo info = t.bendInfo();
        info.setFlags(flags);
        t.setBendInfo(info);
        EXPECT_EQ(t.setAngle(std::string(angle)), Fw::eOk);
        EXPECT_EQ(t.setRadius(std::string(radius)), Fw::eOk);
        return t;
    }
    Fw::Status bend(const TsFwBendTraits& t, TsDbObjectId& made)
    {
        DbRef<TsFwBendFeat> f;
        const Fw::Status st = TsFwBendFeat::make(t, f);
        made = f.id();
        return st;
    }
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? p->getBody() : nullptr;
    }
    double volume() const
    {
        mass_props m;
        EXPECT_TRUE(api_body_mass_pr(body(), m).ok());
        return m.volume;
    }
    box bound() const { return body()->bound(); }
    std::multiset<long> surfaceIds(const TsDbObjectId& feature) const
    {
        std::multiset<long> out;
        ENTITY_LIST faces;
        api_get_faces(body(), faces);
        for (int i = 0; i < faces.count(); ++i) {
            ENTITY* s = static_cast<FACE*>(faces[i])->geometry();
            for (ATTRIB* a = s->attrib(); a != nullptr; a = a->next())
                if (is_ATTRIB_STAG(a) && static_cast<ATTRIB_STAG*>(a)->featureId().leafFeature().id() == feature)
                    out.insert(static_cast<ATTRIB_STAG*>(a)->featureId().surfaceId());
        }
        return out;
    }
    Fw::Status statusOf(const TsDbObjectId& feature)
    {
        Fw::Status st = Fw::eGenericError;
        api_bb_begin();
        withNode(feature, [&](TsFwDepNode* n) { st = n->compute(TsFwComputeAsNormalContext::defaultContext()); });
        outcome undo(GKR_NOT_SUPPORTED);
        api_bb_end(undo);
        return st;
    }
};

TEST(BendTraits, ValuesFollowTheCombination)
{
    BendPlate b;
    TsFwBendTraits t(DbRef__TsFwPart(b.part), 0);
    // Fresh traits in angle+radius answer the defaults.
    double v = 0;
    std::string text;
    ASSERT_EQ(t.get(v, TsFwBendTraits::kAngle), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 90.0);
    ASSERT_EQ(t.getRadius(v), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 1.0);
    ASSERT_EQ(t.getWidth(text), Fw::eOk);
    EXPECT_EQ(text, "1.570796");
    ASSERT_EQ(t.getAngleInRadians(v), Fw::eOk);
    EXPECT_NEAR(v, kPi / 2, 1e-15);

    struct Case {
        const char* name;
        int combination;
        std::uint8_t bits;
        bool angle, radius, width; // which kinds the combination holds
    } cases[] = {
        {"angle and radius", 0, 0x00, true, true, false},
        {"angle and width", 1, 0x08, true, false, true},
        {"radius and width", 2, 0x10, false, true, true},
        {"unknown combination leaves angle and radius", 5, 0x00, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwBendTraits u(DbRef__TsFwPart(b.part), 0);
        FwBendInfo info;
        info.setFlags(0x18 | 0x05);
        u.setBendInfo(info);
        u.setCurrentCombination(c.combination);
        EXPECT_EQ(u.bendInfo().flags(), 0x05 | c.bits);
        // Without parameters only angle+radius answers (its defaults); the others 5000.
        EXPECT_EQ(u.get(v, TsFwBendTraits::kRadius) == Fw::eOk, c.combination == 0 || c.combination == 5);
        // A kind the combination holds becomes a parameter; another is ignored.
        EXPECT_EQ(u.setAngle(std::string("45")), Fw::eOk);
        EXPECT_EQ(u.setRadius(std::string("4")), Fw::eOk);
        EXPECT_EQ(u.setWidth(std::string("3")), Fw::eOk);
        EXPECT_EQ(u.get(v, TsFwBendTraits::kAngle) == Fw::eOk && v == 45, c.angle);
        EXPECT_EQ(u.get(v, TsFwBendTraits::kRadius) == Fw::eOk && v == 4, c.radius);
        EXPECT_EQ(u.get(v, TsFwBendTraits::kWidth) == Fw::eOk && v == 3, c.width);
    }
}

TEST(BendTraits, SettingAValueTwiceChangesItsOneParameter)
{
    BendPlate b;
    TsFwBendTraits t(DbRef__TsFwPart(b.part), 0);
    ASSERT_EQ(t.setAngle(std::string("30")), Fw::eOk);
    const TsDbObjectId first = t.bendInfo().firstParam().id();
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(t.isTraitsDirty());
    ASSERT_EQ(t.setAngle(std::string("60")), Fw::eOk);
    EXPECT_EQ(t.bendInfo().firstParam().id(), first);
    EXPECT_TRUE(t.isTraitsDirty());
    double v = 0;
    ASSERT_EQ(t.get(v, TsFwBendTraits::kAngle), Fw::eOk);
    EXPECT_DOUBLE_EQ(v, 60);
    // A text that does not evaluate makes no parameter.
    EXPECT_NE(t.setRadius(std::string("1 +")), Fw::eOk);
    EXPECT_TRUE(t.bendInfo().secondParam().isNull());
    // Copies share no preview.
    TsFwBendTraits copy(t);
    EXPECT_EQ(copy.bendInfo(), t.bendInfo());
    EXPECT_EQ(copy.preview(), nullptr);
}

TEST(BendTraits, FlagsTurnTheAxisAndTheDirection)
{
    BendPlate b;
    const TsDbObjectId l = b.across();
    struct Case {
        const char* name;
        std::uint8_t flags;
        double ay, dz, wx; // axis along y, direction along z, W = axis x direction along x
    } cases[] = {
        {"as drawn", 0x00, 1, 1, 1},
        {"width arrow flipped: the other side", 0x01, -1, 1, -1},
        {"arc arrow: the other way", 0x02, 1, -1, -1},
        {"arc arrow flip keeps the side", 0x03, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwBendTraits t = b.traits(l, c.flags, "90", "10");
        position root;
        unit_vector a, d;
        double r = 0, angle = 0;
        ASSERT_EQ(t.get(root, a, d, r, angle), Fw::eOk);
        EXPECT_TRUE(same_point(root, position(0, 0, -5), 1e-9));
        EXPECT_NEAR(a.y(), c.ay, 1e-12);
        EXPECT_NEAR(d.z(), c.dz, 1e-12);
        EXPECT_NEAR((a * d).x(), c.wx, 1e-12);
        EXPECT_DOUBLE_EQ(r, 10);
        EXPECT_NEAR(angle, kPi / 2, 1e-15);
    }
    // Angle and width: the radius is the width over the angle.
    TsFwBendTraits t(DbRef__TsFwPart(b.part), 0);
    t.setAxis(DbRef<KlvxOpenProfile>(l));
    t.setCurrentCombination(TsFwBendTraits::kAngleWidth);
    ASSERT_EQ(t.setAngle(std::string("90")), Fw::eOk);
    ASSERT_EQ(t.setWidth(std::string("15.707963267948966")), Fw::eOk);
    position root;
    unit_vector a, d;
    double r = 0, angle = 0;
    ASSERT_EQ(t.get(root, a, d, r, angle), Fw::eOk);
    EXPECT_NEAR(r, 10, 1e-9);
}

TEST(Bend, PlateVolumesAndWhereTheFlangeGoes)
{
    // Bottom face neutral: zone radii 8..10 lose 40 x (pi/2) x 4 / 2 = 40 pi; the other
    // way radii 10..12 gain as much. The flange stands at x = 10 up to z = 5 + 20 - 5 pi.
    struct Case {
        const char* name;
        std::uint8_t flags;
        double volume;
        double highX, lowX, highZ, lowZ;
    } cases[] = {
        {"up on the +x side", 0x00, kPlate - 40 * kPi, 10, -20, 5 + 20 - 5 * kPi, -5},
        {"up on the -x side", 0x01, kPlate - 40 * kPi, 20, -10, 5 + 20 - 5 * kPi, -5},
        {"down on the -x side", 0x02, kPlate + 40 * kPi, 20, -12, -3, -15 - 20 + 5 * kPi},
        {"both sides, 45 each", 0x04, kPlate - 40 * kPi, 0, 0, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BendPlate b;
        TsDbObjectId made;
        ASSERT_EQ(b.bend(b.traits(b.across(), c.flags), made), Fw::eOk);
        ASSERT_EQ(b.update(), Fw::eOk);
        EXPECT_NEAR(b.volume(), c.volume, 1e-4);
        const box bb = b.bound();
        if (c.flags != 0x04) {
            EXPECT_NEAR(bb.high().x(), c.highX, 1e-6);
            EXPECT_NEAR(bb.low().x(), c.lowX, 1e-6);
            EXPECT_NEAR(bb.high().z(), c.highZ, 1e-6);
            EXPECT_NEAR(bb.low().z(), c.lowZ, 1e-6);
        } else {
            // Both flanges rise symmetrically at 45 degrees.
            EXPECT_NEAR(bb.high().x(), -bb.low().x(), 1e-6);
            EXPECT_GT(bb.high().z(), 5);
        }
    }
}

TEST(Bend, NamesTheBentFacesAndTheMovedOnesApart)
{
    BendPlate b;
    TsDbObjectId made;
    ASSERT_EQ(b.bend(b.traits(b.across(), 0x00), made), Fw::eOk);
    ASSERT_EQ(b.update(), Fw::eOk);
    const std::multiset<long> ids = b.surfaceIds(made);
    // The bottom (the base's surface 5) bent in the zone takes the bend's name with its
    // number, as its unbent neighbour keeps the base's; the flange's bottom, moved beside
    // it, the high half + 10000. The top, cut by the fixture's tool and unnamed, gets new
    // numbers 1000 + n, in the zone and on the flange.
    EXPECT_EQ(ids.count(5), 1u);
    EXPECT_EQ(ids.count((10000L << 16) | 5), 1u);
    int fresh = 0;
    for (long id : ids)
        if (id > 1000 && id < 1100)
            ++fresh;
    EXPECT_EQ(fresh, 2);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::set<long>(ids.begin(), ids.end()).size(), ids.size()) << "every name once";
}

TEST(Bend, AsAPatternInstanceTheLineMovesWithTheInstance)
{
    // The instance 3 back along x bends about the line at x = -3: the flange stands at x = 7.
    BendPlate b;
    TsDbObjectId made;
    ASSERT_EQ(b.bend(b.traits(b.across(), 0x00), made), Fw::eOk);
    const TsFwComputeAsInstanceContext instance(TsGeMatrix3d::translation(TsGeVector3d(-3, 0, 0)),
                                                TsFwParentFeatureIdList(), false);
    Fw::Status st = Fw::eGenericError;
    double high = 0, volume = 0;
    api_bb_begin();
    b.withNode(made, [&](TsFwDepNode* n) { st = n->compute(instance); });
    high = b.bound().high().x();
    volume = b.volume();
    outcome undo(GKR_NOT_SUPPORTED);
    api_bb_end(undo);
    ASSERT_EQ(st, Fw::eOk);
    EXPECT_NEAR(high, 7, 1e-6);
    EXPECT_NEAR(volume, kPlate - 40 * kPi, 1e-4);
    EXPECT_NEAR(b.volume(), kPlate, 1e-6);
}

TEST(Bend, AfterReadingRepeatedOrderingEdgesBecomeOne)
{
    BendPlate b;
    TsDbObjectId made;
    ASSERT_EQ(b.bend(b.traits(b.across(), 0x00), made), Fw::eOk);
    // The predecessors through ordering edge objects (the parameters and the bend line
    // are plain inputs).
    const auto orderingPreds = [&] {
        std::vector<TsDbObjectId> preds;
        b.withNode(made, [&](TsFwDepNode* n) {
            for (const TsMeDGrConnection& c : n->predecessorConnections())
                if (!c.edge.isNull() && TsFwDepMgr::bFeatureOrderingEdges(DbRef<TsMeDGrEdgeNode>(c.edge)))
                    preds.push_back(c.node);
        });
        return preds;
    };
    ASSERT_EQ(orderingPreds().size(), 1u);
    const TsDbObjectId before = orderingPreds()[0];
    // Two more ordering edges to the same predecessor, as an older drawing held them.
    for (int k = 0; k < 2; ++k) {
        auto* edge = new TsFwDepEdgeFeatureOrdering;
        TsDbObjectId edgeId;
        ASSERT_EQ(b.db->addTsDbObject(edgeId, edge), Tsrn::eOk);
        edge->close();
        b.withNode(made, [&](TsFwDepNode* n) {
            auto preds = n->predecessorConnections();
            preds.push_back({before, edgeId});
            n->setPredecessors(preds);
        });
        b.withNode(before, [&](TsFwDepNode* n) {
            auto succs = n->successorConnections();
            succs.push_back({made, edgeId});
            n->setSuccessors(succs);
        });
    }
    ASSERT_EQ(orderingPreds().size(), 3u);
    b.with(made, [](TsFwFeature* f) { static_cast<TsFwBendFeat*>(f)->postRestore(); });
    ASSERT_EQ(orderingPreds().size(), 1u);
    EXPECT_EQ(orderingPreds()[0], before);
    int back = 0;
    b.withNode(before, [&](TsFwDepNode* n) {
        for (const TsMeDGrConnection& c : n->successorConnections())
            back += c.node == made ? 1 : 0;
    });
    EXPECT_EQ(back, 1);
}

TEST(Bend, RefusedBendsChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> line;
        const char* radius;
        Fw::Status status;
    } cases[] = {
        {"two lines", {{0, -20}, {0, 0}, {5, 20}}, "10", Fw::Status(5000)},
        {"a line off the plate", {{0, 30}, {0, 40}}, "10", Fw::Status(5144)},
        // the plate would pass through the axis: the kernel refuses
        {"radius below the thickness", {{0, -20}, {0, 20}}, "1", Fw::Status(5001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BendPlate b;
        TsDbObjectId made;
        ASSERT_EQ(b.bend(b.traits(b.line(c.line), 0x00, "90", c.radius), made), Fw::eOk);
        EXPECT_EQ(b.statusOf(made), c.status);
        EXPECT_NEAR(b.volume(), kPlate, 1e-6);
    }
}

TEST(BendPreview, SymbolsAreRecordedAndTheArcFlipKeepsTheSide)
{
    BendPlate b;
    TsFwBendTraits t = b.traits(b.across(), 0x00);
    // Nothing to erase before the first drawing.
    t.eraseTempGraph();
    EXPECT_EQ(t.preview(), nullptr);
    t.drawBendAxisSketch();
    t.drawTempGraph();
    ASSERT_NE(t.preview(), nullptr);
    EXPECT_EQ(t.preview()->axisLines.size(), 1u);
    EXPECT_TRUE(t.preview()->arc1->isDrawn());
    EXPECT_TRUE(t.preview()->width1->isDrawn());
    EXPECT_FALSE(t.preview()->arc2->isDrawn());
    EXPECT_TRUE(t.drawBendPieces());
    EXPECT_FALSE(t.preview()->pieces.empty());
    // The base point is where the line meets the plate: the middle of its crossings.
    position base;
    ASSERT_TRUE(t.getBasePoint(base));
    EXPECT_TRUE(same_point(base, position(0, 0, -5), 1e-6));
    // A pick along the bend line is as far from the arc's chord as from the width line
    // (both pass through the base point): the width flips.
    t.flipArrows(position(0, -50, -5), unit_vector(0, 1, 0), true, true);
    EXPECT_EQ(t.bendInfo().flags() & 0x03, 0x01);
    // Both sides: a pick never flips the width alone.
    FwBendInfo info = t.bendInfo();
    info.setFlags(0x04);
    t.setBendInfo(info);
    t.flipArrows(position(0, -50, -5), unit_vector(0, 1, 0), true, true);
    EXPECT_EQ(t.bendInfo().flags(), 0x04 | 0x03);
    t.eraseAllTempGraphics();
    EXPECT_TRUE(t.preview()->axisLines.empty());
    EXPECT_FALSE(t.preview()->arc1->isDrawn());
}

} // namespace
