// Variable fillets: radii at the chain's vertices and at radius points along its
// edges, made as the command makes them, computed as radius laws, edited point by
// point, shown as radius displays; damaged records and sizes that cannot be made.
#include "FilletTestSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/localmod/kvFilletCommand.h"
#include "part/TsFwStaticData.h"
#include "select/TsFwRadiusDisplay.h"

#include <tsme/TsImPline.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsRnInput.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPlate = 100000;
// A round along 100 whose radius runs linearly from 2 to 6: (1 - pi/4) x integral of
// r^2. The engine's sections of a growing round are not square to the edge: 2 %.
const double kLinearLoss = (1 - kPi / 4) * 100 * (4 + 12 + 36) / 3;

struct VariablePlate : FilletPlate {
    // The plate's top edge along y = 0.
    ENTITY_LIST topEdge() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST edges, out;
        api_get_edges(p->getBody(), edges);
        for (int i = 0; i < edges.count(); ++i)
            if ((static_cast<EDGE*>(edges[i])->mid_pos() - position(50, 0, 20)).len() < 1e-6)
                out.add(edges[i]);
        EXPECT_EQ(out.count(), 1);
        return out;
    }
    bool bodyValid() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody() != nullptr && api_check_entity(p->getBody()).ok();
    }
    TsDbObjectId variable(std::vector<double> positions, std::initializer_list<const char*> texts)
    {
        return install(new TsFwFillet(DbRef__TsFwPart(part), topEdge(), positions, sizes(texts)));
    }
};

} // namespace

TEST(FilletVariable, TheConstructorPutsInteriorPointsBehindTheVertexRadiiLastFirst)
{
    VariablePlate g;
    std::vector<double> positions{0, 0.5, 1, 1.5, 2};
    const DbRefTsMeValArray<TsFwParam> radii = g.sizes({"1", "2", "3", "4", "5"});
    TsFwFillet f(DbRef__TsFwPart(g.part), g.topEdge(), positions, radii);
    EXPECT_EQ(positions, (std::vector<double>{0, 1, 2, 1.5, 0.5}));
    EXPECT_EQ(f.edgeParams(), (std::vector<double>{1.5, 0.5}));
    EXPECT_EQ(f.filletType(), TsFwFillet::kVariable);
    EXPECT_EQ(f.filletVersion(), 0);
    const int order[] = {0, 2, 4, 3, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.rRadiusValue(i).id(), radii[order[i]].id()) << i;
    // Fractions within 0.025 of a vertex count as the vertex.
    std::vector<double> nearVertex{0, 1.02, 2};
    TsFwFillet g2(DbRef__TsFwPart(g.part), g.topEdge(), nearVertex, g.sizes({"1", "2", "3"}));
    EXPECT_TRUE(g2.edgeParams().empty());
}

TEST(FilletVariable, ARadiusRunningFrom2To6TakesTheVolumeOfItsLawAndPointsOnItChangeNothing)
{
    VariablePlate g;
    const TsDbObjectId f = g.variable({0, 1}, {"2", "6"});
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    const double twoPoints = g.volume();
    EXPECT_NEAR(kPlate - twoPoints, kLinearLoss, 0.02 * kLinearLoss);
    EXPECT_NEAR(twoPoints, kPlate - kLinearLoss, 1e-3 * kPlate);
    EXPECT_TRUE(g.bodyValid());

    // A point at the middle with the radius the law has there: the same round.
    {
        DbRef<TsFwFillet> w(f, TsDb::kForWrite);
        ASSERT_EQ(w->addRadiusPoint(0.5, "4"), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_NEAR(g.volume(), twoPoints, 1e-3);

    // Moved off the line the round changes; deleted, it is as it was and the
    // point's parameter is gone with it.
    TsDbObjectId pointParam;
    {
        DbRef<TsFwFillet> w(f, TsDb::kForWrite);
        pointParam = w->rRadiusValue(2).id();
        EXPECT_EQ(w->setEdgeParam(0.5, 0.25), 1);
        // The caller that moves a point asks for the update, as the command does.
        w->setFeatureEdited(true);
    }
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_GT(std::fabs(g.volume() - twoPoints), 1);
    {
        DbRef<TsFwFillet> w(f, TsDb::kForWrite);
        std::vector<double> at;
        DbRefTsMeValArray<TsFwParam> params;
        w->radiusPoints(at, params);
        EXPECT_EQ(at, (std::vector<double>{0, 0.25, 1}));
        w->delEdgeParam(0.25);
        EXPECT_EQ(w->nRadii(), 2);
        EXPECT_TRUE(w->edgeParams().empty());
        w->setFeatureEdited(true);
    }
    EXPECT_TRUE(pointParam.isErased()) << "no orphan parameter";
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_NEAR(g.volume(), twoPoints, 1e-3);
}

TEST(FilletVariable, RadiusPointsOffTheChainOrTooCloseAreRefused)
{
    VariablePlate g;
    const TsDbObjectId f = g.variable({0, 1}, {"2", "6"});
    DbRef<TsFwFillet> w(f, TsDb::kForWrite);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double at : {0.0, 1.0, 0.02, 0.97, nan, 1.5, -0.5})
        EXPECT_EQ(w->addRadiusPoint(at, "3"), Fw::eBadInput) << at;
    ASSERT_EQ(w->addRadiusPoint(0.5, "3"), Fw::eOk);
    EXPECT_EQ(w->addRadiusPoint(0.5, "3"), Fw::eBadInput) << "two points at one place";
    EXPECT_EQ(w->addRadiusPoint(0.53, "3"), Fw::eBadInput);
    EXPECT_EQ(w->nRadii(), 3);
    EXPECT_EQ(w->edgeParams(), std::vector<double>{0.5});
}

TEST(FilletVariable, SizesThatCannotBeMadeAndDamagedRecordsFailTheComputeWithThePlateKept)
{
    struct Case {
        const char* what;
        std::vector<double> positions;
        std::vector<const char*> radii;
        std::vector<double> extraPoints; // written into the record afterwards
        const char* message;
    };
    const Case cases[] = {
        {"radius 0 at a vertex", {0, 1}, {"0", "6"}, {}, "size that cannot be made"},
        {"negative radius", {0, 1}, {"2", "-1"}, {}, "size that cannot be made"},
        {"radius 1e300", {0, 1}, {"1e300", "6"}, {}, "size that cannot be made"},
        {"a radius that does not fit", {0, 1}, {"30", "30"}, {}, "cannot be made on its edges"},
        {"more points than radii", {0, 1}, {"2", "6"}, {0.5, 0.7}, "record is damaged"},
        {"10,000 points on the edge", {0, 1}, {"2", "6"}, std::vector<double>(10000, 0.5), "record is damaged"},
        {"two points at one place", {0, 0.5, 1}, {"2", "4", "6"}, {}, ""},
        {"three vertex radii for a chain of one edge", {0, 1, 2}, {"2", "4", "6"}, {}, "vertex radii"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VariablePlate g;
        std::vector<double> positions = c.positions;
        DbRefTsMeValArray<TsFwParam> radii;
        for (const char* r : c.radii)
            radii.append(g.param(r));
        const TsDbObjectId f = g.install(new TsFwFillet(DbRef__TsFwPart(g.part), g.topEdge(), positions, radii));
        {
            DbRef<TsFwFillet> w(f, TsDb::kForWrite);
            for (double p : c.extraPoints)
                w->addEdgeParam(p);
            if (std::string(c.what) == "two points at one place") {
                w->addRadiusPoint(0.7, "5");
                ASSERT_EQ(w->edgeParams().size(), 2u);
                // Written straight into the record, as a damaged file would hold it.
                std::vector<double> both{0.5, 0.5};
                const_cast<std::vector<double>&>(w->edgeParams()) = both;
            }
        }
        g.printed();
        EXPECT_NE(g.update(), Fw::eOk);
        const std::string said = g.printed();
        EXPECT_NE(said.find(*c.message ? c.message : "two radius points at one place"), std::string::npos) << said;
        EXPECT_NEAR(g.volume(), kPlate, 1e-6);
        EXPECT_TRUE(g.bodyValid());
    }
}

TEST(FilletVariable, EachSizeIsShownAsARadiusDisplayAndAllGoWhenUndisplayed)
{
    VariablePlate g;
    // The chain starts at the edge's start.
    const double start = static_cast<EDGE*>(g.topEdge()[0])->start_pos().x();
    const TsDbObjectId f = g.variable({0, 0.5, 1}, {"2", "4", "6"});
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    ASSERT_NE(doc, nullptr);
    auto& shown = doc->staticData().radiusDisplays();
    {
        DbRef<TsFwFillet> w(f, TsDb::kForWrite);
        ASSERT_EQ(w->displayDimensions(nullptr, TsGePoint3d(), TsGeMatrix3d()), Fw::eOk);
    }
    ASSERT_EQ(shown.size(), 3u);
    // Vertex radii first (the chain's ends, not clearable), then the point at 0.5.
    struct Expect {
        const char* text;
        double x;
        int clearable;
        double edgeParam;
    } const expect[] = {{"R=2", start, 0, -1}, {"R=6", 100 - start, 0, -1}, {"R=4", 50, 1, 0.5}};
    std::vector<TsDbObjectId> ids = shown;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        FwObjectRead<TsFwRadiusDisplay> d(ids[i]);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->displayText(), expect[i].text);
        EXPECT_NEAR(d->location().x, expect[i].x, 1e-9);
        EXPECT_NEAR(d->location().y, 0, 1e-9);
        EXPECT_NEAR(d->location().z, 20, 1e-9);
        EXPECT_EQ(d->clearable(), expect[i].clearable);
        EXPECT_EQ(d->edgeParam(), expect[i].edgeParam);
        TsDbObjectId param, feature, part;
        d->getOwnerData(param, feature, part);
        EXPECT_EQ(feature, f);
    }
    // The edge the radii run along is drawn while they are shown.
    auto& lines = kvFilletCommand::documentInput()->feedbackLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]->isDrawn());
    EXPECT_EQ(lines[0]->color(), 256);
    EXPECT_NEAR(lines[0]->points().front().y, 0, 1e-9);
    EXPECT_NEAR(lines[0]->points().back().z, 20, 1e-9);
    // The part is as the update left it after the displays were found.
    EXPECT_NEAR(g.volume(), kPlate - kLinearLoss, 0.02 * kLinearLoss);
    // Shown again: the earlier ones go first.
    {
        DbRef<TsFwFillet> w(f, TsDb::kForWrite);
        ASSERT_EQ(w->displayDimensions(nullptr, TsGePoint3d(), TsGeMatrix3d()), Fw::eOk);
        w->undisplayDimensions();
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(lines.empty());
    for (const TsDbObjectId& id : ids)
        EXPECT_TRUE(id.isErased());
}

TEST(FilletVariable, TheLabelsFollowTheDimensionDisplayMode)
{
    VariablePlate g;
    const TsDbObjectId f = g.variable({0, 0.5, 1}, {"2", "4", "6"});
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    std::string name;
    {
        FwObjectRead<TsFwFillet> r(f);
        FwObjectRead<TsFwParam> p(r->rRadiusValue(2).id());
        name = p->name();
    }
    struct Case {
        int mode;
        std::string text;
    } const cases[] = {{0, "R=4"}, {1, name}, {2, name + "=4"}, {3, "4"}};
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    ASSERT_NE(doc, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(g.db);
            ASSERT_EQ(appl.open(TsDb::kForRead), Tsrn::eOk);
            DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
            ASSERT_EQ(vars->writeIntSysVar("KVDIMDISPMODE", c.mode), 0);
        }
        DbRef<TsFwFillet> w(f, TsDb::kForWrite);
        ASSERT_EQ(w->displayDimensions(nullptr, TsGePoint3d(), TsGeMatrix3d()), Fw::eOk);
        ASSERT_EQ(doc->staticData().radiusDisplays().size(), 3u);
        FwObjectRead<TsFwRadiusDisplay> d(doc->staticData().radiusDisplays()[2]);
        EXPECT_EQ(d->displayText(), c.text);
        w->undisplayDimensions();
    }
}

TEST(FilletVariable, TheRadiusPointsAreReadFromTheRecordOnceTheFilletHasTakenItsEdges)
{
    VariablePlate g;
    const TsDbObjectId f = g.variable({0, 0.5, 1}, {"2", "4", "6"});
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    DbRef<TsFwFillet> w(f, TsDb::kForWrite);
    std::vector<double> positions;
    DbRefTsMeValArray<TsFwParam> params;
    ASSERT_EQ(w->getParamAndRadii(positions, params), 3);
    EXPECT_EQ(positions, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(params[1].id(), w->rRadiusValue(2).id());
}

TEST(FilletVariable, TheCommandMakesAVariableFilletFromItsRadiusPoints)
{
    VariablePlate g;
    kvFilletCommand* in = kvFilletCommand::documentInput();
    ASSERT_NE(in, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    in->setFilletType(TsFwFillet::kVariable);
    in->setEdgeList(g.topEdge());
    // A point that is no number, or radii without points, make nothing.
    in->setRadiusPoints({0, nan, 1}, {"2", "4", "6"});
    EXPECT_NE(in->makeFillet(), Fw::eOk);
    in->setRadiusPoints({}, {});
    EXPECT_NE(in->makeFillet(), Fw::eOk);
    EXPECT_NEAR(g.volume(), kPlate, 1e-6);

    in->setRadiusPoints({0, 1}, {"2", "6"});
    EXPECT_FALSE(in->canAddRadiusPoint(1.02));
    EXPECT_TRUE(in->canAddRadiusPoint(0.5));
    ASSERT_EQ(in->makeFillet(), Fw::eOk) << g.output();
    EXPECT_NEAR(g.volume(), kPlate - kLinearLoss, 0.02 * kLinearLoss);
    FwObjectRead<TsFwFillet> made(in->lastMade());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->filletType(), TsFwFillet::kVariable);
    g.printed();
    made->list();
    const std::string listed = g.printed();
    EXPECT_NE(listed.find("Radius at 0: 2"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Radius at 1: 6"), std::string::npos) << listed;
    in->cleanup(0);
}

TEST(FilletVariable, TheCommandsRadiusDisplaysStandAtTheVerticesAndAtPointsKeptApart)
{
    VariablePlate g;
    kvFilletCommand* in = kvFilletCommand::documentInput();
    ASSERT_NE(in, nullptr);
    in->setFilletType(TsFwFillet::kVariable);
    const ENTITY_LIST top = g.topEdge();
    auto* edge = static_cast<EDGE*>(top[0]);
    in->setEdgeList(top);
    ASSERT_EQ(in->makeRadiusDisplays(), 1);
    ASSERT_EQ(in->radiusDisplays().size(), 2u);
    EXPECT_FALSE(in->checkRadiusDisplays()) << "no radius given yet";

    // A point near the middle: offered 50 percent, 52 refused beside the one at 50.
    TsRnInput::instance().push("");
    ASSERT_EQ(in->addRadiusDisplays(edge, TsGePoint3d(49.6, 0, 20)), 1);
    TsRnInput::instance().push("52");
    TsRnInput::instance().push("75");
    ASSERT_EQ(in->addRadiusDisplays(edge, TsGePoint3d(50, 0, 20)), 1);
    ASSERT_EQ(in->radiusDisplays().size(), 4u);
    const TsDbObjectId middle = in->radiusDisplays()[2];
    {
        FwObjectRead<TsFwRadiusDisplay> d(middle);
        ASSERT_TRUE(d);
        EXPECT_DOUBLE_EQ(d->edgeParam(), 0.5);
        EXPECT_NEAR(d->location().x, 50, 1e-9);
        EXPECT_EQ(d->displayText(), "R*");
    }
    // Cancelled: nothing added and the display made for it gone.
    TsRnInput::instance().push("^C");
    ASSERT_EQ(in->addRadiusDisplays(edge, TsGePoint3d(20, 0, 20)), 1);
    EXPECT_EQ(in->radiusDisplays().size(), 4u);
    // An edge not in the chain.
    EXPECT_EQ(in->addRadiusDisplays(static_cast<EDGE*>(g.verticalEdges()[0]), TsGePoint3d()), 0);

    // Vertex displays are never deleted; the current number follows its display.
    in->setRadiusDisplay(in->radiusDisplays()[3]);
    EXPECT_EQ(in->radiusDisplay(), 4);
    EXPECT_FALSE(in->isRadiusDisplayAtVertex());
    in->delRadiusDisplay(0);
    EXPECT_EQ(in->radiusDisplays().size(), 4u);
    in->delRadiusDisplay(2);
    EXPECT_EQ(in->radiusDisplays().size(), 3u);
    EXPECT_TRUE(middle.isErased());
    EXPECT_EQ(in->radiusDisplay(), 3);
    in->setRadiusDisplay(TsDbObjectId());
    EXPECT_TRUE(in->currentRadiusDisplay().isNull());
    EXPECT_TRUE(in->isRadiusDisplayAtVertex());

    // A radius given at the point only: the first vertex takes it.
    in->setDisplayRadius(2, "4");
    EXPECT_TRUE(in->checkRadiusDisplays());
    in->radiusPointsFromDisplays();
    // In chain order: the first vertex, the point at 0.75, the last vertex.
    EXPECT_EQ(in->radiusPointTexts(), (std::vector<std::string>{"4", "4", "0."}));
    const std::vector<TsDbObjectId> ids = in->radiusDisplays();
    in->cleanup(1);
    EXPECT_TRUE(in->radiusDisplays().empty());
    for (const TsDbObjectId& id : ids)
        EXPECT_TRUE(id.isErased());
}

TEST(FilletVariable, TwoEndAndPerChainRadiiAreShownWhereTheyStand)
{
    VariablePlate g;
    kvFilletCommand* in = kvFilletCommand::documentInput();
    ASSERT_NE(in, nullptr);
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const TsDbObjectId& id : in->radiusDisplays()) {
            FwObjectRead<TsFwRadiusDisplay> d(id);
            out.push_back(d ? d->displayText() : "<none>");
        }
        return out;
    };
    // Two ends: a display at each end of the chain, "0" until a radius is given.
    in->setFilletType(TsFwFillet::kTwoEnds);
    in->setEdgeList(g.topEdge());
    ASSERT_EQ(in->makeRadiusDisplays(), 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"R0", "R0"}));
    in->setDisplayRadius(1, "4");
    EXPECT_EQ(texts(), (std::vector<std::string>{"R0", "R4"}));
    in->cleanup(1);

    // Per chain: the top edge and a vertical edge are two chains, one display at the
    // middle of each edge; a chain's radius goes to its own edges only.
    ENTITY_LIST edges = g.topEdge();
    edges.add(g.verticalEdges()[0]);
    in->setFilletType(TsFwFillet::kPerChain);
    in->setEdgeList(edges);
    EXPECT_EQ(in->edgeChains(), (std::vector<int>{1, 2}));
    ASSERT_EQ(in->makeRadiusDisplays(), 1);
    ASSERT_EQ(in->radiusDisplays().size(), 2u);
    {
        FwObjectRead<TsFwRadiusDisplay> d(in->radiusDisplays()[0]);
        EXPECT_NEAR(d->location().x, 50, 1e-9);
    }
    in->setChainRadius(2, "3");
    in->setChainRadius(1, "5");
    EXPECT_EQ(texts(), (std::vector<std::string>{"R5", "R3"}));
    const std::vector<TsDbObjectId> ids = in->radiusDisplays();
    in->cleanup(1);
    for (const TsDbObjectId& id : ids)
        EXPECT_TRUE(id.isErased());
}
