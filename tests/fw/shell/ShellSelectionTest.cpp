// The shell command's face picks: the exclusion set and the thickness-override set take
// picks into the shell input, count refusals by reason and tell them, and give the last
// face back on "Undo".
#include "ShellTestSupport.h"

#include "app/TsFwAppl.h"
#include "feature/localmod/TsFwExcludeSel.h"
#include "feature/localmod/TsFwExcludeSelSet.h"
#include "feature/localmod/TsFwOvrdExcldSel.h"
#include "feature/localmod/TsFwOvrdExcldSelSet.h"
#include "feature/localmod/TsFwShellInput.h"

#include <tsrn/TsRnOutput.h>

#include <memory>

namespace {

std::string text(unsigned id) { return TsFwAppl::getMessage(id); }

struct ShellPicks : ShellBox {
    TsFwShellInput input{DbRef__TsFwPart(part), TsFwFeatureId()};
    TsFwExcludeSelSet open{"Select faces to open: ", "Open", 1, 0, CI_Bitfield(0), 0, 1};
    TsFwOvrdExcldSelSet own{"Select faces: ", "Thickness", 1, 0, CI_Bitfield(0), 0, 1};
    ShellPicks()
    {
        open.setShellInput(&input, 0);
        own.setShellInput(&input, 0);
        open.setMaxAmount(100);
        own.setMaxAmount(100);
    }
    // The face marker of the host's pick: minus the face's place in the body, from 1.
    static short markerOf(BODY* b, FACE* f)
    {
        const std::vector<ENTITY*>& faces = b->entities(GK_FACE);
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i] == f)
                return static_cast<short>(-(static_cast<int>(i) + 1));
        return -99;
    }
    // One pick as the toolkit takes it: verified, kept, told it was selected. 1 taken.
    int pick(CI_SelectionSet& set, short marker)
    {
        std::unique_ptr<CI_Selection> s(set.newSelection(nullptr));
        s->entity = part;
        s->subEntity = part;
        s->marker = marker;
        int keep = 0;
        if (s->verifyCB(&set, keep) == 0 || keep == 0 || !set.addSelection(s.get(), 0))
            return 0;
        s.release()->selectedCB(&set);
        return 1;
    }
    int pick(CI_SelectionSet& set, FACE* f) { return pick(set, markerOf(body(), f)); }
    static std::vector<std::string> messages(CI_SelectionSet& set, int single)
    {
        std::vector<std::string> m;
        set.getFilterMessages(m, single);
        return m;
    }
};

TEST(ShellSelection, OpenFacePicksGoToTheInputOrAreCountedByReason)
{
    ShellPicks g;
    g.input.applyOverrideThickness("3", g.bottom());
    ASSERT_EQ(g.pick(g.open, g.top()), 1);
    EXPECT_TRUE(g.input.isExcludedFace(g.top()));
    auto* first = dynamic_cast<TsFwExcludeSel*>(g.open.selections().back().get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->face(), g.top());

    struct Case {
        const char* name;
        FACE* face;       // null: a marker past the body's faces
        int overrideCnt, badCnt, lastCnt;
        unsigned message; // one-face text told, 0 for none
    } cases[] = {
        {"own thickness", g.bottom(), 1, 0, 0, 823},
        {"no face behind the marker", nullptr, 0, 1, 0, 829},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.open.resetFilterStats();
        EXPECT_EQ(c.face ? g.pick(g.open, c.face) : g.pick(g.open, short(-99)), 0);
        EXPECT_EQ(g.open.overrideFaceCnt(), c.overrideCnt);
        EXPECT_EQ(g.open.badFaceCnt(), c.badCnt);
        EXPECT_EQ(g.open.selections().size(), 1u);
        EXPECT_EQ(ShellPicks::messages(g.open, 1), std::vector<std::string>{text(c.message)});
    }
    // An open face picked again is dropped before it is verified: message 861, no count.
    g.open.resetFilterStats();
    TsRnOutput::instance().clear();
    EXPECT_EQ(g.pick(g.open, g.top()), 0);
    EXPECT_NE(TsRnOutput::instance().text().find(text(861)), std::string::npos);
    EXPECT_TRUE(ShellPicks::messages(g.open, 0).empty());
    // The last face of the body may not open: four sides open, then the bottom (its own
    // thickness taken back first) is refused three times.
    g.input.reclaimOverrideThickness(g.bottom());
    for (const vector& n : {vector(1, 0, 0), vector(-1, 0, 0), vector(0, 1, 0), vector(0, -1, 0)})
        ASSERT_EQ(g.pick(g.open, g.face(n)), 1);
    g.open.resetFilterStats();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.pick(g.open, g.bottom()), 0);
    EXPECT_EQ(g.open.lastFaceCnt(), 3);
    EXPECT_EQ(ShellPicks::messages(g.open, 0),
              std::vector<std::string>{TsFwAppl::fillMessage(text(826), {"3"})});
    EXPECT_EQ(ShellPicks::messages(g.open, 1), std::vector<std::string>{text(825)});
    g.open.resetFilterStats();
    EXPECT_TRUE(ShellPicks::messages(g.open, 0).empty());
}

TEST(ShellSelection, UndoGivesTheLastOpenFaceBack)
{
    ShellPicks g;
    TsRnOutput::instance().clear();
    EXPECT_EQ(g.open.undoSelectionCB(), 0);
    EXPECT_NE(TsRnOutput::instance().text().find(text(841)), std::string::npos);
    ASSERT_EQ(g.pick(g.open, g.top()), 1);
    ASSERT_EQ(g.pick(g.open, g.side()), 1);
    TsRnOutput::instance().clear();
    EXPECT_EQ(g.open.undoSelectionCB(), 1);
    EXPECT_FALSE(g.input.isExcludedFace(g.side()));
    EXPECT_TRUE(g.input.isExcludedFace(g.top()));
    EXPECT_EQ(TsRnOutput::instance().text(), "");
    EXPECT_EQ(g.open.undoSelectionCB(), 1);
    EXPECT_FALSE(g.input.doExcludedFacesExist());
    EXPECT_NE(TsRnOutput::instance().text().find(text(811)), std::string::npos);
    EXPECT_NE(TsRnOutput::instance().text().find(text(841)), std::string::npos);
    EXPECT_TRUE(g.open.selections().empty());
}

TEST(ShellSelection, ThicknessPicksTakeTheEnteredTextOrAreCountedByReason)
{
    ShellPicks g;
    ASSERT_EQ(g.pick(g.open, g.top()), 1);
    g.own.setThickness("2.5");
    ASSERT_EQ(g.pick(g.own, g.bottom()), 1);
    std::string now;
    ASSERT_TRUE(g.input.getOverrideThickness(g.bottom(), now));
    EXPECT_EQ(now, "2.5");
    // The same thickness again offers nothing (866); another one changes the face's.
    TsRnOutput::instance().clear();
    EXPECT_EQ(g.pick(g.own, g.bottom()), 0);
    EXPECT_NE(TsRnOutput::instance().text().find(text(866)), std::string::npos);
    g.own.setThickness("3");
    EXPECT_EQ(g.pick(g.own, g.bottom()), 0);
    ASSERT_TRUE(g.input.getOverrideThickness(g.bottom(), now));
    EXPECT_EQ(now, "3");
    ASSERT_EQ(g.own.selections().size(), 1u);
    EXPECT_EQ(dynamic_cast<TsFwOvrdExcldSel*>(g.own.selections().back().get())->thickness(), "3");
    // An open face takes no thickness: counted twice, told with the count.
    g.own.resetFilterStats();
    EXPECT_EQ(g.pick(g.own, g.top()), 0);
    EXPECT_EQ(g.pick(g.own, g.top()), 0);
    EXPECT_EQ(g.own.isExcludedCnt(), 2);
    EXPECT_EQ(ShellPicks::messages(g.own, 0), std::vector<std::string>{TsFwAppl::fillMessage(text(832), {"2"})});
    EXPECT_EQ(g.pick(g.own, short(-99)), 0);
    EXPECT_EQ(g.own.badFaceCnt(), 1);
    // Undo takes the last face's thickness back; with no face left at "3": 865, and the
    // set's last pick gone: 841.
    TsRnOutput::instance().clear();
    EXPECT_EQ(g.own.undoSelectionCB(), 1);
    EXPECT_FALSE(g.input.getOverrideThickness(g.bottom(), now));
    EXPECT_NE(TsRnOutput::instance().text().find(text(865)), std::string::npos);
    EXPECT_NE(TsRnOutput::instance().text().find(text(841)), std::string::npos);
}

} // namespace
