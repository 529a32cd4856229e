// Making a section's cut: the aligned section's cut line is asked for until
// two fitting legs are picked; a picked polyline becomes the paper-space one.
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "profile/FwSectionCut.h"
#include "profile/TsFwCutLine.h"

#include <gkr/api.h>
#include <kd/TsKdSpace.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Scripted picks: a pick code, the profile picked and the wire it gives.
struct ScriptedPicker : TsFwSectionCutPicker {
    // One scripted answer: `code` is returned, `profile` goes to the caller's id, and `wire` is
    // held back until cutLineWire asks for it.
    struct Pick {
        int code;
        TsDbObjectId profile;
        std::vector<position> wire;
    };
    std::deque<Pick> picks;
    // Points of the latest scripted pick. They link the two overrides: pickCutLineEntity stores
    // them, cutLineWire builds the body from them.
    std::vector<position> current;
    int asked = 0;
    int askedInPaperSpace = 0;
    int pickCutLineEntity(const char*, TsDbObjectId& profile, const TsFwPartInstance&, bool&) override
    {
        ++asked;
        if (!tskdInModelSpace())
            ++askedInPaperSpace;
        // A used-up script answers -5002, which the tests treat as a cancel. It also ends the
        // asking when a pick is refused unexpectedly, so a failing test does not loop. `profile`
        // and `current` stay as they were.
        if (picks.empty())
            return -5002;
        // Copied rather than referenced, because pop_front destroys the front element before its
        // fields are read.
        const Pick pick = picks.front();
        picks.pop_front();
        profile = pick.profile;
        current = pick.wire;
        return pick.code;
    }
    BODY* cutLineWire(const TsDbObjectId&, const TsFwPartInstance&, bool, TsGeMatrix3d&) override
    {
        const std::vector<position> pts = current;
        BODY* wire = nullptr;
        // A pick scripted with an empty wire gives a null body, since two points are the least
        // that make a segment.
        if (pts.size() >= 2)
            api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire);
        return wire;
    }
};

struct CutFixture : ProfileFixture {
    CutFixture()
    {
        // The static makes this run once per process. The comma order matters: the class
        // descriptor has to exist before the hierarchy is built from it.
        static const bool registered = (TsFwCutLine::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    TsDbObjectId cutLine()
    {
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}))};
        return addFeature(new TsFwCutLine(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d), "Cut1");
    }
};

TEST(SectionCut, AnAlignedCutLineIsAskedForUntilItsTwoLegsFitTheView)
{
    CutFixture f;
    const TsDbObjectId cut = f.cutLine();
    // A plain rectangle profile, not a TsFwCutLine, for the pick that has to be refused because of
    // its kind.
    const TsDbObjectId other = f.profile({f.rectangle(20, 0, 25, 5)});
    ScriptedPicker picker;
    // The view looks along +y.
    picker.picks = {
        {-5001, TsDbObjectId(), {}},
        {5100, other, {}},
        {5100, cut, {{-10, 10, 0}, {0, 0, 0}, {10, 10, 0}, {20, 10, 0}}},
        {5100, cut, {{-10, 0, 0}, {0, 0, 0}, {-20, 0, 0}}},
        {5100, cut, {{-10, 10, 0}, {0, 0, 0}, {10, 10, 0}}},
    };
    TsRnOutput::instance().clear();
    TsDbObjectId chosen;
    // The five picks in turn: nothing hit; a profile of the wrong kind; four points, so three
    // segments; two segments folded back along the x axis, so collinear; and the V through the
    // origin, which is accepted.
    EXPECT_EQ(FwProfile::pickAlignedCutLine(picker, chosen, TsGeVector3d(0, 1, 0), TsFwPartInstance(), false), 5100);
    EXPECT_EQ(picker.asked, 5);
    EXPECT_EQ(chosen, cut);
    const std::string out = TsRnOutput::instance().text();
    std::size_t at = 0;
    for (const char* said :
         {"Nothing was selected", "Select a cutting line sketch", "exactly two segments", "must not be collinear"}) {
        // Searching on from the last hit checks the order as well as the presence. Once a message
        // is missing, `at` is npos and the searches after it fail too.
        at = out.find(said, at);
        EXPECT_NE(at, std::string::npos) << said << " in order, in:\n" << out;
    }

    // A cut line a section uses already is refused; a cancel ends the asking.
    {
        DbRef<TsFwCutLine> c(cut, TsDb::kForWrite);
        // The bit that marks the cut line as used. The block ends the write access before the
        // picking starts.
        c->setFlagBitOn(512);
    }
    // The same V that was accepted above, so only the flag can cause the refusal. The second
    // asking finds the script empty and gets -5002.
    picker.picks = {{5100, cut, {{-10, 10, 0}, {0, 0, 0}, {10, 10, 0}}}};
    picker.asked = 0;
    TsRnOutput::instance().clear();
    EXPECT_EQ(FwProfile::pickAlignedCutLine(picker, chosen, TsGeVector3d(0, 1, 0), TsFwPartInstance(), false), -5002);
    EXPECT_EQ(picker.asked, 2);
    EXPECT_NE(TsRnOutput::instance().text().find("already used by a section"), std::string::npos);
}

TEST(SectionCut, ADrawingInPaperSpaceIsPickedInModelSpaceAndReturnsToPaperSpace)
{
    CutFixture f;
    const TsDbObjectId cut = f.cutLine();
    ScriptedPicker picker;
    TsDbObjectId chosen;
    // The space before the pick, and the switches made.
    struct Case {
        bool inModelSpace;
        std::vector<std::string> calls;
    };
    // Two picks are made in both cases, yet paper space expects a single switch there and a single
    // one back: the switch surrounds the whole asking, not each pick. Starting in model space
    // expects none.
    for (const Case& c : {Case{false, {"ToModelSpace", "ToDrawingSpaceUpdateViews"}}, Case{true, {}}}) {
        picker.picks = {{-5001, TsDbObjectId(), {}}, {5100, cut, {{-10, 10, 0}, {0, 0, 0}, {10, 10, 0}}}};
        picker.asked = picker.askedInPaperSpace = 0;
        tskdSetInModelSpace(c.inModelSpace);
        // Cleared after the starting space is set, so that only switches made by the picking are
        // compared.
        tskdClearSpaceCalls();
        EXPECT_EQ(FwProfile::pickAlignedCutLine(picker, chosen, TsGeVector3d(0, 1, 0), TsFwPartInstance(), false),
                  5100);
        EXPECT_EQ(picker.asked, 2);
        EXPECT_EQ(picker.askedInPaperSpace, 0) << "every pick is made in model space";
        EXPECT_EQ(tskdSpaceCalls(), c.calls);
        EXPECT_EQ(tskdInModelSpace(), c.inModelSpace) << "the drawing is back where it was";
    }
    // A cancelled pick returns to paper space too.
    picker.picks.clear();
    tskdSetInModelSpace(false);
    tskdClearSpaceCalls();
    EXPECT_EQ(FwProfile::pickAlignedCutLine(picker, chosen, TsGeVector3d(0, 1, 0), TsFwPartInstance(), false), -5002);
    EXPECT_FALSE(tskdInModelSpace());
    // The current space is not held by the fixture, so it is put back for the tests that follow.
    tskdSetInModelSpace(true);
    tskdClearSpaceCalls();
}

TEST(SectionCut, APickedPolylineBecomesAPaperSpacePolylineUnderItsId)
{
    CutFixture f;
    // Drawn over the parent view in paper space.
    TsDbObjectId picked;
    {
        DbRef<TsDbBlockTableRecord> paper(f.db->paperSpaceId(), TsDb::kForWrite);
        auto* drawn = new TsDb2dPolyline(TsDb::k2dSimplePoly, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
        ASSERT_EQ(paper->appendTsDbEntity(picked, drawn), Tsrn::eOk);
        // Closed here so that the conversion can open the polyline by its id.
        drawn->close();
    }
    // Getting the same id back means the new polyline has taken the old one's place, and whoever
    // holds the id still reaches it.
    EXPECT_EQ(FwProfile::paperSpacePolylineFrom(picked), picked);
    {
        DbRef<TsDbPolyline> p(picked, TsDb::kForRead);
        // The id held a TsDb2dPolyline before; that it now opens as a TsDbPolyline shows that the
        // object behind it was exchanged.
        ASSERT_TRUE(p.isOpen());
        EXPECT_EQ(p->numVerts(), 3u);
        EXPECT_EQ(p->ownerId(), f.db->paperSpaceId());
    }
    // An entity that is no polyline gives a null id and must not be erased on the way.
    const TsDbObjectId line = addToModelSpace(f.db, new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    EXPECT_TRUE(FwProfile::paperSpacePolylineFrom(line).isNull());
    EXPECT_FALSE(line.isErased()) << "the entity stays";
}

} // namespace
