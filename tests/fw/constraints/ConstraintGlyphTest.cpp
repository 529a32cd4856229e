// The entities that draw constraint glyphs and curve number tags: where the
// text and the circle go, and what a saved glyph keeps.
#include "SketchFixture.h"

#include "sketch/TsFwConstraintDisplay.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsGiRecordingDraw.h>

#include <gtest/gtest.h>

namespace {
// Returns the first primitive of the kind in recording order, or null when none was drawn. The
// pointer refers into the recording's own list, so use it only while `draw` is alive.
const TsGiPrimitive* find(const TsGiRecordingDraw& draw, TsGiPrimitive::Kind kind)
{
    for (const TsGiPrimitive& p : draw.primitives())
        if (p.kind == kind)
            return &p;
    return nullptr;
}
} // namespace

TEST(ConstraintGlyphs, TextIsCentredOnThePointAndTagsGrowPerDigit)
{
    const TsGePoint3d at(10, 20, 0);
    const TsGeVector3d x(1, 0, 0), z(0, 0, 1); // up = z x x = +y
    {
        TsFwConstraintDisplay glyph(TsDbObjectId(), at, z, x, 2.0, "P1234");
        TsGiRecordingDraw draw;
        draw.drawEntity(&glyph);
        const TsGiPrimitive* text = find(draw, TsGiPrimitive::kText);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "P1234");
        // With size 2 the five characters put the text 5 * 0.5 = 2.5 back from x = 10, and half
        // the size below y = 20.
        EXPECT_EQ(text->center, TsGePoint3d(7.5, 19, 0)); // 2.5 back along x, 1 below
        EXPECT_EQ(find(draw, TsGiPrimitive::kCircle), nullptr);
    }
    struct Case {
        const char* text;
        // Expected radius, written as a factor times the size 2: 0.75 for one digit, 1.0 for two.
        double radius;
        // The shift along x is again 0.5 per character, but a tag's text sits 1.2 below the point,
        // not 1.
        TsGePoint3d textAt;
    } const tags[] = {{"7", 0.75 * 2, TsGePoint3d(9.5, 18.8, 0)}, {"12", 1.0 * 2, TsGePoint3d(9, 18.8, 0)}};
    for (const Case& c : tags) {
        TsFwConstraintDisplayTag tag(TsDbObjectId(), at, z, x, 2.0, c.text);
        TsGiRecordingDraw draw;
        draw.drawEntity(&tag);
        const TsGiPrimitive* circle = find(draw, TsGiPrimitive::kCircle);
        ASSERT_NE(circle, nullptr) << c.text;
        EXPECT_NEAR(circle->radius, c.radius, 1e-12) << c.text;
        EXPECT_EQ(circle->center, at);
        EXPECT_EQ(find(draw, TsGiPrimitive::kText)->center, c.textAt) << c.text;
    }
}

TEST(ConstraintGlyphs, ASavedGlyphKeepsItsTextButNotItsReference)
{
    const std::string file = tempDir() + "/glyphs.dwg";
    TsDbHandle handle;
    {
        SketchFixture f;
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        auto* glyph = new TsFwConstraintDisplay(f.group, TsGePoint3d(1, 2, 3), TsGeVector3d(1, 0, 0),
                                                TsGeVector3d(0, 1, 0), 0.5, "H");
        TsDbObjectId id;
        ASSERT_EQ(ms->appendTsDbEntity(id, glyph), Tsrn::eOk);
        // Glyph and block table record are both closed before the save, so no write is still open
        // on them.
        glyph->close();
        ms->close();
        // An object id holds only within the open database, so the handle is what finds the glyph
        // again after reloading.
        handle = id.handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId id;
    ASSERT_EQ(again.db->getTsDbObjectId(id, false, handle), Tsrn::eOk);
    DbRef<TsFwConstraintDisplay> g(id, TsDb::kForRead);
    ASSERT_TRUE(g.isOpen());
    EXPECT_EQ(g->point(), TsGePoint3d(1, 2, 3));
    EXPECT_EQ(g->direction(), TsGeVector3d(0, 1, 0));
    EXPECT_EQ(g->text(), "H");
    EXPECT_EQ(g->size(), 0.5);
    EXPECT_TRUE(g->reference().isNull());
    // The constructor was given (1, 0, 0) where the test above passes its z, yet z is expected
    // here: that argument does not come back.
    EXPECT_EQ(g->normal(), TsGeVector3d(0, 0, 1));
}
