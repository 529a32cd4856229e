// Feedback graphics: edges drawn as temporary polylines, vectors and lines, arrows on
// a plane, highlights in the display log, and the flush that puts the host's
// delete-bulletins setting and the kernel back however it ends.
#include "../part/PartFixture.h"

#include "part/FwPartPick.h"
#include "part/TsFwPartInstance.h"
#include "select/FwFeedbackGraphics.h"
#include "select/FwHighlight.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/DbRef.h>
#include <tsme/TsImLinearArrow.h>
#include <tsme/TsImPline.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Draws kernel edges, planes, faces and parts through the FwSelect calls and highlightPart, then
// reads the result back from the shared TsEdDisplay: its event log, transients and vectors, plus
// the polylines and arrows passed in. The fixture clears that display before each test, because
// log lines and counts are compared exactly and earlier events would add to them. Edges come from
// small factory methods that register them, and the teardown frees them through their bodies. The
// flush test replaces the picture writer and the delete-bulletins setting, and puts both back
// itself.
constexpr double kPi = 3.14159265358979323846;

// The display log's lines of one kind, in order ("pline", "highlight", ...).
std::vector<std::string> logged(const std::string& kind)
{
    // Matching is by prefix, so "pline" also picks up "pline erase" lines, and a test that counts
    // drawn polylines has to read the log before clearing them. "highlight" does not pick up
    // "unhighlight", since the kind must follow "graphics " directly. The 9 characters dropped are
    // "graphics " with its space.
    std::vector<std::string> lines;
    for (const std::string& e : TsEdDisplay::instance().events())
        if (e.rfind("graphics " + kind, 0) == 0)
            lines.push_back(e.substr(9));
    return lines;
}

class FeedbackGraphicsTest : public PartFixture {
protected:
    void SetUp() override
    {
        // The display is cleared after the base setup, so events logged by that setup are gone
        // too.
        PartFixture::SetUp();
        TsEdDisplay::instance().clear();
    }
    void TearDown() override
    {
        // Deletes the whole body of a kept edge. Two kept edges must not share a body, or it would
        // be deleted twice.
        for (EDGE* e : mEdges)
            api_del_entity(e->body());
        PartFixture::TearDown();
    }
    EDGE* keep(EDGE* e)
    {
        mEdges.push_back(e);
        return e;
    }
    EDGE* line(const position& a, const position& b)
    {
        EDGE* e = nullptr;
        EXPECT_TRUE(api_curve_line(a, b, e).ok());
        return keep(e);
    }
    EDGE* arc(double r, double a0, double a1)
    {
        EDGE* e = nullptr;
        EXPECT_TRUE(api_curve_arc(position(0, 0, 0), r, a0, a1, e).ok());
        return keep(e);
    }
    // An edge with no curve (a pole of a sphere): one the sampling gives no points.
    EDGE* curveless()
    {
        // Keeping the pole edge is enough to free the sphere, as the teardown deletes the edge's
        // body. The ball is deleted here only when no such edge is found.
        BODY* ball = nullptr;
        EXPECT_TRUE(api_make_sphere(1, ball).ok());
        ENTITY_LIST edges;
        api_get_edges(ball, edges);
        for (int i = 0; i < edges.count(); ++i)
            if (auto* e = static_cast<EDGE*>(edges[i]); e->geometry() == nullptr)
                return keep(e);
        ADD_FAILURE() << "the sphere has no edge without a curve";
        api_del_entity(ball);
        return nullptr;
    }
    std::vector<EDGE*> mEdges;
};

TEST_F(FeedbackGraphicsTest, AnEdgesetHasOnePolylinePerEntryAndDrawsThoseWithPoints)
{
    ENTITY_LIST edges;
    edges.add(line(position(0, 0, 0), position(5, 0, 0)));
    edges.add(curveless()); // no points: not drawn
    edges.add(arc(2, 0, kPi));
    EDGE* removed = line(position(0, 0, 0), position(0, 5, 0));
    edges.add(removed);
    // Removal leaves the entry's slot in the list, so the array still has an element at index 3,
    // which stays undrawn. Polylines can therefore be matched to edges by list position.
    edges.remove(removed);
    TsImPline* plines = nullptr;
    FwSelect::draw_edgeset(edges, 3, plines);
    ASSERT_NE(plines, nullptr);
    EXPECT_TRUE(plines[0].isDrawn());
    EXPECT_FALSE(plines[1].isDrawn());
    EXPECT_TRUE(plines[2].isDrawn());
    EXPECT_FALSE(plines[3].isDrawn());
    EXPECT_EQ(plines[0].points().size(), 2u);
    // Half a circle gives 51 points, that is 50 chords of pi/50 each. The same step explains the
    // 26 points for a quarter circle and the 10 vectors for pi/5 in the tests below.
    EXPECT_EQ(plines[2].points().size(), 51u);
    EXPECT_EQ(plines[2].color(), 3);
    EXPECT_EQ(plines[2].closeEnds(), 0);
    EXPECT_EQ(logged("pline"), (std::vector<std::string>{"pline 2 colour 3", "pline 51 colour 3"}));
    EXPECT_EQ(TsEdDisplay::instance().transients().size(), 2u);

    FwSelect::clear_edgeset(plines);
    EXPECT_EQ(plines, nullptr);
    EXPECT_TRUE(TsEdDisplay::instance().transients().empty());
    // The two polylines that were never drawn log no erase.
    EXPECT_EQ(logged("pline erase").size(), 2u);
    FwSelect::clear_edgeset(plines); // a null array is nothing to do
    EXPECT_EQ(plines, nullptr);

    // A made-up address that is compared but not dereferenced. It shows that an empty list leaves
    // the caller's pointer unassigned, so a caller that clears afterwards must start from null.
    TsImPline* untouched = reinterpret_cast<TsImPline*>(0x10);
    FwSelect::draw_edgeset(ENTITY_LIST(), 3, untouched);
    EXPECT_EQ(untouched, reinterpret_cast<TsImPline*>(0x10));
}

TEST_F(FeedbackGraphicsTest, ATransformedEdgeIsDrawnWhereTheMatrixPutsItAndStaysWhereItWas)
{
    EDGE* e = arc(1, 0, kPi / 2);
    TsGeMatrix3d m;
    m.setTranslation(TsGeVector3d(10, 0, 0));
    TsImPline pline;
    FwSelect::draw_edge(e, 1, m, pline);
    ASSERT_EQ(pline.points().size(), 26u);
    // The quarter arc runs from (1,0,0) to (0,1,0); moved by 10 in x, its ends are (11,0,0) and
    // (10,1,0).
    EXPECT_TRUE(pline.points().front().isEqualTo(TsGePoint3d(11, 0, 0)));
    EXPECT_TRUE(pline.points().back().isEqualTo(TsGePoint3d(10, 1, 0)));
    EXPECT_NEAR((e->start_pos() - position(1, 0, 0)).len(), 0, 1e-9);

    TsImPline none;
    FwSelect::draw_edge(curveless(), 1, none);
    EXPECT_FALSE(none.isDrawn());
}

TEST_F(FeedbackGraphicsTest, AnEdgeBecomesVectorsInUserCoordinatesOrLinesOfItsColour)
{
    TsEdDisplay& display = TsEdDisplay::instance();
    // The third argument picks the output: 0 gives temporary vectors, 1 gives line entities whose
    // ids go into the array.
    FwSelect::draw_edge(arc(2, 0, kPi / 5), 4, 0, nullptr);
    EXPECT_EQ(logged("vectors"), std::vector<std::string>{"vectors 10 colour 4"});
    ASSERT_EQ(display.vectors().size(), 10u);
    EXPECT_TRUE(display.vectors().front().from.isEqualTo(TsGePoint3d(2, 0, 0)));

    std::vector<TsDbObjectId> lines;
    FwSelect::draw_edge(line(position(0, 0, 0), position(3, 4, 0)), 5, 1, &lines);
    ASSERT_EQ(lines.size(), 1u);
    DbRef<TsDbLine> made(lines[0], TsDb::kForRead);
    ASSERT_TRUE(made.isOpen());
    EXPECT_EQ(made->colorIndex(), 5);
    EXPECT_TRUE(made->endPoint().isEqualTo(TsGePoint3d(3, 4, 0)));
    made.release();
    // Lines asked for without an array to take their ids: nothing is made.
    const TsDbObjectId last = lastEntity();
    FwSelect::draw_edge(line(position(0, 0, 0), position(1, 0, 0)), 5, 1, nullptr);
    EXPECT_EQ(lastEntity(), last);
}

TEST_F(FeedbackGraphicsTest, PlaneArrowsStandOnTheFourCornersAndTheCentreAlongTheNormal)
{
    const plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    const TsGePoint3d corners[4] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
    TsImLinearArrow arrows[5];
    // With 1 as the last argument the arrows point along -z, against the plane's own +z normal.
    FwSelect::draw_plane_outline_arrows(pl, corners, arrows, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(arrows[i].position().isEqualTo(corners[i])) << i;
    // The fifth arrow stands at the mean of the corners: x is (0+4+4+0)/4 = 2 and y is (0+0+2+2)/4
    // = 1.
    EXPECT_TRUE(arrows[4].position().isEqualTo(TsGePoint3d(2, 1, 0)));
    for (const TsImLinearArrow& a : arrows) {
        EXPECT_TRUE(a.normal().isEqualTo(TsGeVector3d(0, 0, -1)));
        EXPECT_DOUBLE_EQ(a.scale(), 0.15);
        EXPECT_TRUE(a.isDrawn());
    }
    EXPECT_EQ(logged("arrows"), std::vector<std::string>{"arrows 5 colour 7"});
}

TEST_F(FeedbackGraphicsTest, UnhighlightingAListOfFacesVisitsThemInReverseOrder)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,2,2");
    ENTITY_LIST faces;
    {
        // The part is open only inside this block, so it is closed again before the highlight
        // calls.
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        ASSERT_TRUE(api_get_faces(p->getBody(), faces).ok());
    }
    ASSERT_EQ(faces.count(), 6);
    ENTITY_LIST three;
    for (int i = 0; i < 3; ++i)
        three.add(faces[i]);
    const TsFwPartInstance instance(part);
    FwSelect::highlightSubEnts(three, instance, 1);
    FwSelect::highlightSubEnts(three, instance, 0);
    const std::vector<std::string> on = logged("highlight"), off = logged("unhighlight");
    ASSERT_EQ(on.size(), 3u);
    ASSERT_EQ(off.size(), 3u);
    const std::string handle = part.id().handle().toString();
    EXPECT_EQ(on[0].rfind("highlight " + handle + " face ", 0), 0u) << on[0];
    // If the faces went on as A, B, C, they must come off as C, B, A, which is why off[0] is
    // paired with on[2].
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(off[i], "un" + on[2 - i]);
}

TEST_F(FeedbackGraphicsTest, APartInModelSpaceIsHighlightedByRedrawNotThroughABlockReference)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const TsFwPartInstance instance(part);
    const std::string h = part.id().handle().toString();
    highlightPart(instance, 1);
    highlightPart(instance, 0);
    EXPECT_EQ(TsEdDisplay::instance().count("redraw"), 2);
    EXPECT_EQ(logged("highlight"), std::vector<std::string>{"highlight " + h + " whole 0"});
    EXPECT_EQ(logged("unhighlight"), std::vector<std::string>{"unhighlight " + h + " whole 0"});
}

TEST_F(FeedbackGraphicsTest, ErasingDisplaysErasesThemInOrderEmptiesTheArrayAndFlushes)
{
    DbRefTsMeValArray<TsDbEntity> displays;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(command({"LINE", "0,0", std::to_string(i + 1) + ",0", ""}));
        displays.append(lastEntity());
    }
    // The ids are copied out first because eraseDisplays empties the array, and the erased state
    // is checked through them.
    const TsDbObjectId first = displays[0].id(), second = displays[1].id();
    FwSelect::eraseDisplays(displays);
    EXPECT_TRUE(displays.isEmpty());
    EXPECT_TRUE(first.isErased());
    EXPECT_TRUE(second.isErased());
    EXPECT_EQ(logged("flush").size(), 1u);
}

// The flush holds the host's delete-bulletins setting off while DISPSILH is 1 and
// puts it back, with no kernel board left open, also when drawing throws.
TEST_F(FeedbackGraphicsTest, TheFlushRestoresTheHostSettingAndTheKernelOnEveryPath)
{
    TsEdDisplay& display = TsEdDisplay::instance();
    const TsEdDisplay::PictureWriter hostWriter = display.pictureWriter();
    TsRnSysVars::instance().setInternal("DISPSILH", TsRnVarValue::ofShort(1));
    const bool before = tsdbAcisGetDeleteBulletins();
    // Starts from true so that both the switch to false during the flush and the return to true
    // can be seen.
    tsdbAcisSetDeleteBulletins(true);
    display.setLogOn(true);
    display.setPictureFile(file("screen.svg"));
    struct Case {
        const char* name;
        bool throws;
    };
    for (const Case c : {Case{"drawing succeeds", false}, Case{"drawing throws", true}}) {
        SCOPED_TRACE(c.name);
        // Starts as true so that a flush that never calls the writer fails the check below.
        bool seenDuring = true;
        display.setPictureWriter([&](const std::string&, std::string&) -> bool {
            seenDuring = tsdbAcisGetDeleteBulletins();
            if (c.throws)
                throw std::runtime_error("drawing failed");
            return true;
        });
        // An exception from the writer must not leave the flush; the settings are checked after it
        // in both cases.
        EXPECT_NO_THROW(FwSelect::FwFlushGraphics());
        EXPECT_FALSE(seenDuring);
        EXPECT_TRUE(tsdbAcisGetDeleteBulletins());
        EXPECT_EQ(open_bb(), nullptr);
    }
    // The test writer refers to variables of the loop body by reference, so it must not stay
    // installed once the loop is done. The checks in the loop are EXPECTs, so a failing one still
    // reaches these lines.
    display.setPictureWriter(hostWriter);
    display.setLogOn(false);
    tsdbAcisSetDeleteBulletins(before);
}

} // namespace
