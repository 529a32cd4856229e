// The fillet command's input: one new parameter per size, every size checked
// where it enters, the edges of the active part only, the records' defaults and
// copies.
#include "FilletTestSupport.h"

#include "app/TsFwDocInfo.h"
#include "feature/localmod/kvFilletCommand.h"
#include "params/TsFwParamScope.h"

#include <gkr/blend.h>
#include <gkr/primitives.h>
#include <tsme/TsMeService.h>

#include <string>
#include <vector>

namespace {

// Counts every feature of the part. The tests take the count before and after a refused command,
// so a feature left behind by a half-finished run shows as a difference.
int featureCount(const FilletPlate& g)
{
    DbRef<TsFwPart> p(g.part, TsDb::kForRead);
    return p->getAllFeatures().length();
}

// Counts the parameters in the part's own scope. Each size becomes a parameter, so an unchanged
// count shows that a refused command made none, not even for a first size that was good.
int paramCount(const FilletPlate& g)
{
    DbRef<TsFwPart> p(g.part, TsDb::kForRead);
    DbRef<TsFwParamScope> s(p->paramScope().id(), TsDb::kForRead);
    std::vector<TsDbObjectId> ids;
    s->listParams(ids, 0, 0);
    return static_cast<int>(ids.size());
}

// The size texts of a fillet or chamfer made by the command.
std::vector<std::string> sizesOf(const TsDbObjectId& id)
{
    std::vector<std::string> out;
    // A null id, or an object that does not open as a fillet, leaves f false. The loop condition
    // tests f before it reads nRadii, so the answer is then an empty list.
    FwObjectRead<TsFwFillet> f(id);
    for (int i = 0; f && i < f->nRadii(); ++i)
        out.push_back(FilletPlate::expression(f->rRadiusValue(i)));
    return out;
}

// Hands out the document's one input record, not a new one. What a case sets therefore stays in it
// until it is set again or cleaned up, which is why the cases end with cleanup(0).
kvFilletCommand& input()
{
    kvFilletCommand* in = kvFilletCommand::documentInput();
    EXPECT_NE(in, nullptr);
    return *in;
}

} // namespace

TEST(FilletInput, MakeFilletMakesOneParameterPerSizeAndTheFeatureOnTheActivePart)
{
    // A round of radius r takes 20 r^2 (1 - pi / 4) at each vertical edge.
    const auto loss = [](double r) { return 20 * r * r * (1 - 3.14159265358979323846 / 4); };
    struct Case {
        const char* what;
        int kind;
        const char* radius;
        std::vector<std::string> further;
        std::vector<std::string> sizes;
        // Both bounds are the same where the removed volume is known exactly. Only the two-ends
        // row has a range: radii 2 and 3 take about 17.17 and 38.63 at an edge, so four edges lose
        // between 68.7 and 154.5.
        double least, most; // the volume
    } const cases[] = {
        {"constant", TsFwFillet::kConstant, "5", {}, {"5"}, kPlateVolume - 4 * loss(5), kPlateVolume - 4 * loss(5)},
        // A chord of 4 between faces at right angles is a radius of 4 / sqrt 2.
        {"fixed width",
         TsFwFillet::kFixedWidth,
         "4",
         {},
         {"4"},
         kPlateVolume - 4 * loss(std::sqrt(8.0)),
         kPlateVolume - 4 * loss(std::sqrt(8.0))},
        // Between the rounds of the two end radii.
        {"two ends",
         TsFwFillet::kTwoEnds,
         "2",
         {"3"},
         {"2", "3"},
         kPlateVolume - 4 * loss(3),
         kPlateVolume - 4 * loss(2)},
        // The four vertical edges are four chains.
        {"per chain",
         TsFwFillet::kPerChain,
         "1",
         {"2", "3", "4"},
         {"1", "2", "3", "4"},
         kPlateVolume - loss(1) - loss(2) - loss(3) - loss(4),
         kPlateVolume - loss(1) - loss(2) - loss(3) - loss(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new plate for each case, because the volume is compared with that of the uncut plate
        // and an earlier round would already have taken material away.
        FilletPlate g;
        kvFilletCommand& in = input();
        in.setEdgeList(g.verticalEdges());
        in.setFilletType(c.kind);
        in.setRadius(c.radius, "label");
        if (c.kind == TsFwFillet::kFixedWidth) {
            in.setFilletType(TsFwFillet::kFixedWidth);
            in.setRadius(c.radius, "label");
        }
        // The further radii follow the first one in the fillet's sizes: "1" with {"2", "3", "4"}
        // gives four sizes, one for each of the four chains, in that order.
        in.setFurtherRadii(c.further);
        EXPECT_EQ(in.makeFillet(), Fw::eOk) << g.output();
        const TsDbObjectId made = in.lastMade();
        ASSERT_FALSE(made.isNull());
        FwObjectRead<TsFwFillet> f(made);
        EXPECT_EQ(static_cast<int>(f->filletType()), c.kind);
        EXPECT_EQ(f->targetEdgeIds().length(), 4);
        EXPECT_EQ(sizesOf(made), c.sizes);
        EXPECT_EQ(f->partId(), g.part);
        // With equal bounds these two checks amount to an equality within 1e-4. For the two ends
        // they only ask that the volume lies between the two constant rounds.
        EXPECT_GE(g.volume(), c.least - 1e-4);
        EXPECT_LE(g.volume(), c.most + 1e-4);
        // The picked edges belong to this case's plate, while the input record is reached again by
        // the next case. The list must be empty before the plate goes.
        in.cleanup(0);
        EXPECT_EQ(in.edgeList().iteration_count(), 0);
    }
}

TEST(FilletInput, EverySizeIsCheckedBeforeAnythingIsMade)
{
    // One plate serves all the rows, since none of them may change it. That only holds while each
    // refusal comes before the first parameter or feature is made.
    FilletPlate g;
    struct Case {
        const char* what;
        int kind; // fillet kind, or -1..-3 a chamfer of the input kind
        const char* first;
        const char* second;
        Fw::Status expected;
    } const cases[] = {
        {"radius 0", TsFwFillet::kConstant, "0", "", Fw::eBadInput},
        {"radius -2", TsFwFillet::kConstant, "-2", "", Fw::eBadInput},
        {"radius 1e300", TsFwFillet::kConstant, "1e300", "", Fw::eBadInput},
        {"radius that does not evaluate", TsFwFillet::kConstant, "nosuchname", "", Fw::Status(5006)},
        {"width 0", TsFwFillet::kFixedWidth, "0", "", Fw::eBadInput},
        {"two ends, end radius not given", TsFwFillet::kTwoEnds, "2", "", Fw::eBadInput},
        {"two ends, end radius negative", TsFwFillet::kTwoEnds, "2", "-1", Fw::eBadInput},
        {"per chain, fewer radii than chains", TsFwFillet::kPerChain, "2", "3", Fw::eBadInput},
        {"variable radius without its radius points", TsFwFillet::kVariable, "2", "", Fw::eGenericError},
        {"chamfer distance 0", -1, "0", "", Fw::eBadInput},
        {"chamfer second distance -1", -2, "1", "-1", Fw::eBadInput},
        {"chamfer angle 0", -3, "1", "0", Fw::eBadInput},
        {"chamfer angle 90", -3, "1", "90", Fw::eBadInput},
        {"chamfer angle 180", -3, "1", "180", Fw::eBadInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted again for each row, so a row that did leave something behind fails alone and
        // does not make the rows after it fail too.
        const int features = featureCount(g);
        const int params = paramCount(g);
        kvFilletCommand& in = input();
        in.setEdgeList(g.verticalEdges());
        Fw::Status st = Fw::eOk;
        if (c.kind >= 0) {
            in.setFilletType(c.kind);
            in.setRadius(c.first, "");
            // An empty second text means that no further radius is given at all, which is an empty
            // list and not a list holding one empty text.
            in.setFurtherRadii(*c.second ? std::vector<std::string>{c.second} : std::vector<std::string>{});
            st = in.makeFillet();
        } else {
            FwChamferInput chamfer;
            // The negated table value is the chamfer input's own kind: -3, used by the angle rows,
            // becomes 3.
            chamfer.setKind(static_cast<FwChamferInput::Kind>(-c.kind));
            chamfer.setDistances(c.first, c.second);
            // The same text goes in as second distance and as angle, so one column of the table
            // serves the rows of both kinds; the kind set above decides which of the two counts.
            chamfer.setAngle(c.second);
            st = in.makeChamfer(chamfer);
        }
        EXPECT_EQ(st, c.expected);
        EXPECT_EQ(featureCount(g), features) << "no feature made";
        EXPECT_EQ(paramCount(g), params) << "no parameter made";
        in.cleanup(0);
    }
}

TEST(FilletInput, ChamfersTakeTheirKindAndSizesFromTheChamferInput)
{
    FilletPlate g;
    struct Case {
        FwChamferInput::Kind kind;
        bool right;
        TsFwFillet::FilletType made;
        std::vector<std::string> sizes;
    } const cases[] = {
        {FwChamferInput::kEqual, false, TsFwFillet::kChamferEqual, {"2"}},
        {FwChamferInput::kTwoDistances, false, TsFwFillet::kChamferTwoDistances, {"2", "3"}},
        {FwChamferInput::kDistanceAngle, false, TsFwFillet::kChamferDistanceAngleLeft, {"2", "30"}},
        {FwChamferInput::kDistanceAngle, true, TsFwFillet::kChamferDistanceAngleRight, {"2", "30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.made));
        FwChamferInput chamfer;
        chamfer.setKind(c.kind);
        // Every row gets both distances and the angle, so the sizes show which of them the kind
        // takes: Equal keeps only "2", two distances keep "2" and "3", distance and angle keep "2"
        // and "30".
        chamfer.setDistances("2", "3");
        chamfer.setAngle("30");
        kvFilletCommand& in = input();
        in.setEdgeList(g.verticalEdges());
        // The flag chooses between the left and right forms of distance and angle. What is
        // compared afterwards is the record of the feature made, its kind and its sizes, and not
        // the body.
        in.makeChamfer(chamfer, c.right);
        FwObjectRead<TsFwFillet> f(in.lastMade());
        ASSERT_TRUE(f);
        EXPECT_EQ(f->filletType(), c.made);
        EXPECT_EQ(sizesOf(in.lastMade()), c.sizes);
        in.cleanup(0);
    }
}

TEST(FilletInput, OnlyPickedEdgesOfTheActivePartAreFilletedAndEachOnce)
{
    FilletPlate g;
    kvFilletCommand& in = input();
    in.setFilletType(TsFwFillet::kConstant);
    in.setRadius("2", "");
    EXPECT_EQ(in.makeFillet(), kvFilletCommand::kNoEdges) << "no edge picked";

    // An edge of a body that is not the active part's.
    BODY* other = nullptr;
    // The block is made straight from the kernel and belongs to no part, so its edges are real
    // edges that the active part cannot name.
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, other).ok());
    ENTITY_LIST foreign;
    api_get_edges(other, foreign);
    const int features = featureCount(g);
    in.setEdgeList(foreign);
    EXPECT_EQ(in.makeFillet(), Fw::eGenericError);
    EXPECT_EQ(featureCount(g), features);
    // The input lists edges of the block by pointer, so it is emptied before the block is deleted
    // below.
    in.cleanup(0);
    api_delent(other);

    ENTITY_LIST twice = g.verticalEdges();
    ENTITY_LIST picked;
    picked.add(twice[0]);
    picked.add(twice[1]);
    // The first edge is added a second time. Two of the three picks are different, so the input
    // holds 2 edges and the fillet records 2 edge ids.
    picked.add(twice[0]);
    in.setEdgeList(picked);
    EXPECT_EQ(in.edgeList().iteration_count(), 2);
    in.makeFillet();
    FwObjectRead<TsFwFillet> f(in.lastMade());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->targetEdgeIds().length(), 2);
    in.cleanup(0);
}

TEST(FilletInput, RecordsStartWithTheirDefaultsAndCopyWhatTheyShould)
{
    FilletPlate g;
    kvFilletCommand in;
    EXPECT_EQ(in.radiusDisplay(), -1);
    EXPECT_EQ(in.radius(1), TsFwAppl::getMessage(750)) << "an empty radius takes the default text";
    // The kind decides what an empty radius answers: a fillet gives the default text, a chamfer
    // has no radius and gives kNotGiven.
    in.setFilletType(TsFwFillet::kChamferEqual);
    EXPECT_EQ(in.radius(1), kvFilletCommand::kNotGiven);
    in.setFilletType(TsFwFillet::kConstant);
    in.setRadius("7", "R 7");
    in.setLeadingValues(3, 4);
    in.setEdgeList(g.verticalEdges());
    // Copy construction and assignment differ. The constructor takes the radius and the two
    // leading values but neither label nor edges, while the assignment further down takes the
    // label and all 4 edges. Replacing one by the other changes what the new record holds.
    const kvFilletCommand copy(in);
    EXPECT_EQ(copy.radius(1, kvFilletCommand::kOwnKind, 0), "7");
    EXPECT_EQ(copy.radius(1, kvFilletCommand::kOwnKind, 1), TsFwAppl::getMessage(750)) << "the label is not copied";
    EXPECT_EQ(copy.first(), 3);
    EXPECT_EQ(copy.second(), 4);
    EXPECT_EQ(copy.edgeList().iteration_count(), 0);
    kvFilletCommand assigned;
    assigned = in;
    EXPECT_EQ(assigned.radius(1, kvFilletCommand::kOwnKind, 1), "R 7");
    EXPECT_EQ(assigned.edgeList().iteration_count(), 4);
    EXPECT_EQ(in.filletTypeLabel(0), TsFwAppl::getMessage(702));

    FwChamferInput chamfer;
    EXPECT_EQ(chamfer.kind(), FwChamferInput::kEqual);
    EXPECT_EQ(chamfer.firstDistance(), "0.5");
    EXPECT_EQ(chamfer.secondDistance(), "0.5");
    EXPECT_EQ(chamfer.angle(), "45");
    chamfer.setScope(g.part);
    chamfer.setAngle("30");
    const FwChamferInput copied(chamfer);
    EXPECT_EQ(copied.angle(), "30");
    EXPECT_TRUE(copied.scope().isNull()) << "a copy belongs to no edit";
    // The document keeps one of each.
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(&doc->filletInput(), kvFilletCommand::documentInput());
    EXPECT_EQ(&doc->lastChamferInput(), &doc->lastChamferInput());
}

namespace {
// A straight edge of the body from a to b (either way), else null.
EDGE* edgeBetween(BODY* body, const position& a, const position& b)
{
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        const auto near = [](const position& p, const position& q) { return (p - q).len() < 1e-6; };
        if (e != nullptr &&
            ((near(e->start_pos(), a) && near(e->end_pos(), b)) || (near(e->start_pos(), b) && near(e->end_pos(), a))))
            return e;
    }
    return nullptr;
}
} // namespace

TEST(FilletInput, EdgesBetweenTangentFacesOrOnOneFaceAreLeftOut)
{
    FilletPlate g;
    // A 20 x 20 x 20 block centred on the origin with its edge at x = y = 10 rounded R 5:
    // the round meets both side faces tangentially along z at (5, 10) and (10, 5).
    BODY* block = nullptr;
    ASSERT_TRUE(api_make_cuboid(20, 20, 20, block).ok());
    EDGE* rounded = edgeBetween(block, {10, 10, -10}, {10, 10, 10});
    ASSERT_NE(rounded, nullptr);
    // Each blend call needs what the one before it made: the rounds give the graph, the graph the
    // sheet, the sheet the wire, and the last call joins them into the block.
    ENTITY_LIST one;
    one.add(rounded);
    ASSERT_TRUE(api_set_const_rounds(one, 5).ok());
    ENTITY_LIST graph;
    BODY *sheet = nullptr, *wire = nullptr;
    ASSERT_TRUE(api_blend_graph(rounded, graph).ok());
    ASSERT_TRUE(api_make_blend_sheet(graph, sheet).ok());
    ASSERT_TRUE(api_make_blend_wire(sheet, block, wire).ok());
    ASSERT_TRUE(api_complete_blends(wire, sheet, block).ok());
    // Looked up only now, because this edge exists once the round is in the block: 10 - 5 puts it
    // at x = 5 on the face y = 10. The sharp edge is at the opposite corner, which the round does
    // not reach.
    EDGE* tangent = edgeBetween(block, {5, 10, -10}, {5, 10, 10});
    EDGE* sharp = edgeBetween(block, {-10, -10, -10}, {-10, -10, 10});
    ASSERT_NE(tangent, nullptr);
    ASSERT_NE(sharp, nullptr);

    ENTITY_LIST both;
    both.add(tangent);
    both.add(sharp);
    // Reading the output also empties it, so the later comparison sees only what checkEdges
    // prints.
    g.printed();
    // The list is changed in place: the tangent edge is taken out, the sharp one stays, and the
    // status is good as long as one edge is left.
    EXPECT_EQ(kvFilletCommand::checkEdges(both), Fw::eOk);
    EXPECT_EQ(both.iteration_count(), 1);
    EXPECT_EQ(both[0], sharp);
    EXPECT_EQ(g.printed(), "") << "a list that keeps an edge says nothing";

    ENTITY_LIST alone;
    alone.add(tangent);
    EXPECT_EQ(kvFilletCommand::checkEdges(alone), kvFilletCommand::kNoEdges);
    EXPECT_EQ(alone.iteration_count(), 1) << "a refused list is left as it was";
    EXPECT_EQ(g.printed(), TsFwAppl::getMessage(746));

    // The seam of a cylinder has its one face on both sides.
    BODY* cylinder = nullptr;
    ASSERT_TRUE(make_cylinder(10, 4, 4, cylinder).ok());
    ENTITY_LIST seam, edges;
    api_get_edges(cylinder, edges);
    for (int i = 0; i < edges.count(); ++i)
        if (auto* e = static_cast<EDGE*>(edges[i]);
            e != nullptr && e->geometry() != nullptr && e->geometry()->equation().type() == straight_type)
            seam.add(e);
    ASSERT_EQ(seam.iteration_count(), 1);
    EXPECT_EQ(kvFilletCommand::checkEdges(seam), kvFilletCommand::kNoEdges);
    EXPECT_EQ(g.printed(), TsFwAppl::getMessage(745));

    ENTITY_LIST none;
    // An empty list is no error here, as nothing had to be left out. It is makeFillet that answers
    // kNoEdges when no edge was picked.
    EXPECT_EQ(kvFilletCommand::checkEdges(none), Fw::eOk);
    api_delent(block);
    api_delent(cylinder);
}
