// Cut lines and break lines: whether a sketch still describes a cut, the count
// of sections that use one, and how that count is filed.
#include "ProfileTestSupport.h"

#include "app/FwSectionLines.h"
#include "app/TsFwVersion.h"
#include "profile/FwSectionUses.h"
#include "profile/TsFwBreakline.h"
#include "app/src/FwComApi.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwAxisProfile.h"
#include "profile/TsFwCutLine.h"
#include "profile/TsFwPath2d.h"
#include "profile/TsFwSplitLine.h"
#include "profile/src/FwSectionLineHooks.h"

#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/TsDbDwgFiler.h>
#include <vmekcom/FwCustomFilters.h>
#include <tsdb/entities/TsDbCurve.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Puts cut lines and break lines through shape checks, section reference counting, filing,
// deletion prompts and the hook table, then compares the selection bits of seven profile kinds.
// The fixture wraps a chain of points, or a 5 by 5 rectangle, in a profile descriptor and adds the
// feature to the part, and the tests open it again by id through DbRef. Inner braces matter: they
// close a DbRef before the database is saved or before a later call is given the same id. The
// reference count links several tests, since it decides when a line is erased and has to survive a
// save.
struct SectionFixture : ProfileFixture {
    SectionFixture()
    {
        // A function-local static runs this once per process, however many fixtures are built. The
        // comma operator fixes the order: both class descriptors are touched before the hierarchy
        // is built from them.
        static const bool registered = (TsFwCutLine::desc(), TsFwBreakline::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    TsDbObjectId cutLine(const std::vector<TsGePoint3d>& points)
    {
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(chain(points))};
        return addFeature(new TsFwCutLine(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d), "Cut1");
    }
    TsDbObjectId breakLine()
    {
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(rectangle(0, 0, 5, 5))};
        return addFeature(new TsFwBreakline(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d),
                          "Break1");
    }
};

TEST(CutLine, TwoSegmentsMayBendAnyWayMoreMustBeOrthogonal)
{
    // With c about 0.866 and s = 0.5, the two-segment case ends at (18.66, 5). The refused case
    // has its middle corner at (14.33, 2.5) and then runs parallel to x again, so its middle
    // segment alone breaks the orthogonal rule.
    const double c = std::cos(30 * 3.14159265358979323846 / 180), s = std::sin(30 * 3.14159265358979323846 / 180);
    struct Case {
        const char* name;
        std::vector<TsGePoint3d> points;
        bool valid;
    } cases[] = {
        {"one segment", {{0, 0, 0}, {10, 0, 0}}, true},
        {"two segments at 30 degrees", {{0, 0, 0}, {10, 0, 0}, {10 + 10 * c, 10 * s, 0}}, true},
        {"a staircase of three", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 5, 0}}, true},
        {"three with a 30 degree middle", {{0, 0, 0}, {10, 0, 0}, {10 + 5 * c, 5 * s, 0}, {20, 5 * s, 0}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new fixture for each case keeps the sketch of one case out of the geometry check of
        // the next.
        SectionFixture f;
        DbRef<TsFwCutLine> cut(f.cutLine(k.points), TsDb::kForRead);
        ASSERT_TRUE(cut.isOpen());
        EXPECT_EQ(cut->bIsValidCutLine(), k.valid);
        // This holds for the refused case too: its sketch consists of lines, so the geometry check
        // passes although the shape check fails. The two answers are independent.
        EXPECT_EQ(cut->isConstrainedGeometryValid(), 1);
    }
    // A sketch holding an arc is no cut line for the section picker.
    SectionFixture f;
    DbRef<TsFwCutLine> cut(f.cutLine({{0, 0, 0}, {10, 0, 0}}), TsDb::kForRead);
    // The arc is made after the cut line and is not in the descriptor it was built from. The same
    // single segment answered 1 in the table above, so the arc accounts for the change to 0.
    f.loopOf({f.arcNode({20, 0, 0}, {25, 5, 0}, {30, 0, 0})}, false);
    EXPECT_EQ(cut->isConstrainedGeometryValid(), 0);
}

TEST(CutLine, TheLastSectionToLetGoErasesItAndAReleaseWithoutUserIsRefused)
{
    SectionFixture f;
    const TsDbObjectId id = f.cutLine({{0, 0, 0}, {10, 0, 0}});
    DbRef<TsFwCutLine> cut(id, TsDb::kForWrite);
    // Set by hand so that the later check can show the last release clearing it.
    cut->setFlagBitOn(FwProfile::kUsedBySection);
    cut->addReference();
    cut->addReference();
    EXPECT_TRUE(cut->notifyDrawingManagerOnChange());
    // Two references were added, so this release takes the count from 2 to 1 and the line must
    // stay. The next one reaches 0 and erases it.
    cut->releaseReference();
    EXPECT_FALSE(cut->isErased());
    cut->releaseReference();
    EXPECT_TRUE(cut->isErased());
    EXPECT_FALSE(cut->isFlagBitOn(FwProfile::kUsedBySection));
    EXPECT_FALSE(cut->isReferenced());
    // The count is unsigned, so a decrement at 0 would wrap to a huge value and the line would
    // seem to be in use again.
    cut->releaseReference(); // no user left: nothing changes
    EXPECT_EQ(cut->referenceCount(), 0u);

    // Erasing the cut line took its sketch along: the break line gets a sketch of its own.
    SectionFixture g;
    DbRef<TsFwBreakline> brk(g.breakLine(), TsDb::kForWrite);
    brk->addReference();
    EXPECT_TRUE(brk->notifyDrawingManagerOnChange());
    brk->releaseReference();
    EXPECT_TRUE(brk->isErased());
}

TEST(CutLine, TheSectionCountIsFiledButNotCopiedNorReadFromOlderDrawings)
{
    struct Case {
        TsDb::FilerType kind;
        TsFwVersion version;
        std::uint32_t back;
    } cases[] = {
        {TsDb::kFileFiler, TsFwVersion(6, 0, 0, 3), 3},        {TsDb::kUndoFiler, TsFwVersion(6, 0, 0, 3), 3},
        {TsDb::kCopyFiler, TsFwVersion(6, 0, 0, 3), 0},        {TsDb::kDeepCloneFiler, TsFwVersion(6, 0, 0, 3), 0},
        {TsDb::kWblockCloneFiler, TsFwVersion(6, 0, 0, 3), 0}, {TsDb::kFileFiler, TsFwVersion(5, 0, 0, 8), 3},
        {TsDb::kFileFiler, TsFwVersion(5, 0, 0, 7), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        TsDbDwgFiler out(c.kind);
        FwProfile::writeSectionUses(&out, 3);
        TsDbDwgFiler in(c.kind);
        in.setBuffer(out.buffer());
        // Starts at 99, so a reader that returns eOk without setting the count fails the rows that
        // expect 0.
        std::uint32_t count = 99;
        EXPECT_EQ(FwProfile::readSectionUses(&in, c.version, count), Tsrn::eOk);
        EXPECT_EQ(count, c.back);
    }
}

TEST(CutLine, CutAndBreakLinesAreSavedAndReopenedWithTheirCounts)
{
    const std::string file = tempDir() + "/sections.dwg";
    // Handles are kept because object ids belong to the database in memory, while a handle finds
    // the same object again in the reopened file.
    TsDbHandle cutHandle, breakHandle;
    {
        SectionFixture f;
        const TsDbObjectId cut = f.cutLine({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
        const TsDbObjectId brk = f.breakLine();
        {
            DbRef<TsFwCutLine> c(cut, TsDb::kForWrite);
            // Three uses here against one on the break line: different counts show a mix-up
            // between the two, or a default value, after reopening.
            for (int i = 0; i < 3; ++i)
                c->addReference();
            DbRef<TsFwBreakline> b(brk, TsDb::kForWrite);
            b->addReference();
        }
        // The inner block has closed both lines by now, so neither is still open for write when
        // the drawing is saved.
        cutHandle = cut.handle();
        breakHandle = brk.handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId cut, brk;
    ASSERT_EQ(again.db->getTsDbObjectId(cut, false, cutHandle), Tsrn::eOk);
    ASSERT_EQ(again.db->getTsDbObjectId(brk, false, breakHandle), Tsrn::eOk);
    DbRef<TsFwCutLine> c(cut, TsDb::kForRead);
    DbRef<TsFwBreakline> b(brk, TsDb::kForRead);
    ASSERT_TRUE(c.isOpen() && b.isOpen());
    EXPECT_EQ(c->referenceCount(), 3u);
    EXPECT_EQ(b->referenceCount(), 1u);
    EXPECT_TRUE(c->bIsValidCutLine());
    EXPECT_EQ(b->ptrlstProfiles().size(), 1u);
}

} // namespace

namespace {

TEST(CutLine, AHiddenCutLineIsShownWhileItsDeletionIsAskedAndHiddenAgainAfter)
{
    SectionFixture f;
    const TsDbObjectId id = f.cutLine({{0, 0, 0}, {10, 0, 0}});
    {
        DbRef<TsFwCutLine> cut(id, TsDb::kForWrite);
        // Hides the entity without marking it consumed, the state in which visibility and
        // consumption disagree.
        cut->blank(); // hidden though no feature consumed it
    }
    bool skip = false;
    // True reports that the line was hidden and has now been shown. The second call below finds it
    // visible and answers false.
    EXPECT_TRUE(TsFwCutLine::showForDelete(DbRef<TsFwFeature>(id), skip));
    {
        DbRef<TsFwCutLine> cut(id, TsDb::kForRead);
        EXPECT_FALSE(cut->isConsumed());
        EXPECT_EQ(FwProfile::sketchVisibility(*cut.get()), TsDb::kVisible);
    }
    EXPECT_FALSE(TsFwCutLine::showForDelete(DbRef<TsFwFeature>(id), skip)) << "shown already";
    // The line does not return to its starting state: it was blanked but not consumed, and it ends
    // up consumed.
    TsFwCutLine::hideAfterDelete(DbRef<TsFwFeature>(id));
    DbRef<TsFwCutLine> cut(id, TsDb::kForRead);
    EXPECT_TRUE(cut->isConsumed());
}

TEST(CutLine, TheCommonInterfaceFindsTheLineOfAnEntityAndHidesOrShowsItsSketch)
{
    SectionFixture f;
    // The chain is built here instead of through the fixture's cutLine because the test needs its
    // nodes: chain[1] is the line node followed to its host curve below.
    const auto chain = f.chain({{0, 0, 0}, {10, 0, 0}});
    TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(chain)};
    const TsDbObjectId id =
        f.addFeature(new TsFwCutLine(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(f.group), d), "Cut1");
    const FwSectionLines::Hooks* cut = FwSectionLines::hooks(FwSectionLines::kCutLine);
    const FwSectionLines::Hooks* brk = FwSectionLines::hooks(FwSectionLines::kBreakLine);
    ASSERT_TRUE(cut != nullptr && brk != nullptr);
    // The host line under the sketch's line node.
    TsDbObjectId hostLine;
    {
        // The path goes from the sketch node to its virtual geometry record and from there to the
        // database curve. Only the curve's id is kept, so all three objects are closed again when
        // the block ends.
        DbRef<TsFwConstrainedGeometry> node(chain[1].id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> record(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        DbRef<TsDbCurve> curve;
        ASSERT_TRUE(record->getContainedTsDbCurve(curve));
        hostLine = curve.id();
    }
    {
        DbRef<TsFwCutLine> open(id, TsDb::kForRead);
        EXPECT_TRUE(cut->isLine(open.get()));
        EXPECT_FALSE(brk->isLine(open.get()));
    }
    EXPECT_TRUE(cut->holdsEntity(id, hostLine));
    EXPECT_FALSE(cut->holdsEntity(id, f.part));
    int visibility = -1;
    // The return value is a status, with 0 for success; the visibility itself comes back through
    // the second argument.
    EXPECT_EQ(cut->visibility(id, visibility), 0);
    EXPECT_EQ(visibility, TsDb::kVisible);
    // Highlighting goes to the host entities showing the sketch, through the
    // interface too; an object of another kind is left alone.
    const auto lit = [&] {
        // Opened through a raw pointer, so it has to be closed by hand. The highlight state is
        // read before the close, and the null tests are needed because a failed EXPECT does not
        // leave the lambda.
        TsDbEntity* e = nullptr;
        EXPECT_EQ(tsdbOpenObject(e, hostLine, TsDb::kForRead), Tsrn::eOk);
        const bool on = e != nullptr && e->isHighlighted();
        if (e != nullptr)
            e->close();
        return on;
    };
    FwComApi api;
    EXPECT_EQ(api.highlightCutLine(id, 1), 0);
    EXPECT_TRUE(lit());
    // An id of the wrong kind still returns 0, so the result code cannot tell whether anything was
    // highlighted. The lit state has to be checked separately.
    EXPECT_EQ(api.highlightBreakLine(id, 0), 0);
    EXPECT_TRUE(lit()) << "a cut line is no break line";
    EXPECT_EQ(api.highlightCutLine(id, 0), 0);
    EXPECT_FALSE(lit());
    EXPECT_EQ(api.highlightCutLine(f.part, 1), 0);
    // The flag runs against the hook's name: 1 leaves the sketch consumed, which hides it, and 0
    // brings it back.
    EXPECT_EQ(cut->show(id, 1), 0);
    {
        DbRef<TsFwCutLine> open(id, TsDb::kForRead);
        EXPECT_TRUE(open->isConsumed());
    }
    EXPECT_EQ(cut->show(id, 0), 0);
    {
        DbRef<TsFwCutLine> open(id, TsDb::kForRead);
        EXPECT_FALSE(open->isConsumed());
    }
}

} // namespace

// Pickers tell the profile kinds apart by their selection bits; an open
// profile is picked as a closed one.
TEST(ProfileKinds, EachAnswersItsOwnSelectionBits)
{
    // These objects are default-constructed and never added to a database, so customFilter has to
    // answer without a part or a sketch. They are declared before the table because its rows hold
    // references to them.
    const TsFwClosedProfile2d closed;
    const KlvxOpenProfile open;
    const TsFwPath2d path;
    const TsFwAxisProfile axis;
    const TsFwSplitLine split;
    const TsFwCutLine cut;
    const TsFwBreakline brk;
    const struct {
        const char* name;
        const TsFwFeature& kind;
        unsigned long bits;
    } cases[] = {
        {"closed", closed, FW_CLOSED_PROF_SKETCH}, {"open", open, FW_CLOSED_PROF_SKETCH},
        {"path", path, FW_2DPATH_SKETCH},          {"axis", axis, FW_AXIS_PROF_SKETCH},
        {"split", split, FW_SPLITLINE_SKETCH},     {"cut", cut, FW_CUTLINE_SKETCH},
        {"break", brk, FW_BREAKLINE_SKETCH},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.kind.customFilter(), k.bits) << k.name;
}
