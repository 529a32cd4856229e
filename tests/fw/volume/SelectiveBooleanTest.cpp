// Face and to-next terminations: the tool and the plate split into cells, the
// cells the termination asks for kept, and the part made of them.
#include "VolumeTestSupport.h"

#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/FwSelectiveBoolean.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/TsFwIntersectionGraphs.h"
#include "feature/volume/TsFwIntersectionResolver.h"

#include "depid/ATTRIB_FW_NAMED_INT.h"
#include "depid/ATTRIB_TRIM_BREP.h"

#include <tsrn/TsRnInput.h>
#include "feature/volume/TsFwVolTrimComputeData.h"


#include <gkr/api.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPlate = 40 * 40 * 10;

// The plate's face whose box lies at height z (its top at 5, its bottom at -5).
FACE* horizontalFaceAt(BODY* body, double z)
{
    for (ENTITY* f : body->entities(GK_FACE)) {
        const box b = static_cast<FACE*>(f)->bound();
        if (std::fabs(b.low().z() - z) < 1e-6 && std::fabs(b.high().z() - z) < 1e-6)
            return static_cast<FACE*>(f);
    }
    return nullptr;
}

struct SelectiveFixture : VolumeFixture {
    // A swept rectangle ending as `trim` says, on `face` when one is given.
    Fw::Status makeTo(const FwTestRect& rect, int operation, int trim, FACE* face, TsDbObjectId& out,
                      const std::function<void(TsFwToFaceAsBdInfo&)>& setBound = {})
    {
        FwTestSweepTraits traits{DbRef__TsFwPart(part)};
        traits.rect = rect;
        traits.setOperationType(operation);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
        traits.setTrimType(trim);
        TsFwToFaceAsBdInfo bound(face);
        if (setBound)
            setBound(bound);
        if (face != nullptr) {
            TsFwTrimBrep* trimBody = nullptr;
            EXPECT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trimBody), Fw::eOk);
            traits.setTrimBrep(trimBody);
            trimBody->setBoundInfo({&bound});
        }
        DbRef<TsFwVolFeatWithTrim> made;
        Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        out = made.id();
        EXPECT_EQ(st, Fw::eOk) << "making the feature";
        if (st == Fw::eOk)
            st = update();
        return st;
    }
};

// The face road run through a trim body of traits, as while a termination is
// picked: the picked face of a 40 x 40 x 10 plate, a rectangle swept along z.
struct FaceRoad {
    VolumeFixture fixture; // the class registrations the traits need
    BODY* plate = nullptr;
    static BODY* sweep(const FwTestRect& rect, ENTITY_LIST& start, ENTITY_LIST& end)
    {
        const position pts[] = {{rect.x0, rect.y0, rect.z}, {rect.x1, rect.y0, rect.z}, {rect.x1, rect.y1, rect.z},
                                {rect.x0, rect.y1, rect.z}, {rect.x0, rect.y0, rect.z}};
        BODY* wire = nullptr;
        EXPECT_TRUE(api_make_wire(nullptr, 5, pts, wire).ok());
        BODY* tool = nullptr;
        sweep_naming naming;
        EXPECT_TRUE(api_extrude_profile(wire, vector(0, 0, rect.depth), 0, tool, &naming).ok());
        api_del_entity(wire);
        start.add(naming.start_cap);
        end.add(naming.end_cap);
        return tool;
    }
    // Two rectangles make a tool of two lumps (a profile of two loops).
    Fw::Status run(const FwTestRect& rect, int operation, double faceZ, int candidates = 1, int chosen = 0,
                   const FwTestRect* second = nullptr)
    {
        EXPECT_TRUE(api_make_cuboid(40, 40, 10, plate).ok());
        EXPECT_TRUE(api_change_body_trans(plate, nullptr).ok());
        ENTITY_LIST start, end;
        BODY* tool = sweep(rect, start, end);
        if (second != nullptr)
            EXPECT_TRUE(api_combine_body(sweep(*second, start, end), tool).ok());
        FwTestSweepTraits traits;
        traits.setOperationType(operation);
        traits.setTrimType(3);
        TsFwTrimBrep* trimBody = nullptr;
        EXPECT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trimBody), Fw::eOk);
        traits.setTrimBrep(trimBody);
        TsFwToFaceAsBdInfo bound(horizontalFaceAt(plate, faceZ));
        bound.setCandidates(candidates, chosen);
        trimBody->setBoundInfo({&bound});
        TsFwVolTrimComputeData data;
        data.setToolBody(tool);
        data.setStartAndEndEntities(start, end);
        trimBody->setComputeData(data);
        api_bb_begin();
        // As the computation object does before the road.
        FwVolume::markFacesForTermination(plate, 0, 0);
        Fw::Status st = FwVolume::selectiveBoolean(DbRef<TsFwVolFeatWithTrim>(), *trimBody, 0, unit_vector(0, 0, 1),
                                                   plate);
        TsFwVolTrimComputeData* used = nullptr;
        trimBody->getComputeData(used);
        used->resetGraphs();
        if (st == Fw::eOk) {
            outcome ok;
            api_bb_end(ok);
            used->clearResult();
        } else {
            outcome failed(GKR_NOT_SUPPORTED);
            api_bb_end(failed);
        }
        // The record copy borrows; the tool is deleted here when still held.
        trimBody->setComputeData(TsFwVolTrimComputeData());
        data.setOwnsBodies(false);
        if (st != Fw::eOk)
            api_del_entity(tool);
        return st;
    }
    ~FaceRoad() { api_del_entity(plate); }
};

TEST(SelectiveBoolean, ToFaceKeepsTheToolCellsUpToTheFaceAndAppliesTheOperation)
{
    // A 10 x 10 rectangle below the plate swept up through it (z -8 to 12).
    const FwTestRect through{-5, -5, 5, 5, -8, 20};
    struct Row {
        const char* name;
        int operation;
        double faceZ;
        double volume;
    } rows[] = {
        {"cut to the top face: a hole", TsFwVolumeFeat::kCut, 5, kPlate - 1000},
        {"join to the top face: the part below added", TsFwVolumeFeat::kJoin, 5, kPlate + 300},
        {"intersect to the top face: the plate's share", TsFwVolumeFeat::kIntersect, 5, 1000},
        {"join to the bottom face", TsFwVolumeFeat::kJoin, -5, kPlate + 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRoad road;
        ASSERT_EQ(road.run(through, row.operation, row.faceZ), Fw::eOk);
        EXPECT_NEAR(volumeOf(road.plate), row.volume, 1e-3);
        EXPECT_EQ(road.plate->entities(GK_LUMP).size(), 1u);
    }
}

TEST(SelectiveBoolean, ToFaceFailuresLeaveThePlate)
{
    struct Row {
        const char* name;
        FwTestRect rect;
        int operation;
        double faceZ;
        Fw::Status status;
    } rows[] = {
        // The kept cell lies outside the part: nothing to cut.
        {"cut ending where the plate begins", {-5, -5, 5, 5, -8, 20}, TsFwVolumeFeat::kCut, -5, Fw::Status(5026)},
        // The tool never reaches the plate.
        {"a tool beside the plate", {30, 30, 35, 35, -8, 20}, TsFwVolumeFeat::kCut, 5, Fw::Status(5026)},
        // The termination face lies where the tool starts.
        {"a face in the profile's plane", {-5, -5, 5, 5, 5, 5}, TsFwVolumeFeat::kJoin, 5, Fw::Status(5026)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRoad road;
        EXPECT_EQ(road.run(row.rect, row.operation, row.faceZ), row.status);
        EXPECT_NEAR(volumeOf(road.plate), kPlate, 1e-3);
        EXPECT_EQ(faceCount(road.plate), 6);
        EXPECT_EQ(road.plate->entities(GK_LUMP).size(), 1u);
    }
}

TEST(SelectiveBoolean, AFaceMetInTwoPlacesKeepsTheChosenCandidatesCells)
{
    // Two rectangles (10 x 10 and 6 x 10) through the plate, cut to its top face:
    // the face is met twice; only the chosen meeting's tool cells are cut.
    const FwTestRect big{-15, -5, -5, 5, -8, 20};
    const FwTestRect small{5, -5, 11, 5, -8, 20};
    for (const auto& [chosen, volume] : {std::pair{0, kPlate - 1000}, std::pair{1, kPlate - 600}}) {
        SCOPED_TRACE(chosen);
        FaceRoad road;
        ASSERT_EQ(road.run(big, TsFwVolumeFeat::kCut, 5, 2, chosen, &small), Fw::eOk);
        EXPECT_NEAR(volumeOf(road.plate), volume, 1e-3);
    }
}

} // namespace

namespace {

// The plate, a pillar along its left edge and a roof on the pillar: two walls
// (plate z -5..5, roof z 15..20) with a gap between them.
struct TwoWallsFixture : SelectiveFixture {
    TwoWallsFixture()
    {
        TsDbObjectId pillar, roof;
        EXPECT_EQ(make({-20, -20, -15, 20, 5, 10}, TsFwVolumeFeat::kJoin, pillar), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        EXPECT_EQ(make({-20, -20, 20, 20, 15, 5}, TsFwVolumeFeat::kJoin, roof), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
    }
    static constexpr double kWalls = kPlate + 2000 + 8000;
};

TEST(SelectiveBoolean, ToNextStopsAtTheFirstWallTheToolMeets)
{
    struct Row {
        const char* name;
        FwTestRect rect;
        int operation;
        double volume;
    } rows[] = {
        {"cut from below: through the plate only", {-5, -5, 5, 5, -10, 40}, TsFwVolumeFeat::kCut,
         TwoWallsFixture::kWalls - 1000},
        {"join from the gap: up to the roof", {-5, -5, 5, 5, 6, 20}, TsFwVolumeFeat::kJoin,
         TwoWallsFixture::kWalls + 900},
        {"cut starting inside the plate: the plate's part only", {-5, -5, 5, 5, 0, 30}, TsFwVolumeFeat::kCut,
         TwoWallsFixture::kWalls - 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoWallsFixture fx;
        ASSERT_NEAR(volumeOf(fx.body()), TwoWallsFixture::kWalls, 1e-3);
        TsDbObjectId feature;
        ASSERT_EQ(fx.makeTo(row.rect, row.operation, 7, nullptr, feature), Fw::eOk);
        EXPECT_NEAR(volumeOf(fx.body()), row.volume, 1e-3);
    }
}

TEST(SelectiveBoolean, ToNextThatMeetsNothingFailsAndLeavesThePart)
{
    TwoWallsFixture fx;
    TsDbObjectId feature;
    // Above the roof: the tool never meets the part.
    EXPECT_NE(fx.makeTo({-5, -5, 5, 5, 25, 10}, TsFwVolumeFeat::kCut, 7, nullptr, feature), Fw::eOk);
    EXPECT_NEAR(volumeOf(fx.body()), TwoWallsFixture::kWalls, 1e-3);
}

} // namespace

namespace {

// The choice between two candidates: asked at the command line, or made by the
// user-interface module through the candidate set.
TEST(IntersectionResolver, TheAnswerPicksTheCandidateAndACancelOrNoSetIsAFailure)
{
    VolumeFixture fx;
    FwTestSweepTraits traits{DbRef__TsFwPart(fx.part)};
    traits.setTrimType(3);
    TsFwTrimBrep* trimBody = nullptr;
    ASSERT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trimBody), Fw::eOk);
    traits.setTrimBrep(trimBody);
    TsFwToFaceAsBdInfo bound(static_cast<FACE*>(fx.body()->entities(GK_FACE)[0]));
    trimBody->setBoundInfo({&bound});

    int chosen = 7;
    EXPECT_EQ(runIntersectionResolver(trimBody, chosen), Fw::Status(5000));  // no candidate set
    EXPECT_EQ(chosen, 7);

    auto withTwo = [&] {
        TsFwIntersectionGraphs* set = nullptr;
        EXPECT_EQ(TsFwIntersectionGraphs::make(2, trimBody, set), Fw::eOk);
        trimBody->setIntersectionGraphs(set);
        return set;
    };
    struct Row {
        std::vector<std::string> answers;
        Fw::Status status;
        int chosen;
    } rows[] = {
        {{"Next", "Accept"}, Fw::eOk, 1},
        {{"Next", "Next", ""}, Fw::eOk, 0},  // round to the first again, Enter accepts
        {{""}, Fw::eOk, 0},
        {{"Next", "^C"}, Fw::eCancelled, 7},
    };
    for (const Row& row : rows) {
        withTwo();
        TsRnInput::instance().clear();
        for (const std::string& a : row.answers)
            TsRnInput::instance().push(a);
        chosen = 7;
        EXPECT_EQ(runIntersectionResolver(trimBody, chosen), row.status);
        EXPECT_EQ(chosen, row.chosen);
    }
    TsRnInput::instance().clear();

    // The user-interface module's road: the choice lands on the bound and the set goes.
    TsFwIntersectionGraphs* set = withTwo();
    ENTITY_LIST edges;
    EXPECT_EQ(set->getIntersectionGraphEdgesAtIndex(2, edges), Fw::Status(5032));
    EXPECT_EQ(set->setUserSelectedIntersectionGraph(2), Fw::Status(5032));
    EXPECT_EQ(trimBody->getTotalNumberOfIntersections(), 2);
    // Before any first stage there are no tool cells to clear marks on (5000),
    // but the choice is recorded and the set released first.
    EXPECT_EQ(set->setUserSelectedIntersectionGraph(1), Fw::Status(5000));
    int count = 0, index = -1;
    bound.getCandidates(count, index);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(trimBody->getIntersectionGraphs(set), Fw::Status(5000));
}

} // namespace

namespace {

// While a face termination is picked the traits run the first stage on a copy
// of the part body: a face met once is settled at once, the part stays as it is.
TEST(TerminationSetUp, AFaceMetOnceIsSettledOnACopyAndTheStageIsDroppedAfter)
{
    struct Row {
        const char* name;
        double faceZ;
        Fw::Status status;
    } rows[] = {
        {"the top face, met once", 5, Fw::eOk},
        // The tool runs from 6 upwards: the plate's faces lie behind it.
        {"a face the tool misses", -5, Fw::Status(5026)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VolumeFixture fx;
        FwTestSweepTraits traits{DbRef__TsFwPart(fx.part)};
        traits.rect = row.status == Fw::eOk ? FwTestRect{-5, -5, 5, 5, -8, 20} : FwTestRect{-5, -5, 5, 5, 6, 10};
        traits.setOperationType(TsFwVolumeFeat::kCut);
        traits.setTrimType(3);
        TsFwToFaceAsBdInfo bound(horizontalFaceAt(fx.body(), row.faceZ));
        EXPECT_EQ(traits.setBoundsInfoStage1(bound, 0), row.status);
        int count = 0, index = -1;
        bound.getCandidates(count, index);
        EXPECT_EQ(count, row.status == Fw::eOk ? 1 : 0);
        EXPECT_EQ(index, row.status == Fw::eOk ? 0 : -1);
        // The part body is untouched and carries no marks.
        EXPECT_NEAR(volumeOf(fx.body()), kPlate, 1e-3);
        EXPECT_EQ(faceCount(fx.body()), 6);
        for (ENTITY* f : fx.body()->entities(GK_FACE))
            EXPECT_EQ(find_attrib(f, get_ATTRIB_FW_TYPE(), ATTRIB_TRIM_BREP_TYPE), nullptr);
        TsFwVolTrimComputeData* data = nullptr;
        ASSERT_EQ(traits.getComputeData(data), Fw::eOk);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->isSelectiveBooleanStage1Done(), row.status == Fw::eOk);
        EXPECT_EQ(traits.setBoundsInfoStage2(bound, 0), Fw::eOk);
        EXPECT_FALSE(data->isSelectiveBooleanStage1Done());
        EXPECT_EQ(data->auxiliary(), nullptr);
        traits.setBoundInfo({});
    }
}

} // namespace

namespace {

// A face termination installed in a feature is re-found by its name at every
// compute, also when an earlier feature moved the face.
TEST(ToFaceFeature, TheFaceIsFoundAgainAfterAnEarlierFeatureMovesIt)
{
    SelectiveFixture fx;
    TsDbObjectId pad, cut;
    // A 30 x 30 pad on the plate (z 5 to 15), then a 10 x 10 cut from below the
    // plate to the pad's top face.
    ASSERT_EQ(fx.make({-15, -15, 15, 15, 5, 10}, TsFwVolumeFeat::kJoin, pad), Fw::eOk);
    ASSERT_EQ(fx.update(), Fw::eOk);
    ASSERT_NEAR(volumeOf(fx.body()), kPlate + 9000, 1e-3);
    FACE* padTop = horizontalFaceAt(fx.body(), 15);
    ASSERT_NE(padTop, nullptr);
    ASSERT_EQ(fx.makeTo({-5, -5, 5, 5, -8, 40}, TsFwVolumeFeat::kCut, 3, padTop, cut), Fw::eOk);
    EXPECT_NEAR(volumeOf(fx.body()), kPlate + 9000 - 2000, 1e-3);
    // The pad grows to z 20: the cut follows its top face.
    ASSERT_EQ(fx.edit(pad, [](FwTestSweepTraits& t) { t.rect.depth = 15; }), Fw::eOk);
    EXPECT_NEAR(volumeOf(fx.body()), kPlate + 13500 - 2500, 1e-3);
    ASSERT_EQ(fx.update(), Fw::eOk);
    EXPECT_NEAR(volumeOf(fx.body()), kPlate + 13500 - 2500, 1e-3);
}

} // namespace

namespace {

BODY* cuboidBetween(double x0, double y0, double z0, double x1, double y1, double z1)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x1 - x0, y1 - y0, z1 - z0, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))).ok());
    return b;
}

std::vector<ATTRIB_TRIM_BREP_TERM*> cellMarks(ENTITY* cell)
{
    std::vector<ATTRIB_TRIM_BREP_TERM*> out;
    for (ATTRIB* a = find_attrib(cell, get_ATTRIB_FW_TYPE(), ATTRIB_TRIM_BREP_TYPE, ATTRIB_TRIM_BREP_TERM::typeCode());
         a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), ATTRIB_TRIM_BREP_TYPE, ATTRIB_TRIM_BREP_TERM::typeCode()))
        out.push_back(static_cast<ATTRIB_TRIM_BREP_TERM*>(a));
    return out;
}

} // namespace

// A path that missed the termination face: its cells that hold every loop of a
// candidate take the candidate's mark (the face's kind, value 1); other cells and
// paths that met the face are left alone, and a candidate without a marked kind
// stops the marking.
TEST(IntersectionLoops, CellsOfAMissedPathHoldingACandidatesLoopsAreMarked)
{
    BODY* blank = cuboidBetween(0, 0, 0, 10, 10, 10);
    generic_graph* g = nullptr;
    ASSERT_TRUE(api_selective_boolean_stage1(blank, cuboidBetween(5, 2, 2, 15, 8, 8), g).ok());
    ENTITY *toolOnly = nullptr, *common = nullptr, *blankOnly = nullptr;
    for (ENTITY* c : g->get_vertices())
        (g->kind_of(c) == 1u ? toolOnly : g->kind_of(c) == 3u ? common : blankOnly) = c;
    ASSERT_TRUE(toolOnly && common && blankOnly);
    // The face between the common and the tool-only cell, marked as a to-face meets.
    FACE* between = nullptr;
    ENTITY_LIST faces;
    api_cell_faces(toolOnly, faces);
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next()) {
        ENTITY *a = nullptr, *b = nullptr;
        api_face_cells(static_cast<FACE*>(f), a, b);
        if (a != nullptr && b != nullptr)
            between = static_cast<FACE*>(f);
    }
    ASSERT_NE(between, nullptr);
    auto* mark = new ATTRIB_TRIM_BREP_TERM(between, between, 2, 1);
    std::vector<ENTITY_LIST> candidates(1);
    candidates[0].add(between->loop());

    auto* missed = new generic_graph;
    missed->add_edge(toolOnly, blankOnly);
    EXPECT_EQ(FwVolume::markCandidateCells({}, candidates), Fw::eOk);
    EXPECT_TRUE(cellMarks(toolOnly).empty());
    EXPECT_EQ(FwVolume::markCandidateCells({missed}, candidates), Fw::eOk);
    ASSERT_EQ(cellMarks(toolOnly).size(), 1u);
    EXPECT_EQ(cellMarks(toolOnly)[0]->kind(), 2);
    EXPECT_EQ(cellMarks(toolOnly)[0]->value(), 1);
    EXPECT_TRUE(cellMarks(blankOnly).empty());
    EXPECT_TRUE(cellMarks(common).empty());

    mark->setKind(0);
    EXPECT_EQ(FwVolume::markCandidateCells({missed}, candidates), Fw::Status(5000));
    missed->remove();
    g->remove();
    api_del_entity(blank);
}

namespace {

// A 10 cube and a box reaching out of its +x side, split into their three cells.
struct ThreeCells {
    BODY* blank = cuboidBetween(0, 0, 0, 10, 10, 10);
    generic_graph* g = nullptr;
    generic_graph* tool = nullptr;
    ENTITY *toolOnly = nullptr, *common = nullptr, *blankOnly = nullptr;
    ThreeCells()
    {
        EXPECT_TRUE(api_selective_boolean_stage1(blank, cuboidBetween(5, 2, 2, 15, 8, 8), g).ok());
        for (ENTITY* c : g->get_vertices())
            (g->kind_of(c) == 1u ? toolOnly : g->kind_of(c) == 3u ? common : blankOnly) = c;
        tool = g->kind(0, true);
    }
    ~ThreeCells()
    {
        tool->remove();
        g->remove();
        api_del_entity(blank);
    }
    // The tool-only cell's face at x 15 and one of its vertices there.
    FACE* outerFace() const
    {
        ENTITY_LIST faces;
        api_cell_faces(toolOnly, faces);
        for (ENTITY* f = faces.first(); f != nullptr; f = faces.next())
            if (std::fabs(get_face_box(static_cast<FACE*>(f)).low().x() - 15) < 1e-9)
                return static_cast<FACE*>(f);
        return nullptr;
    }
};

ENTITY_LIST listOf(std::initializer_list<ENTITY*> cells)
{
    ENTITY_LIST out;
    for (ENTITY* c : cells)
        out.add(c);
    return out;
}

} // namespace

// A thin to-next join keeping only cells inside the part grows into the tool cells
// beside them; one keeping a tool-only cell, or beside a start cell, stays; a kept
// cell outside the tool graph is refused.
TEST(ToNextExtended, AJoinGrowsIntoTheToolCellsBesideTheKeptOnes)
{
    ThreeCells t;
    ASSERT_TRUE(t.toolOnly && t.common && t.blankOnly);
    ENTITY_LIST cells = listOf({t.common});
    EXPECT_EQ(FwVolume::growJoinCellsToNeighbours(cells, ENTITY_LIST(), ENTITY_LIST(), t.tool), Fw::eOk);
    EXPECT_EQ(cells.count(), 2);
    EXPECT_GE(cells.lookup(t.toolOnly), 0);
    cells = listOf({t.common});
    EXPECT_EQ(FwVolume::growJoinCellsToNeighbours(cells, listOf({t.toolOnly}), ENTITY_LIST(), t.tool), Fw::eOk);
    EXPECT_EQ(cells.count(), 1);
    cells = listOf({t.toolOnly});
    EXPECT_EQ(FwVolume::growJoinCellsToNeighbours(cells, ENTITY_LIST(), ENTITY_LIST(), t.tool), Fw::eOk);
    EXPECT_EQ(cells.count(), 1);
    cells = listOf({t.blankOnly});
    EXPECT_EQ(FwVolume::growJoinCellsToNeighbours(cells, ENTITY_LIST(), ENTITY_LIST(), t.tool), Fw::Status(5000));
}

// The open-profile cells: candidates touching a face marked "OPEN_PROFILE", unless
// excluded or at an open end marked "INTERSECTION" 2 (1 does not reject).
TEST(ToNextExtended, OpenProfileCellsAreTheMarkedCandidatesWhoseEndsMeetThePart)
{
    struct Case {
        const char* name;
        int endMark;  // 0 none
        bool excludeIt;
        Fw::Status status;
    } const cases[] = {
        {"a marked cell", 0, false, Fw::eOk},
        {"an end that meets the part", 1, false, Fw::eOk},
        {"an end that misses the part", 2, false, Fw::Status(5135)},
        {"excluded", 0, true, Fw::Status(5135)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeCells t;
        FACE* face = t.outerFace();
        ASSERT_NE(face, nullptr);
        new ATTRIB_FW_NAMED_INT(face, "OPEN_PROFILE", 0);
        if (c.endMark != 0)
            new ATTRIB_FW_NAMED_INT(face->loop()->start()->start(), "INTERSECTION", c.endMark);
        ENTITY_LIST cells;
        const ENTITY_LIST excluded = c.excludeIt ? listOf({t.toolOnly}) : ENTITY_LIST();
        EXPECT_EQ(FwVolume::classifyOpenProfileCells(listOf({t.toolOnly, t.common}), excluded, cells), c.status);
        EXPECT_EQ(cells.count(), c.status == Fw::eOk ? 1 : 0);
        if (c.status == Fw::eOk)
            EXPECT_EQ(cells[0], t.toolOnly);
    }
    ENTITY_LIST cells;
    EXPECT_EQ(FwVolume::classifyOpenProfileCells(ENTITY_LIST(), ENTITY_LIST(), cells), Fw::Status(5135));
}
