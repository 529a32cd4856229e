// Open profiles: finding chains in a sketch, their wires, and the visitors that
// split the part box along a chain or close a chain's offsets into a thin wall.
// The fixture's part is a 40 x 40 x 10 block about the origin; the sketch lies
// in its middle plane, so the box the chains reach is [-40, 40] x [-40, 40].
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "depid/ATTRIB_FW_NAMED_INT.h"
#include "depid/ATTRIB_PROFTAG.h"
#include "profile/BoxSplitVisitor.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/WireOffsetAndCloseVisitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct OpenFixture : ProfileFixture {
    OpenFixture()
    {
        static const bool registered = (KlvxOpenProfile::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    TsDbObjectId open(const std::vector<TsMeUGrNodeTsMeDbRefArray>& chains)
    {
        TsFwProfileDescriptorTsMePtrList descriptors;
        for (std::size_t i = 0; i < chains.size(); ++i) {
            descriptors.push_back(new TsFwProfileDescriptor(chains[i]));
            descriptors.back()->setLoopIndex(static_cast<int>(i));
        }
        return addFeature(new KlvxOpenProfile(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group),
                                              descriptors),
                          "Open1");
    }
    // An arc from s through m to e.
    TsMeUGrNodeTsMeDbRefArray arcChain(const TsGePoint3d& s, const TsGePoint3d& m, const TsGePoint3d& e)
    {
        return loopOf({arcNode(s, m, e)}, false);
    }
};

std::vector<double> areasOf(const ENTITY_LIST& bodies)
{
    std::vector<double> out;
    for (int i = 0; i < bodies.count(); ++i)
        if (bodies[i] != nullptr) {
            ENTITY_LIST one;
            one.add(bodies[i]);
            out.push_back(areaOf(one));
        }
    std::sort(out.begin(), out.end());
    return out;
}

std::set<int> coedgeTags(ENTITY* body)
{
    std::set<int> tags;
    for (ENTITY* c : static_cast<BODY*>(body)->entities(GK_COEDGE)) {
        std::uint16_t t = 0;
        if (FwDepId::profileTag(c, t))
            tags.insert(t);
    }
    return tags;
}

TEST(OpenProfile, ChainsSplitThePartBoxIntoTwoContoursOfKnownArea)
{
    struct Case {
        const char* name;
        TsMeUGrNodeTsMeDbRefArray (*chain)(OpenFixture&);
        double smaller;
    } cases[] = {
        {"one line across", [](OpenFixture& f) { return f.chain({{-10, 0, 0}, {10, 0, 0}}); }, 3200},
        {"an L", [](OpenFixture& f) { return f.chain({{-10, 10, 0}, {-10, -10, 0}, {10, -10, 0}}); }, 2500},
        // Half a circle of radius 10, open downwards: its ends grow straight down.
        {"an arc", [](OpenFixture& f) { return f.arcChain({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}); },
         800 + kPi * 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFixture f;
        DbRef<KlvxOpenProfile> p(f.open({c.chain(f)}), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        BoxSplitVisitor v;
        v.setCover(true);
        ENTITY_LIST sheets;
        ASSERT_EQ(p->getLaminarBodies(sheets, false, &v), Fw::eOk);
        const std::vector<double> areas = areasOf(sheets);
        ASSERT_EQ(areas.size(), 2u);
        EXPECT_NEAR(areas[0], c.smaller, 1e-6);
        EXPECT_NEAR(areas[1], 6400 - c.smaller, 1e-6);
        deleteBodies(sheets);

        // Without covering the two contours come back as one wire body.
        BoxSplitVisitor wires;
        BODY* wire = nullptr;
        ASSERT_EQ(p->getWire(wire, 1, &wires, -1), Fw::eOk);
        EXPECT_EQ(wire->entities(GK_WIRE).size(), 2u);
        api_del_entity(wire);
    }
}

TEST(OpenProfile, AnArcEndGrowsATaggedExtensionAndTheBoxSidesAreNumberedAbove)
{
    OpenFixture f;
    DbRef<KlvxOpenProfile> p(f.open({f.arcChain({10, 0, 0}, {0, 10, 0}, {-10, 0, 0})}), TsDb::kForWrite);
    BoxSplitVisitor v;
    p->accept(&v);
    ENTITY_LIST contours;
    v.getResult(&contours);
    ASSERT_EQ(contours.iteration_count(), 2);
    // The chain: arc segment 1 between points 0 and 2. Extensions from points 0 and 2
    // carry 0x80; every coedge is numbered, the box sides above 2.
    const std::set<int> tags = coedgeTags(contours[0]);
    EXPECT_TRUE(tags.count(0x80 | 0) == 1 && tags.count(0x80 | 2) == 1 && tags.count(1) == 1);
    EXPECT_EQ(tags.size(), static_cast<std::size_t>(static_cast<BODY*>(contours[0])->entities(GK_COEDGE).size()));
    const int top = *tags.rbegin();
    EXPECT_GT(top, 0x100 | 2); // above the far vertices of the extensions
    std::set<int> vertexTags;
    for (ENTITY* vx : static_cast<BODY*>(contours[0])->entities(GK_VERTEX)) {
        std::uint16_t t = 0;
        if (FwDepId::profileTag(vx, t))
            vertexTags.insert(t);
    }
    EXPECT_TRUE(vertexTags.count(0x100 | 0) == 1 && vertexTags.count(0x100 | 2) == 1);
    deleteBodies(contours);
}

// What the split of the box leaves for the computations that sweep it: a
// line end moved onto the box is marked "START" or "END", an arc end's
// extension "EXTENSION", and every box side the visitor numbered "CLOSING".
TEST(OpenProfile, LengthenedEndsAndTheBoxSidesCarryTheirNamedMarks)
{
    struct Case {
        const char* name;
        bool arc;
        std::set<int> chainTags; // the coedge tags that come from the chain
        int extensions;
    } const cases[] = {
        {"one line across", false, {1}, 0},
        {"an arc", true, {1, 0x80 | 0, 0x80 | 2}, 2},
    };
    const auto marked = [](const ENTITY* e, const char* name) { return ATTRIB_FW_NAMED_INT::find(e, name) != nullptr; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFixture f;
        DbRef<KlvxOpenProfile> p(
            f.open({c.arc ? f.arcChain({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}) : f.chain({{-10, 0, 0}, {10, 0, 0}})}),
            TsDb::kForWrite);
        BoxSplitVisitor v;
        p->accept(&v);
        ENTITY_LIST contours;
        v.getResult(&contours);
        ASSERT_EQ(contours.iteration_count(), 2);
        auto* body = static_cast<BODY*>(contours[0]);
        int extensions = 0;
        for (ENTITY* e : body->entities(GK_EDGE))
            extensions += marked(e, "EXTENSION") ? 1 : 0;
        EXPECT_EQ(extensions, c.extensions);
        for (ENTITY* co : body->entities(GK_COEDGE)) {
            std::uint16_t t = 0;
            ASSERT_TRUE(FwDepId::profileTag(co, t));
            EXPECT_EQ(marked(co, "CLOSING"), c.chainTags.count(t) == 0) << t;
        }
        std::vector<double> starts, ends;
        for (ENTITY* vx : body->entities(GK_VERTEX)) {
            const double x = static_cast<VERTEX*>(vx)->geometry()->coords().x();
            if (marked(vx, "START"))
                starts.push_back(x);
            if (marked(vx, "END"))
                ends.push_back(x);
        }
        EXPECT_EQ(starts, c.arc ? std::vector<double>{} : std::vector<double>{-40});
        EXPECT_EQ(ends, c.arc ? std::vector<double>{} : std::vector<double>{40});
        deleteBodies(contours);
    }
}

TEST(OpenProfile, BoxSplitRefusesTwoChainsAndAChainThatCannotReachTheBox)
{
    OpenFixture f;
    DbRef<KlvxOpenProfile> two(
        f.open({f.chain({{-10, 0, 0}, {10, 0, 0}}), f.chain({{-10, 5, 0}, {10, 5, 0}})}), TsDb::kForWrite);
    BoxSplitVisitor v;
    BODY* wire = reinterpret_cast<BODY*>(1);
    EXPECT_EQ(two->getWire(wire, 1, &v, -1), Fw::eGenericError);
    EXPECT_EQ(wire, nullptr);
    ENTITY_LIST sheets;
    EXPECT_EQ(two->getLaminarBodies(sheets, false, nullptr), Fw::eGenericError);
    EXPECT_EQ(sheets.iteration_count(), 0);
    // Without a visitor the two chains come back as one body of two wires.
    ASSERT_EQ(two->getWire(wire, 1, nullptr, -1), Fw::eOk);
    EXPECT_EQ(wire->entities(GK_WIRE).size(), 2u);
    api_del_entity(wire);
}

TEST(OpenProfile, ChainSearchFindsOpenChainsAndRefusesBranchesAndLoops)
{
    struct Case {
        const char* name;
        void (*sketch)(OpenFixture&);
        Fw::Status status;
        std::vector<int> loopIndices;
    } cases[] = {
        {"one polyline", [](OpenFixture& f) { f.chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}); }, Fw::eOk, {0}},
        {"two polylines",
         [](OpenFixture& f) {
             f.chain({{0, 0, 0}, {10, 0, 0}});
             f.chain({{0, 5, 0}, {10, 5, 0}, {10, 9, 0}});
         },
         Fw::eOk, {0, 1}},
        {"a T",
         [](OpenFixture& f) {
             mergeEndPoints(f.db, f.group,
                            {f.lineNode({0, 0, 0}, {10, 0, 0}), f.lineNode({0, 0, 0}, {-10, 0, 0}),
                             f.lineNode({0, 0, 0}, {0, 10, 0})});
         },
         static_cast<Fw::Status>(5142), {}},
        {"a polyline and a rectangle",
         [](OpenFixture& f) {
             f.chain({{0, 0, 0}, {10, 0, 0}});
             f.rectangle(0, 5, 5, 9);
         },
         static_cast<Fw::Status>(5149), {}},
        {"a rectangle only", [](OpenFixture& f) { f.rectangle(0, 5, 5, 9); }, static_cast<Fw::Status>(5149), {}},
        {"nothing", [](OpenFixture&) {}, static_cast<Fw::Status>(5142), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFixture f;
        c.sketch(f);
        TsFwProfileDescriptorTsMePtrList found;
        EXPECT_EQ(KlvxOpenProfile::selectProfileWithStatus(DbRef<TsFwConstraintGroup>(f.group), found), c.status);
        std::vector<int> indices;
        for (TsFwProfileDescriptor* d : found) {
            indices.push_back(d->getLoopIndex());
            delete d;
        }
        std::sort(indices.begin(), indices.end());
        EXPECT_EQ(indices, c.loopIndices);
    }
}

TEST(OpenProfile, OffsetAndCloseMakesThinWallOutlinesOfKnownArea)
{
    const vector inward(1, 1, 0);
    struct Case {
        const char* name;
        double t1, t2;
        bool both, extend;
        double area;
    } cases[] = {
        {"one side", 2, 0, false, false, 40 + 36},
        {"both sides equal", 2, 2, true, false, 160},
        {"both sides different", 1, 3, true, false, 4 * 23 + 19 * 4},
        {"one side extended to the box", 2, 0, false, true, 2 * 50 + 2 * 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFixture f;
        DbRef<KlvxOpenProfile> p(f.open({f.chain({{-10, 10, 0}, {-10, -10, 0}, {10, -10, 0}})}), TsDb::kForWrite);
        WireOffsetAndCloseVisitor v(c.t1, c.t2, c.both, inward, c.extend, true);
        ENTITY_LIST sheets;
        ASSERT_EQ(p->getLaminarBodies(sheets, false, &v), Fw::eOk);
        ASSERT_EQ(sheets.iteration_count(), 1);
        EXPECT_NEAR(areaOf(sheets), c.area, 1e-6);
        deleteBodies(sheets);
    }
}

TEST(OpenProfile, ClosedThinWallsNumberTheirEdgesByChain)
{
    OpenFixture f;
    DbRef<KlvxOpenProfile> p(f.open({f.chain({{-10, 10, 0}, {-10, -10, 0}}), f.chain({{0, 0, 0}, {10, 0, 0}})}),
                             TsDb::kForWrite);
    WireOffsetAndCloseVisitor v(1, 0, false, vector(1, 1, 0), false, false);
    BODY* wire = nullptr;
    ASSERT_EQ(p->getWire(wire, 1, &v, -1), Fw::eOk);
    std::set<int> tags = coedgeTags(wire);
    // Chain 0 (segment 1): closing 0 and 1, the chain 1 + 2 = 3, its offset
    // 0x200 | 1 -> (0x201 + 2). Chain 1 (tags 0x400 + ...): closing 0x400, 0x401.
    for (int want : {0, 1, 3, 0x203, 0x400, 0x401})
        EXPECT_EQ(tags.count(want), 1u) << want;
    api_del_entity(wire);
}

TEST(OpenProfile, AnOffsetBeyondTheArcsCurvatureGivesNothing)
{
    OpenFixture f;
    DbRef<KlvxOpenProfile> p(f.open({f.arcChain({10, 0, 0}, {0, 10, 0}, {-10, 0, 0})}), TsDb::kForWrite);
    // Towards the centre by more than the radius.
    WireOffsetAndCloseVisitor v(12, 0, false, vector(-1, 0, 0), false, true);
    ENTITY_LIST sheets;
    EXPECT_EQ(p->getLaminarBodies(sheets, false, &v), Fw::eGenericError);
    EXPECT_EQ(sheets.iteration_count(), 0);
}

TEST(OpenProfile, IsSavedAndReopenedAsAnOpenProfile)
{
    const std::string file = tempDir() + "/open.dwg";
    TsDbHandle handle;
    {
        OpenFixture f;
        handle = f.open({f.chain({{-10, 0, 0}, {10, 0, 0}}), f.chain({{-10, 5, 0}, {10, 5, 0}})}).handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId id;
    ASSERT_EQ(again.db->getTsDbObjectId(id, false, handle), Tsrn::eOk);
    DbRef<KlvxOpenProfile> p(id, TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    ASSERT_EQ(p->ptrlstProfiles().size(), 2u);
    EXPECT_EQ(p->ptrlstProfiles()[1]->getLoopIndex(), 1);
}

} // namespace

namespace {

TEST(OpenProfile, BoxSplitForAPatternInstancePlacesTheContoursWithTheInstance)
{
    OpenFixture f;
    DbRef<KlvxOpenProfile> p(f.open({f.chain({{-10, 0, 0}, {10, 0, 0}})}), TsDb::kForWrite);
    BoxSplitVisitor v;
    // The instance sits 5 along x: the part moved back gives the section [-25, 15],
    // which with the chain spans [-25, 15] x [-20, 20], doubled about its middle
    // [-45, 35], and the contours move forward with the instance to [-40, 40].
    // (Without moving the part back the result would be [-35, 45], without moving
    // the contours [-45, 35].)
    v.setPatternTransform(translate_transf(vector(5, 0, 0)));
    BODY* wire = nullptr;
    ASSERT_EQ(p->getWire(wire, 1, &v, -1), Fw::eOk);
    const box b = get_body_box(wire);
    EXPECT_NEAR(b.x_range().start_pt(), -40, 1e-6);
    EXPECT_NEAR(b.x_range().end_pt(), 40, 1e-6);
    EXPECT_NEAR(b.y_range().start_pt(), -40, 1e-6);
    api_del_entity(wire);
}

} // namespace
