// Drawing a part: what the draw changes in the kernel stays only in shaded and
// hidden-line regenerations, which count the part as drawn.
#include "PartFixture.h"

#include "depid/ATTRIB_STAG.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "part/FwPartTags.h"

#include <gkr/topology.h>
#include <tsdb/entities/TsDbBodyHooks.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsRnThumbnail.h>

#include <algorithm>

namespace {

// The body draw of the host, followed by a kernel change on the body drawn
// (as a draw that makes isolines does).
bool (*gHostDraw)(const ENTITY*, TsGiWorldDraw*) = nullptr;
// What a break check made during the draw answered.
int gBreakSeen = -1;
// Stands in for the host's body draw while a PartDraw test runs. It samples the break state first,
// lets the host draw, then hangs one ATTRIB_STAG on the geometry of the first face, so a draw
// whose change is kept shows as one more face tag.
bool drawAndTag(const ENTITY* body, TsGiWorldDraw* wd)
{
    gBreakSeen = tsedUsrBrk();
    const bool drawn = gHostDraw(body, wd);
    ENTITY_LIST faces;
    api_get_faces(const_cast<ENTITY*>(body), faces);
    // A body without faces gets no tag, so faces[0] is read only when the list has an entry.
    if (faces.count() > 0)
        new ATTRIB_STAG(static_cast<FACE*>(faces[0])->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(),
                        99);
    return drawn;
}

class PartDraw : public PartFixture {
protected:
    // The base goes first, so the table copied here is the one in place after its
    // gkrbridge_install_host_hooks call. gHostDraw has to be set before the new table goes in,
    // because drawAndTag calls through it; the other hooks stay as the host had them.
    void SetUp() override
    {
        PartFixture::SetUp();
        mHooks = tsdbBodyHooks();
        TsDbBodyHooks h = mHooks;
        gHostDraw = mHooks.drawBody;
        h.drawBody = drawAndTag;
        tsdbSetBodyHooks(h);
    }
    void TearDown() override
    {
        tsdbSetBodyHooks(mHooks);
        PartFixture::TearDown();
    }
    static std::size_t faceTags(const TsDbObjectId& part)
    {
        return FwPartTags(DbRef__TsFwPart(part, TsDb::kForRead)->getBody(), nullptr, 0).faceTags().size();
    }
    // Looks in the history manager's running list of updated parts, so a test must call
    // clearPartLists before the draw it wants to judge.
    static bool counted(const TsDbObjectId& part)
    {
        const auto& parts = FwHistory::currentHistoryMgr().updatedParts();
        return std::find(parts.begin(), parts.end(), part) != parts.end();
    }
    TsDbBodyHooks mHooks;
};

TEST_F(PartDraw, OnlyShadedAndHiddenLineDrawsKeepWhatTheDrawChanged)
{
    ASSERT_NE(gHostDraw, nullptr);
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    struct Case {
        const char* what;
        TsGiRegenType regen;
        short silhouettes;
        bool dragging;
        bool kept;
    };
    // The first and last rows share a regen type and differ only in DISPSILH, which alone turns a
    // discarded draw into a kept one.
    const Case cases[] = {
        {"wireframe", kTsGiStandardDisplay, 0, false, false},
        {"wireframe while dragged", kTsGiStandardDisplay, 0, true, false},
        {"hide", kTsGiHideOrShadeCommand, 0, false, true},
        {"shaded", kTsGiShadedDisplay, 0, false, true},
        {"wireframe with silhouettes", kTsGiStandardDisplay, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resbuf rb{};
        rb.restype = TSRT_SHORT;
        rb.resval.rint = c.silhouettes;
        ASSERT_EQ(tsedSetVar("DISPSILH", &rb), TSRT_NORM);
        FwHistory::currentHistoryMgr().clearPartLists();
        // Read afresh for each case because kept tags pile up on the one body: if hide starts at
        // n, shaded starts at n + 1 and the silhouette case at n + 2.
        const std::size_t before = faceTags(part.id());
        TsGiRecordingDraw draw;
        draw.setRegenType(c.regen);
        draw.setDragging(c.dragging);
        {
            // The inner scope ends the read open before faceTags and counted look at the part.
            DbRef__TsFwPart p(part.id(), TsDb::kForRead);
            EXPECT_TRUE(p->worldDraw(&draw));
        }
        EXPECT_FALSE(draw.primitives().empty());
        if (!c.dragging)
            EXPECT_EQ(faceTags(part.id()), before + (c.kept ? 1 : 0));
        EXPECT_EQ(counted(part.id()), c.kept);
    }
}

TEST_F(PartDraw, TheThumbnailDrawIsNoUpdateOfThePart)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    FwHistory::currentHistoryMgr().clearPartLists();
    const std::size_t before = faceTags(part.id());
    TsGiRecordingDraw draw;
    ASSERT_TRUE(tsrnDrawThumbnail(part.id().database(), draw));
    EXPECT_FALSE(draw.primitives().empty());
    EXPECT_EQ(faceTags(part.id()), before + 1) << "a shaded draw keeps what it made";
    // Keeping and counting part ways here: the tag stays on the body, yet the part is not listed
    // as updated.
    EXPECT_FALSE(counted(part.id()));
    EXPECT_FALSE(tsrnThumbnailInProcess(part.id().database()));
}

TEST_F(PartDraw, ABreakAskedForDuringTheDrawWaitsForItsEnd)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    TsRnInput::instance().setUserBreak(true);
    // Neither answer of interest is -1, so a hook that was not called cannot pass for one that saw
    // no break.
    gBreakSeen = -1;
    TsGiRecordingDraw draw;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        EXPECT_TRUE(p->worldDraw(&draw));
    }
    EXPECT_EQ(gBreakSeen, 0) << "no break inside the draw";
    EXPECT_FALSE(tsedUsrbrkDisabled());
    EXPECT_EQ(tsedUsrBrk(), 1) << "the break is reported after it";
}

} // namespace
